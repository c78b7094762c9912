// Windows that keep their place, opened and closed as a user does under a real window
// manager: they come back where they were, a place off the screen comes back onto it, and
// windows opened near the screen's edge lie on it, frame and all.
#include "x11program.h"
#include "x11support.h"

#include "exchange/ui/exportexcelwindow.h"
#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/exporthemmenhofenwindow.h"
#include "exchange/ui/exporttridaswindow.h"
#include "exchange/ui/exporttucsonwindow.h"
#include "exchange/ui/importtucsonwindow.h"
#include "model/globals.h"
#include "model/record.h"
#include "shell/dorvamain.h"
#include "shell/helpwindow.h"
#include "shell/projectbrowser.h"
#include "shell/startupwindows.h"
#include "stats/ui/syncwindow.h"
#include "storage/extregistry.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "workspace/graphcontrols.h"
#include "workspace/graphpane.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// The window manager has framed the window.
bool framed(QWidget *w)
{
    return w->isVisible() && w->windowHandle() && !w->windowHandle()->frameMargins().isNull();
}

// Where the window manager shows the window's frame.
QPoint frameCorner(QWidget *w)
{
    const QMargins m = w->windowHandle()->frameMargins();
    return w->geometry().topLeft() - QPoint(m.left(), m.top());
}

QRect visibleArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

void storeBounds(TExtRegistry &store, const QString &left, const QString &top,
                 const QString &width, const QString &height, const QRect &r)
{
    store.OpenKey(QString(), true);
    store.WriteInteger(left, r.x());
    store.WriteInteger(top, r.y());
    store.WriteInteger(width, r.width());
    store.WriteInteger(height, r.height());
    store.CloseKey();
    store.Flush();
}

using x11::Program;

// Where the X server shows the window's frame: the client area's corner, as the server has
// it, less the frame the window manager announces for it (none known: a point off every
// screen). Measured without Qt, whose record of the frame is what is tested.
QPoint serverFrameCorner(const QWidget *w)
{
    QProcess p;
    p.start(QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("-notype"),
             QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {-9999, -9999};
    // _NET_FRAME_EXTENTS = left, right, top, bottom
    static const QRegularExpression extents(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const auto m = extents.match(QString::fromLatin1(p.readAllStandardOutput()));
    const QRect client = x11::serverGeometry(w->winId());
    if (!m.hasMatch() || client.isEmpty())
        return {-9999, -9999};
    return client.topLeft() - QPoint(m.captured(1).toInt(), m.captured(3).toInt());
}

// When the window manager answers the program: at once, or held still while the window is
// shown and placed and the program goes on with its events for a while, as a window manager
// on a busy machine answers late.
enum class Answer { AtOnce, Late, VeryLate };

// Opens the Tucson import window from the main window's menu, waits until the window
// manager has framed it, and gives back where the frame's top-left corner lies on the
// screen once it stops moving; then closes it.
QPoint openAndCloseTucsonImport(TF_DORVAMain &main, QPoint expected, Answer answer = Answer::AtOnce)
{
    QPointer<TF_ImportTucson> window;
    {
        std::unique_ptr<x11::StoppedWindowManager> slow;
        if (answer != Answer::AtOnce)
            slow = std::make_unique<x11::StoppedWindowManager>();
        main.findChild<QAction *>(QStringLiteral("A_ImportTucson"))->trigger();
        window = main.findChild<TF_ImportTucson *>();
        if (answer != Answer::AtOnce)
            QTest::qWait(answer == Answer::Late ? 30 : 200);
    }
    if (!window)
        return QPoint(-9999, -9999);
    if (!x11::waitFor([&] { return framed(window); }))
        return QPoint(-9999, -9999);
    x11::waitFor([&] { return serverFrameCorner(window) == expected; }, 2000);
    const QPoint corner = serverFrameCorner(window);
    window->close();
    x11::waitFor([&] { return window.isNull(); });
    return corner;
}

} // namespace

// Opened and closed time and again, the window manager answering at once, late or very late:
// the Tucson import window opens where it was, every time, and keeps that place.
TEST(WindowPlacesX11, TheTucsonImportWindowOpensWhereItWasClosedTimeAndAgain)
{
    const QRect area = visibleArea();
    const QRect kept(area.left() + 212, area.top() + 177, 640, 480);
    {
        TExtRegistry store;
        storeBounds(store, QStringLiteral("TucsonImport_X1"), QStringLiteral("TucsonImport_Y1"),
                    QStringLiteral("TucsonImport_X2"), QStringLiteral("TucsonImport_Y2"), kept);
    }
    Program program;
    ASSERT_TRUE(x11::showActive(&program.main));
    for (int round = 0; round < 30; ++round) {
        const Answer answer = round % 3 == 0   ? Answer::AtOnce
                              : round % 3 == 1 ? Answer::Late
                                               : Answer::VeryLate;
        SCOPED_TRACE(round);
        ASSERT_EQ(openAndCloseTucsonImport(program.main, kept.topLeft(), answer), kept.topLeft());
        TExtRegistry store;
        store.OpenKey(QString(), false);
        ASSERT_EQ(store.ReadInteger(QStringLiteral("TucsonImport_X1"), -1), kept.x());
        ASSERT_EQ(store.ReadInteger(QStringLiteral("TucsonImport_Y1"), -1), kept.y());
    }
}

TEST(WindowPlacesX11, AnImportWindowKeptOffTheScreenOpensWithItsTitleBarOnIt)
{
    const QRect area = visibleArea();
    {
        TExtRegistry store;
        storeBounds(store, QStringLiteral("TucsonImport_X1"), QStringLiteral("TucsonImport_Y1"),
                    QStringLiteral("TucsonImport_X2"), QStringLiteral("TucsonImport_Y2"),
                    QRect(area.left() - 300, area.top() - 100, 640, 480));
    }
    Program program;
    ASSERT_TRUE(x11::showActive(&program.main));
    const QPoint corner = openAndCloseTucsonImport(program.main, area.topLeft());
    EXPECT_GE(corner.x(), area.left());
    EXPECT_GE(corner.y(), area.top());
}

TEST(WindowPlacesX11, TheLoadProjectDialogOpensWhereItWasClosedTenTimesOver)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    const QRect area = visibleArea();
    const QRect kept(area.left() + 150, area.top() + 90, 640, 480);
    {
        TExtRegistry store(settings);
        storeBounds(store, QStringLiteral("ImportD4P_X1"), QStringLiteral("ImportD4Pt_Y1"),
                    QStringLiteral("ImportD4P_X2"), QStringLiteral("ImportD4P_Y2"), kept);
    }
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        TF_LoadProject dialog;
        dialog.SettingsFile = settings;
        dialog.show();
        ASSERT_TRUE(x11::waitFor([&] { return framed(&dialog); }));
        x11::waitFor([&] { return frameCorner(&dialog) == kept.topLeft(); }, 2000);
        ASSERT_EQ(frameCorner(&dialog), kept.topLeft());
        dialog.reject();
    }
    TExtRegistry store(settings);
    store.OpenKey(QString(), false);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("ImportD4Pt_Y1"), -1), kept.y());
}

