#include "base/questions.h"
#include "widgets/filedialogs.h"
#include "widgets/textviewer.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "model/globals.h"
#include "scriptedanswersui.h"
#include "textcolumns.h"
#include "wheelevents.h"

using testsupport::ctrlWheel;

// The track bar gives the tab width in pixels of the program's font: stop i (1 to 15) lies at
// position x i x 4 / the horizontal dialog base unit, in dialog units of the text's own font
// (four to its average character). So the columns of a tab-separated text stand at the stops
// and stay in line at any size Ctrl+wheel gives the text.
TEST(TextViewer, TabStopsFollowTheTrackBarAndTheFont)
{
    TF_Report viewer;
    viewer.M_Info->setPlainText(QStringLiteral("A\tB1\tC\nLONGER\tB\tC22\nmm\tWWWWW\t.\n"));
    viewer.show();
    const int base = QFontMetrics(QApplication::font()).averageCharWidth();
    ASSERT_GT(base, 0);
    const struct
    {
        int tabSize;
        int pointSize; // 0: as the viewer starts
    } cases[] = {{80, 0}, {80, 24}, {120, 12}, {80, 6}, {0, 24}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tabSize << " at " << c.pointSize << " pt");
        if (c.pointSize > 0) {
            const int notches = c.pointSize - viewer.M_Info->font().pointSize();
            testsupport::ctrlWheel(viewer.M_Info->viewport(), {120 * notches});
            ASSERT_EQ(viewer.M_Info->font().pointSize(), c.pointSize);
        }
        viewer.TB_TabSize->setValue(c.tabSize);
        EXPECT_EQ(viewer.TabSize, c.tabSize);
        QApplication::processEvents();
        const qreal unit = QFontMetricsF(viewer.M_Info->font()).averageCharWidth() / 4;
        const QList<qreal> stops = viewer.tabStops();
        ASSERT_EQ(stops.size(), 15);
        for (int i = 1; i <= 15; ++i)
            EXPECT_DOUBLE_EQ(stops[i - 1], qreal(c.tabSize * i * 4 / base) * unit) << i;
        if (c.tabSize == 0)
            continue;
        for (const QList<qreal> &starts : testsupport::fieldStarts(viewer.M_Info)) {
            if (starts.isEmpty())
                continue; // the empty last line
            ASSERT_EQ(starts.size(), 2);
            EXPECT_NEAR(starts[0], stops[0], 0.5);
            EXPECT_NEAR(starts[1], stops[1], 0.5);
        }
    }
}

TEST(TextViewer, CtrlWheelSizeStaysInRange)
{
    TF_Report viewer;
    QFont f = viewer.M_Info->font();
    f.setPointSize(127);
    viewer.M_Info->setFont(f);
    ctrlWheel(viewer.M_Info->viewport(), {120});
    EXPECT_EQ(viewer.M_Info->font().pointSize(), 127);
    ctrlWheel(viewer.M_Info->viewport(), {-120});
    EXPECT_EQ(viewer.M_Info->font().pointSize(), 126);
    f.setPointSize(6);
    viewer.M_Info->setFont(f);
    ctrlWheel(viewer.M_Info->viewport(), {-120});
    EXPECT_EQ(viewer.M_Info->font().pointSize(), 6);
}

// A touchpad's small steps add up to notches: one point for every 120, none before.
TEST(TextViewer, CtrlWheelCountsATouchpadsSmallStepsAsNotches)
{
    TF_Report viewer;
    QWidget *area = viewer.M_Info->viewport();
    QFont f = viewer.M_Info->font();
    f.setPointSize(10);
    viewer.M_Info->setFont(f);
    const struct
    {
        std::initializer_list<int> steps;
        int size; // after the steps, from the size before
    } cases[] = {
        {{120}, 11},
        {{30, 30, 30}, 11},     // three quarters of a notch: nothing yet
        {{30}, 12},             // the fourth quarter makes it whole
        {{40, 40, 40, 40}, 13}, // a notch and a third
        {{-40}, 13},            // turning back starts afresh: a third back
        {{-40, -40}, 12},
        {{-240}, 10},
    };
    for (const auto &c : cases) {
        ctrlWheel(area, c.steps);
        EXPECT_EQ(viewer.M_Info->font().pointSize(), c.size) << *c.steps.begin();
    }
}

