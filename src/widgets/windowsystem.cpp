/*
 * X11-only window helpers, reached through Qt's native interface: finding the program's window
 * that holds the input focus, sending a window a focus-in event, marking a window as a dialog
 * owned by the root, and measuring the window manager's frame around a window. Each helper gets
 * the connection from X11Connection and does nothing, or returns null or false, when the build has
 * no XCB support or the program is not running on X11. Every reply xcb hands back is allocated for
 * the caller and freed with free once its fields are read.
 */
#include "widgets/windowsystem.h"

#include <QGuiApplication>
#include <QMargins>
#include <QWidget>

#include <cstdlib>
#include <cstring>

#ifdef DORVA_HAVE_XCB
#include <xcb/xcb.h>
#endif

xcb_connection_t *X11Connection()
{
#ifdef DORVA_HAVE_XCB
    // qGuiApp is null before the application object exists, and the X11 interface is null on other
    // platforms.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
#else
    return nullptr;
#endif
}

QWidget *X11FocusedWindow()
{
#ifdef DORVA_HAVE_XCB
    xcb_connection_t *connection = X11Connection();
    if (!connection)
        return nullptr;
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    free(reply);
    // PointerRoot means the focus follows the pointer instead of resting on one window, so no
    // window of ours can be named.
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return nullptr;
    QWidget *widget = QWidget::find(WId(focus));
    // The focus may sit on a native child widget; window() gives its top-level window, and find
    // returns null for windows of other programs.
    return widget ? widget->window() : nullptr;
#else
    return nullptr;
#endif
}

void X11ResendFocusIn(QWidget *window)
{
#ifdef DORVA_HAVE_XCB
    xcb_connection_t *connection = X11Connection();
    // winId would create a native window, so this check leaves windows that have none untouched.
    if (!connection || !window || !window->testAttribute(Qt::WA_WState_Created))
        return;
    xcb_focus_in_event_t event{};
    event.response_type = XCB_FOCUS_IN;
    event.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    event.event = xcb_window_t(window->winId());
    event.mode = XCB_NOTIFY_MODE_NORMAL;
    // Propagation is off and the destination is the window itself, so the event goes to the
    // clients that select focus changes on it.
    xcb_send_event(connection, 0, event.event, XCB_EVENT_MASK_FOCUS_CHANGE,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
#else
    Q_UNUSED(window);
#endif
}

#ifdef DORVA_HAVE_XCB
namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

} // namespace
#endif

void X11MakeDialogOfProgram(QWidget *window)
{
#ifdef DORVA_HAVE_XCB
    xcb_connection_t *connection = X11Connection();
    if (!connection || !window || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const auto id = xcb_window_t(window->winId());
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    // The query only supplies the root window, which becomes the owner below.
    if (!tree)
        return;
    const xcb_window_t root = tree->root;
    free(tree);
    // A window manager keeps a tool window (a helper) below the windows it raises; a dialog
    // it keeps above them. The kind goes first: it is read again with the owner.
    const xcb_atom_t type = atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dialog = atom(connection, "_NET_WM_WINDOW_TYPE_DIALOG");
    if (type != XCB_ATOM_NONE && dialog != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, 1,
                            &dialog);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &root);
    xcb_flush(connection);
#else
    Q_UNUSED(window);
#endif
}

bool X11FrameMargins(const QWidget *window, QMargins *margins)
{
#ifdef DORVA_HAVE_XCB
    xcb_connection_t *connection = X11Connection();
    const auto id = window ? xcb_window_t(window->internalWinId()) : xcb_window_t(0);
    if (!connection || !id)
        return false;
    // The frame is the window's ancestor that is a child of the root window.
    xcb_window_t top = id;
    for (int depth = 0;; ++depth) {
        // A cap of sixteen levels ends the walk when the tree never reaches the root.
        if (depth == 16)
            return false;
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr);
        if (!tree)
            return false;
        const xcb_window_t parent = tree->parent;
        const bool atRoot = parent == tree->root || parent == XCB_WINDOW_NONE;
        free(tree);
        if (atRoot)
            break;
        top = parent;
    }
    // A window whose own parent is the root has no frame window to measure.
    if (top == id)
        return false; // not framed
    xcb_get_geometry_reply_t *frame =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, top), nullptr);
    xcb_get_geometry_reply_t *client =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    xcb_translate_coordinates_reply_t *offset = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, top, 0, 0), nullptr);
    const bool ok = frame && client && offset;
    // For example, a frame 810 wide with border 0 around a client 800 wide at offset 5 gives
    // margins of 5 on the left and 5 on the right.
    if (ok) {
        // The offset is taken from the frame's inside corner; its border lies around it.
        const int border = frame->border_width;
        *margins = QMargins(offset->dst_x + border, offset->dst_y + border,
                            frame->width + border - client->width - offset->dst_x,
                            frame->height + border - client->height - offset->dst_y);
    }
    free(frame);
    free(client);
    free(offset);
    return ok;
#else
    Q_UNUSED(window);
    Q_UNUSED(margins);
    return false;
#endif
}