// Records are dragged from a project's record tree into the export windows: pressing the
// mouse in the tree of a maximised main window must leave them in front.
TEST(WindowPlacesX11, ExportWindowsStayInFrontWhenTheRecordTreeIsPressed)
{
    Program program;
    program.main.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program.main, 10000));
    TF_Project *project = program.projectWithRecords(3);
    ASSERT_TRUE(project);
    QTreeView *tree = project->RecMan->VST_Records;
    ASSERT_TRUE(x11::waitFor([&] { return tree->isVisible() && tree->viewport()->height() > 40; }));

    TF_DORVAMain &main = program.main;
    for (const x11::ExportWindowAction &c : x11::exportWindowActions(main)) {
        SCOPED_TRACE(c.action);
        main.findChild<QAction *>(QLatin1String(c.action))->trigger();
        QPointer<QWidget> window = c.window();
        ASSERT_TRUE(window);
        ASSERT_TRUE(x11::waitFor([&] { return framed(window); }));
        // Clear of the tree, so that the press lands on it.
        const QRect treeArea(tree->viewport()->mapToGlobal(QPoint(0, 0)), tree->viewport()->size());
        window->move(treeArea.right() + 40, treeArea.top());
        const QPoint press = tree->viewport()->mapToGlobal(QPoint(20, 8));
        ASSERT_TRUE(x11::waitFor([&] { return !window->frameGeometry().contains(press); }));
        ASSERT_TRUE(x11::waitFor([&] { return x11::stackedAbove(window, &main); }));

        ASSERT_TRUE(x11::xdotool({QStringLiteral("mousemove"), QString::number(press.x()),
                                  QString::number(press.y()), QStringLiteral("mousedown"),
                                  QStringLiteral("1"), QStringLiteral("mouseup"),
                                  QStringLiteral("1")}));
        // The window manager raises what it focuses on a press before it reports the window
        // active, so the stacking is settled once it reports the main window.
        ASSERT_TRUE(x11::waitFor([&] { return x11::activeWindowId() == main.winId(); }));
        EXPECT_TRUE(x11::stackedAbove(window, &main));
        window->close();
        x11::waitFor([&] { return window.isNull() || !window->isVisible(); });
    }
}

