#include "model/seriesstatistics.h"

#include "base/quickselect.h"
#include "model/dendrodata.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/widekernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void EvaluatedRange(const TDendroData *v, int &first, int &end)
{
    const int n = v->length();
    first = 0;
    end = n;
    if (!v->UseMarker)
        return;
    if (v->FirstValidRing() > 0)
        first = std::min(v->FirstValidRing(), n);
    if (v->LastValidRing() > 0)
        end = std::min(v->LastValidRing() + 1, n);
    // Markers read from a file are not trusted to lie inside the series.
    if (end < first)
        end = first;
}

int GetValidValues(const TDendroData *version, TDynData &values)
{
    if (!version)
        return 0;
    int first = 0;
    int end = 0;
    EvaluatedRange(version, first, end);
    if (end <= first)
        return 0;
    const double *from = version->Data.values().data() + first;
    const int n = end - first;
    values.resize(size_t(n));
    float *to = values.data();
    int i = 0;
#if defined(__SSE2__)
    // Four at a time; each value rounds to single precision as on its own.
    for (; i + 4 <= n; i += 4) {
        const __m128 low = _mm_cvtpd_ps(_mm_loadu_pd(from + i));
        const __m128 high = _mm_cvtpd_ps(_mm_loadu_pd(from + i + 2));
        _mm_storeu_ps(to + i, _mm_movelh_ps(low, high));
    }
#endif
    for (; i < n; ++i)
        to[i] = float(from[i]);
    return n;
}

int GetValidValues(const TRecord *record, int versionIndex, TDynData &values)
{
    return record ? GetValidValues(record->version(versionIndex), values) : 0;
}

namespace {

constexpr float NoMinimum = 100000;
constexpr float NoMaximum = -100000;

// What the first pass over an evaluated range gathers. Missing rings are 0, so they add
// nothing to the sum; they are counted apart and kept out of the extremes.
struct RangeTotals
{
    double sum = 0;
    int count = 0;
    float minVal = NoMinimum;
    float maxVal = NoMaximum;
};

// Sums of the deviations from the mean over the rings that hold data, and of their
// second, third and fourth powers.
struct CentralSums
{
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
};

void resetDescription(TDendroData *v, int nAll)
{
    v->Skew = 0;
    v->Kurtosis = 0;
    v->MeanValue = 0;
    v->StdDev = 0;
    v->AbsLength = nAll;
    v->MinVal = NoMinimum;
    v->MaxVal = NoMaximum;
}

// Lengths, extremes and mean from the totals; true (with the mean) when the rings have
// a spread, so that the central sums are wanted.
bool describeTotals(TDendroData *v, int nAll, const RangeTotals &t, double &mean)
{
    // The count of rings holding data is kept current even where nothing else can be
    // computed: the statistics text and the normality tests read it.
    v->DataLength = t.count;
    if (nAll < 2)
        return false;
    v->MinVal = t.minVal;
    v->MaxVal = t.maxVal;
    if (t.count == 0)
        return false;
    mean = t.sum / t.count;
    v->MeanValue = float(mean);
    // A constant series has no spread, however the rounding of its mean falls.
    return t.count >= 2 && t.minVal != t.maxVal;
}

// Standard deviation, skewness and kurtosis from the central sums: the variance in its
// corrected two-pass form (sum d^2 - (sum d)^2 / n).
void describeShape(TDendroData *v, int n, const CentralSums &c, const TStatSettings &settings)
{
    const double variance = (c.s2 - c.s1 * c.s1 / n) / (n - 1);
    if (!(variance > 0))
        return;
    const double stdDev = std::sqrt(variance);
    v->StdDev = float(stdDev);
    if (n <= 5)
        return;
    // Sums of the standardised values z = d / StdDev.
    const double z3 = c.s3 / (variance * stdDev);
    const double z4 = c.s4 / (variance * variance);
    const double dn = n;
    v->Skew = float(settings.UnbiasedSkew ? z3 * dn / ((dn - 1) * (dn - 2)) : z3 / dn);
    v->Kurtosis =
        float(settings.UnbiasedKurtosis ? z4 * dn * (dn + 1) / ((dn - 1) * (dn - 2) * (dn - 3)) -
                                              3 * (dn - 1) * (dn - 1) / ((dn - 2) * (dn - 3))
                                        : z4 / dn);
}

// The deviation of one ring for the central sums; a missing ring adds zeros (its weight
// is 0), which leaves every sum as it was.
inline void addCentral(CentralSums &c, float x, double mean)
{
    const double d = isMissingRing(x) ? 0.0 : x - mean;
    const double d2 = d * d;
    c.s1 += d;
    c.s2 += d2;
    c.s3 += d2 * d;
    c.s4 += d2 * d2;
}

void addCentral(CentralSums &to, const CentralSums &from)
{
    to.s1 += from.s1;
    to.s2 += from.s2;
    to.s3 += from.s3;
    to.s4 += from.s4;
}

// The autocorrelation from the sum of the lagged products and the sum q of the squares
// of rings lag .. n-1; the lagged side runs over 0 .. n-1-lag, so it takes the squares of
// the first rings (head) instead of those of the last (tail).
float finishAutoCorrelation(double sab, double q, double head, double tail)
{
    const double saa = q;
    const double sbb = q - tail + head;
    if (saa == 0 || sbb <= 0)
        return -1;
    return float(sab / (std::sqrt(saa) * std::sqrt(sbb)));
}

void finishMeanSensitivity(TMeanSensitivity &result, size_t n, double total, double a, double d,
                           bool cancelled)
{
    result.error = true;
    result.MS1 = 0;
    result.MS2 = 0;
    if (cancelled) {
        result.MS1 = -1;
        result.MS2 = -1;
        return;
    }
    if (d != 0 && total != 0 && a != 0 && n != 1) {
        result.error = false;
        result.MS1 = float(2.0 / double(n - 1) * a);
        result.MS2 = float(double(n) / double(n - 1) * d / total);
    }
}

} // namespace

