#pragma once

#include <QHash>
#include <QIcon>
#include <QStyle>

class QWidget;

// The style's pictures for the rows of a window's lists, each looked up once: a lookup
// probes the icon theme's files, which costs more than the row itself.
class TRowIcons
{
public:
    explicit TRowIcons(const QWidget *owner) : m_owner(owner) {}
    const QIcon &icon(QStyle::StandardPixmap picture);

private:
    const QWidget *m_owner;
    QHash<int, QIcon> m_icons;
};
