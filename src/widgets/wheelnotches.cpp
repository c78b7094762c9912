#include "widgets/wheelnotches.h"

#include <QWheelEvent>

namespace {
constexpr int kNotch = 120;
}

int TWheelNotches::add(const QWheelEvent *event)
{
    return event ? add(event->angleDelta().y()) : 0;
}

int TWheelNotches::add(int angleDelta)
{
    // A turn the other way starts afresh: what was left of the last one is not paid back.
    if ((angleDelta > 0 && m_rest < 0) || (angleDelta < 0 && m_rest > 0))
        m_rest = 0;
    m_rest += angleDelta;
    const int notches = m_rest / kNotch;
    m_rest -= notches * kNotch;
    return notches;
}
