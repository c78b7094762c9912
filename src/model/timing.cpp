#include "model/timing.h"

#include "model/globals.h"

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

uint64_t ReadTimeStampCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    using namespace std::chrono;
    return uint64_t(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
#endif
}

uint32_t CalibrateTicks()
{
    using namespace std::chrono;
    // Start on a fresh clock tick, then count the counter over 400 ms of wall time.
    const auto t0 = steady_clock::now();
    const uint64_t c0 = ReadTimeStampCounter();
    std::this_thread::sleep_until(t0 + milliseconds(400));
    const uint64_t c1 = ReadTimeStampCounter();
    const double elapsedMs = duration<double, std::milli>(steady_clock::now() - t0).count();
    const uint64_t diff = c1 - c0;
    Globals().TicksPerMillisecond = elapsedMs > 0 ? double(diff) / elapsedMs : 0;
    return uint32_t(diff & 0xFFFFFFFFu);
}

QString TicksToMsText(int64_t ticks, double ticksPerMillisecond)
{
    if (ticksPerMillisecond <= 0)
        return QStringLiteral("n/a");
    return QString::number(double(ticks) / ticksPerMillisecond, 'f', 2) + QStringLiteral(" ms");
}

QString TicksToMsText(int64_t ticks)
{
    return TicksToMsText(ticks, Globals().TicksPerMillisecond);
}
