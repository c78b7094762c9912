#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QTimer>

// Runs the event loop until the program has handled nothing for a while: what the change set
// off after it was drawn (the window manager's answers, windows activated again and drawn,
// the commands' rules, deferred layouts) is done too, and the program is at rest. The probe
// that looks for it every 50 ms does not count as work, nor do the objects in `ignore` (a
// benchmark's own watches); sleeping costs no processor time. Ten seconds at the most.
inline void RunUntilAtRest(const QList<const QObject *> &ignore = {}, int quietMs = 300)
{
    struct Activity : QObject
    {
        QTimer probe;
        QElapsedTimer clock;
        qint64 last = 0;
        QList<const QObject *> ignore;
        bool eventFilter(QObject *watched, QEvent *) override
        {
            if (watched != &probe && !ignore.contains(watched))
                last = clock.elapsed();
            return false;
        }
    } activity;
    activity.ignore = ignore;
    activity.clock.start();
    QCoreApplication::instance()->installEventFilter(&activity);
    QEventLoop loop;
    activity.probe.setInterval(50);
    QObject::connect(&activity.probe, &QTimer::timeout, &loop, [&] {
        const qint64 now = activity.clock.elapsed();
        if (now - activity.last >= quietMs || now > 10000)
            loop.quit();
    });
    activity.probe.start();
    loop.exec();
    QCoreApplication::instance()->removeEventFilter(&activity);
}