void DescribeRange(TDendroData *v, const float *values, int nAll, const TStatSettings &settings)
{
    resetDescription(v, nAll);
    RangeTotals totals;
    double sum0 = 0, sum1 = 0;
    int i = 0;
    for (; i + 1 < nAll; i += 2) {
        sum0 += values[i];
        sum1 += values[i + 1];
    }
    for (; i < nAll; ++i)
        sum0 += values[i];
    totals.sum = sum0 + sum1;
    // Four lanes without branches: the extremes are exact in any order, and one running
    // minimum would wait on itself at every ring.
    {
        float lo[4] = {NoMinimum, NoMinimum, NoMinimum, NoMinimum};
        float hi[4] = {NoMaximum, NoMaximum, NoMaximum, NoMaximum};
        int count[4] = {0, 0, 0, 0};
        auto take = [&](int lane, float x) {
            const bool missing = isMissingRing(x);
            count[lane] += !missing;
            lo[lane] = std::min(lo[lane], missing ? NoMinimum : x);
            hi[lane] = std::max(hi[lane], missing ? NoMaximum : x);
        };
        for (i = 0; i + 3 < nAll; i += 4) {
            take(0, values[i]);
            take(1, values[i + 1]);
            take(2, values[i + 2]);
            take(3, values[i + 3]);
        }
        for (; i < nAll; ++i)
            take(0, values[i]);
        for (int lane = 0; lane < 4; ++lane) {
            totals.count += count[lane];
            totals.minVal = std::min(totals.minVal, lo[lane]);
            totals.maxVal = std::max(totals.maxVal, hi[lane]);
        }
    }
    double mean = 0;
    if (!describeTotals(v, nAll, totals, mean))
        return;
    // One pass for all central sums, in two lanes.
    CentralSums even, odd;
    for (i = 0; i + 1 < nAll; i += 2) {
        addCentral(even, values[i], mean);
        addCentral(odd, values[i + 1], mean);
    }
    for (; i < nAll; ++i)
        addCentral(even, values[i], mean);
    addCentral(even, odd);
    describeShape(v, totals.count, even, settings);
}

