#include "workspace/recordmanagerplace.h"

#include "storage/extregistry.h"
#include "widgets/windowbounds.h"

#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTimer>

namespace {

// While a drag holds the manager, how often to look whether it was let go.
constexpr int DragPollMs = 50;

const QString &placePrefix()
{
    static const QString prefix = QStringLiteral("RecManFloat");
    return prefix;
}

} // namespace

RecordManagerPlace::RecordManagerPlace(QDockWidget *dock) : QObject(dock), m_dock(dock)
{
    dock->installEventFilter(this);
    connect(dock, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating)
            fitOnScreenLater();
    });
}

void RecordManagerPlace::floatAtKeptPlace()
{
    if (!m_dock)
        return;
    m_placing = true;
    const auto done = qScopeGuard([this] { m_placing = false; });
    m_dock->setFloating(true);
    TExtRegistry registry;
    registry.OpenKey(QString(), true);
    ReadWindowBounds(m_dock, registry, placePrefix());
}

void RecordManagerPlace::store() const
{
    if (m_floated.isEmpty())
        return;
    const TWindowBoundsNames names = TWindowBoundsNames::prefixed(placePrefix());
    TExtRegistry registry;
    registry.OpenKey(QString(), true);
    registry.WriteInteger(names.left, m_floated.x());
    registry.WriteInteger(names.top, m_floated.y());
    registry.WriteInteger(names.width, m_floated.width());
    registry.WriteInteger(names.height, m_floated.height());
    registry.CloseKey();
    registry.Flush();
}

bool RecordManagerPlace::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dock && m_dock->isFloating()) {
        switch (event->type()) {
        case QEvent::Show:
            if (!m_placing)
                fitOnScreenLater();
            m_floated = WindowBounds(m_dock);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (m_dock->isVisible())
                m_floated = WindowBounds(m_dock);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void RecordManagerPlace::fitOnScreenLater()
{
    QTimer::singleShot(0, this, [this] {
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            QTimer::singleShot(DragPollMs, this, [this] { fitOnScreenLater(); });
        else
            fitOnScreen();
    });
}

void RecordManagerPlace::fitOnScreen()
{
    if (!m_dock || !m_dock->isFloating() || !m_dock->isVisible())
        return;
    m_placing = true;
    const auto done = qScopeGuard([this] { m_placing = false; });
    ClampWindowToScreen(m_dock);
    m_floated = WindowBounds(m_dock);
}
