#pragma once

#include <QByteArray>
#include <QList>

// Cuts the bytes of a serial line into frames at a terminating character, however the
// bytes arrive: a frame split over several reads is joined, several frames in one read
// come out one by one. Characters in `ignored` (a CR before an LF) are dropped. A run of
// bytes without terminator longer than `maxFrame` is noise: only its tail is kept.
class TLineFramer
{
public:
    explicit TLineFramer(char terminator, QByteArray ignored = QByteArray(), int maxFrame = 256);

    // The frames completed by these bytes, without their terminators; empty frames are
    // left out.
    QList<QByteArray> feed(const QByteArray &bytes);
    // Forgets a partly received frame.
    void clear() { m_buffer.clear(); }
    const QByteArray &pending() const { return m_buffer; }

private:
    char m_terminator;
    QByteArray m_ignored;
    int m_maxFrame;
    QByteArray m_buffer;
};