void CalcDescriptiveStatistics(TDendroData *v, const TStatSettings &settings)
{
    TDynData values;
    const int nAll = GetValidValues(v, values);
    DescribeRange(v, values.data(), nAll, settings);
}

void CalcDescriptiveStatistics(TRecord *record, int versionIndex, const TStatSettings &settings)
{
    if (record)
        CalcDescriptiveStatistics(record->version(versionIndex), settings);
}

namespace {

template <typename T> float autoCorrelation(const T *x, int n, int lag, double mean)
{
    if (lag < 1)
        lag = 1;
    if (n <= lag)
        return -1;
    // In single precision, as the mean was stored: a constant series then has no
    // deviations at all, whatever its value. The two sums of squares share all but
    // their ends, so one sum serves both.
    auto dev = [&](int t) { return double(float(x[t])) - mean; };
    double sab0 = 0, sab1 = 0, q0 = 0, q1 = 0;
    int t = lag;
    for (; t + 1 < n; t += 2) {
        const double a0 = dev(t), b0 = dev(t - lag);
        const double a1 = dev(t + 1), b1 = dev(t + 1 - lag);
        sab0 += a0 * b0;
        sab1 += a1 * b1;
        q0 += a0 * a0;
        q1 += a1 * a1;
    }
    for (; t < n; ++t) {
        const double a = dev(t), b = dev(t - lag);
        sab0 += a * b;
        q0 += a * a;
    }
    double head = 0, tail = 0;
    for (int k = 0; k < lag; ++k) {
        head += dev(k) * dev(k);
        tail += dev(n - 1 - k) * dev(n - 1 - k);
    }
    return finishAutoCorrelation(sab0 + sab1, q0 + q1, head, tail);
}

} // namespace

float CalcAutoCorrelation(const TDendroData *version, int lag)
{
    const auto &x = version->Data.values();
    return autoCorrelation(x.data(), int(x.size()), lag, version->MeanValue);
}

float AutoCorrelationOf(const float *values, int n, int lag, float mean)
{
    return autoCorrelation(values, n, lag, mean);
}

void CalcMeanSensitivity(const TDendroData *version, TMeanSensitivity &result)
{
    const auto &x = version->Data.values();
    const size_t n = x.size();
    // Two running sums each, so that no sum waits on its own last addition at every ring.
    double total0 = 0, total1 = 0;
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        total0 += x[i];
        total1 += x[i + 1];
    }
    if (i < n)
        total0 += x[i];
    double a0 = 0, a1 = 0, d0 = 0, d1 = 0;
    bool cancelled = false;
    // A pair of missing rings adds nothing; only negative widths (corrupt input) can make
    // a pair's sum cancel, and that spoils the whole series.
    auto pair = [&](size_t t, double &a, double &d) {
        const double diff = std::abs(x[t] - x[t - 1]);
        const double pairSum = x[t] + x[t - 1];
        const bool both = isMissingRing(x[t]) && isMissingRing(x[t - 1]);
        cancelled |= !both && pairSum == 0;
        a += both || pairSum == 0 ? 0.0 : diff / pairSum;
        d += both ? 0.0 : diff;
    };
    size_t t = 1;
    for (; t + 1 < n; t += 2) {
        pair(t, a0, d0);
        pair(t + 1, a1, d1);
    }
    if (t < n)
        pair(t, a0, d0);
    finishMeanSensitivity(result, n, total0 + total1, a0 + a1, d0 + d1, cancelled);
}

#if defined(__SSE2__)
namespace {

// Two floats from memory as two doubles.
inline __m128d twoFloats(const float *p)
{
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p))));
}

inline double lane0(__m128d x)
{
    return _mm_cvtsd_f64(x);
}

