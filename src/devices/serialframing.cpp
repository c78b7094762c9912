/*
 * Splits a byte stream into frames ended by a terminator. m_buffer keeps the unfinished frame
 * between calls to feed.
 */
#include "devices/serialframing.h"

#include <algorithm>

TLineFramer::TLineFramer(char terminator, QByteArray ignored, int maxFrame)
    : m_terminator(terminator), m_ignored(std::move(ignored)), m_maxFrame(std::max(1, maxFrame))
{
}

QList<QByteArray> TLineFramer::feed(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    for (const char c : bytes) {
        if (c == m_terminator) {
            // Empty frames are dropped.
            if (!m_buffer.isEmpty())
                frames.append(m_buffer);
            m_buffer.clear();
            continue;
        }
        if (m_ignored.contains(c))
            continue;
        m_buffer.append(c);
        // Only the newest bytes are kept: with maxFrame 4, "abcdef" keeps "cdef".
        if (m_buffer.size() > m_maxFrame)
            m_buffer.remove(0, m_buffer.size() - m_maxFrame);
    }
    return frames;
}
