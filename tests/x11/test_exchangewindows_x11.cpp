// The import and export windows with the keys and the window manager a user has: Alt letters
// typed in a tool window act there, not in the main window's menus behind it, and an export
// window opens beside the record tree its records are dragged from.
#include "x11program.h"
#include "x11questions.h"
#include "x11support.h"

#include "exchange/tucsonwriter.h"
#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/importtucsonwindow.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "storage/extregistry.h"
#include "widgets/textviewer.h"
#include "widgets/progresswindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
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

// The Tucson import window opens on this folder, with its first filter entry.
void openTucsonImportIn(const QString &folder)
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    store.WriteString(QStringLiteral("TucsonImport_LastPath"), folder);
    store.WriteInteger(QStringLiteral("TucsonImport_LastFileType"), 0);
    store.Flush();
}

} // namespace

TEST(ExchangeWindowsX11, AltLettersTypedInTheImportWindowActThere)
{
    QTemporaryDir dir;
    const QString file = writeTucson(dir.filePath(QStringLiteral("oak.rwl")));
    openTucsonImportIn(dir.path());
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

// The text viewer that "View file" opens from the Tucson import window, that window opened
// from the main window's menu by keys: the viewer has the keyboard and keeps it after a
// question; Escape closes the viewer alone; once it has closed, by Escape or by "Close", the
// import window has the keyboard back, in the control that had it.
TEST(ExchangeWindowsX11, TheTextViewerOfTheImportWindowHasTheKeyboard)
{
    QTemporaryDir dir;
    const QString file = writeTucson(dir.filePath(QStringLiteral("oak.rwl")));
    openTucsonImportIn(dir.path());
    x11::RealQuestions real;
    Program program;
    TF_DORVAMain &main = program.main;
    const auto cleanup = qScopeGuard(x11::closeMenus);
    ASSERT_TRUE(x11::showActive(&main));
    ASSERT_TRUE(main.NewProjectWindow());
    ASSERT_TRUE(x11::waitFor([&] { return x11::isActive(&main); }));

    // Import › Tucson, by keys.
    ASSERT_TRUE(x11::key("alt+i"));
    ASSERT_TRUE(x11::waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    ASSERT_TRUE(x11::key("t"));
    QPointer<TF_ImportTucson> window;
    ASSERT_TRUE(x11::waitFor([&] {
        window = main.findChild<TF_ImportTucson *>();
        return window && x11::isActive(window);
    })) << x11::where();
    const auto keyboardBack = [&] {
        return x11::waitFor(
            [&] { return !program.shared.progress->isVisible() && x11::isActive(window); });
    };
    // The file, by the arrow keys.
    ASSERT_TRUE(x11::waitFor([&] { return window->VET->hasFocus(); })) << x11::where();
    for (int i = 0; i < 10 && window->selectedPath() != file; ++i) {
        ASSERT_TRUE(x11::key("Down"));
        x11::waitFor([&] { return window->VET->currentIndex().isValid(); }, 500);
        QTest::qWait(100);
    }
    ASSERT_EQ(window->selectedPath(), file);
    ASSERT_TRUE(x11::waitFor([&] { return window->VSTP->topLevelItemCount() == 1; }));
    ASSERT_TRUE(keyboardBack());

    const auto openViewer = [&]() -> TF_Report * {
        if (!x11::key("alt+v"))
            return nullptr;
        TF_Report *viewer = nullptr;
        x11::waitFor([&] {
            viewer = window->findChild<TF_Report *>();
            return viewer && viewer->isVisible();
        });
        return viewer;
    };

    // Opened, the viewer has the keyboard; Escape closes it alone.
    QPointer<TF_Report> viewer = openViewer();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(x11::waitFor([&] { return x11::isActive(viewer); })) << x11::where();
    EXPECT_EQ(QApplication::focusWidget(), viewer->M_Info) << x11::where();
    ASSERT_TRUE(x11::key("Escape"));
    ASSERT_TRUE(x11::waitFor([&] { return viewer.isNull() || !viewer->isVisible(); }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(keyboardBack()) << x11::where();
    EXPECT_EQ(QApplication::focusWidget(), window->VET) << x11::where();

    // Ctrl+X asks "Delete text?"; after "No" the viewer has the keyboard again, its text kept.
    viewer = openViewer();
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(x11::waitFor([&] { return x11::isActive(viewer); })) << x11::where();
    QString asked;
    const x11::KeysWhenReady no(
        [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box)
                asked = box->text();
            return box && x11::isActive(box);
        },
        {QStringLiteral("alt+n")});
    ASSERT_TRUE(x11::key("ctrl+x"));
    ASSERT_TRUE(x11::waitFor([&] { return no.typed && !QApplication::activeModalWidget(); }))
        << x11::where();
    EXPECT_EQ(asked, QStringLiteral("Delete text?"));
    EXPECT_TRUE(x11::waitFor([&] { return x11::isActive(viewer); })) << x11::where();
    // Settled there: the window manager hands nothing on afterwards.
    QTest::qWait(300);
    EXPECT_TRUE(x11::isActive(viewer)) << x11::where();
    EXPECT_EQ(QApplication::focusWidget(), viewer->M_Info) << x11::where();
    EXPECT_FALSE(viewer->M_Info->toPlainText().isEmpty());

    // "Close": the import window has the keyboard, and Escape closes it.
    ASSERT_TRUE(x11::key("alt+c"));
    ASSERT_TRUE(x11::waitFor([&] { return viewer.isNull() || !viewer->isVisible(); }));
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(keyboardBack()) << x11::where();
    QTest::qWait(300);
    EXPECT_TRUE(x11::isActive(window)) << x11::where();
    ASSERT_TRUE(x11::key("Escape"));
    EXPECT_TRUE(x11::waitFor([&] { return window.isNull() || !window->isVisible(); }))
        << x11::where();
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