inline double lane1(__m128d x)
{
    return _mm_cvtsd_f64(_mm_unpackhi_pd(x, x));
}

} // namespace
#endif

void DescribeSeries(TDendroData *v, const float *values, const TStatSettings &settings)
{
#if defined(__SSE2__)
    // Every sum runs in the two lanes of a register, the even rings in one and the odd
    // ones in the other, exactly as the stepwise computations split them, so that the
    // results are the same to the last bit.
    const double *x = v->Data.values().data();
    const int n = v->length();
    resetDescription(v, n);
    const __m128d zero = _mm_setzero_pd();
    const __m128d sign = _mm_set1_pd(-0.0);

    // First pass: totals and extremes of the values in single precision, the total of
    // the series and the sums of the mean sensitivities.
    __m128d sum = zero, total = zero, msA = zero, msD = zero, cancelled = zero;
    __m128d lo = _mm_set1_pd(NoMinimum), hi = _mm_set1_pd(NoMaximum);
    int missingCount = 0;
    auto totals = [&](int i) {
        const __m128d f = twoFloats(values + i);
        sum = _mm_add_pd(sum, f);
        total = _mm_add_pd(total, _mm_loadu_pd(x + i));
        const __m128d missing = _mm_cmpeq_pd(f, zero);
        const int bits = _mm_movemask_pd(missing);
        missingCount += (bits & 1) + (bits >> 1);
        lo = _mm_min_pd(
            lo, _mm_or_pd(_mm_and_pd(missing, _mm_set1_pd(NoMinimum)), _mm_andnot_pd(missing, f)));
        hi = _mm_max_pd(
            hi, _mm_or_pd(_mm_and_pd(missing, _mm_set1_pd(NoMaximum)), _mm_andnot_pd(missing, f)));
    };
    // Rings t and t + 1 with the rings before them; a pair of missing rings adds nothing,
    // and a pair whose sum cancels (negative widths) spoils the mean sensitivities.
    auto sensitivity = [&](int t) {
        const __m128d now = _mm_loadu_pd(x + t);
        const __m128d before = _mm_loadu_pd(x + t - 1);
        const __m128d diff = _mm_andnot_pd(sign, _mm_sub_pd(now, before));
        const __m128d pairSum = _mm_add_pd(now, before);
        const __m128d both = _mm_and_pd(_mm_cmpeq_pd(now, zero), _mm_cmpeq_pd(before, zero));
        const __m128d cancels = _mm_cmpeq_pd(pairSum, zero);
        cancelled = _mm_or_pd(cancelled, _mm_andnot_pd(both, cancels));
        msA = _mm_add_pd(msA, _mm_andnot_pd(_mm_or_pd(both, cancels), _mm_div_pd(diff, pairSum)));
        msD = _mm_add_pd(msD, _mm_andnot_pd(both, diff));
    };
    int i = 0;
    for (; i + 2 < n; i += 2) {
        totals(i);
        sensitivity(i + 1);
    }
    if (i + 1 < n)
        totals(i);
    double sum0 = lane0(sum), total0 = lane0(total);
    double minVal = std::min(lane0(lo), lane1(lo)), maxVal = std::max(lane0(hi), lane1(hi));
    if (i + 1 == n) {
        // One ring left over: it belongs to the even lane.
        const float f = values[i];
        const bool missing = isMissingRing(f);
        sum0 += f;
        total0 += x[i];
        missingCount += missing;
        minVal = std::min(minVal, double(missing ? NoMinimum : f));
        maxVal = std::max(maxVal, double(missing ? NoMaximum : f));
    }
    double a0 = lane0(msA), d0 = lane0(msD);
    bool spoilt = _mm_movemask_pd(cancelled) != 0;
    if (i + 1 < n) {
        // The last ring of an even count pairs with the one before it, in the odd-t lane.
        const double diff = std::abs(x[i + 1] - x[i]);
        const double pairSum = x[i + 1] + x[i];
        const bool both = isMissingRing(x[i + 1]) && isMissingRing(x[i]);
        spoilt |= !both && pairSum == 0;
        a0 += both || pairSum == 0 ? 0.0 : diff / pairSum;
        d0 += both ? 0.0 : diff;
    }
    finishMeanSensitivity(v->MeanSensitivity, size_t(n), total0 + lane1(total), a0 + lane1(msA),
                          d0 + lane1(msD), spoilt);

    RangeTotals t;
    t.sum = sum0 + lane1(sum);
    t.count = n - missingCount;
    t.minVal = float(minVal);
    t.maxVal = float(maxVal);
    double mean = 0;
    const bool spread = describeTotals(v, n, t, mean);
    if (n < 2) {
        v->AutoCorr = -1;
        return;
    }

    // Second pass: the central sums around the mean, and the lag-1 autocorrelation around
    // the mean as stored.
    const __m128d m = _mm_set1_pd(mean);
    const double stored = v->MeanValue;
    const __m128d ms = _mm_set1_pd(stored);
    __m128d c1 = zero, c2 = zero, c3 = zero, c4 = zero, sab = zero, q = zero;
    auto central = [&](int i) {
        const __m128d f = twoFloats(values + i);
        const __m128d d = _mm_andnot_pd(_mm_cmpeq_pd(f, zero), _mm_sub_pd(f, m));
        const __m128d d2 = _mm_mul_pd(d, d);
        c1 = _mm_add_pd(c1, d);
        c2 = _mm_add_pd(c2, d2);
        c3 = _mm_add_pd(c3, _mm_mul_pd(d2, d));
        c4 = _mm_add_pd(c4, _mm_mul_pd(d2, d2));
    };
    auto lagged = [&](int t) {
        const __m128d a = _mm_sub_pd(twoFloats(values + t), ms);
        const __m128d b = _mm_sub_pd(twoFloats(values + t - 1), ms);
        sab = _mm_add_pd(sab, _mm_mul_pd(a, b));
        q = _mm_add_pd(q, _mm_mul_pd(a, a));
    };
    for (i = 0; i + 2 < n; i += 2) {
        central(i);
        lagged(i + 1);
    }
    if (i + 1 < n)
        central(i);
    CentralSums even{lane0(c1), lane0(c2), lane0(c3), lane0(c4)};
    double sab0 = lane0(sab), q0 = lane0(q);
    if (i + 1 == n) {
        addCentral(even, values[i], mean);
    } else {
        const double a = double(values[i + 1]) - stored;
        const double b = double(values[i]) - stored;
        sab0 += a * b;
        q0 += a * a;
    }
    const double head = (double(values[0]) - stored) * (double(values[0]) - stored);
    const double tail = (double(values[n - 1]) - stored) * (double(values[n - 1]) - stored);
    v->AutoCorr = finishAutoCorrelation(sab0 + lane1(sab), q0 + lane1(q), head, tail);
    if (spread) {
        addCentral(even, CentralSums{lane1(c1), lane1(c2), lane1(c3), lane1(c4)});
        describeShape(v, t.count, even, settings);
    }
#else
    const int n = v->length();
    DescribeRange(v, values, n, settings);
    v->AutoCorr = AutoCorrelationOf(values, n, 1, v->MeanValue);
    CalcMeanSensitivity(v, v->MeanSensitivity);
#endif
}

