// Questions opened from a window that stays on top come to the front over it.
#include "x11support.h"

#include "base/questions.h"
#include "model/globals.h"
#include "stats/ui/syncwindow.h"
#include "widgets/filedialogs.h"
#include "widgets/widgetquestions.h"
#include "widgets/yesnodadialog.h"
#include "workspace/projectwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

namespace {

// The program's own asker and a file dialog that answers with a folder that does not exist,
// so that saving the result list fails with an error box.
struct RealQuestions
{
    TF_YesNoDa shared;
    TWidgetQuestions questions{&shared};
    TScriptedFileDialogs files;
    RealQuestions()
    {
        SetQuestions(&questions);
        SetFileDialogs(&files);
    }
    ~RealQuestions()
    {
        SetQuestions(nullptr);
        SetFileDialogs(nullptr);
    }
};

// What became of the message box that `raise` opens: its parent, whether the window
// manager made it the active window, and whether a real click on its button (through the
// X server, so it lands on whatever window is topmost there) closed it.
struct BoxOutcome
{
    QWidget *parent = nullptr;
    bool active = false;
    bool closedByClick = false;
};

BoxOutcome answerByClick(const std::function<void()> &raise)
{
    BoxOutcome out;
    QPointer<QMessageBox> box;
    bool seen = false;
    QTimer poll;
    poll.setInterval(50);
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ++ticks;
        auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (modal && !seen) {
            seen = true;
            box = modal;
            out.parent = modal->parentWidget();
            QObject::connect(modal, &QMessageBox::buttonClicked,
                             [&out] { out.closedByClick = true; });
        }
        if (!box)
            return;
        if (QApplication::activeWindow() == box && !out.active) {
            out.active = true;
            x11::clickCentre(box->buttons().value(0));
        }
        // Never hang: after a generous wait the box is closed without the click.
        if (ticks > 300 && box->isVisible())
            box->done(0);
    });
    poll.start();
    raise();
    x11::waitFor([&] { return seen && (box.isNull() || !box->isVisible()); }, 20000);
    poll.stop();
    return out;
}

} // namespace

TEST(X11Questions, AQuestionFromTheSyncWindowIsTheActiveWindowAboveIt)
{
    Globals().reset();
    RealQuestions real;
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
        sync->findChild<QToolBar *>(QStringLiteral("ATB_Sync"))->widgetForAction(sync->A_Save);
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(x11::waitFor([&] { return save->isVisible(); }));
    BoxOutcome byUser = answerByClick([&] { ASSERT_TRUE(x11::clickCentre(save)); });
    EXPECT_EQ(byUser.parent, sync);
    EXPECT_TRUE(byUser.active);
    EXPECT_TRUE(byUser.closedByClick);

    // The same question while the user works in the project window, raised by the Sync
    // window from a timer as its scan asks whether to cancel.
    ASSERT_TRUE(x11::showActive(&w));
    real.files.answers.push_back(QStringLiteral("/nonexistent-folder/list.html"));
    BoxOutcome byTimer =
        answerByClick([&] { QTimer::singleShot(0, sync, [sync] { sync->A_Save->trigger(); }); });
    EXPECT_EQ(byTimer.parent, sync);
    EXPECT_TRUE(byTimer.active);
    EXPECT_TRUE(byTimer.closedByClick);
}
