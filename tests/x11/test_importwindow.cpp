// The Heidelberg import window is a tool window of the main window: reading a file the
// user clicks (with the progress window coming and going over the main window) leaves it
// where it was, above the main window, with the keyboard.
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
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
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

// Which windows the key presses went to, while it lives.
struct KeyWatch : QObject
{
    KeyWatch() { qApp->installEventFilter(this); }
    ~KeyWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            windows.append(static_cast<QWidget *>(watched)->window());
        return false;
    }
    QList<QWidget *> windows;
};

} // namespace

TEST(ImportWindowX11, KeepsItsPlaceAndTheKeyboardAfterAFileClick)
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
    const auto unset = qScopeGuard([] { SetSharedWindows(nullptr); });
    ASSERT_TRUE(x11::showActive(&main));

    main.findChild<QAction *>(QStringLiteral("A_ImportFH"))->trigger();
    auto *window = main.findChild<TF_ImportFH *>();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 10000));
    ASSERT_TRUE(x11::waitFor([&] { return x11::stackedAbove(window, &main); }));

    const QModelIndex item = window->VET->folders()->index(file);
    ASSERT_TRUE(item.isValid());
    // The file's name, at the start of its row (the folder column may run on to the right).
    const auto onName = [&] {
        const QRect r = window->VET->visualRect(item);
        return QPoint(r.left() + 24, r.center().y());
    };
    ASSERT_TRUE(x11::waitFor([&] {
        return window->VET->visualRect(item).isValid() &&
               window->VET->viewport()->rect().contains(onName());
    }));
    ASSERT_TRUE(x11::click(window->VET->viewport(), onName()));
    ASSERT_TRUE(x11::waitFor([&] { return window->VSTP->topLevelItemCount() == 1; }));
    ASSERT_TRUE(x11::waitFor([&] { return !shared.progress->isVisible(); }));

    // The progress window takes the keyboard back for the import window, also from a
    // window manager that hands it to the main window late.
    ASSERT_TRUE(x11::waitFor([&] {
        return !window->findChild<QObject *>(QStringLiteral("ProgressFocusWatch")) &&
               x11::activeWindowId() == window->winId() && QApplication::activeWindow() == window;
    })) << "active X window " << x11::activeWindowId() << ", import window " << window->winId()
        << ", main window " << main.winId() << ", progress window " << shared.progress->winId()
        << ", Qt's active window "
        << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName())
                                         : "none")
        << ", focus window "
        << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->winId() : 0);
    EXPECT_TRUE(x11::stackedAbove(window, &main));
    // The folder tree that was clicked has the keyboard again, so the arrow keys go on
    // from the file just read.
    EXPECT_TRUE(window->VET->hasFocus());
    KeyWatch keys;
    ASSERT_TRUE(x11::xdotool({QStringLiteral("key"), QStringLiteral("shift")}));
    ASSERT_TRUE(x11::waitFor([&] { return !keys.windows.isEmpty(); }));
    EXPECT_EQ(keys.windows.first(), window);
    EXPECT_EQ(QApplication::activeWindow(), window);

    window->close();
}
