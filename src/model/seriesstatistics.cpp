#include "model/seriesstatistics.h"

#include "base/quickselect.h"
#include "model/dendrodata.h"
#include "model/recalcstatistics.h"
#include "model/record.h"

#include <algorithm>
#include <cmath>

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
    const auto &data = version->Data.values();
    values.assign(data.begin() + first, data.begin() + end);
    return end - first;
}

int GetValidValues(const TRecord *record, int versionIndex, TDynData &values)
{
    return record ? GetValidValues(record->version(versionIndex), values) : 0;
}

void DescribeRange(TDendroData *v, const float *values, int nAll, const TStatSettings &settings)
{
    v->Skew = 0;
    v->Kurtosis = 0;
    v->MeanValue = 0;
    v->StdDev = 0;
    v->AbsLength = nAll;
    v->MinVal = 100000;
    v->MaxVal = -100000;

    // Missing rings are 0, so they add nothing to the sum; counted apart.
    double sum0 = 0, sum1 = 0;
    int n = 0;
    float minVal = 100000;
    float maxVal = -100000;
    int i = 0;
    for (; i + 1 < nAll; i += 2) {
        sum0 += values[i];
        sum1 += values[i + 1];
    }
    for (; i < nAll; ++i)
        sum0 += values[i];
    const double sum = sum0 + sum1;
    // Four lanes without branches: the extremes are exact in any order, and one running
    // minimum would wait on itself at every ring.
    {
        float lo[4] = {minVal, minVal, minVal, minVal};
        float hi[4] = {maxVal, maxVal, maxVal, maxVal};
        int count[4] = {0, 0, 0, 0};
        auto take = [&](int lane, float x) {
            const bool missing = isMissingRing(x);
            count[lane] += !missing;
            lo[lane] = std::min(lo[lane], missing ? 100000.0f : x);
            hi[lane] = std::max(hi[lane], missing ? -100000.0f : x);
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
            n += count[lane];
            minVal = std::min(minVal, lo[lane]);
            maxVal = std::max(maxVal, hi[lane]);
        }
    }
    // The count of rings holding data is kept current even where nothing else can be
    // computed: the statistics text and the normality tests read it.
    v->DataLength = n;
    if (nAll < 2)
        return;
    v->MinVal = minVal;
    v->MaxVal = maxVal;
    if (n == 0)
        return;
    const double mean = sum / n;
    v->MeanValue = float(mean);
    // A constant series has no spread, however the rounding of its mean falls.
    if (n < 2 || minVal == maxVal)
        return;

    // One pass for all central sums: the variance in its corrected two-pass form
    // (sum d^2 - (sum d)^2 / n), and the third and fourth powers for the shape.
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    double t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    // A missing ring adds zeros (its weight is 0), which leaves every sum as it was.
    auto central = [&](float x, double &c1, double &c2, double &c3, double &c4) {
        const double d = isMissingRing(x) ? 0.0 : x - mean;
        const double d2 = d * d;
        c1 += d;
        c2 += d2;
        c3 += d2 * d;
        c4 += d2 * d2;
    };
    for (i = 0; i + 1 < nAll; i += 2) {
        central(values[i], s1, s2, s3, s4);
        central(values[i + 1], t1, t2, t3, t4);
    }
    for (; i < nAll; ++i)
        central(values[i], s1, s2, s3, s4);
    s1 += t1;
    s2 += t2;
    s3 += t3;
    s4 += t4;
    const double variance = (s2 - s1 * s1 / n) / (n - 1);
    if (!(variance > 0))
        return;
    const double stdDev = std::sqrt(variance);
    v->StdDev = float(stdDev);
    if (n <= 5)
        return;
    // Sums of the standardised values z = d / StdDev.
    const double z3 = s3 / (variance * stdDev);
    const double z4 = s4 / (variance * variance);
    const double dn = n;
    v->Skew = float(settings.UnbiasedSkew ? z3 * dn / ((dn - 1) * (dn - 2)) : z3 / dn);
    v->Kurtosis =
        float(settings.UnbiasedKurtosis ? z4 * dn * (dn + 1) / ((dn - 1) * (dn - 2) * (dn - 3)) -
                                              3 * (dn - 1) * (dn - 1) / ((dn - 2) * (dn - 3))
                                        : z4 / dn);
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
    // q: the squares of rings lag .. n-1; the lagged side runs over 0 .. n-1-lag.
    const double q = q0 + q1;
    double head = 0, tail = 0;
    for (int k = 0; k < lag; ++k) {
        head += dev(k) * dev(k);
        tail += dev(n - 1 - k) * dev(n - 1 - k);
    }
    const double saa = q;
    const double sbb = q - tail + head;
    if (saa == 0 || sbb <= 0)
        return -1;
    return float((sab0 + sab1) / (std::sqrt(saa) * std::sqrt(sbb)));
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
    result.error = true;
    result.MS1 = 0;
    result.MS2 = 0;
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
    const double total = total0 + total1;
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
    if (cancelled) {
        result.MS1 = -1;
        result.MS2 = -1;
        return;
    }
    const double a = a0 + a1;
    const double d = d0 + d1;
    if (d != 0 && total != 0 && a != 0 && n != 1) {
        result.error = false;
        result.MS1 = float(2.0 / double(n - 1) * a);
        result.MS2 = float(double(n) / double(n - 1) * d / total);
    }
}

float MedianInPlace(float *values, int n)
{
    if (n < 6)
        return 0;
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
