#pragma once

// What a window offers the keyboard through Alt letters: the controls the user sees together,
// each with its letter, so that tests can check that every button has one of its own.

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace altletters {

struct Control
{
    QString what;     // caption and kind, for the failure message
    QKeySequence key; // its Alt letter (empty when it has none)
    bool needsKey;    // a button, an option or a menu: it must have one
};

// The controls shown in the window's present page, with their Alt letters. Tool buttons
// that show only an icon have no caption to carry a letter; those that show their text do.
inline QList<Control> controlsShown(QWidget *window)
{
    QList<Control> out;
    const auto shown = [window](const QWidget *w) {
        return w->window() == window && w->isVisibleTo(window);
    };
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!shown(b) || b->text().isEmpty())
            continue;
        if (auto *tool = qobject_cast<QToolButton *>(b);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            continue;
        out.append({b->metaObject()->className() + QStringLiteral(" \"") + b->text() + '"',
                    QKeySequence::mnemonic(b->text()), true});
    }
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (shown(l) && l->buddy())
            out.append({QStringLiteral("label \"") + l->text() + '"',
                        QKeySequence::mnemonic(l->text()), false});
    }
    for (QGroupBox *g : window->findChildren<QGroupBox *>()) {
        if (shown(g))
            out.append({QStringLiteral("group \"") + g->title() + '"',
                        QKeySequence::mnemonic(g->title()), g->isCheckable()});
    }
    for (QTabBar *t : window->findChildren<QTabBar *>()) {
        if (!shown(t))
            continue;
        for (int i = 0; i < t->count(); ++i)
            out.append({QStringLiteral("tab \"") + t->tabText(i) + '"',
                        QKeySequence::mnemonic(t->tabText(i)), false});
    }
    for (QMenuBar *bar : window->findChildren<QMenuBar *>()) {
        if (!shown(bar))
            continue;
        for (QAction *a : bar->actions()) {
            if (a->isVisible() && a->menu())
                out.append({QStringLiteral("menu \"") + a->text() + '"',
                            QKeySequence::mnemonic(a->text()), true});
        }
    }
    return out;
}

// Every button, option and menu of the window's present page has an Alt letter, and no two
// controls share one.
inline void checkAltLetters(QWidget *window)
{
    QMap<QKeySequence, QString> taken;
    for (const Control &c : controlsShown(window)) {
        if (c.key.isEmpty()) {
            EXPECT_FALSE(c.needsKey) << c.what.toStdString() << " has no Alt letter";
            continue;
        }
        EXPECT_FALSE(taken.contains(c.key))
            << c.what.toStdString() << " and " << taken.value(c.key).toStdString() << " share "
            << c.key.toString().toStdString();
        taken.insert(c.key, c.what);
    }
}

// The same on each page of the window's stacked panels, as the user reaches them; each panel
// is left at the page it showed.
inline void checkEveryPage(QWidget *window)
{
    QList<QStackedWidget *> stacks;
    for (QStackedWidget *s : window->findChildren<QStackedWidget *>())
        if (s->window() == window && s->count() > 1)
            stacks.append(s);
    checkAltLetters(window);
    for (QStackedWidget *s : stacks) {
        const int shown = s->currentIndex();
        for (int page = 0; page < s->count(); ++page) {
            if (page == shown)
                continue;
            SCOPED_TRACE(page);
            s->setCurrentIndex(page);
            checkAltLetters(window);
        }
        s->setCurrentIndex(shown);
    }
}

// The entries of a menu as the user sees them: visible, no separators.
inline QList<QAction *> entriesShown(const QWidget *menu)
{
    QList<QAction *> out;
    for (QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            out.append(a);
    return out;
}

// No two entries of the menu (a menu bar or a pop-up menu) share an Alt letter, and so on in
// every submenu: a shared letter only moves the highlight from one entry to the other.
inline void checkMenuLetters(const QWidget *menu, const QString &path,
                             QSet<const QWidget *> *checked = nullptr)
{
    QSet<const QWidget *> own;
    if (!checked)
        checked = &own;
    if (checked->contains(menu))
        return;
    checked->insert(menu);
    QMap<QKeySequence, QString> taken;
    for (QAction *a : entriesShown(menu)) {
        const QString where = path + QStringLiteral(" > ") + a->text();
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        if (!key.isEmpty()) {
            EXPECT_FALSE(taken.contains(key))
                << where.toStdString() << " and " << taken.value(key).toStdString()
                << " share " << key.toString().toStdString();
            taken.insert(key, a->text());
        }
        if (a->menu())
            checkMenuLetters(a->menu(), where, checked);
    }
}

// The same for every menu of the window: its menu bars and the pop-up menus of its controls
// (the menus it holds and the actions its lists and panels offer on a right click).
inline void checkEveryMenu(QWidget *window)
{
    const QString name = window->objectName();
    QSet<const QWidget *> checked;
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        checkMenuLetters(bar, name + QStringLiteral(" menu bar"), &checked);
    for (QMenu *menu : window->findChildren<QMenu *>())
        checkMenuLetters(menu, name + QLatin1Char(' ') + menu->objectName(), &checked);
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->contextMenuPolicy() == Qt::ActionsContextMenu && !w->actions().isEmpty())
            checkMenuLetters(w, name + QLatin1Char(' ') + w->objectName(), &checked);
}

// The letters the window's controls use.
inline QList<QKeySequence> lettersUsed(QWidget *window)
{
    QList<QKeySequence> out;
    for (const Control &c : controlsShown(window))
        if (!c.key.isEmpty())
            out.append(c.key);
    return out;
}

} // namespace altletters
