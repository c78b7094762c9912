// Questions opened from a window that stays on top come to the front over it.
#include "x11questions.h"

#include "model/globals.h"
#include "stats/ui/syncwindow.h"
#include "widgets/actionbar.h"
#include "workspace/projectwindow.h"

#include <QAction>

TEST(X11Questions, AQuestionFromTheSyncWindowIsTheActiveWindowAboveIt)
{
    Globals().reset();
    x11::RealQuestions real;
    TF_Project w(1);
    w.setGeometry(100, 100, 900, 700);
    ASSERT_TRUE(x11::showActive(&w));
    TF_Sync *sync = w.Sync;
    // The Sync window stays on top of the project window and covers its middle, where a box
    // over the project window would open.
    sync->setGeometry(150, 200, 1200, 500);
    sync->show();
    ASSERT_TRUE(x11::waitFor([&] { return sync->isVisible(); }));

    // The user saves the list from the Sync window; the file cannot be written.
    real.files.answers.push_back(QStringLiteral("/nonexistent-folder/list.html"));
    QWidget *save =
        sync->findChild<TActionBar *>(QStringLiteral("ATB_Sync"))->buttonFor(sync->A_Save);
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(x11::waitFor([&] { return save->isVisible(); }));
    x11::BoxOutcome byUser = x11::answerByClick([&] { ASSERT_TRUE(x11::clickCentre(save)); });
    EXPECT_EQ(byUser.parent, sync);
    EXPECT_TRUE(byUser.active);
    EXPECT_TRUE(byUser.closedByClick);

    // The same question while the user works in the project window, raised by the Sync
    // window from a timer as its scan asks whether to cancel.
    ASSERT_TRUE(x11::showActive(&w));
    real.files.answers.push_back(QStringLiteral("/nonexistent-folder/list.html"));
    x11::BoxOutcome byTimer =
        x11::answerByClick([&] { QTimer::singleShot(0, sync, [sync] { sync->A_Save->trigger(); }); });
    EXPECT_EQ(byTimer.parent, sync);
    EXPECT_TRUE(byTimer.active);
    EXPECT_TRUE(byTimer.closedByClick);
}
