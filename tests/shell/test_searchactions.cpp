#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "shell/startupwindows.h"
#include "stats/ui/monitoringwindow.h"
#include "widgets/sharedwindows.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "workspace/searchrecordswindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeView>

#include <utility>

#include <gtest/gtest.h>

#include "projectrecords.h"
#include "shellenv.h"

namespace {

// The environment's project opened in a project window, and the node of its record R1 (ten
// rings).
std::pair<TF_Project *, TTreeNode *> openProject(shelltest::Env &env)
{
    TF_Project *p = env.main.LoadProject(env.project(QStringLiteral("site.d4p")), false);
    if (!p)
        return {nullptr, nullptr};
    return {p, p->Project()->Tree().root()->child(0)};
}

} // namespace

// "Find records", "Search and replace header values", "Cut record" and "Monitor statistical
// tests" need a project window; the search opens on the active one, the cut refuses a record
// with an open editor, the monitor action shows the monitoring window, and its tick follows the
// window.
TEST(MainWindowSearchActions, EnablingAndOpening)
{
    shelltest::Env env;
    TF_DORVAMain &window = env.main;
    const auto act = [&window](const char *name) {
        return window.findChild<QAction *>(QLatin1String(name));
    };
    for (const char *name : {"A_SearchRecords", "A_SearchReplace", "A_CutRecord"})
        ASSERT_TRUE(act(name) && window.MI_Edit->actions().contains(act(name))) << name;
    ASSERT_TRUE(act("A_Monitoring") &&
                window.MI_Assistants->actions().contains(act("A_Monitoring")));
    window.AM_MainUpdate();
    for (const char *name : {"A_SearchRecords", "A_SearchReplace", "A_CutRecord", "A_Monitoring"})
        EXPECT_FALSE(act(name)->isEnabled()) << name;

    const auto [p, node] = openProject(env);
    ASSERT_TRUE(p);
    window.AM_MainUpdate();
    for (const char *name : {"A_SearchRecords", "A_SearchReplace", "A_CutRecord", "A_Monitoring"})
        EXPECT_TRUE(act(name)->isEnabled()) << name;

    act("A_SearchRecords")->trigger();
    TF_SearchRecords *search = SearchRecordsWindow();
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(search->projectWindow(), p);
    search->hide();

    QObject editor;
    GetNodeObjectAs<TRecord>(node)->Editor = &editor;
    p->RecMan->selectNodes({node}, false);
    act("A_CutRecord")->trigger();
    EXPECT_EQ(env.questions.asked.value(0),
              QStringLiteral("Please close the editor before proceeding!"));
    GetNodeObjectAs<TRecord>(node)->Editor = nullptr;

    act("A_Monitoring")->trigger();
    EXPECT_TRUE(MonitoringWindow()->isVisible());
    window.AM_MainUpdate();
    EXPECT_TRUE(act("A_Monitoring")->isChecked());
    // Unticking leaves the window open; the tick follows the window again.
    act("A_Monitoring")->trigger();
    EXPECT_FALSE(act("A_Monitoring")->isChecked());
    EXPECT_TRUE(MonitoringWindow()->isVisible());
    window.AM_MainUpdate();
    EXPECT_TRUE(act("A_Monitoring")->isChecked());
    MonitoringWindow()->close();
    window.AM_MainUpdate();
    EXPECT_FALSE(act("A_Monitoring")->isChecked());
    p->Changed = false;
}

// The record search is bound to one project window and goes with it: closing another
// project leaves it open, closing its own closes it.
TEST(MainWindowSearchActions, TheSearchClosesWithItsProject)
{
    shelltest::Env env;
    TF_DORVAMain &window = env.main;
    TF_Project *searched = window.NewProjectWindow();
    TF_Project *other = window.NewProjectWindow();
    OpenSearchRecords(searched);
    TF_SearchRecords *search = SearchRecordsWindow();
    ASSERT_TRUE(search->isVisible());
    ASSERT_EQ(search->projectWindow(), searched);

    ASSERT_TRUE(other->close());
    EXPECT_TRUE(search->isVisible()) << "another project's closing leaves it open";
    ASSERT_EQ(search->projectWindow(), searched);

    ASSERT_TRUE(searched->close());
    EXPECT_FALSE(search->isVisible());
    EXPECT_EQ(search->projectWindow(), nullptr);
}

// Search and replace waits until no record of the project is open in an editor: the editor
// holds the old key code, species and location and would write them back when it is saved,
// and the replacement would be lost without a word.
TEST(MainWindowSearchActions, SearchAndReplaceWaitsForOpenEditors)
{
    shelltest::Env env;
    TF_DORVAMain &window = env.main;
    const auto [p, node] = openProject(env);
    ASSERT_TRUE(p);
    window.AM_MainUpdate();
    QObject editor;
    GetNodeObjectAs<TRecord>(node)->Editor = &editor;

    bool dialogShown = false;
    QTimer::singleShot(0, [&dialogShown] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            dialogShown = true;
            dialog->close();
        }
    });
    window.findChild<QAction *>(QStringLiteral("A_SearchReplace"))->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(env.questions.asked.value(0),
              QStringLiteral("Please close all editor windows before proceeding!"));
    GetNodeObjectAs<TRecord>(node)->Editor = nullptr;
    p->Changed = false;
}

// The main window destroyed right after a search, with "Find records" shown (as a program
// that ends without closing its windows): the project windows go first, and with them their
// records; the result list lets go of those at once, and nothing of the search window is
// read once it is being destroyed.
TEST(MainWindowSearchActions, TheResultListLetsGoOfAProjectWindowDestroyedWithTheMainWindow)
{
    Globals().reset();
    TScriptedQuestions questions;
    SetQuestions(&questions);
    auto main = std::make_unique<TF_DORVAMain>();
    main->LoadSettingsOnShow = false;
    TSharedWindows shared;
    CreateSharedWindows(shared, main.get(), {});
    SetSharedWindows(&shared);
    const auto cleanup = qScopeGuard([] {
        SetSharedWindows(nullptr);
        SetQuestions(nullptr);
    });
    main->show();
    QPointer<TF_Project> project = testsupport::newProjectWithRecords(*main, 3);
    ASSERT_TRUE(project);
    main->findChild<QAction *>(QStringLiteral("A_SearchRecords"))->trigger();
    QPointer<TF_SearchRecords> search = ExistingSearchRecordsWindow();
    ASSERT_TRUE(search && search->isVisible());
    search->E_Keycode->setText(QStringLiteral("R"));
    search->CB_Keycode->setChecked(true);
    ASSERT_EQ(search->Search(), 3);
    ASSERT_EQ(search->VST->model()->rowCount(), 3);

    // The project window alone first, as the main window's end takes it.
    delete project.data();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->VST->model()->rowCount(), 0);
    EXPECT_TRUE(search->results().isEmpty());
    QCoreApplication::processEvents();

    // Then the main window with the shared windows, the search window among them.
    testsupport::newProjectWithRecords(*main, 2);
    OpenSearchRecords(main->ActiveProjectForm());
    ASSERT_EQ(search->Search(), 2);
    main.reset();
    EXPECT_TRUE(search.isNull());
}