#ifdef DORVA_WIDE_KERNELS
namespace {

// Below this many values a plain selection is as quick as narrowing the range first.
constexpr int NarrowedMedianFrom = 150;

// The median of a longer series, narrowed first: two bounds taken from a spread sample of
// the values enclose the middle ones with near certainty; one pass counts the values
// below the lower bound and gathers those between the bounds, and the selection then
// runs over those (about a third) only. The result is the one of a selection over all
// values. False when the bounds miss the middle or a value is not a number: the caller
// then selects over all values, which are left as they were.
bool narrowedMedian(const float *values, int n, float &median)
{
    constexpr int SampleSize = 31;
    constexpr int Margin = 6;
    std::array<float, SampleSize> sample;
    for (int s = 0; s < SampleSize; ++s) {
        sample[size_t(s)] = values[(2 * qint64(s) + 1) * n / (2 * SampleSize)];
        if (std::isnan(sample[size_t(s)]))
            return false;
    }
    std::sort(sample.begin(), sample.end());
    const float low = sample[SampleSize / 2 - Margin];
    const float high = sample[SampleSize / 2 + Margin];

    thread_local std::vector<float> buffer;
    if (buffer.size() < size_t(n) + 8)
        buffer.resize(size_t(n) + 8);
    float *middle = buffer.data();
    int below = 0, above = 0;
    const int inside = widekernels::gatherBetween(values, n, low, high, middle, below, above);
    const int k = (n - 1) / 2;
    const int last = n % 2 ? k : k + 1;
    if (below + inside + above != n || k < below || last >= below + inside)
        return false;
    const int at = k - below;
    quickselect::selectKth(middle, inside, at);
    if (n % 2 == 1) {
        median = middle[at];
        return true;
    }
    float upper = middle[at + 1];
    for (int i = at + 2; i < inside; ++i)
        upper = std::min(upper, middle[i]);
    median = float((double(middle[at]) + double(upper)) / 2);
    return true;
}

} // namespace
#endif

