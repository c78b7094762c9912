#include "widgets/ruleupdates.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>

TRuleUpdates::TRuleUpdates(QObject *application) : QObject(application)
{
    setObjectName(QStringLiteral("RuleUpdates"));
    m_run.setObjectName(QStringLiteral("T_RuleUpdate"));
    m_run.setSingleShot(true);
    m_run.setInterval(0);
    connect(&m_run, &QTimer::timeout, this, &TRuleUpdates::runNow);
    application->installEventFilter(this);
    if (auto *widgets = qobject_cast<QApplication *>(application))
        connect(widgets, &QApplication::focusChanged, this, &TRuleUpdates::request);
}

TRuleUpdates *TRuleUpdates::instance()
{
    static QPointer<TRuleUpdates> updates;
    if (!updates && QCoreApplication::instance())
        updates = new TRuleUpdates(QCoreApplication::instance());
    return updates;
}

void TRuleUpdates::request()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &TRuleUpdates::request, Qt::QueuedConnection);
        return;
    }
    // What the rules themselves change (a button shown with its command) asks nothing more.
    if (!m_running && !m_run.isActive())
        m_run.start();
}

void TRuleUpdates::runNow()
{
    m_run.stop();
    m_running = true;
    emit due();
    m_running = false;
}

bool TRuleUpdates::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // What the user does.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Drop:
    case QEvent::TouchEnd:
    // Windows and panels that come, go or change their state, and objects that go (a window
    // the rules ask for is gone only once its deferred deletion ran).
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
    case QEvent::DeferredDelete:
        request();
        break;
    case QEvent::MouseMove:
        // A drag (a sample moved in a graph) changes what the rules read as it goes; a
        // pointer that only passes over changes nothing.
        if (static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            request();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void RequestRuleUpdate()
{
    if (TRuleUpdates *updates = TRuleUpdates::instance())
        updates->request();
}

void FollowRules(QObject *context, std::function<void()> rules)
{
    if (TRuleUpdates *updates = TRuleUpdates::instance())
        QObject::connect(updates, &TRuleUpdates::due, context, std::move(rules));
}
