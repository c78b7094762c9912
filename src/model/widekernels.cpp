#include "model/widekernels.h"

#include "model/cpufeatures.h"

#ifdef DORVA_WIDE_KERNELS

#include <immintrin.h>

#include <cstdint>

namespace widekernels {

namespace {

// For each pattern of eight lanes, the indexes of the lanes set, packed to the front.
struct LanePacking
{
    alignas(64) uint8_t index[256][8];
};

constexpr LanePacking makeLanePacking()
{
    LanePacking p{};
    for (int mask = 0; mask < 256; ++mask) {
        int to = 0;
        for (int lane = 0; lane < 8; ++lane) {
            if (mask >> lane & 1)
                p.index[mask][to++] = uint8_t(lane);
        }
    }
    return p;
}

constexpr LanePacking kLanePacking = makeLanePacking();

} // namespace

bool available()
{
    return cpu::hasAvx2() && cpu::hasPopcnt();
}

__attribute__((target("avx2,popcnt"))) int gatherBetween(const float *values, int n, float low,
                                                          float high, float *inside, int &below,
                                                          int &above)
{
    const __m256 lo = _mm256_set1_ps(low);
    const __m256 hi = _mm256_set1_ps(high);
    int count = 0, nBelow = 0, nAbove = 0, i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 x = _mm256_loadu_ps(values + i);
        const unsigned under = unsigned(_mm256_movemask_ps(_mm256_cmp_ps(x, lo, _CMP_LT_OQ)));
        const unsigned over = unsigned(_mm256_movemask_ps(_mm256_cmp_ps(x, hi, _CMP_GT_OQ)));
        const unsigned within = unsigned(_mm256_movemask_ps(
            _mm256_and_ps(_mm256_cmp_ps(x, lo, _CMP_GE_OQ), _mm256_cmp_ps(x, hi, _CMP_LE_OQ))));
        const __m256i order = _mm256_cvtepu8_epi32(
            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kLanePacking.index[within])));
        _mm256_storeu_ps(inside + count, _mm256_permutevar8x32_ps(x, order));
        count += _mm_popcnt_u32(within);
        nBelow += _mm_popcnt_u32(under);
        nAbove += _mm_popcnt_u32(over);
    }
    for (; i < n; ++i) {
        const float x = values[i];
        inside[count] = x;
        nBelow += x < low;
        nAbove += x > high;
        count += (x >= low) & (x <= high);
    }
    below = nBelow;
    above = nAbove;
    return count;
}

} // namespace widekernels

#endif
