#pragma once

#include "model/cpufeatures.h"

// Qt's raster engine (filling, line drawing) and its start-up run AVX code that can leave
// the upper halves of the vector registers in use. Every SSE instruction after that pays a
// transition penalty, and on some processors a loop of plain SSE arithmetic then runs tens
// of times slower (a pane's curve mapping did). Hot loops that follow Qt drawing call this
// first; it costs about a cycle.
#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx"))) inline void zeroUpperVectorRegisters()
{
    __builtin_ia32_vzeroupper();
}

inline void clearVectorState()
{
    if (cpu::hasAvx())
        zeroUpperVectorRegisters();
}
#else
inline void clearVectorState() {}
#endif
