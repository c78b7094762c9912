#include "base/progress.h"
#include "base/questions.h"
#include "widgets/busywindow.h"
#include "widgets/progresswindow.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/yesnodadialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A long loop as the program writes them: step, then poll the cancel protocol.
int runLoop(TF_Progress &progress, IQuestions &questions, int steps, int cancelAt)
{
    progress.Reset(QStringLiteral("Loading project"), 0, steps);
    int done = 0;
    for (int i = 0; i < steps; ++i) {
        if (i == cancelAt)
            QTimer::singleShot(0, progress.BB_Cancel, [&progress] {
                QTest::mouseClick(progress.BB_Cancel, Qt::LeftButton);
            });
        progress.StepInfo(QStringLiteral("Record %1").arg(i), 1);
        if (CancelRequested(progress, questions, QStringLiteral("Cancel loading project?")))
            break;
        ++done;
    }
    progress.Finish();
    return done;
}

} // namespace

TEST(ProgressWindow, CancelAnsweredNoGoesOnYesStops)
{
    TF_Progress progress;
    TScriptedQuestions questions;
    questions.push(TModalResult::No);
    EXPECT_EQ(runLoop(progress, questions, 20, 5), 20);
    EXPECT_EQ(questions.asked, QStringList{QStringLiteral("Cancel loading project?")});
    EXPECT_FALSE(progress.isVisible());

    questions.asked.clear();
    questions.push(TModalResult::Yes);
    const int done = runLoop(progress, questions, 20, 5);
    EXPECT_GE(done, 5);
    EXPECT_LT(done, 20);
    EXPECT_EQ(questions.asked.size(), 1);

    // Showing the window again clears the last operation's cancel.
    progress.SetTag(-1);
    progress.Reset(QStringLiteral("Next"), 0, 3);
    EXPECT_EQ(progress.Tag(), 0);
    EXPECT_TRUE(progress.L_Action2->text().isEmpty());
    EXPECT_EQ(progress.L_Action->text(), QStringLiteral("Next"));
    progress.Finish();
}

TEST(ProgressWindow, CancelStaysOpenAndRangesNeverEmpty)
{
    TF_Progress progress;
    progress.Reset(QStringLiteral("Work"), 0, 10);
    QTest::mouseClick(progress.BB_Cancel, Qt::LeftButton);
    QTest::mouseClick(progress.BB_Cancel, Qt::LeftButton);
    EXPECT_EQ(progress.Tag(), -1);
    EXPECT_TRUE(progress.isVisible());
    QTest::keyClick(&progress, Qt::Key_Escape); // Esc is Cancel too, not a close
    EXPECT_TRUE(progress.isVisible());

    progress.SetMinMax(0, 0, 0);
    EXPECT_EQ(progress.PB->minimum(), 0);
    EXPECT_EQ(progress.PB->maximum(), 1);
    progress.SetMinMax(5, 10, 7);
    EXPECT_EQ(progress.PB->value(), 7);
    progress.Step(2);
    EXPECT_EQ(progress.PB->value(), 9);
    progress.Info(QStringLiteral("item"));
    EXPECT_EQ(progress.L_Action2->text(), QStringLiteral("item"));
    progress.Finish();
}

namespace {
// Counts the paints and layouts of the progress window's parts, and keeps the count line
// as it was last drawn.
struct DrawWatch : QObject
{
    explicit DrawWatch(TF_Progress &progress) : m_progress(progress)
    {
        progress.installEventFilter(this);
        progress.PB->installEventFilter(this);
        progress.L_Action2->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest && watched == &m_progress)
            ++layouts;
        if (event->type() == QEvent::Paint && watched == m_progress.PB)
            ++barPaints;
        if (event->type() == QEvent::Paint && watched == m_progress.L_Action2) {
            ++linePaints;
            lineDrawn = m_progress.L_Action2->text();
        }
        return false;
    }
    int layouts = 0;
    int barPaints = 0;
    int linePaints = 0;
    QString lineDrawn;

private:
    TF_Progress &m_progress;
};
} // namespace

