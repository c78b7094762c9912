#include "widgets/pointerfocus.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Watches the control for the pointer coming over it, and the whole application for the
// next move while it is there: a move over a child of the control (the viewport of a text
// field, the line edit of a spin box) reaches only that child, and children without mouse
// tracking see none at all, but the application's filters see every one.
class TPointerFocus : public QObject
{
public:
    TPointerFocus(QWidget *control, std::function<bool()> allowed)
        : QObject(control), m_control(control), m_allowed(std::move(allowed))
    {
        control->installEventFilter(this);
    }
    ~TPointerFocus() override { disarm(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_control) {
            switch (event->type()) {
            case QEvent::Enter:
                arm();
                break;
            case QEvent::Leave:
            case QEvent::Hide:
                disarm();
                break;
            default:
                break;
            }
            return false;
        }
        if (m_armed && event->type() == QEvent::MouseMove) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && (w == m_control || m_control->isAncestorOf(w)))
                moved();
        }
        return false;
    }

private:
    void arm()
    {
        if (m_armed)
            return;
        m_armed = true;
        qApp->installEventFilter(this);
    }
    void disarm()
    {
        if (!m_armed)
            return;
        m_armed = false;
        qApp->removeEventFilter(this);
    }
    void moved()
    {
        disarm();
        const bool allowed = m_allowed ? m_allowed() : m_control->window()->isActiveWindow();
        if (allowed && m_control->isEnabled() && !m_control->hasFocus())
            m_control->setFocus(Qt::MouseFocusReason);
    }

    QWidget *m_control;
    std::function<bool()> m_allowed;
    bool m_armed = false;
};

} // namespace

void FocusOnPointerMove(QWidget *control, std::function<bool()> allowed)
{
    if (control)
        new TPointerFocus(control, std::move(allowed));
}
