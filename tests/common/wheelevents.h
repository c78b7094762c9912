#pragma once

// Wheel turns as the window system delivers them: a mouse gives 120 a notch, a touchpad
// many small steps.

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <initializer_list>

namespace testsupport {

// A turn of `delta` over the point `at` of the target (near its top left corner unless
// told), with the modifiers held. True when the target took it; false when it lets the turn
// go on to the widget around it.
inline bool wheel(QWidget *target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  QPointF at = QPointF(5, 5))
{
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Ctrl held, one event per step.
inline void ctrlWheel(QWidget *target, std::initializer_list<int> steps)
{
    for (int step : steps)
        wheel(target, step, Qt::ControlModifier);
}

} // namespace testsupport
