#include "shell/mditiling.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void TileSubWindows(QMdiArea *area, Qt::Orientation stacking)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : area->subWindowList(QMdiArea::CreationOrder)) {
        if (w->isVisible() && !w->isMinimized())
            windows.append(w);
    }
    if (windows.isEmpty())
        return;
    const QRect room = area->viewport()->rect();
    const int n = int(windows.size());
    const int total = stacking == Qt::Vertical ? room.height() : room.width();
    int start = 0;
    for (int i = 0; i < n; ++i) {
        // The remainder of the division goes to the first windows, a pixel each.
        const int size = total / n + (i < total % n ? 1 : 0);
        QMdiSubWindow *w = windows[i];
        if (w->isMaximized())
            w->showNormal();
        w->setGeometry(stacking == Qt::Vertical
                           ? QRect(room.left(), room.top() + start, room.width(), size)
                           : QRect(room.left() + start, room.top(), size, room.height()));
        start += size;
    }
}