float MedianInPlace(float *values, int n)
{
    if (n < 6)
        return 0;
#ifdef DORVA_WIDE_KERNELS
    float median = 0;
    if (n >= NarrowedMedianFrom && widekernels::available() && narrowedMedian(values, n, median))
        return median;
#endif
    return float(quickselect::middleOf(values, n));
}

float CalcMedian(const TDendroData *version)
{
    TDynData values;
    const int n = GetValidValues(version, values);
    return MedianInPlace(values.data(), n);
}

float CalcMedian(const TRecord *record, int versionIndex)
{
    return record ? CalcMedian(record->version(versionIndex)) : 0;
}

float CalcJarqueBera(TRecord *record, int versionIndex, const TStatSettings &settings)
{
    TDendroData *v = record->version(versionIndex);
    if (v->DataLength == 0)
        RecalcStatistics(record, settings);
    if (v->DataLength == 0)
        return 0;
    const double excess = settings.UnbiasedKurtosis ? v->Kurtosis : v->Kurtosis - 3.0;
    const double skew = v->Skew;
    return float(v->DataLength / 6.0 * (skew * skew + excess * excess / 4));
}

float CalcWSRatio(TRecord *record, int versionIndex)
{
    TDendroData *v = record->version(versionIndex);
    if (v->DataLength == 0)
        RecalcStatistics(record);
    if (v->DataLength == 0 || v->StdDev == 0)
        return 0;
    return (v->MaxVal - v->MinVal) / v->StdDev;
}

void GetWSCriticalValues(int n, float &lower, float &upper)
{
    struct Row
    {
        int maxN;
        float lower;
        float upper;
    };
    static constexpr Row table[] = {
        {10, 2.67f, 3.685f}, {20, 3.18f, 4.49f},   {30, 3.47f, 4.89f},  {40, 3.67f, 5.16f},
        {50, 3.83f, 5.35f},  {60, 3.96f, 5.51f},   {70, 4.06f, 5.63f},  {80, 4.16f, 5.73f},
        {90, 4.24f, 5.82f},  {100, 4.31f, 5.90f},  {150, 4.59f, 6.18f}, {200, 4.78f, 6.39f},
        {500, 5.47f, 6.94f}, {1000, 5.79f, 7.33f},
    };
    lower = 5.79f;
    upper = 7.33f;
    if (n < 6)
        return;
    for (const Row &row : table) {
        if (n <= row.maxN) {
            lower = row.lower;
            upper = row.upper;
            return;
        }
    }
}
