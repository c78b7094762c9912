#pragma once

// Wheel turns as the window system delivers them: a mouse gives 120 a notch, a touchpad
// many small steps.

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <initializer_list>

namespace testsupport {

inline void wheel(QWidget *target, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(5, 5);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// Ctrl held, one event per step.
inline void ctrlWheel(QWidget *target, std::initializer_list<int> steps)
{
    for (int step : steps)
        wheel(target, step, Qt::ControlModifier);
}

} // namespace testsupport
