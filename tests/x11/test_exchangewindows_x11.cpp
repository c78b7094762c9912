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
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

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

// The work area of a 1366x768 screen for its lifetime: a dock window at the right edge
// reserves the rest of the larger test screen, as a panel does.
struct LaptopWorkArea
{
    static constexpr QRect Area{0, 0, 1366, 768};
    QWidget dock{nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus};
    bool ok = false;

    LaptopWorkArea()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int right = screen.width() - Area.width();
        const int bottom = screen.height() - Area.height();
        if (right < 0 || bottom < 0)
            return;
        dock.setAttribute(Qt::WA_X11NetWmWindowTypeDock);
        dock.setGeometry(screen.right() - 9, screen.bottom() - 9, 10, 10);
        dock.show();
        ok = QTest::qWaitForWindowExposed(&dock, 10000) &&
             setStrut(QStringLiteral("0, %1, 0, %2").arg(right).arg(bottom)) && x11::waitFor([] {
                 return QGuiApplication::primaryScreen()->availableGeometry() == Area;
             });
    }
    ~LaptopWorkArea()
    {
        dock.close();
        x11::waitFor([] {
            return QGuiApplication::primaryScreen()->availableGeometry() ==
                   QGuiApplication::primaryScreen()->geometry();
        });
    }
    bool setStrut(const QString &value)
    {
        QProcess p;
        p.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(dock.winId()), QStringLiteral("-f"),
                 QStringLiteral("_NET_WM_STRUT"), QStringLiteral("32c"), QStringLiteral("-set"),
                 QStringLiteral("_NET_WM_STRUT"), value});
        return p.waitForFinished(10000) && p.exitCode() == 0;
    }
};

// Where the window manager shows the window, frame and all.
QRect frameOf(const QWidget *w)
{
    const QMargins m = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
    return w->geometry().marginsAdded(m);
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
    // The window has the keyboard again once a read's progress window has gone.
    const auto keyboardBack = [&] {
        return x11::waitFor([&] {
            return !program.shared.progress->isVisible() &&
                   QApplication::activeWindow() == window &&
                   x11::activeWindowId() == window->winId();
        });
    };
    ASSERT_TRUE(keyboardBack());
    window->selectPaths({file});
    ASSERT_TRUE(x11::waitFor([&] { return window->VSTP->topLevelItemCount() == 1; }));
    ASSERT_TRUE(window->BB_Import->isEnabled());
    ASSERT_TRUE(keyboardBack());
    window->VET->setFocus();

    // "&Import" of the window, also a letter of the main window's menu bar.
    ASSERT_TRUE(key("alt+i"));
    EXPECT_TRUE(x11::waitFor([&] { return project->Project()->Tree().allRecords().size() == 1; }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_TRUE(keyboardBack());
    // An option of the window: "&Force Chrono" (the main window has "&File"); the file is
    // read again.
    ASSERT_FALSE(window->CB_ForceChrono->isChecked());
    ASSERT_TRUE(key("alt+f"));
    EXPECT_TRUE(x11::waitFor([&] { return window->CB_ForceChrono->isChecked(); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_TRUE(keyboardBack());
    // A letter only the main window's menus have ("E&xport") does nothing here; the next
    // letter, once it has acted, shows that it was handled.
    ASSERT_TRUE(key("alt+x"));
    ASSERT_TRUE(key("alt+f"));
    EXPECT_TRUE(x11::waitFor([&] { return !window->CB_ForceChrono->isChecked(); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_TRUE(keyboardBack());
    // "&Close".
    ASSERT_TRUE(key("alt+c"));
    EXPECT_TRUE(x11::waitFor([&] { return window.isNull() || !window->isVisible(); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// An export window is filled by dragging records from the record tree: the first time it
// opens (no place of its own kept), it opens beside the tree, on the screen, not over it.
TEST(ExchangeWindowsX11, ExportWindowsOpenBesideTheRecordTree)
{
    LaptopWorkArea laptop;
    ASSERT_TRUE(laptop.ok);
    {
        TExtRegistry store;
        store.OpenKey(QString(), true);
        for (const char *prefix :
             {"ExportFH", "ExportTucson", "ExportHemmenhofen", "ExportExcel", "ExportTridas"})
            for (const char *value : {"_X1", "_Y1", "_X2", "_Y2"})
                store.DeleteValue(QLatin1String(prefix) + QLatin1String(value));
        store.Flush();
    }
    Program program;
    TF_DORVAMain &main = program.main;
    main.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 10000));
    ASSERT_TRUE(
        x11::waitFor([&] { return frameOf(&main).width() <= LaptopWorkArea::Area.width(); }));
    TF_Project *project = program.projectWithRecords(3);
    ASSERT_TRUE(project);
    QTreeView *tree = project->RecMan->VST_Records;
    ASSERT_TRUE(x11::waitFor([&] { return tree->isVisible() && tree->viewport()->height() > 40; }));
    const QRect treeArea(tree->mapToGlobal(QPoint(0, 0)), tree->size());

    for (const x11::ExportWindowAction &c : x11::exportWindowActions(main)) {
        SCOPED_TRACE(c.action);
        main.findChild<QAction *>(QLatin1String(c.action))->trigger();
        QPointer<QWidget> window = c.window();
        ASSERT_TRUE(window);
        ASSERT_TRUE(x11::waitFor([&] {
            return window->isVisible() && window->windowHandle() &&
                   !window->windowHandle()->frameMargins().isNull();
        }));
        // Once the window manager has framed and placed it: beside the tree, on the screen.
        const auto placed = [&] {
            return !frameOf(window).intersects(treeArea) &&
                   LaptopWorkArea::Area.contains(frameOf(window));
        };
        x11::waitFor(placed);
        const QRect f = frameOf(window);
        EXPECT_FALSE(f.intersects(treeArea))
            << "window " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height()
            << ", tree " << treeArea.x() << "," << treeArea.y() << " " << treeArea.width() << "x"
            << treeArea.height();
        EXPECT_TRUE(LaptopWorkArea::Area.contains(f))
            << "window " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
        window->close();
        x11::waitFor([&] { return window.isNull() || !window->isVisible(); });
    }
}
