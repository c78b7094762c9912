#pragma once

// The main window's menus reached with the keys, as a user reaches them, and whether a
// window has the keyboard.
#include "x11support.h"

#include "shell/dorvamain.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace x11 {

// The letter a user types for an entry of a menu (its "&" letter), empty when it has none.
inline QString altLetter(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text.mid(i + 1, 1).toLower();
        ++i;
    }
    return QString();
}

// The letters that reach the action through the menus of the menu bar, the first typed
// with Alt; empty when no menu holds it.
inline QStringList menuRoad(const QList<QAction *> &entries, QAction *target)
{
    for (QAction *a : entries) {
        if (a == target)
            return {altLetter(a->text())};
        if (QMenu *sub = a->menu()) {
            QStringList road = menuRoad(sub->actions(), target);
            if (!road.isEmpty()) {
                road.prepend(altLetter(a->text()));
                return road;
            }
        }
    }
    return {};
}

// Opens the main window's command through its menus with the keys, as a user does.
inline bool typeMenuRoad(TF_DORVAMain &main, const char *name)
{
    QAction *target = nullptr;
    for (QAction *a : main.mainActions()) {
        if (a->objectName() == QLatin1String(name))
            target = a;
    }
    const QStringList road = target ? menuRoad(main.menuBar()->actions(), target) : QStringList();
    if (road.isEmpty() || road.contains(QString())) {
        ADD_FAILURE() << "no letters reach " << name;
        return false;
    }
    for (qsizetype i = 0; i < road.size(); ++i) {
        if (i > 0 && !waitFor([] { return QApplication::activePopupWidget() != nullptr; })) {
            ADD_FAILURE() << "no menu opened for " << name << ": " << where();
            return false;
        }
        const QString typed = i == 0 ? QStringLiteral("alt+") + road[i] : road[i];
        if (!key(typed.toLatin1().constData()))
            return false;
    }
    return true;
}

// The window has the keyboard: the window manager made it active and a control of it (or
// the window itself) has the focus.
inline bool hasKeyboard(QWidget *window)
{
    return waitFor([window] {
        QWidget *focus = QApplication::focusWidget();
        return QApplication::activePopupWidget() == nullptr && isActive(window) &&
               (focus == window || (focus && window->isAncestorOf(focus)));
    });
}

} // namespace x11
