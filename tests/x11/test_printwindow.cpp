// The print window stays on top of the program: its questions come up over it.
#include "x11questions.h"

#include "model/globals.h"
#include "workspace/printwindow.h"
#include "workspace/projectwindow.h"

#include <QAction>
#include <QTemporaryDir>

TEST(X11PrintWindow, TheCloseQuestionIsTheActiveWindowAboveIt)
{
    Globals().reset();
    QTemporaryDir dir;
    Globals().DataFolderPath = dir.path();
    x11::RealQuestions real;
    TF_Project project(1);
    project.setGeometry(100, 100, 900, 700);
    ASSERT_TRUE(x11::showActive(&project));
    TF_PrintEx *print = new TF_PrintEx(&project);
    print->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TF_PrintEx> guard(print);
    print->setGeometry(150, 150, 1000, 650);
    ASSERT_TRUE(x11::showActive(print));
    print->setGeometry(150, 150, 1000, 650);

    // The user works in the project window meanwhile; the print window is closed from
    // its menu, which asks first.
    ASSERT_TRUE(x11::showActive(&project));
    const x11::BoxOutcome outcome = x11::answerByClick([&] {
        QTimer::singleShot(0, print, [print] { print->action(QStringLiteral("A_Close"))->trigger(); });
    });
    EXPECT_EQ(outcome.parent, print);
    EXPECT_TRUE(outcome.active);
    EXPECT_TRUE(outcome.closedByClick);
    // The first button is Yes: the window went.
    EXPECT_TRUE(x11::waitFor([&] { return guard.isNull(); }));
    Globals().reset();
}
