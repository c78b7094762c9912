#include "widgets/projectarea.h"

#include <QEvent>

TProjectArea::TProjectArea(QWidget *parent) : QMdiArea(parent) {}

// The area watches the keys of the whole program and takes every widget with the area
// among its parents for one of its own, across window boundaries. Keys of another window
// go on to that window untouched.
bool TProjectArea::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() != window())
            return QAbstractScrollArea::eventFilter(watched, event);
        break;
    default:
        break;
    }
    return QMdiArea::eventFilter(watched, event);
}
