// The program's tool windows with the keys and the window manager a user has: Alt letters
// typed in a tool window act there (its own buttons, options and menus), not in the main
// window's menus behind it, and the windows filled from the record tree open beside it.
#include "x11program.h"
#include "x11support.h"

#include "stats/ui/ewlwwindow.h"
#include "stats/ui/syncwindow.h"
#include "workspace/gridreportwindow.h"
#include "workspace/neighbourcheckwindow.h"
#include "workspace/printwindow.h"
#include "workspace/statreportwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

#include <functional>

namespace {

using x11::LaptopWorkArea;
using x11::Program;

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
