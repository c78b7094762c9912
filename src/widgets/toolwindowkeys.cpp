#include "widgets/toolwindowkeys.h"

#include "widgets/applicationfilter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>

namespace {

// Sees a key only when it reaches the window itself: a key the focused child handled is
// accepted there and goes no further up.
class TEscapeCloser : public QObject
{
public:
    explicit TEscapeCloser(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("EscapeCloser"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        m_window->close();
        return true;
    }

private:
    QWidget *m_window;
};

// Sees a key only when it reaches the window itself, as the Escape closer does.
class TDefaultButtonPresser : public QObject
{
public:
    explicit TDefaultButtonPresser(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("DefaultButtonPresser"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // A button with the keyboard is pressed itself, as in a dialog.
        if (auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
            focused && focused->window() == m_window && focused->isEnabled()) {
            focused->click();
            return true;
        }
        for (QPushButton *b : m_window->findChildren<QPushButton *>()) {
            if (b->isDefault() && b->window() == m_window && b->isVisible()) {
                if (b->isEnabled())
                    b->click();
                return true;
            }
        }
        return false;
    }

private:
    QWidget *m_window;
};

// A cell whose box the user may tick: checkable, enabled, and showing a state.
bool tickable(const QModelIndex &index)
{
    const Qt::ItemFlags f = index.flags();
    return f.testFlag(Qt::ItemIsUserCheckable) && f.testFlag(Qt::ItemIsEnabled) &&
           index.data(Qt::CheckStateRole).isValid();
}

// The box of the row the keyboard stands on: the current cell's own, else the first shown cell
// of the row that has one (a row's box often sits in another column than the one the arrow
// keys or a click left current).
QModelIndex boxOfCurrentRow(const QAbstractItemView *view)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || tickable(current))
        return current.isValid() ? current : QModelIndex();
    const auto *tree = qobject_cast<const QTreeView *>(view);
    const QAbstractItemModel *model = current.model();
    for (int column = 0; column < model->columnCount(current.parent()); ++column) {
        if (tree && tree->isColumnHidden(column))
            continue;
        const QModelIndex cell = current.siblingAtColumn(column);
        if (tickable(cell))
            return cell;
    }
    return QModelIndex();
}

Qt::CheckState nextState(const QModelIndex &box)
{
    const auto state = Qt::CheckState(box.data(Qt::CheckStateRole).toInt());
    if (box.flags().testFlag(Qt::ItemIsUserTristate))
        return Qt::CheckState((state + 1) % 3);
    return state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
}

// A control of `scope` that Tab stops at, as Qt chooses them.
bool isTabStop(const QWidget *scope, const QWidget *w)
{
    return scope->isAncestorOf(w) && w->window() == scope->window() &&
           (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled() &&
           !w->focusProxy();
}

class TSpaceTicker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Space ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // The key reaches the view only while no editor of a cell has the keyboard.
        auto *view = qobject_cast<QAbstractItemView *>(watched);
        if (!view || !view->isEnabled())
            return false;
        const QModelIndex box = boxOfCurrentRow(view);
        if (!box.isValid())
            return false;
        // Held down, the key would tick and untick in turn.
        if (!key->isAutoRepeat())
            view->model()->setData(box, nextState(box), Qt::CheckStateRole);
        return true;
    }
};

// Sends the control with the keyboard the request for its pop-up menu that the Menu key
// sends: a pop-up menu of the keyboard, where the control shows its current place.
class TShiftF10Menus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F10 ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        if (key->isAutoRepeat())
            return true;
        // The first widget the key reaches is the one with the keyboard (or the open pop-up,
        // or the widget that grabbed the keyboard), as for the Menu key.
        auto *target = static_cast<QWidget *>(watched);
        if (!target->isEnabled())
            return true;
        const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at),
                               key->modifiers());
        QCoreApplication::sendEvent(target, &menu);
        return true;
    }
};

} // namespace

void OpenPopupMenusWithShiftF10()
{
    InstallApplicationFilter<TShiftF10Menus>();
}

void TickCheckBoxesWithSpace()
{
    InstallApplicationFilter<TSpaceTicker>();
}

void CloseOnEscape(QWidget *window)
{
    if (window->findChild<QObject *>(QStringLiteral("EscapeCloser"), Qt::FindDirectChildrenOnly))
        return;
    window->installEventFilter(new TEscapeCloser(window));
}

void ReturnClicksDefaultButton(QWidget *window)
{
    if (window->findChild<QObject *>(QStringLiteral("DefaultButtonPresser"),
                                     Qt::FindDirectChildrenOnly))
        return;
    window->installEventFilter(new TDefaultButtonPresser(window));
}

void ShowActivated(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

bool TabLeaves(QWidget *scope, bool forward)
{
    QWidget *focus = QApplication::focusWidget();
    if (!scope || !focus || !scope->isAncestorOf(focus))
        return false;
    // The focus chain is a ring through the whole window; a control of the scope is met
    // before the ring comes back to the scope itself, or none is.
    for (QWidget *w = forward ? focus->nextInFocusChain() : focus->previousInFocusChain();
         w && w != scope && w != focus;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isTabStop(scope, w))
            return false;
    }
    return true;
}

bool FocusFirstTabStop(QWidget *scope, bool forward)
{
    if (!scope)
        return false;
    QWidget *found = nullptr;
    for (QWidget *w = scope->nextInFocusChain(); w && w != scope; w = w->nextInFocusChain()) {
        if (!isTabStop(scope, w))
            continue;
        found = w;
        if (forward)
            break;
    }
    if (!found)
        return false;
    found->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