// Both text lines show whole at the default font: the count under its line break as much as
// the action above it.
TEST(ProgressWindow, TextLinesShowWhole)
{
    TF_Progress progress;
    progress.Reset(QStringLiteral("Importing records from Tucson file..."), 0, 600);
    progress.StepInfo(QStringLiteral("\r\n600 records imported."), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    for (QLabel *line : {progress.L_Action, progress.L_Action2}) {
        SCOPED_TRACE(line->objectName().toStdString());
        const QSize needed = line->fontMetrics().size(0, line->text());
        EXPECT_GE(line->contentsRect().height(), needed.height());
        EXPECT_GE(line->contentsRect().width(), needed.width());
        // Inside the window, above the bar.
        EXPECT_LE(line->geometry().bottom(), progress.PB->geometry().top());
    }
    EXPECT_LE(progress.BB_Cancel->geometry().bottom(), progress.height());
    progress.Finish();
}

// A long read reports its position hundreds of times a second. Drawing the window anew for
// each step cost more than the work it showed: the bar is drawn only when it visibly moves,
// the steps at most once a pause, the window is never laid out again, and what it shows in
// the end is the latest state.
TEST(ProgressWindow, DrawsOnlyWhatTheUserCanSee)
{
    TF_Progress progress;
    progress.Reset(QStringLiteral("Parsing Tucson file..."), 0, 24000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    QApplication::processEvents();
    DrawWatch watch(progress);
    for (int series = 1; series <= 600; ++series)
        progress.SetMinMax(0, 24000, series * 40);
    EXPECT_EQ(progress.PB->value(), 24000);
    // At most one paint for each chunk the bar grows by.
    EXPECT_LE(watch.barPaints, progress.PB->width() / 4);
    EXPECT_EQ(watch.layouts, 0);

    // Within a pause (one longer than any test runs) the steps are kept, not drawn.
    progress.setDrawPause(24 * 3600 * 1000);
    progress.Reset(QStringLiteral("Importing records from Tucson file..."), 0, 600);
    QApplication::processEvents();
    watch.barPaints = 0;
    watch.linePaints = 0;
    for (int i = 1; i <= 600; ++i) {
        progress.StepInfo(QStringLiteral("\r\n%1 records imported.").arg(i), 1);
        EXPECT_EQ(progress.L_Action2->text(), QStringLiteral("\r\n%1 records imported.").arg(i));
    }
    EXPECT_EQ(progress.PB->value(), 600);
    EXPECT_LE(watch.barPaints, 1);
    EXPECT_LE(watch.linePaints, 1);
    EXPECT_EQ(watch.layouts, 0);
    // The text of a new phase is drawn at once, as work may follow without a step.
    progress.Info(QStringLiteral("Saving file..."));
    EXPECT_EQ(watch.lineDrawn.toStdString(), "Saving file...");

    // After a short pause the last step reaches the screen without another.
    progress.setDrawPause(30);
    progress.Reset(QStringLiteral("Importing records from Tucson file..."), 0, 600);
    for (int i = 1; i <= 600; ++i)
        progress.StepInfo(QStringLiteral("\r\n%1 records imported.").arg(i), 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return watch.lineDrawn == QStringLiteral("\r\n600 records imported."); }))
        << watch.lineDrawn.toStdString();
    progress.Finish();
}

// A loop on the user-interface thread never returns to the event loop until it ends, so the
// steps must be drawn from within the steps: the bar and the count line move while it runs,
// not only when it stops.
TEST(ProgressWindow, MovesWhileALoopRunsWithoutTheEventLoop)
{
    TF_Progress progress;
    progress.Reset(QStringLiteral("Importing records from Tucson file..."), 0, 300);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    QApplication::processEvents();
    DrawWatch watch(progress);

    // Without a pause every step is on the screen before the next one starts.
    progress.setDrawPause(0);
    int drawnAtOnce = 0;
    for (int i = 1; i <= 20; ++i) {
        const QString line = QStringLiteral("\r\n%1 records imported.").arg(i);
        progress.StepInfo(line, 1);
        drawnAtOnce += watch.lineDrawn == line ? 1 : 0;
    }
    EXPECT_EQ(drawnAtOnce, 20);

    // With the usual pause, a loop of work between the steps (at least 2 ms each, so at
    // least 600 ms in all on any machine) sees both move many times on the way.
    progress.setDrawPause(30);
    progress.Reset(QStringLiteral("Importing records from Tucson file..."), 0, 300);
    QList<int> barsDrawn;
    QStringList linesDrawn;
    for (int i = 1; i <= 300; ++i) {
        QElapsedTimer work;
        work.start();
        while (work.elapsed() < 2) {
        }
        const int paintsBefore = watch.barPaints;
        progress.StepInfo(QStringLiteral("\r\n%1 records imported.").arg(i), 1);
        if (watch.barPaints != paintsBefore)
            barsDrawn << progress.PB->value();
        if (linesDrawn.isEmpty() || linesDrawn.last() != watch.lineDrawn)
            linesDrawn << watch.lineDrawn;
    }
    EXPECT_GE(barsDrawn.size(), 5);
    EXPECT_GE(linesDrawn.size(), 5) << linesDrawn.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(barsDrawn.isEmpty());
    EXPECT_LT(barsDrawn.first(), barsDrawn.last());
    progress.Finish();
}

// The progress window leaves the keyboard with the window the user works in: Escape typed
// there cancels the work, and that window's own Escape (closing it) does not run meanwhile.
TEST(ProgressWindow, EscapeInTheWindowWithTheKeyboardCancels)
{
    QWidget tool;
    auto *field = new QLineEdit(&tool);
    CloseOnEscape(&tool);
    tool.show();
    TF_Progress progress;
    progress.Reset(QStringLiteral("Work"), 0, 10);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(progress.Tag(), -1);
    EXPECT_TRUE(tool.isVisible());
    QTest::keyClick(field, Qt::Key_Escape, Qt::ShiftModifier); // only a plain Escape
    EXPECT_TRUE(tool.isVisible());
    progress.Finish();

    // Once the progress window has gone, Escape is the window's own again.
    progress.SetTag(0);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(progress.Tag(), 0);
    EXPECT_FALSE(tool.isVisible());
}

