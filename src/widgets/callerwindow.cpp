#include "widgets/callerwindow.h"

#include "widgets/dialogparent.h"
#include "widgets/windowsystem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>

void TCallerWindow::remember(const QWidget *passing)
{
    // The window whose work this is takes the keyboard back, also when it was only just
    // shown and the window system has not yet made it the active one.
    QWidget *active = QApplication::activeWindow();
    if (QWidget *caller = DialogCallerWindow(); caller && caller != passing)
        active = caller;
    m_window = active != passing ? active : nullptr;
    // The control with the keyboard, or, in a window that is not yet the active one, the
    // control that had it there last.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != m_window)
        focus = m_window ? m_window->focusWidget() : nullptr;
    m_focus = focus;
}

// When the window system handed the keyboard to the caller while the passing window was
// still modal, no activation follows the passing window's going, and Qt would go on taking
// the hidden passing window for the active one. Its record is put right here.
void TCallerWindow::settleActiveWindow(QWidget *window)
{
    const QWidget *active = QApplication::activeWindow();
    if (!window || !window->isVisible() || !active || active == window || active->isVisible())
        return;
    const QWindow *focus = QGuiApplication::focusWindow();
    if (!focus || focus == window->windowHandle() || !focus->isVisible())
        QApplication::setActiveWindow(window);
}

void TCallerWindow::giveBack(const QWidget *passing)
{
    const QPointer<QWidget> window = m_window;
    const QPointer<QWidget> focus = m_focus;
    m_window = nullptr;
    m_focus = nullptr;
    if (!window || !window->isVisible())
        return;
    // A question shown meanwhile keeps the keyboard.
    const auto questionShown = [window, passing] {
        QWidget *modal = QApplication::activeModalWidget();
        return modal && modal != window && modal != passing;
    };
    if (questionShown())
        return;
    if (window != QApplication::activeWindow())
        window->activateWindow();
    settleActiveWindow(window);
    // The control the user worked in, too: the modal window took its focus.
    if (focus && focus->window() == window && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::ActiveWindowFocusReason);
    // The window manager answers the passing window's going by activating one of the windows
    // it belongs to: its owner, or, passing tool windows by, the first window of normal type
    // above them (the main window); and that may come after the request above: such a
    // hand-over right afterwards is undone. Focus going to any other shown window ends the
    // watch (the user went on elsewhere).
    const auto ownerOf = [](const QWidget *w) {
        return w->parentWidget() ? w->parentWidget()->window() : nullptr;
    };
    QList<QPointer<QWidget>> owners;
    for (QWidget *owner = ownerOf(passing); owner; owner = ownerOf(owner)) {
        if (owner != window)
            owners.append(owner);
    }
    if (owners.isEmpty())
        return;
    auto *watch = new QObject(window);
    watch->setObjectName(QStringLiteral("ProgressFocusWatch"));
    QTimer::singleShot(2000, watch, [watch, window] {
        settleActiveWindow(window);
        watch->deleteLater();
    });
    QObject::connect(
        qGuiApp, &QGuiApplication::focusWindowChanged, watch,
        [watch, window, owners, questionShown](QWindow *focus) {
            // The news of a window that has gone meanwhile (the passing one) comes late; the
            // watch goes on until the window manager has settled somewhere shown.
            if (!focus || !window || focus == window->windowHandle() || !focus->isVisible())
                return;
            watch->deleteLater();
            const bool toOwner = std::any_of(owners.begin(), owners.end(), [focus](const auto &o) {
                return o && focus == o->windowHandle();
            });
            if (toOwner && window->isVisible() && !questionShown())
                window->activateWindow();
        });
}

void TCallerWindow::reclaimStrandedFocus(const QWidget *passing)
{
    const QWindow *focus = QGuiApplication::focusWindow();
    if (passing->isVisible() || (focus && focus != passing->windowHandle()))
        return;
    QWidget *focused = X11FocusedWindow();
    if (focused && focused != passing && focused->isVisible() && focus != focused->windowHandle())
        X11ResendFocusIn(focused);
}
