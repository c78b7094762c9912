#pragma once

#include <QtCore/qnamespace.h>

class QWheelEvent;

// Whole wheel notches from a run of wheel events. A mouse wheel turns 120 eighths of a
// degree a notch in one event; a touchpad or a fine wheel sends many smaller steps, which
// add up here instead of each counting as a notch or being dropped as less than one.
class TWheelNotches
{
public:
    // The notches completed by this event, away from the user positive; the rest is kept
    // for the next event in the same direction with the same keys held.
    int add(const QWheelEvent *event);
    int add(int angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void reset() { m_rest = 0; }

private:
    int m_rest = 0;
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
};
