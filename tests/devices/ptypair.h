#pragma once

// A real pseudo-terminal pair standing in for a serial interface: the program opens the
// slave side by its path as it would a serial port; the test plays the device on the
// master side (writes readings, reads commands) and "unplugs" it by closing the master.

#include "waitfor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace ptytest {

class PtyPair
{
public:
    PtyPair()
    {
        int slave = -1;
        char name[256] = {};
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
            return;
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        ::close(slave);
        m_path = QString::fromLocal8Bit(name);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() { unplug(); }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool ok() const { return m_master >= 0 && !m_path.isEmpty(); }
    // The device path the program opens.
    QString path() const { return m_path; }

    // The device sends bytes.
    bool send(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0)
                return false;
            done += n;
        }
        return true;
    }

    // What the program sent, collected while the event loop runs until `count` bytes came
    // or the time is up.
    QByteArray receive(int count, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_received.size() < count && timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
                char buffer[256];
                const ssize_t n = ::read(m_master, buffer, sizeof(buffer));
                if (n > 0)
                    m_received.append(buffer, int(n));
            }
        }
        const QByteArray out = m_received.left(count);
        m_received.remove(0, out.size());
        return out;
    }

    // What the program sent and nobody took yet, without waiting.
    QByteArray takeAvailable()
    {
        QByteArray out = m_received;
        m_received.clear();
        while (m_master >= 0) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
                break;
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            out.append(buffer, int(n));
        }
        return out;
    }

    // The interface goes away.
    void unplug()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    QString m_path;
    QByteArray m_received;
};

} // namespace ptytest
