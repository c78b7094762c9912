// The Heidelberg import window is a tool window of the main window: reading a file the
// user clicks (with the progress window coming and going over the main window) leaves it
// where it was, above the main window.
#include "x11support.h"

#include "exchange/heidelbergwriter.h"
#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/importfhwindow.h"
#include "model/globals.h"
#include "model/record.h"
#include "shell/dorvamain.h"
#include "shell/startupwindows.h"
#include "widgets/sharedwindows.h"
#include "storage/extregistry.h"
#include "widgets/progresswindow.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

QString writeFH(const QString &path)
{
    TRecord r;
    r.Keycode = QStringLiteral("K1");
    for (double w : {120.0, 130.0, 110.0})
        r.AddYear(float(w), 1, 0, 0, QString(), true);
    QStringList lines;
    WriteFHRecord(&r, 0, &lines, {});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    return path;
}

} // namespace

TEST(ImportWindowX11, StaysAboveTheMainWindowAfterAFileClick)
{
    Globals().reset();
    QTemporaryDir dir;
    const QString file = writeFH(dir.filePath(QStringLiteral("site.fh")));
    {
        TExtRegistry store;
        store.OpenKey(QString(), true);
        store.WriteString(QStringLiteral("FHImport_LastPath"), dir.path());
        store.Flush();
    }
    TF_DORVAMain main;
    main.LoadSettingsOnShow = false;
    TSharedWindows shared;
    CreateSharedWindows(shared, &main, {});
    SetSharedWindows(&shared);
    ASSERT_TRUE(x11::showActive(&main));

    main.findChild<QAction *>(QStringLiteral("A_ImportFH"))->trigger();
    auto *window = main.findChild<TF_ImportFH *>();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 10000));
    ASSERT_TRUE(x11::waitFor([&] { return x11::stackedAbove(window, &main); }));

    const QModelIndex item = window->VET->folders()->index(file);
    ASSERT_TRUE(item.isValid());
    ASSERT_TRUE(x11::waitFor([&] {
        const QRect r = window->VET->visualRect(item);
        return r.isValid() && window->VET->viewport()->rect().contains(r.center());
    }));
    ASSERT_TRUE(x11::click(window->VET->viewport(), window->VET->visualRect(item).center()));
    ASSERT_TRUE(x11::waitFor([&] { return window->VSTP->topLevelItemCount() == 1; }));
    ASSERT_TRUE(x11::waitFor([&] { return !shared.progress->isVisible(); }));

    // The window manager has seen the progress window go once the main window is the
    // active one again or the import window is; either way the import window is on top.
    ASSERT_TRUE(x11::waitFor([&] {
        return QApplication::activeWindow() == window || QApplication::activeWindow() == &main;
    }));
    QTest::qWait(300);
    EXPECT_TRUE(x11::stackedAbove(window, &main));

    window->close();
    SetSharedWindows(nullptr);
}
