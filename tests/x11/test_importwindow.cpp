// The Heidelberg import window is a tool window of the main window: reading a file the
// user clicks (with the progress window coming and going over the main window) leaves it
// where it was, above the main window, with the keyboard, and the keys go on working in it.
#include "x11support.h"
#include "fhfile.h"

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
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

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

// The main window with its shared windows and the Heidelberg import window open on a folder
// with the given files, active.
class ImportWindowX11 : public ::testing::Test
{
protected:
    void open(const QStringList &names)
    {
        Globals().reset();
        for (const QString &name : names)
            files.append(x11::writeFH(dir.filePath(name)));
        {
            TExtRegistry store;
            store.OpenKey(QString(), true);
            store.WriteString(QStringLiteral("FHImport_LastPath"), dir.path());
            store.Flush();
        }
        main.LoadSettingsOnShow = false;
        CreateSharedWindows(shared, &main, {});
        SetSharedWindows(&shared);
        ASSERT_TRUE(x11::showActive(&main));
        main.findChild<QAction *>(QStringLiteral("A_ImportFH"))->trigger();
        window = main.findChild<TF_ImportFH *>();
        ASSERT_TRUE(window);
        // (Qt calls a tool window active while its main window is.)
        ASSERT_TRUE(x11::waitFor([&] { return x11::isActive(window); })) << where();
    }
    void TearDown() override
    {
        if (window)
            window->close();
        SetSharedWindows(nullptr);
    }
    // Where the keyboard is, for a failure message.
    std::string where() const
    {
        const QWidget *active = QApplication::activeWindow();
        const QWidget *focus = QApplication::focusWidget();
        return QStringLiteral("Qt's active window %1, focus widget %2; X: active window %3, "
                              "input focus %4; import %5, main %6, progress %7")
            .arg(active ? active->objectName() : QStringLiteral("none"))
            .arg(focus ? focus->objectName() : QStringLiteral("none"))
            .arg(x11::activeWindowId())
            .arg(x11::inputFocusId())
            .arg(window->winId())
            .arg(main.winId())
            .arg(shared.progress->winId())
            .toStdString();
    }
    // Clicks a file's name, at the start of its row (the folder column may run on to the
    // right), and waits for its read.
    bool clickFile(const QModelIndex &item)
    {
        const auto onName = [&] {
            const QRect r = window->VET->visualRect(item);
            return QPoint(r.left() + 24, r.center().y());
        };
        return x11::waitFor([&] {
                   return window->VET->visualRect(item).isValid() &&
                          window->VET->viewport()->rect().contains(onName());
               }) &&
               x11::click(window->VET->viewport(), onName()) &&
               x11::waitFor([&] { return window->VSTP->topLevelItemCount() == 1; });
    }
    bool progressGone() const
    {
        return !shared.progress->isVisible() &&
               !window->findChild<QObject *>(QStringLiteral("ProgressFocusWatch"));
    }

    QTemporaryDir dir;
    QStringList files;
    TF_DORVAMain main;
    TSharedWindows shared;
    TF_ImportFH *window = nullptr;
};

} // namespace

TEST_F(ImportWindowX11, KeepsItsPlaceAndTheKeyboardAfterAFileClick)
{
    open({QStringLiteral("site.fh")});
    ASSERT_TRUE(x11::waitFor([&] { return x11::stackedAbove(window, &main); }));
    ASSERT_TRUE(clickFile(window->VET->folders()->index(files.first())));

    // The progress window takes the keyboard back for the import window, also from a
    // window manager that hands it to the main window late.
    ASSERT_TRUE(x11::waitFor([&] { return progressGone() && x11::isActive(window); })) << where();
    EXPECT_TRUE(x11::stackedAbove(window, &main));
    // The folder tree that was clicked has the keyboard again, so the arrow keys go on
    // from the file just read.
    EXPECT_TRUE(window->VET->hasFocus());
    KeyWatch keys;
    ASSERT_TRUE(x11::key("shift"));
    ASSERT_TRUE(x11::waitFor([&] { return !keys.windows.isEmpty(); }));
    EXPECT_EQ(keys.windows.first(), window);
    EXPECT_EQ(QApplication::activeWindow(), window);
}

// Walking the folder tree with the arrow keys: each file read brings up the progress window,
// and the key right after it still moves on in the tree.
TEST_F(ImportWindowX11, ArrowKeysWalkOnRightAfterARead)
{
    open({QStringLiteral("site.fh"), QStringLiteral("site2.fh")});
    const QModelIndex item = window->VET->folders()->index(files[0]);
    const QModelIndex next = window->VET->folders()->index(files[1]);
    ASSERT_TRUE(item.isValid() && next.isValid());
    ASSERT_EQ(window->VET->indexBelow(item), next);
    ASSERT_TRUE(clickFile(item));

    // Straight on, without waiting for the progress window to go.
    ASSERT_TRUE(x11::key("Down"));
    ASSERT_TRUE(x11::waitFor([&] { return window->VET->currentIndex() == next; })) << where();
    ASSERT_TRUE(x11::waitFor([&] { return progressGone(); }));
    ASSERT_TRUE(x11::key("Up"));
    EXPECT_TRUE(x11::waitFor([&] { return window->VET->currentIndex() == item; })) << where();
    EXPECT_TRUE(x11::waitFor([&] {
        return progressGone() && QApplication::activeWindow() == window;
    })) << where();
    EXPECT_TRUE(window->VET->hasFocus()) << where();
}

// Escape while a progress window is up cancels the work and leaves the import window open;
// the keyboard then goes back to it.
TEST_F(ImportWindowX11, EscapeCancelsTheProgressAndTheKeyboardComesBack)
{
    open({QStringLiteral("site.fh")});
    TF_Progress &progress = *shared.progress;
    progress.Reset(QStringLiteral("Reading"), 0, 10);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress, 10000));
    ASSERT_TRUE(x11::key("Escape"));
    EXPECT_TRUE(x11::waitFor([&] { return progress.Tag() == -1; })) << where();
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(window->isVisible());
    progress.Finish();
    EXPECT_TRUE(x11::waitFor([&] { return progressGone() && x11::isActive(window); })) << where();
}
