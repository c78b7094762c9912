// Tool windows opened from the main window's menus land inside its work area, below the
// menu and tool bars, and not on top of each other.
#include "shellenv.h"

#include "shell/startupwindows.h"
#include "widgets/sharedwindows.h"
#include "workspace/projectwindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

TEST(ToolWindowPlaces, NewToolWindowsCascadeInsideTheWorkArea)
{
    shelltest::Env env;
    TSharedWindows shared;
    CreateSharedWindows(shared, &env.main, {});
    SetSharedWindows(&shared);
    env.main.setGeometry(0, 0, 760, 700);
    env.main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&env.main));
    TF_Project *project = env.main.NewProjectWindow();
    auto record = std::make_unique<TRecord>();
    record->Keycode = QStringLiteral("R1");
    project->AddItem(nullptr, std::move(record));

    const QWidget *client = env.main.centralWidget();
    const QRect work(client->mapToGlobal(QPoint(0, 0)), client->size());
    ASSERT_GE(work.top(), env.main.menuBar()->mapToGlobal(QPoint(0, 0)).y() +
                              env.main.menuBar()->height());

    QList<QWidget *> opened;
    const std::pair<const char *, const char *> tools[] = {{"A_SearchRecords", "F_SearchRecords"},
                                                           {"A_Clipboard", "F_Clipboard"},
                                                           {"A_CGMV", "F_CGMV"},
                                                           {"A_Monitoring", "F_Monitoring"}};
    for (const auto &[action, name] : tools) {
        SCOPED_TRACE(action);
        // The menus are the main window's: it is the active one when they are used.
        env.main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&env.main));
        // The main window's own entry (a project window's record manager has one of the
        // same name).
        for (QAction *a : env.main.mainActions())
            if (a->objectName() == QLatin1String(action))
                a->trigger();
        QWidget *window = shared.find(QLatin1String(name));
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->isVisible());
        // Below the menu and tool bars; a window wider than the work area keeps to the screen.
        const QRect frame = window->frameGeometry();
        EXPECT_GE(frame.top(), work.top());
        EXPECT_LT(frame.top(), work.bottom());
        EXPECT_TRUE(window->screen()->availableGeometry().contains(frame));
        if (frame.width() < work.width()) {
            EXPECT_GE(frame.left(), work.left());
        }
        for (const QWidget *other : std::as_const(opened))
            EXPECT_NE(other->pos(), window->pos()) << other->objectName().toStdString();
        opened.append(window);
    }
    for (QWidget *w : std::as_const(opened))
        w->hide();
    SetSharedWindows(nullptr);
}
