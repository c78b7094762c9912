#include "widgets/altletters.h"

#include "widgets/applicationfilter.h"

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

// Lets an open menu take the letters of its entries typed with Alt held. Qt's menus close as
// Alt goes down, and the menu bar behind takes the Alt letters of its own menus first: Alt
// held from opening the File menu, Alt+E would open the Edit menu, Alt+N do nothing at all.
// Here Alt going down leaves the menu open (pressed and let go alone, it still closes the
// menu), the menu bar leaves a letter alone that an entry of the open menu has, and the
// letter comes to the menu as if typed without Alt.
class TMenuAltLetters : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // A key comes to the window first, then to its widgets.
        const auto *w = qobject_cast<const QWidget *>(watched);
        if (m_passing || !w ||
            (type != QEvent::ShortcutOverride && type != QEvent::KeyPress &&
             type != QEvent::KeyRelease))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        const bool inMenu = menu && (w == menu || menu->isAncestorOf(w));
        // The menu Alt went down in, while nothing else has been typed since.
        QMenu *altAlone = m_altAloneIn.data();
        const bool alt = key->key() == Qt::Key_Alt && !key->isAutoRepeat();
        if ((type == QEvent::KeyPress && key->key() != Qt::Key_Alt) ||
            (type == QEvent::KeyRelease && alt))
            m_altAloneIn = nullptr;
        if (!inMenu)
            return false;
        if (key->key() == Qt::Key_Alt) {
            if (type == QEvent::KeyPress) {
                if (alt)
                    m_altAloneIn = menu;
                return true;
            }
            if (type == QEvent::KeyRelease && alt && altAlone == menu) {
                // What the menu would have done as Alt went down.
                pass(menu, Qt::Key_Alt, Qt::AltModifier, QString());
                return true;
            }
            return false;
        }
        if (type == QEvent::KeyRelease || !isAltLetter(key) || !hasEntryWith(menu, key->key()))
            return false;
        if (type == QEvent::ShortcutOverride) {
            key->accept();
            return true;
        }
        const int k = key->key();
        const QChar typed = k <= Qt::Key_9 ? QChar(k) : QChar(k - Qt::Key_A + 'a');
        pass(menu, k, Qt::NoModifier, QString(typed));
        return true;
    }

private:
    static bool hasEntryWith(const QMenu *menu, int key)
    {
        const QKeySequence letter(Qt::ALT | Qt::Key(key));
        for (const QAction *a : menu->actions()) {
            if (a->isVisible() && !a->isSeparator() && QKeySequence::mnemonic(a->text()) == letter)
                return true;
        }
        return false;
    }

    // Sends the menu a key press of its own, past this filter.
    void pass(QMenu *menu, int key, Qt::KeyboardModifiers modifiers, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        m_passing = true;
        QCoreApplication::sendEvent(menu, &press);
        m_passing = false;
    }

    QPointer<QMenu> m_altAloneIn;
    bool m_passing = false;
};

} // namespace

void PickMenuEntriesWithAltLetters()
{
    InstallApplicationFilter<TMenuAltLetters>();
}

void KeepAltLettersInWindow(QWidget *window)
{
    if (window->findChild<QObject *>(QStringLiteral("AltLetters"), Qt::FindDirectChildrenOnly))
        return;
    new TAltLetters(window);
}
