// The keyboard road through a project window, with keys sent through the X server.
#include "x11program.h"
#include "x11support.h"

#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "stats/ui/multisyncwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QApplication>
#include <QTreeView>

#include <memory>

namespace {

// A project window with three records, shown and active.
std::unique_ptr<TF_Project> shownProject(const char *prefix, int step)
{
    Globals().reset();
    auto w = std::make_unique<TF_Project>(1);
    for (int i = 0; i < 3; ++i)
        w->AddItem(nullptr,
                   x11::series(QLatin1String(prefix) + QString::number(i), 1900 + step * i));
    w->resize(1000, 650);
    EXPECT_TRUE(x11::showActive(w.get()));
    return w;
}

} // namespace

TEST(X11Keyboard, TabReachesTheRecordTreeWhereReferenceAndSampleAreSet)
{
    const auto window = shownProject("r", 5);
    TF_Project &w = *window;
    QTreeView *tree = w.RecMan->VST_Records;

    // Start anywhere else the keyboard can be.
    QWidget *start = nullptr;
    for (QWidget *c : w.findChildren<QWidget *>()) {
        if (c != tree && c->isVisible() && c->isEnabled() &&
            (c->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            start = c;
            break;
        }
    }
    if (start) {
        start->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(x11::waitFor([start] { return start->hasFocus(); }));
    } else {
        w.setFocus(Qt::OtherFocusReason);
    }
    for (int i = 0; i < 60 && !tree->hasFocus(); ++i) {
        ASSERT_TRUE(x11::key("Tab"));
        QCoreApplication::processEvents();
        x11::waitFor([&] { return QApplication::focusWidget() != nullptr; }, 500);
    }
    ASSERT_TRUE(x11::waitFor([tree] { return tree->hasFocus(); }, 3000));

    // The first record, then the second, from the keyboard: reference and sample.
    ASSERT_TRUE(x11::key("Home"));
    ASSERT_TRUE(x11::key("Down"));
    ASSERT_TRUE(x11::key("ctrl+r"));
    ASSERT_TRUE(x11::waitFor([&] { return w.Project()->Reference != nullptr; }));
    ASSERT_TRUE(x11::key("Down"));
    ASSERT_TRUE(x11::key("ctrl+m"));
    ASSERT_TRUE(x11::waitFor([&] { return w.Project()->Sample != nullptr; }));
    EXPECT_NE(w.Project()->Reference, w.Project()->Sample);
}

TEST(X11Keyboard, ANewMultiSyncWindowTakesTheKeyboardAndEscapeClosesIt)
{
    const auto window = shownProject("m", 7);
    TF_Project &w = *window;
    ASSERT_TRUE(w.RecMan->trigger(QStringLiteral("A_MultiSync")));
    TF_Multisync *ms = w.multiSyncWindow();
    ASSERT_NE(ms, nullptr);
    ASSERT_TRUE(x11::waitFor([ms] { return QApplication::activeWindow() == ms; })) << x11::where();
    ASSERT_TRUE(x11::key("Escape"));
    EXPECT_TRUE(x11::waitFor([&] { return w.multiSyncWindow() == nullptr || !ms->isVisible(); }));
}

// Shift+F10 opens the record tree's pop-up menu as the Menu key does: at the row the keyboard
// stands on, wherever the mouse is.
TEST(X11Keyboard, ShiftF10OpensTheRecordTreesMenuWhereTheMenuKeyDoes)
{
    const auto window = shownProject("p", 3);
    TF_Project &w = *window;
    QTreeView *tree = w.RecMan->VST_Records;
    // The mouse away from the tree.
    const QPoint away = w.mapToGlobal(QPoint(w.width() - 5, 5));
    ASSERT_TRUE(x11::xdotool({QStringLiteral("mousemove"), QString::number(away.x()),
                              QString::number(away.y())}));
    tree->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(x11::waitFor([tree] { return tree->hasFocus(); })) << x11::where();
    ASSERT_TRUE(x11::key("Home"));
    const QModelIndex top = tree->model()->index(0, 0);
    ASSERT_TRUE(x11::waitFor([&] { return tree->currentIndex().siblingAtColumn(0) == top; }));
    ASSERT_TRUE(x11::key("Down"));
    ASSERT_TRUE(x11::waitFor([&] { return tree->currentIndex().siblingAtColumn(0) != top; }));
    const QRect row = tree->visualRect(tree->currentIndex());
    const QRect rowOnScreen(tree->viewport()->mapToGlobal(row.topLeft()), row.size());

    QList<QPoint> at;
    for (const char *keys : {"shift+F10", "Menu"}) {
        SCOPED_TRACE(keys);
        ASSERT_TRUE(x11::key(keys));
        ASSERT_TRUE(x11::waitFor([] { return QApplication::activePopupWidget() != nullptr; }))
            << x11::where();
        QWidget *menu = QApplication::activePopupWidget();
        EXPECT_EQ(menu->objectName(), QStringLiteral("BAB_VST"));
        at.append(menu->pos());
        EXPECT_TRUE(rowOnScreen.contains(menu->pos()))
            << menu->pos().x() << "," << menu->pos().y() << " not on the row at "
            << rowOnScreen.y();
        ASSERT_TRUE(x11::key("Escape"));
        ASSERT_TRUE(x11::waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    }
    EXPECT_EQ(at.value(0), at.value(1));
}
