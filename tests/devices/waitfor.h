#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace devicetest {

// Runs the event loop until the condition holds (readings and serial data are delivered
// through it); false when it did not within the time.
template <typename Pred>
bool waitFor(Pred pred, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

} // namespace devicetest
