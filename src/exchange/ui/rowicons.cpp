/*
 * Asks the owner's style for a standard icon only on its first request and returns the cached copy
 * after that.
 */
#include "exchange/ui/rowicons.h"

#include <QWidget>

const QIcon &TRowIcons::icon(QStyle::StandardPixmap picture)
{
    auto it = m_icons.find(int(picture));
    if (it == m_icons.end())
        it = m_icons.insert(int(picture), m_owner->style()->standardIcon(picture));
    return it.value();
}
