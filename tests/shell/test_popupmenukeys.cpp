// Pop-up menus from the keyboard: Shift+F10 opens the pop-up menu of every list that has one,
// as the Menu key does, so that a keyboard without a Menu key reaches it too.
#include "toolwindows.h"

#include "exchange/ui/exportfhwindow.h"
#include "exchange/ui/importfhwindow.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// The lists of the window that offer a pop-up menu, on every page of its stacked panels
// (headers never have the keyboard). `visit` sees each while its page is shown.
void forEachListWithMenu(QWidget *window, const std::function<void(QAbstractItemView *)> &visit)
{
    const auto visitShown = [&] {
        for (QAbstractItemView *v : window->findChildren<QAbstractItemView *>()) {
            const Qt::ContextMenuPolicy policy = v->contextMenuPolicy();
            if (v->window() == window && v->isVisible() && !qobject_cast<QHeaderView *>(v) &&
                ((policy == Qt::ActionsContextMenu && !v->actions().isEmpty()) ||
                 policy == Qt::CustomContextMenu))
                visit(v);
        }
    };
    visitShown();
    for (QStackedWidget *stack : window->findChildren<QStackedWidget *>()) {
        if (stack->window() != window)
            continue;
        const int shown = stack->currentIndex();
        for (int page = 0; page < stack->count(); ++page) {
            if (page == shown)
                continue;
            stack->setCurrentIndex(page);
            visitShown();
        }
        stack->setCurrentIndex(shown);
    }
}

// Presses Shift+F10 in the list and gives back the entries of the menu that opened (closed
// again by then); nothing when no menu opened. A menu of a list's own actions lives only
// while it is open.
std::optional<QList<QAction *>> menuByShiftF10(QAbstractItemView *list)
{
    std::optional<QList<QAction *>> opened;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            opened = menu->actions();
            menu->close();
        }
    });
    watch.start();
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    return QTest::qWaitFor([&] { return opened.has_value(); }, 2000) ? opened : std::nullopt;
}

} // namespace

TEST(PopupMenuKeys, ShiftF10OpensThePopupMenuOfEveryListThatHasOne)
{
    shelltest::Env env;
    TF_Project *project = env.showWithProject(2);
    ASSERT_TRUE(project);
    QList<shelltest::ToolWindow> windows = shelltest::toolWindows(env, project);
    windows.append({"record tree", [&] { return static_cast<QWidget *>(&env.main); }});
    windows.append({"Heidelberg import", [&] { return new TF_ImportFH(&env.main); }});
    windows.append({"Heidelberg export", [&] { return new TF_ExportFH(&env.main); }});
    QStringList tried;
    for (const shelltest::ToolWindow &w : windows) {
        SCOPED_TRACE(w.name);
        QPointer<QWidget> window = shelltest::openActive(w);
        ASSERT_TRUE(window);
        forEachListWithMenu(window, [&](QAbstractItemView *list) {
            SCOPED_TRACE(list->objectName().toStdString());
            tried.append(list->objectName());
            list->setFocus(Qt::OtherFocusReason);
            if (list->model() && list->model()->rowCount() > 0)
                list->setCurrentIndex(list->model()->index(0, 0));
            const std::optional<QList<QAction *>> menu = menuByShiftF10(list);
            ASSERT_TRUE(menu) << "Shift+F10 opened no menu";
            // A list that offers its own actions shows them.
            if (list->contextMenuPolicy() == Qt::ActionsContextMenu) {
                EXPECT_EQ(*menu, list->actions());
            }
        });
        if (window != &env.main)
            window->hide();
    }
    // The lists of the issue are among them.
    for (const char *name : {"VST_Records", "VST_MultiSync", "VST", "VST_Grid", "VSTP"})
        EXPECT_TRUE(tried.contains(QLatin1String(name))) << name;
}
