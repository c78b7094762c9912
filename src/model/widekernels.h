#pragma once

// Loops of the series statistics over eight values at a time, for processors with AVX2
// (chosen at run time).
#if defined(__x86_64__) && defined(__GNUC__)
#define DORVA_WIDE_KERNELS 1

namespace widekernels {

// True when the processor runs the loops below.
bool available();

// Copies the values within [low, high] to `inside` (which has room for n + 8) and counts
// those below and above; a value that is not a number counts nowhere. Returns how many
// were copied.
int gatherBetween(const float *values, int n, float low, float high, float *inside, int &below,
                  int &above);

} // namespace widekernels

#endif
