#include "widgets/wheelnotches.h"

#include <QWheelEvent>

namespace {
constexpr int kNotch = 120;
}

int TWheelNotches::add(const QWheelEvent *event)
{
    return event ? add(event->angleDelta().y(), event->modifiers()) : 0;
}

int TWheelNotches::add(int angleDelta, Qt::KeyboardModifiers modifiers)
{
    // A turn the other way starts afresh: what was left of the last one is not paid back.
    // So does a turn with other keys held: it does something else.
    if ((angleDelta > 0 && m_rest < 0) || (angleDelta < 0 && m_rest > 0) ||
        modifiers != m_modifiers)
        m_rest = 0;
    m_modifiers = modifiers;
    m_rest += angleDelta;
    const int notches = m_rest / kNotch;
    m_rest -= notches * kNotch;
    return notches;
}
