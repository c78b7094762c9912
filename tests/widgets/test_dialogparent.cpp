#include "widgets/dialogparent.h"
#include "widgets/progresswindow.h"
#include "widgets/widgetquestions.h"
#include "widgets/yesnodadialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs `inspect` on the modal dialog once it is up, then closes it.
void inspectModal(const std::function<void(QWidget *)> &inspect)
{
    QTimer::singleShot(0, qApp, [inspect] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        inspect(modal);
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            box->done(QMessageBox::Yes);
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
}

} // namespace

TEST(DialogParent, ExplicitThenInnermostCallerThenTheWindowLastWorkedIn)
{
    TrackCallerWindows();
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    QWidget sync(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
    QWidget other;
    auto *child = new QPushButton(&other);
    main.show();
    sync.show();
    other.show();

    // A widget inside a window stands for its window.
    EXPECT_EQ(DialogParent(child), &other);
    {
        const TDialogCaller outer(&main);
        EXPECT_EQ(DialogParent(), &main);
        {
            const TDialogCaller inner(&sync);
            EXPECT_EQ(DialogParent(), &sync);
            // A caller that is hidden is passed over.
            sync.hide();
            EXPECT_EQ(DialogParent(), &main);
            sync.show();
        }
        EXPECT_EQ(DialogParent(), &main);
    }

    // Without a caller: the window the user clicked into last, never a progress window.
    QTest::mouseClick(child, Qt::LeftButton);
    EXPECT_EQ(DialogParent(), &other);
    TF_Progress progress;
    progress.Reset(QStringLiteral("Work"), 0, 1);
    QTest::mouseClick(progress.BB_Cancel, Qt::LeftButton);
    EXPECT_EQ(DialogParent(), &other);
    progress.Finish();
    other.hide();
    EXPECT_NE(DialogParent(), &other);
}

TEST(DialogParent, DialogsStayAboveAWindowThatStaysOnTop)
{
    QWidget main;
    QWidget sync(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
    main.show();

    QDialog overMain(&main);
    PrepareDialog(&overMain);
    EXPECT_FALSE(overMain.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    QDialog overSync(&sync);
    PrepareDialog(&overSync);
    EXPECT_TRUE(overSync.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // While a window that stays on top is shown (a progress window), every dialog does too,
    // and loses it again once that window is gone.
    sync.show();
    PrepareDialog(&overMain);
    EXPECT_TRUE(overMain.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    sync.hide();
    PrepareDialog(&overMain);
    EXPECT_FALSE(overMain.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(DialogParent, QuestionsOpenOverTheCallingWindow)
{
    TF_YesNoDa shared;
    TWidgetQuestions questions(&shared);
    QWidget main;
    QWidget sync(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
    main.show();
    sync.show();
    const TDialogCaller caller(&sync);

    QWidget *boxParent = nullptr;
    bool onTop = false;
    inspectModal([&](QWidget *box) {
        boxParent = box->parentWidget();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
    EXPECT_TRUE(questions.confirm(QStringLiteral("Cancel synchronization?")));
    EXPECT_EQ(boxParent, &sync);
    EXPECT_TRUE(onTop);

    inspectModal([&](QWidget *dialog) {
        EXPECT_EQ(dialog, &shared);
        boxParent = dialog->parentWidget();
    });
    TYesNoDaRequest request;
    request.message = QStringLiteral("Keycode exists");
    questions.yesNoDa(request);
    EXPECT_EQ(boxParent, &sync);
    // The shared dialog goes home after the question.
    EXPECT_EQ(shared.parentWidget(), nullptr);
}

// The shared question dialog asked over a window that is freed afterwards (a MultiSync
// window is freed when it closes) must outlive that window.
TEST(DialogParent, SharedQuestionDialogOutlivesTheWindowItWasShownOver)
{
    QWidget home;
    auto *shared = new TF_YesNoDa(&home);
    const QPointer<TF_YesNoDa> alive(shared);
    auto caller = std::make_unique<QWidget>();
    caller->show();
    QTimer::singleShot(0, shared, [shared] { QTest::mouseClick(shared->B_Yes, Qt::LeftButton); });
    EXPECT_EQ(YesNoDaDialog(shared, caller.get(), QStringLiteral("Append?"),
                            QStringLiteral("Append"), QStringLiteral("Overwrite"),
                            QStringLiteral("Cancel"), QString(), true, true, true),
              TModalResult::Yes);
    caller.reset();
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(shared->parentWidget(), &home);
}
