// The program's tool windows with the keys and the window manager a user has: opened from
// the main window's menus they have the keyboard and Escape closes them, Alt letters typed
// in a tool window act there (its own buttons, options and menus), not in the main window's
// menus behind it, and the windows filled from the record tree open beside it.
#include "x11menus.h"
#include "x11program.h"
#include "x11support.h"
#include "stats/meanrefresh.h"

#include "base/questions.h"
#include "exchange/ui/exporttridaswindow.h"
#include "exchange/ui/importitrdbwindow.h"
#include "model/group.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "stats/ui/ewlwwindow.h"
#include "stats/ui/monitoringwindow.h"
#include "stats/ui/multisyncwindow.h"
#include "stats/ui/segmentedcorrelationwindow.h"
#include "stats/ui/syncwindow.h"
#include "workspace/gridreportwindow.h"
#include "workspace/neighbourcheckwindow.h"
#include "workspace/printwindow.h"
#include "workspace/searchrecordswindow.h"
#include "workspace/statreportwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

namespace {

using x11::hasKeyboard;
using x11::LaptopWorkArea;
using x11::Program;
using x11::typeMenuRoad;

// The main window's own command (a project's record manager has some of the same names).
void trigger(TF_DORVAMain &main, const char *name)
{
    for (QAction *a : main.mainActions()) {
        if (a->objectName() == QLatin1String(name)) {
            a->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no command " << name;
}

// The window has the keyboard, as the window manager sees it too, and no menu is open.
bool keyboardIn(QWidget *window)
{
    return x11::waitFor(
        [window] { return QApplication::activePopupWidget() == nullptr && x11::isActive(window); });
}

} // namespace

// Each tool window opened with the keys through the main window's menus has the keyboard,
// and Escape from the control Tab moves to closes it again, asking first where it asks.
TEST(ToolWindowsX11, AToolWindowOpenedFromAMenuHasTheKeyboardAndEscapeClosesIt)
{
    Program program;
    TF_DORVAMain &main = program.main;
    // The windows keep their files (the print templates) in a data folder of the test's own.
    QTemporaryDir data;
    Globals().DataFolderPath = data.path();
    TScriptedQuestions questions;
    SetQuestions(&questions);
    const auto cleanup = qScopeGuard([] {
        x11::closeMenus();
        SetQuestions(nullptr);
    });
    ASSERT_TRUE(x11::showActive(&main));
    TF_Project *project = program.projectWithRecords(2);
    ASSERT_TRUE(project);
    ASSERT_TRUE(x11::waitFor([&] { return main.ActiveProjectForm() == project; }));
    // A group with its mean value of three ticked members, for the group assistants.
    TRecordTree &tree = project->Project()->Tree();
    auto made = std::make_unique<TGroup>();
    TGroup *group = made.get();
    TTreeNode *groupNode = project->AddItem(tree.root(), std::move(made));
    TTreeNode *member = nullptr;
    for (int k = 0; k < 3; ++k) {
        member =
            project->AddItem(groupNode, x11::series(QStringLiteral("G%1").arg(k), 1900 + 3 * k));
        member->hasCheckBox = true;
        member->checked = true;
    }
    group->HasMeanValue = true;
    RefreshMeanvalue(project->Project()->Tree(), group);
    project->RecMan->refreshTree();
    tree.showGroupAs(group, true);
    project->RecMan->refreshTree();
    // The user goes back to the main window: the window manager has it active too.
    const auto backToMain = [&main] {
        main.activateWindow();
        return x11::waitFor([&main] { return x11::isActive(&main); });
    };
    const auto select = [project](TTreeNode *node) {
        return [project, node] { project->RecMan->selectNodes({node}, false); };
    };

    struct Case
    {
        const char *action;
        std::function<QWidget *()> window;
        QString question = {};
        std::function<void()> prepare = {};
    };
    const Case cases[] = {
        {"A_Print", [] { return PrintWindow(); }, QStringLiteral("Close print preview?")},
        {"A_SearchRecords", [] { return ExistingSearchRecordsWindow(); }},
        {"A_GridReport", [&main] { return main.findChild<TF_GridReport *>(); },
         QStringLiteral("Close report?")},
        {"A_StatReport", [&main] { return main.findChild<TF_StatReport *>(); }},
        {"A_CheckNeighbours", [&main] { return main.findChild<TF_CheckNeighbour *>(); },
         QStringLiteral("Close report?")},
        {"A_Monitoring", [] { return ExistingMonitoringWindow(); }},
        {"A_MultiSync", [project] { return project->multiSyncWindow(); }},
        {"A_DeriveEWLW", [&main] { return main.findChild<TF_EWLW *>(); }},
        {"A_Clipboard", [] { return SharedWindows()->find(QStringLiteral("F_Clipboard")); }},
        {"A_ErrorLog", [] { return SharedWindows()->find(QStringLiteral("F_ErrorLog")); }},
        {"A_CGMV", [] { return SharedWindows()->find(QStringLiteral("F_CGMV")); }},
        {"A_EditMissingRings",
         [] { return SharedWindows()->find(QStringLiteral("F_MissingRings")); }, QString(),
         select(member)},
        {"A_QualAss", [project] { return project->segmentedCorrelationWindow(); }, QString(),
         select(groupNode)},
        {"A_ITRDB", [&main] { return main.findChild<TF_ImportITRDB *>(); }},
        {"A_ExportTridas", [&main] { return main.findChild<TF_ExportTridas *>(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        if (c.prepare)
            c.prepare();
        ASSERT_TRUE(backToMain());
        ASSERT_TRUE(typeMenuRoad(main, c.action));
        ASSERT_TRUE(x11::waitFor([&] { return c.window() && c.window()->isVisible(); }));
        QPointer<QWidget> window = c.window();
        EXPECT_TRUE(hasKeyboard(window)) << x11::where();
        // On to another control, then Escape.
        ASSERT_TRUE(x11::key("Tab"));
        EXPECT_TRUE(hasKeyboard(window)) << x11::where();
        questions.asked.clear();
        if (!c.question.isEmpty())
            questions.push(TModalResult::Yes);
        ASSERT_TRUE(x11::key("Escape"));
        EXPECT_TRUE(x11::waitFor([&] { return window.isNull() || !window->isVisible(); }))
            << x11::where();
        EXPECT_EQ(questions.asked, c.question.isEmpty() ? QStringList() : QStringList{c.question});
        questions.answers.clear();
        if (window)
            window->hide();
    }
}

TEST(ToolWindowsX11, AltLettersTypedInAToolWindowActThere)
{
    Program program;
    TF_DORVAMain &main = program.main;
    const auto cleanup = qScopeGuard(x11::closeMenus);
    ASSERT_TRUE(x11::showActive(&main));
    TF_Project *project = program.projectWithRecords(2);
    ASSERT_TRUE(project);

    // The print window has menus of its own: "&File" opens its own, not the main window's.
    trigger(main, "A_Print");
    QPointer<TF_PrintEx> print = PrintWindow();
    ASSERT_TRUE(print);
    const auto forget = qScopeGuard([&] {
        if (print) {
            print->hide();
            delete print.data();
        }
    });
    ASSERT_TRUE(keyboardIn(print));
    ASSERT_TRUE(x11::key("alt+f"));
    ASSERT_TRUE(x11::waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(QApplication::activePopupWidget()->objectName(), QStringLiteral("MI_PrintFile"));
    ASSERT_TRUE(x11::key("Escape"));
    ASSERT_TRUE(keyboardIn(print));
    // "Page &max.", a button of the window.
    QSignalSpy pageMax(print->B_PageMax, &QPushButton::clicked);
    ASSERT_TRUE(x11::key("alt+m"));
    EXPECT_TRUE(x11::waitFor([&] { return pageMax.size() == 1; }));
    ASSERT_TRUE(keyboardIn(print));
    // "&Import" is only the main window's: nothing opens; the next letter shows the first
    // one was handled.
    ASSERT_TRUE(x11::key("alt+i"));
    ASSERT_TRUE(x11::key("alt+m"));
    EXPECT_TRUE(x11::waitFor([&] { return pageMax.size() == 2; }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    print->hide();

    // The Sync window's tool bar: "&Follow sample" (the main window has "&File").
    TF_Sync *sync = project->syncWindow();
    ASSERT_TRUE(x11::showActive(sync));
    ASSERT_TRUE(keyboardIn(sync));
    const bool following = sync->A_DisplaySample->isChecked();
    ASSERT_TRUE(x11::key("alt+f"));
    EXPECT_TRUE(x11::waitFor([&] { return sync->A_DisplaySample->isChecked() != following; }));
    EXPECT_TRUE(keyboardIn(sync));
    ASSERT_TRUE(x11::key("alt+f"));
    EXPECT_TRUE(x11::waitFor([&] { return sync->A_DisplaySample->isChecked() == following; }));
    EXPECT_TRUE(keyboardIn(sync));
    sync->hide();

    // The grid report: "&Export Dynamic mean value members" (the main window has "&Edit").
    trigger(main, "A_GridReport");
    QPointer<TF_GridReport> grid = main.findChild<TF_GridReport *>();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(keyboardIn(grid));
    const bool exporting = grid->CB_ExportDynMeanContent->isChecked();
    ASSERT_TRUE(x11::key("alt+e"));
    EXPECT_TRUE(x11::waitFor(
        [&] { return grid->CB_ExportDynMeanContent->isChecked() != exporting; }));
    EXPECT_TRUE(keyboardIn(grid));
    // "&Window" of the main window: nothing here.
    ASSERT_TRUE(x11::key("alt+w"));
    ASSERT_TRUE(x11::key("alt+e"));
    EXPECT_TRUE(x11::waitFor(
        [&] { return grid->CB_ExportDynMeanContent->isChecked() == exporting; }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    grid->hide();
    delete grid.data();
}

// The windows filled by dragging records from the record tree open beside the tree the
// first time (no place kept), on a 1366x768 screen: the tree stays in sight for the drag.
TEST(ToolWindowsX11, WindowsFilledFromTheRecordTreeOpenBesideIt)
{
    LaptopWorkArea laptop;
    ASSERT_TRUE(laptop.ok);
    x11::forgetPlaces({"Print", "StatReport", "DeriveEWLW"});
    Program program;
    TF_DORVAMain &main = program.main;
    const QRect treeArea = x11::maximizedRecordTree(program);
    ASSERT_FALSE(treeArea.isEmpty());

    const std::pair<const char *, std::function<QWidget *()>> windows[] = {
        {"A_Print", [] { return PrintWindow(); }},
        {"A_GridReport", [&main] { return main.findChild<TF_GridReport *>(); }},
        {"A_StatReport", [&main] { return main.findChild<TF_StatReport *>(); }},
        {"A_CheckNeighbours", [&main] { return main.findChild<TF_CheckNeighbour *>(); }},
        {"A_DeriveEWLW", [&main] { return main.findChild<TF_EWLW *>(); }},
    };
    for (const auto &[action, find] : windows) {
        SCOPED_TRACE(action);
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 10000));
        trigger(main, action);
        QPointer<QWidget> window = find();
        ASSERT_TRUE(window);
        x11::expectBesideTree(window, treeArea, LaptopWorkArea::Area);
        // Gone without keeping a place (the grid report, the neighbour check and the print
        // window share theirs).
        window->hide();
        delete window.data();
    }
}
