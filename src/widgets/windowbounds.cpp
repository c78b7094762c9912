#include "widgets/windowbounds.h"

#include "storage/extregistry.h"

#include <QWidget>

#include <algorithm>

void ReadWindowBounds(QWidget *window, TExtRegistry &store, const QString &prefix)
{
    const int x = store.ReadInteger(prefix + QStringLiteral("_X1"), 100);
    const int y = store.ReadInteger(prefix + QStringLiteral("_Y1"), 100);
    const int w = store.ReadInteger(prefix + QStringLiteral("_X2"), window->width());
    const int h = store.ReadInteger(prefix + QStringLiteral("_Y2"), window->height());
    window->setGeometry(x, y, std::max(w, window->minimumWidth()),
                        std::max(h, window->minimumHeight()));
}

void WriteWindowBounds(const QWidget *window, TExtRegistry &store, const QString &prefix)
{
    store.WriteInteger(prefix + QStringLiteral("_X1"), window->x());
    store.WriteInteger(prefix + QStringLiteral("_Y1"), window->y());
    store.WriteInteger(prefix + QStringLiteral("_X2"), window->width());
    store.WriteInteger(prefix + QStringLiteral("_Y2"), window->height());
}
