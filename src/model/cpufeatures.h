#pragma once

// What the processor offers beyond the build's baseline, asked once each. Loops compiled
// for wider vectors (with target attributes) choose their path by these at run time.
#if defined(__GNUC__) && defined(__x86_64__)
#define DORVA_CPU_FEATURES 1

namespace cpu {

inline bool hasAvx()
{
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}

inline bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

inline bool hasFma()
{
    static const bool has = __builtin_cpu_supports("fma");
    return has;
}

inline bool hasPopcnt()
{
    static const bool has = __builtin_cpu_supports("popcnt");
    return has;
}

} // namespace cpu

#endif