namespace {

std::string describe(const QRect &r)
{
    return QStringLiteral("%1,%2 to %3,%4")
        .arg(r.left())
        .arg(r.top())
        .arg(r.right())
        .arg(r.bottom())
        .toStdString();
}

// Once the window manager has framed the window, its frame lies inside `area`.
void expectFramedInside(QWidget *window, const QRect &area)
{
    ASSERT_TRUE(x11::waitFor([&] { return framed(window); }));
    x11::waitFor([&] { return area.contains(x11::frameOf(window)); }, 2000);
    EXPECT_TRUE(area.contains(x11::frameOf(window)))
        << "frame " << describe(x11::frameOf(window)) << " on " << describe(area);
}

} // namespace

// F1 in the Sync window (which stays on top) at 1366 x 768: the help (780 x 620, nearly the
// screen's height with its frame) opens on the screen, wherever the Sync window stands.
TEST(WindowPlacesX11, TheHelpOpenedFromSyncLiesOnALaptopScreen)
{
    x11::LaptopWorkArea laptop;
    ASSERT_TRUE(laptop.ok);
    const QRect area = x11::LaptopWorkArea::Area;
    Program program;
    program.main.resize(1000, 600);
    ASSERT_TRUE(x11::showActive(&program.main));
    TF_Project *project = program.projectWithRecords(3);
    ASSERT_TRUE(project);
    TF_Sync *sync = project->syncWindow();
    THelp *help = program.main.help();
    ASSERT_TRUE(help);

    struct Case
    {
        const char *name;
        QPoint syncAt; // none: where the Sync window opens by itself
    };
    const Case cases[] = {{"Sync at its own place", QPoint()},
                          {"Sync low on the right", QPoint(700, 420)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        x11::forgetPlaces({"Help"});
        ShowActivated(sync);
        ASSERT_TRUE(x11::waitFor([&] { return framed(sync) && x11::isActive(sync); }))
            << x11::where();
        if (!c.syncAt.isNull()) {
            sync->move(c.syncAt);
            ASSERT_TRUE(x11::waitFor([&] { return frameCorner(sync) == c.syncAt; }));
        }
        ASSERT_TRUE(x11::key("F1"));
        ASSERT_TRUE(x11::waitFor([&] { return help->window() && help->window()->isVisible(); }));
        QPointer<TF_Help> shown = help->window();
        expectFramedInside(shown, area);
        shown->close();
        x11::waitFor([&] { return !shown; });
        sync->hide();
    }
}

// The Controls window opened by a right click at the right edge of a graph pane, in a
// maximized main window (whose frame has no side borders), lies on the screen, frame and
// all. It is handed to the window manager where it belongs: a window manager slower than the
// program never shows it first where the click was, over the screen's edge, to move it after.
TEST(WindowPlacesX11, TheControlsWindowOpenedAtAGraphsRightEdgeLiesOnTheScreen)
{
    Program program;
    TF_DORVAMain &main = program.main;
    main.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 10000));
    const QRect area = visibleArea();
    ASSERT_TRUE(x11::waitFor([&] { return x11::frameOf(&main).width() == area.width(); }));
    TF_Project *project = main.NewProjectWindow();
    ASSERT_TRUE(project);
    project->parentWidget()->showMaximized();
    TGraph *pane = project->CurrentGraph;
    QPoint near;
    ASSERT_TRUE(x11::waitFor([&] {
        near = QPoint(pane->width() - 30, pane->height() / 2);
        return pane->isVisible() && pane->mapToGlobal(near).x() > area.right() - 100;
    }));
    QWidget *controls = project->FW_GraphControls;
    {
        x11::StoppedWindowManager slow;
        ASSERT_TRUE(slow.ok);
        QTest::mousePress(pane, Qt::RightButton, Qt::NoModifier, near);
        QTest::mouseRelease(pane, Qt::RightButton, Qt::NoModifier, near);
        ASSERT_TRUE(controls->isVisible());
        const QRect handed = x11::serverGeometry(controls->winId());
        EXPECT_TRUE(area.contains(handed))
            << "handed to the window manager at " << describe(handed);
    }
    expectFramedInside(controls, area);
    controls->hide();
    project->Changed = false;
}