// The text is in the record tree's font when it is installed.
TEST(TextViewer, TextInTheRecordTreesFont)
{
    Globals().reset();
    Globals().Settings.RecManFontname = QStringLiteral("DejaVu Serif");
    {
        TF_Report viewer;
        EXPECT_EQ(viewer.M_Info->font().family(), QStringLiteral("DejaVu Serif"));
    }
    Globals().Settings.RecManFontname = QStringLiteral("No Such Typeface");
    {
        TF_Report viewer;
        EXPECT_EQ(viewer.M_Info->font().family(), QStringLiteral("Lucida Console"));
    }
    Globals().reset();
}

TEST(TextViewer, OpenSaveClearAndClose)
{
    testsupport::ScriptedAnswers answers;
    TScriptedQuestions &questions = answers.questions;
    TScriptedFileDialogs &files = answers.files;
    QTemporaryDir tmp;

    const QString in = tmp.path() + QStringLiteral("/in.txt");
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a\tb\r\nc\td\r\n");
    }
    TF_Report viewer;
    files.answers.push_back(in);
    viewer.OpenFile();
    EXPECT_EQ(viewer.M_Info->toPlainText(), QStringLiteral("a\tb\nc\td\n"));

    viewer.FilePath = in;
    const QString out = tmp.path() + QStringLiteral("/out.txt");
    files.answers.push_back(out);
    viewer.SaveAs();
    EXPECT_EQ(files.asked.back().start, in); // starts at the shown file
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("a\tb\r\nc\td\r\n"));

    // A folder that cannot be written is told, and nothing is written.
    files.answers.push_back(tmp.path() + QStringLiteral("/missing/out.txt"));
    viewer.SaveAs();
    EXPECT_TRUE(questions.asked.last().startsWith(QStringLiteral("An error occured while saving to")));

    questions.push(TModalResult::No);
    viewer.ClearWithQuestion();
    EXPECT_FALSE(viewer.M_Info->toPlainText().isEmpty());
    questions.push(TModalResult::Yes);
    viewer.ClearWithQuestion();
    EXPECT_TRUE(viewer.M_Info->toPlainText().isEmpty());
    EXPECT_EQ(questions.asked.last(), QStringLiteral("Delete text?"));

    viewer.show();
    viewer.AskBeforeClose = true;
    questions.push(TModalResult::No);
    EXPECT_FALSE(viewer.close());
    EXPECT_TRUE(viewer.isVisible());
    questions.push(TModalResult::Yes);
    EXPECT_TRUE(viewer.close());
    EXPECT_EQ(questions.asked.last(), QStringLiteral("Close form?"));
}

// Ctrl+X in the text is "Clear": it asks "Delete text?" and empties the text on Yes; it never
// cuts, so No leaves the text and the clipboard as they were.
TEST(TextViewer, CtrlXInTheTextAsksBeforeClearing)
{
    testsupport::ScriptedAnswers answers;
    TScriptedQuestions &questions = answers.questions;
    TF_Report viewer;
    viewer.M_Info->setPlainText(QStringLiteral("a\tb\nc\td"));
    viewer.show();
    viewer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    viewer.M_Info->setFocus();
    viewer.M_Info->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("kept"));

    questions.push(TModalResult::No);
    QTest::keyClick(viewer.M_Info, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(questions.asked, QStringList{QStringLiteral("Delete text?")});
    EXPECT_EQ(viewer.M_Info->toPlainText(), QStringLiteral("a\tb\nc\td"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));

    questions.push(TModalResult::Yes);
    QTest::keyClick(viewer.M_Info, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(questions.asked.size(), 2);
    EXPECT_TRUE(viewer.M_Info->toPlainText().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(viewer.isVisible());
}

// "Close" stands in the middle of the bottom bar at any width of the window, the track bar
// beside it on the left.
TEST(TextViewer, CloseIsCentredInTheBottomBar)
{
    TF_Report viewer;
    viewer.show();
    for (const int width : {viewer.width(), viewer.minimumSizeHint().width(), 1200}) {
        SCOPED_TRACE(width);
        viewer.resize(width, viewer.height());
        QApplication::processEvents();
        ASSERT_EQ(viewer.width(), width);
        const QRect button(viewer.B_Close->mapTo(&viewer, QPoint(0, 0)), viewer.B_Close->size());
        EXPECT_NEAR(button.center().x() + 0.5, viewer.width() / 2.0, 1.0);
        const QRect bar(viewer.TB_TabSize->mapTo(&viewer, QPoint(0, 0)),
                        viewer.TB_TabSize->size());
        EXPECT_LT(bar.right(), button.left());
        EXPECT_GE(bar.width(), 100) << "room to pick a size";
    }
}
