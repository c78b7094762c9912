// The import and export windows with the keys and the window manager a user has: Alt letters
// typed in a tool window act there, not in the main window's menus behind it, and an export
// window opens beside the record tree its records are dragged from.
#include "x11program.h"
#include "x11support.h"

#include "exchange/tucsonwriter.h"
#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/importtucsonwindow.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "storage/extregistry.h"
#include "widgets/progresswindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

namespace {

using x11::LaptopWorkArea;
using x11::Program;

QString writeTucson(const QString &path)
{
    TRecord r;
    r.Keycode = QStringLiteral("OAK001");
    for (double w : {120.0, 130.0, 110.0, 95.0})
        r.AddYear(float(w), 1, 0, 0, QString(), true);
    r.DData()->Offset = 1900;
    // The window skips three header lines by default.
    QStringList lines{"SITE01 1 Oak site", "SITE01 2 Germany    Oak", "SITE01 3 A. Person"};
    WriteTucsonRecord(&r, r.Keycode, lines, false);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    return path;
}

} // namespace

TEST(ExchangeWindowsX11, AltLettersTypedInTheImportWindowActThere)
{
    QTemporaryDir dir;
    const QString file = writeTucson(dir.filePath(QStringLiteral("oak.rwl")));
    {
        TExtRegistry store;
        store.OpenKey(QString(), true);
        store.WriteString(QStringLiteral("TucsonImport_LastPath"), dir.path());
        store.Flush();
    }
    Program program;
    TF_DORVAMain &main = program.main;
    // A menu opened by a letter goes before the next test.
    const auto cleanup = qScopeGuard(x11::closeMenus);
    ASSERT_TRUE(x11::showActive(&main));
    TF_Project *project = main.NewProjectWindow();
    ASSERT_TRUE(project);
    main.findChild<QAction *>(QStringLiteral("A_ImportTucson"))->trigger();
    QPointer<TF_ImportTucson> window = main.findChild<TF_ImportTucson *>();
    ASSERT_TRUE(window);
    // The window has the keyboard again once a read's progress window has gone.
    const auto keyboardBack = [&] {
        return x11::waitFor(
            [&] { return !program.shared.progress->isVisible() && x11::isActive(window); });
    };
    ASSERT_TRUE(keyboardBack());
    window->selectPaths({file});
    ASSERT_TRUE(x11::waitFor([&] { return window->VSTP->topLevelItemCount() == 1; }));
    ASSERT_TRUE(window->BB_Import->isEnabled());
    ASSERT_TRUE(keyboardBack());
    window->VET->setFocus();

    // "&Import" of the window, also a letter of the main window's menu bar.
    ASSERT_TRUE(x11::key("alt+i"));
    EXPECT_TRUE(x11::waitFor([&] { return project->Project()->Tree().allRecords().size() == 1; }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_TRUE(keyboardBack());
    // An option of the window: "&Force Chrono" (the main window has "&File"); the file is
    // read again.
    ASSERT_FALSE(window->CB_ForceChrono->isChecked());
    ASSERT_TRUE(x11::key("alt+f"));
    EXPECT_TRUE(x11::waitFor([&] { return window->CB_ForceChrono->isChecked(); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_TRUE(keyboardBack());
    // A letter only the main window's menus have ("E&xport") does nothing here; the next
    // letter, once it has acted, shows that it was handled.
    ASSERT_TRUE(x11::key("alt+x"));
    ASSERT_TRUE(x11::key("alt+f"));
    EXPECT_TRUE(x11::waitFor([&] { return !window->CB_ForceChrono->isChecked(); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_TRUE(keyboardBack());
    // "&Close".
    ASSERT_TRUE(x11::key("alt+c"));
    EXPECT_TRUE(x11::waitFor([&] { return window.isNull() || !window->isVisible(); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// An export window is filled by dragging records from the record tree: the first time it
// opens (no place of its own kept), it opens beside the tree, on the screen, not over it.
TEST(ExchangeWindowsX11, ExportWindowsOpenBesideTheRecordTree)
{
    LaptopWorkArea laptop;
    ASSERT_TRUE(laptop.ok);
    x11::forgetPlaces(
        {"ExportFH", "ExportTucson", "ExportHemmenhofen", "ExportExcel", "ExportTridas"});
    Program program;
    TF_DORVAMain &main = program.main;
    const QRect treeArea = x11::maximizedRecordTree(program);
    ASSERT_FALSE(treeArea.isEmpty());

    for (const x11::ExportWindowAction &c : x11::exportWindowActions(main)) {
        SCOPED_TRACE(c.action);
        main.findChild<QAction *>(QLatin1String(c.action))->trigger();
        QPointer<QWidget> window = c.window();
        ASSERT_TRUE(window);
        x11::expectBesideTree(window, treeArea, LaptopWorkArea::Area);
        window->close();
        x11::waitFor([&] { return window.isNull() || !window->isVisible(); });
    }
}
