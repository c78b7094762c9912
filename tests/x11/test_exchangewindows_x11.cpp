// The import and export windows with the keys and the window manager a user has: Alt letters
// typed in a tool window act there, not in the main window's menus behind it.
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
#include "workspace/projectwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

using x11::Program;

bool key(const char *keys)
{
    return x11::xdotool({QStringLiteral("key"), QLatin1String(keys)});
}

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
    const auto closeMenus = qScopeGuard([] {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    ASSERT_TRUE(x11::showActive(&main));
    TF_Project *project = main.NewProjectWindow();
    ASSERT_TRUE(project);
    main.findChild<QAction *>(QStringLiteral("A_ImportTucson"))->trigger();
    QPointer<TF_ImportTucson> window = main.findChild<TF_ImportTucson *>();
    ASSERT_TRUE(window);
    ASSERT_TRUE(x11::waitFor([&] {
        return QApplication::activeWindow() == window && x11::activeWindowId() == window->winId();
    }));
    window->selectPaths({file});
    ASSERT_TRUE(x11::waitFor([&] { return window->VSTP->topLevelItemCount() == 1; }));
    ASSERT_TRUE(window->BB_Import->isEnabled());
    window->VET->setFocus();

    // "&Import" of the window, also a letter of the main window's menu bar.
    ASSERT_TRUE(key("alt+i"));
    EXPECT_TRUE(x11::waitFor([&] { return project->Project()->Tree().allRecords().size() == 1; }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // An option of the window: "&Force Chrono" (the main window has "&File").
    ASSERT_FALSE(window->CB_ForceChrono->isChecked());
    ASSERT_TRUE(key("alt+f"));
    EXPECT_TRUE(x11::waitFor([&] { return window->CB_ForceChrono->isChecked(); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // A letter only the main window's menus have ("E&xport") does nothing here; the next
    // letter, once it has acted, shows that it was handled.
    ASSERT_TRUE(key("alt+x"));
    ASSERT_TRUE(key("alt+f"));
    EXPECT_TRUE(x11::waitFor([&] { return !window->CB_ForceChrono->isChecked(); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), window);
    // "&Close".
    ASSERT_TRUE(key("alt+c"));
    EXPECT_TRUE(x11::waitFor([&] { return window.isNull() || !window->isVisible(); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
