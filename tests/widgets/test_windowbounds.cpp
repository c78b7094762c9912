// Kept window places: read back where they were written, always onto the visible screen,
// and windows without a kept place inside the main window's work area, not on each other.
#include "storage/extregistry.h"
#include "widgets/windowbounds.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// All tests measure against the primary screen's available geometry, which leaves out the areas
// the system reserves for panels and taskbars.
QRect visibleArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

struct Store
{
    // Declared before store so the directory exists when store is built from its path, and the
    // file goes away with the directory.
    QTemporaryDir dir;
    TExtRegistry store{dir.filePath(QStringLiteral("bounds.ini"))};
    Store() { store.OpenKey(QString(), true); }
    // _X2 and _Y2 hold width and height, not a right and bottom corner. For example, QRect(40, 30,
    // 300, 200) writes 40, 30, 300 and 200.
    void put(const QString &prefix, const QRect &r)
    {
        store.WriteInteger(prefix + QStringLiteral("_X1"), r.x());
        store.WriteInteger(prefix + QStringLiteral("_Y1"), r.y());
        store.WriteInteger(prefix + QStringLiteral("_X2"), r.width());
        store.WriteInteger(prefix + QStringLiteral("_Y2"), r.height());
    }
    QRect get(const QString &prefix)
    {
        // Each missing key reads as -1, so a prefix never written gives QRect(-1, -1, -1, -1).
        return {store.ReadInteger(prefix + QStringLiteral("_X1"), -1),
                store.ReadInteger(prefix + QStringLiteral("_Y1"), -1),
                store.ReadInteger(prefix + QStringLiteral("_X2"), -1),
                store.ReadInteger(prefix + QStringLiteral("_Y2"), -1)};
    }
};

} // namespace

TEST(WindowBounds, AKeptPlaceOnTheScreenIsKeptAsItWas)
{
    Store s;
    const QRect area = visibleArea();
    const QRect kept(area.left() + 40, area.top() + 30, 300, 200);
    s.put(QStringLiteral("Tool"), kept);
    // Three read, show and write rounds, so any drift between reading and writing would add up and
    // show in the final comparison.
    for (int round = 0; round < 3; ++round) {
        QWidget window(nullptr, Qt::Tool);
        ReadWindowBounds(&window, s.store, QStringLiteral("Tool"));
        window.show();
        // Waits until the window is on screen before its bounds are written back.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        WriteWindowBounds(&window, s.store, QStringLiteral("Tool"));
    }
    EXPECT_EQ(s.get(QStringLiteral("Tool")), kept);
}

TEST(WindowBounds, APlaceOffTheScreenComesBackOntoIt)
{
    const QRect area = visibleArea();
    struct Case
    {
        const char *what;
        QRect kept;
    };
    // Each case misses the screen in a different way; the last is twice the area's width and
    // height.
    const Case cases[] = {
        {"above and left of the screen", QRect(-500, -300, 300, 200)},
        {"below and right of the screen", QRect(area.right() + 900, area.bottom() + 700, 300, 200)},
        {"title bar just above the top", QRect(area.left() + 50, area.top() - 100, 300, 200)},
        {"larger than the screen", QRect(area.left() + 20, area.top() + 20, area.width() * 2,
                                         area.height() * 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Store s;
        s.put(QStringLiteral("Tool"), c.kept);
        QWidget window(nullptr, Qt::Tool);
        window.setMinimumSize(120, 80);
        ReadWindowBounds(&window, s.store, QStringLiteral("Tool"));
        // frameGeometry includes the title bar, so the whole frame, not just the client area, must
        // lie inside the screen area.
        EXPECT_TRUE(area.contains(window.frameGeometry()))
            << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
            << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    }
}

TEST(WindowBounds, AWindowLargerThanTheScreenKeepsItsTitleBarOnIt)
{
    const QRect area = visibleArea();
    Store s;
    s.put(QStringLiteral("Big"), QRect(-200, -200, 100, 100));
    QWidget window(nullptr, Qt::Tool);
    // 200 pixels wider and taller than the area, so it cannot fit. The expected result pins its
    // top-left to the area's corner and keeps exactly its minimum size.
    window.setMinimumSize(area.width() + 200, area.height() + 200);
    ReadWindowBounds(&window, s.store, QStringLiteral("Big"));
    EXPECT_EQ(WindowBounds(&window).topLeft(), area.topLeft());
    EXPECT_EQ(window.size(), window.minimumSize());
}

TEST(WindowBounds, WindowsWithoutAKeptPlaceCascadeInsideTheWorkArea)
{
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("&File"));
    main.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Open"));
    auto *client = new QWidget;
    main.setCentralWidget(client);
    main.setGeometry(visibleArea());
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The work area is the central widget in global coordinates, which lies below the menu bar and
    // the tool bar.
    const QRect work(client->mapToGlobal(QPoint(0, 0)), client->size());
    ASSERT_GT(work.top(), main.geometry().top()); // below the menu and tool bars

    Store s;
    QWidget first(&main, Qt::Tool);
    first.resize(200, 150);
    // "First" was never written to this store, so this window has no kept place. The second window
    // is placed through PlaceOnFirstShow instead, and the two must land inside the work area at
    // different top-lefts.
    ReadWindowBounds(&first, s.store, QStringLiteral("First"));
    first.show();
    QWidget second(&main, Qt::Tool);
    second.resize(200, 150);
    PlaceOnFirstShow(&second);
    second.show();
    for (QWidget *w : {&first, &second}) {
        EXPECT_TRUE(work.contains(w->frameGeometry()))
            << w->frameGeometry().x() << "," << w->frameGeometry().y();
    }
    EXPECT_NE(WindowBounds(&first).topLeft(), WindowBounds(&second).topLeft());
}

TEST(WindowBounds, AKeptPlaceAnotherWindowSitsOnIsSteppedAside)
{
    Store s;
    const QRect area = visibleArea();
    const QRect kept(area.left() + 60, area.top() + 60, 200, 150);
    s.put(QStringLiteral("A"), kept);
    // Both names hold the same rectangle, so B's kept place is exactly where A sits.
    s.put(QStringLiteral("B"), kept);
    QWidget a(nullptr, Qt::Tool);
    ReadWindowBounds(&a, s.store, QStringLiteral("A"));
    a.show();
    // A is shown and on screen before B is read, and B is expected to step aside from A's top-left
    // while staying inside the area.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    QWidget b(nullptr, Qt::Tool);
    ReadWindowBounds(&b, s.store, QStringLiteral("B"));
    EXPECT_EQ(WindowBounds(&a).topLeft(), kept.topLeft());
    EXPECT_NE(WindowBounds(&b).topLeft(), WindowBounds(&a).topLeft());
    EXPECT_TRUE(area.contains(b.frameGeometry()));
}

TEST(WindowBounds, AWindowMovedAfterItWasPlacedKeepsWhereItWasMoved)
{
    Store s;
    const QRect area = visibleArea();
    s.put(QStringLiteral("Moved"), QRect(area.left() + 30, area.top() + 30, 200, 150));
    QWidget window(nullptr, Qt::Tool);
    ReadWindowBounds(&window, s.store, QStringLiteral("Moved"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // 60 pixels right and 40 down from the kept place, so the written bounds must follow the move
    // rather than the place that was read.
    const QPoint moved(area.left() + 90, area.top() + 70);
    window.move(moved);
    WriteWindowBounds(&window, s.store, QStringLiteral("Moved"));
    EXPECT_EQ(s.get(QStringLiteral("Moved")).topLeft(), moved);
}
