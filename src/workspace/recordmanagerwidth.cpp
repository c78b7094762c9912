#include "workspace/recordmanagerwidth.h"

#include "model/globals.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>

#include <algorithm>

namespace {

// A kept width outside this is damaged, not wanted.
constexpr int NarrowestKept = 40;
constexpr int WidestKept = 4000;

// How far from the panel's edge a press still grips the separator beside it.
constexpr int SeparatorReach = 12;

} // namespace

RecordManagerWidth::RecordManagerWidth(QMainWindow *window, QDockWidget *dock)
    : QObject(window), m_window(window), m_dock(dock),
      m_wanted(std::clamp(Globals().Settings.RecordManagerWidth, NarrowestKept, WidestKept))
{
    window->installEventFilter(this);
    // Docked again after floating, or moved to the other side: the kept width again.
    const auto reapply = [this] { QMetaObject::invokeMethod(this, [this] { apply(); }, Qt::QueuedConnection); };
    connect(dock, &QDockWidget::dockLocationChanged, this, reapply);
    connect(dock, &QDockWidget::topLevelChanged, this, reapply);
}

void RecordManagerWidth::setWanted(int width)
{
    m_wanted = std::clamp(width, NarrowestKept, WidestKept);
    Globals().Settings.RecordManagerWidth = m_wanted;
}

int RecordManagerWidth::widthInWindow() const
{
    const int room = m_window ? m_window->width() : 0;
    return std::min(m_wanted, std::max(LeastWidth, room - GraphRoom));
}

int RecordManagerWidth::side() const
{
    if (!m_window || !m_dock || m_dock->isFloating() || m_dock->isHidden())
        return 0;
    switch (m_window->dockWidgetArea(m_dock)) {
    case Qt::LeftDockWidgetArea:
        return 1;
    case Qt::RightDockWidgetArea:
        return -1;
    default:
        return 0;
    }
}

void RecordManagerWidth::apply()
{
    if (side() == 0)
        return;
    const int width = widthInWindow();
    if (m_dock->width() != width)
        m_window->resizeDocks({m_dock}, {width}, Qt::Horizontal);
}

bool RecordManagerWidth::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        apply();
        break;
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        const int s = side();
        if (mouse->button() != Qt::LeftButton || s == 0 || m_window->childAt(at))
            break;
        // Beside the panel, on the side of the graph: the separator between the two.
        const QRect panel = m_dock->geometry();
        const int gap = s > 0 ? at.x() - panel.right() : panel.left() - at.x();
        if (gap > 0 && gap <= SeparatorReach && at.y() >= panel.top() && at.y() <= panel.bottom()) {
            m_pressX = at.x();
            m_widthAtPress = m_dock->width();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || m_pressX < 0)
            break;
        // The window follows a drag on a timer and forgets the moves it has not followed
        // yet when the button goes up: the panel gets the width of the release point here.
        const int s = side();
        const int width = std::min(m_widthAtPress + (mouse->position().toPoint().x() - m_pressX) * s,
                                   m_window->width() - NarrowestKept);
        m_pressX = -1;
        if (s == 0 || width == m_widthAtPress)
            break;
        setWanted(width);
        m_window->resizeDocks({m_dock}, {m_wanted}, Qt::Horizontal);
        break;
    }
    default:
        break;
    }
    return false;
}
