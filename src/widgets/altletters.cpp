#include "widgets/altletters.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QWidget>

namespace {

// A control of the window that an Alt letter reaches; for a tab bar, which of its tabs; for a
// menu bar, which of its menus; or an action of the window whose shortcut is the letter.
struct TLetterTarget
{
    QWidget *widget = nullptr;
    int tab = -1;
    QAction *action = nullptr;
};

bool isAltLetter(const QKeyEvent *key)
{
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return false;
    const int k = key->key();
    return (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9);
}

// The first control inside `box` that takes the keyboard.
QWidget *firstFocusableIn(QWidget *box)
{
    for (QWidget *w = box->nextInFocusChain(); w && w != box; w = w->nextInFocusChain()) {
        if (box->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

// Where the keyboard goes when the letter only picks the control.
QWidget *focusOf(const TLetterTarget &t)
{
    if (t.action)
        return nullptr;
    if (auto *label = qobject_cast<QLabel *>(t.widget)) {
        QWidget *w = label->buddy();
        while (w && w->focusProxy())
            w = w->focusProxy();
        return w;
    }
    if (auto *box = qobject_cast<QGroupBox *>(t.widget); box && !box->isCheckable())
        return firstFocusableIn(box);
    return t.widget->focusPolicy() != Qt::NoFocus ? t.widget : nullptr;
}

// What the letter of a control does when it is the only one with that letter.
void activate(const TLetterTarget &t)
{
    if (t.action) {
        if (auto *bar = qobject_cast<QMenuBar *>(t.widget))
            bar->setActiveAction(t.action);
        else
            t.action->trigger();
        return;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(t.widget)) {
        button->animateClick();
    } else if (qobject_cast<QLabel *>(t.widget)) {
        QWidget *buddy = focusOf(t);
        if (!buddy)
            return;
        buddy->setFocus(Qt::ShortcutFocusReason);
        if (auto *button = qobject_cast<QAbstractButton *>(buddy))
            button->animateClick();
    } else if (auto *box = qobject_cast<QGroupBox *>(t.widget)) {
        if (box->isCheckable()) {
            box->setChecked(!box->isChecked());
            box->setFocus(Qt::ShortcutFocusReason);
        } else if (QWidget *first = focusOf(t)) {
            first->setFocus(Qt::ShortcutFocusReason);
        }
    } else if (auto *tabs = qobject_cast<QTabBar *>(t.widget)) {
        tabs->setCurrentIndex(t.tab);
    }
}

class TAltLetters : public QObject
{
public:
    explicit TAltLetters(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("AltLetters"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A docked window is part of another one, whose letters these are.
        if (event->type() == QEvent::ShortcutOverride && watched == m_window &&
            m_window->isWindow()) {
            // Reaches the window when no control inside it wanted the key for itself.
            auto *key = static_cast<QKeyEvent *>(event);
            if (!isAltLetter(key))
                return false;
            // Taken here, the key is no shortcut of any window: it comes as a key press,
            // to whichever control has the keyboard, and is answered there.
            key->accept();
            m_pending = key->key();
            qApp->installEventFilter(this);
            return true;
        }
        if (m_pending != 0 &&
            (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() != m_pending) {
                // Another key first: the letter's press went elsewhere.
                if (event->type() == QEvent::KeyPress)
                    stopWaiting();
                return false;
            }
            if (event->type() == QEvent::KeyPress) {
                stopWaiting();
                typed(QKeySequence(Qt::ALT | Qt::Key(key->key())));
            }
            // Nothing inside types the letter.
            return true;
        }
        return false;
    }

private:
    void stopWaiting()
    {
        m_pending = 0;
        qApp->removeEventFilter(this);
    }

    QList<TLetterTarget> targets(const QKeySequence &letter) const
    {
        QList<TLetterTarget> out;
        const auto reachable = [this](const QWidget *w) {
            return w->window() == m_window && w->isVisible() && w->isEnabled();
        };
        for (QWidget *w : m_window->findChildren<QWidget *>()) {
            if (!reachable(w))
                continue;
            if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                if (QKeySequence::mnemonic(button->text()) == letter)
                    out.append({w});
            } else if (auto *label = qobject_cast<QLabel *>(w)) {
                if (label->buddy() && QKeySequence::mnemonic(label->text()) == letter)
                    out.append({w});
            } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
                if (QKeySequence::mnemonic(box->title()) == letter)
                    out.append({w});
            } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    if (tabs->isTabEnabled(i) && tabs->isTabVisible(i) &&
                        QKeySequence::mnemonic(tabs->tabText(i)) == letter)
                        out.append({w, i});
                }
            } else if (auto *bar = qobject_cast<QMenuBar *>(w)) {
                for (QAction *menu : bar->actions()) {
                    if (menu->menu() && menu->isVisible() && menu->isEnabled() &&
                        QKeySequence::mnemonic(menu->text()) == letter)
                        out.append({w, -1, menu});
                }
            }
        }
        // The window's own commands with the letter as their shortcut, its menus' included.
        QList<QAction *> actions;
        const auto collect = [&](const QList<QAction *> &list, const auto &self) -> void {
            for (QAction *a : list) {
                if (!a->isEnabled() || actions.contains(a))
                    continue;
                if (a->shortcuts().contains(letter))
                    actions.append(a);
                if (a->menu())
                    self(a->menu()->actions(), self);
            }
        };
        collect(m_window->actions(), collect);
        for (QWidget *w : m_window->findChildren<QWidget *>()) {
            if (reachable(w))
                collect(w->actions(), collect);
        }
        for (QAction *a : std::as_const(actions))
            out.append({nullptr, -1, a});
        return out;
    }

    void typed(const QKeySequence &letter)
    {
        const QList<TLetterTarget> found = targets(letter);
        if (found.size() == 1) {
            activate(found.first());
            return;
        }
        // Shared by several controls: each press goes on to the next of them.
        QList<QWidget *> focusable;
        for (const TLetterTarget &t : found) {
            if (QWidget *w = focusOf(t); w && !focusable.contains(w))
                focusable.append(w);
        }
        if (focusable.isEmpty())
            return;
        const qsizetype at = focusable.indexOf(QApplication::focusWidget());
        focusable[(at + 1) % focusable.size()]->setFocus(Qt::ShortcutFocusReason);
    }

    QPointer<QWidget> m_window;
    int m_pending = 0;
};

} // namespace

void KeepAltLettersInWindow(QWidget *window)
{
    if (window->findChild<QObject *>(QStringLiteral("AltLetters"), Qt::FindDirectChildrenOnly))
        return;
    new TAltLetters(window);
}
