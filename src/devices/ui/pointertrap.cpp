#include "devices/ui/pointertrap.h"

#include "widgets/windowsystem.h"

#include <QCursor>
#include <QGuiApplication>

#ifdef DORVA_HAVE_XCB
#include <xcb/xcb.h>
#endif

bool TPointerTrap::supported()
{
#ifdef DORVA_HAVE_XCB
    return X11Connection() != nullptr;
#else
    return false;
#endif
}

bool TPointerTrap::confine(QWidget *widget)
{
    release();
    if (!widget || !widget->isVisible())
        return false;
#ifdef DORVA_HAVE_XCB
    xcb_connection_t *connection = X11Connection();
    if (!connection)
        return false;
    // The widget needs a window of its own to confine the pointer to.
    widget->setAttribute(Qt::WA_NativeWindow);
    const auto window = xcb_window_t(widget->winId());
    QCursor::setPos(widget->mapToGlobal(widget->rect().center()));
    const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                            XCB_EVENT_MASK_LEAVE_WINDOW;
    const xcb_grab_pointer_cookie_t cookie =
        xcb_grab_pointer(connection, 1, window, events, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, window, XCB_NONE, XCB_CURRENT_TIME);
    xcb_grab_pointer_reply_t *reply = xcb_grab_pointer_reply(connection, cookie, nullptr);
    m_active = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    free(reply);
    if (m_active)
        m_widget = widget;
    return m_active;
#else
    return false;
#endif
}

void TPointerTrap::release()
{
    if (!m_active)
        return;
    m_active = false;
    m_widget.clear();
#ifdef DORVA_HAVE_XCB
    if (xcb_connection_t *connection = X11Connection()) {
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
#endif
}