TEST(BusyWindow, CancelSetsTag)
{
    TF_Progress2 busy;
    busy.show();
    EXPECT_EQ(busy.Tag(), 0);
    QTest::mouseClick(busy.Button1, Qt::LeftButton);
    EXPECT_EQ(busy.Tag(), -1);
    busy.hide();
    busy.show();
    EXPECT_EQ(busy.Tag(), 0);
}

namespace {
// Answers the question dialog as soon as it is up.
void answerLater(TF_YesNoDa &dialog, std::function<void()> action)
{
    QTimer::singleShot(0, &dialog, [&dialog, action] {
        if (dialog.isVisible())
            action();
    });
}
} // namespace

TEST(YesNoDa, ButtonsResultsAndCheckBox)
{
    TF_YesNoDa dialog;
    answerLater(dialog, [&] {
        EXPECT_FALSE(dialog.CB_DA->isVisible());
        QTest::mouseClick(dialog.B_No, Qt::LeftButton);
    });
    EXPECT_EQ(YesNoDaDialog(&dialog, nullptr, QStringLiteral("Append or overwrite?"),
                            QStringLiteral("Append"), QStringLiteral("Overwrite"),
                            QStringLiteral("Cancel"), QString(), true, true, true),
              TModalResult::No);
    EXPECT_EQ(dialog.Tag, 2);
    EXPECT_EQ(dialog.B_Yes->text(), QStringLiteral("Append"));

    answerLater(dialog, [&] {
        EXPECT_TRUE(dialog.CB_DA->isVisible());
        EXPECT_FALSE(dialog.CB_DA->isChecked()); // unchecked every time
        EXPECT_EQ(dialog.CB_DA->text(), QStringLiteral("Apply to all future issues"));
        EXPECT_GT(dialog.CB_DA->y(), dialog.B_Yes->geometry().bottom());
        dialog.CB_DA->setChecked(true);
        QTest::mouseClick(dialog.B_Yes, Qt::LeftButton);
    });
    EXPECT_EQ(YesNoDaDialog(&dialog, nullptr, QStringLiteral("Keycode exists"),
                            QStringLiteral("Load anyway"), QStringLiteral("Skip record"),
                            QStringLiteral("Cancel"), QStringLiteral("Apply to all future issues"),
                            true, true, true),
              TModalResult::Yes);
    EXPECT_EQ(dialog.Tag, 3);
    EXPECT_TRUE(dialog.CB_DA->isChecked());

    answerLater(dialog, [&] {
        EXPECT_FALSE(dialog.CB_DA->isChecked());
        EXPECT_FALSE(dialog.B_No->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(YesNoDaDialog(&dialog, nullptr, QStringLiteral("Again"), QStringLiteral("A"),
                            QStringLiteral("B"), QStringLiteral("C"),
                            QStringLiteral("Apply to all future issues"), true, false, true),
              TModalResult::Abort);

    answerLater(dialog, [&] { dialog.close(); });
    EXPECT_EQ(YesNoDaDialog(&dialog, nullptr, QStringLiteral("Closed"), QStringLiteral("A"),
                            QStringLiteral("B"), QStringLiteral("C"), QString(), true, true,
                            true),
              TModalResult::Cancel);
}

TEST(YesNoDa, LayoutFollowsTheMessage)
{
    TF_YesNoDa dialog;
    const QString longText(200, QLatin1Char('w'));
    answerLater(dialog, [&] {
        EXPECT_GE(dialog.width(), dialog.Label1->width() + 110);
        const int third = dialog.width() / 3;
        // Each button sits in its own third.
        EXPECT_LT(dialog.B_Yes->geometry().right(), third + 2);
        EXPECT_GE(dialog.B_Abort->x(), 2 * third - 2);
        EXPECT_EQ(dialog.B_Yes->y(), dialog.Label1->height() + 60);
        QTest::mouseClick(dialog.B_Abort, Qt::LeftButton);
    });
    EXPECT_EQ(YesNoDaDialog(&dialog, nullptr, longText, QStringLiteral("Yes"),
                            QStringLiteral("No"), QStringLiteral("Abort"), QString(), true, true,
                            true),
              TModalResult::Abort);
    answerLater(dialog, [&] {
        EXPECT_GE(dialog.width(), 348); // the minimum size holds for short texts
        QTest::mouseClick(dialog.B_Yes, Qt::LeftButton);
    });
    YesNoDaDialog(&dialog, nullptr, QStringLiteral("?"), QStringLiteral("Y"), QStringLiteral("N"),
                  QStringLiteral("A"), QString(), true, true, true);
}
