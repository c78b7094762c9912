// The main window's report actions: enabled by the active project, one grid report and
// one statistics report at a time, a new neighbour check each time.
#include "model/globals.h"
#include "shell/dorvamain.h"
#include "workspace/gridreportwindow.h"
#include "workspace/neighbourcheckwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/statreportwindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include "scriptedanswers.h"

namespace {

// Five rounds of event processing and deferred deletion, so closed windows are gone and activation
// changes have reached the actions before the next check.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

TEST(MainWindowReports, ActionsFollowTheActiveProjectAndKeepTheirWindows)
{
    testsupport::ScriptedQuestions answers;
    Globals().reset();
    // With no project made at startup, the first state checked has no active project.
    Globals().Settings.CreateProjectOnStartup = false;
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    window.show();
    auto *grid = window.findChild<QAction *>(QStringLiteral("A_GridReport"));
    auto *stat = window.findChild<QAction *>(QStringLiteral("A_StatReport"));
    auto *neighbours = window.findChild<QAction *>(QStringLiteral("A_CheckNeighbours"));
    auto *menu = window.findChild<QMenu *>(QStringLiteral("MI_Assistants"));
    ASSERT_TRUE(grid && stat && neighbours && menu);
    EXPECT_TRUE(menu->actions().contains(grid));

    // No project: only the neighbour check.
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(stat->isEnabled());
    EXPECT_TRUE(neighbours->isEnabled());

    window.NewProjectWindow();
    // Settling lets the new window become active, so the actions' enabled states follow it.
    settle();
    ASSERT_NE(window.ActiveProjectForm(), nullptr);
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(stat->isEnabled());

    grid->trigger();
    grid->trigger();
    // A second trigger reuses the existing grid report instead of making another.
    EXPECT_EQ(window.findChildren<TF_GridReport *>().size(), 1);
    EXPECT_TRUE(window.findChild<TF_GridReport *>()->isVisible());

    EXPECT_FALSE(stat->isChecked());
    stat->trigger();
    stat->trigger();
    EXPECT_EQ(window.findChildren<TF_StatReport *>().size(), 1);
    // The action stays checked while its window exists, even after the second trigger.
    EXPECT_TRUE(stat->isChecked()) << "checked while its window exists";
    window.findChild<TF_StatReport *>()->close();
    settle();
    EXPECT_EQ(window.findChildren<TF_StatReport *>().size(), 0);
    EXPECT_FALSE(stat->isChecked());

    neighbours->trigger();
    neighbours->trigger();
    // Each trigger opens a new neighbour check window.
    EXPECT_EQ(window.findChildren<TF_CheckNeighbour *>().size(), 2);

    // The grid report asks before it goes, and comes back new.
    answers.questions.push(TModalResult::Yes);
    window.findChild<TF_GridReport *>()->close();
    settle();
    EXPECT_EQ(window.findChildren<TF_GridReport *>().size(), 0);
    grid->trigger();
    EXPECT_EQ(window.findChildren<TF_GridReport *>().size(), 1);
}
