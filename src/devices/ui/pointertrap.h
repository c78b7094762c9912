#pragma once

#include <QPointer>
#include <QWidget>

// Keeps the mouse pointer inside one widget (the mouse-trigger button) while measuring, so
// that clicks cannot go astray. Where the window system allows it (X11) the pointer is
// grabbed and confined to the widget's window; elsewhere (Wayland, offscreen) confining is
// skipped and the button works without it.
class TPointerTrap
{
public:
    TPointerTrap() = default;
    ~TPointerTrap() { release(); }
    TPointerTrap(const TPointerTrap &) = delete;
    TPointerTrap &operator=(const TPointerTrap &) = delete;

    // True when the window system can confine the pointer.
    static bool supported();
    // Confines the pointer to the widget; true when it is confined now.
    bool confine(QWidget *widget);
    void release();
    bool active() const { return m_active; }

private:
    QPointer<QWidget> m_widget;
    bool m_active = false;
};
