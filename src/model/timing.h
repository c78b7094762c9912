#pragma once

#include <QString>

#include <cstdint>

// Fine timing of drawing and computing, shown in milliseconds.

// The processor's time-stamp counter (a monotonic nanosecond clock where there is none).
uint64_t ReadTimeStampCounter();
// Measures the counter against the system clock over 400 ms and stores the rate in
// Globals().TicksPerMillisecond; returns the low 32 bits of the tick difference.
uint32_t CalibrateTicks();
// A tick difference as "12.34 ms"; "n/a" before calibration.
QString TicksToMsText(int64_t ticks);
QString TicksToMsText(int64_t ticks, double ticksPerMillisecond);
