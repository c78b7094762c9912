/*
 * Computes statistics of one ring series over its evaluated range. EvaluatedRange and
 * GetValidValues pick the rings between the markers. CalcDescriptiveStatistics stores counts,
 * extremes, mean, standard deviation, skew and kurtosis on the TDendroData. CalcAutoCorrelation,
 * CalcJarqueBera and CalcWSRatio then read those stored values; the last two first recompute them
 * through RecalcStatistics when DataLength is 0.
 */
#include "stats/seriesstatistics.h"

#include "model/dendrodata.h"
#include "model/record.h"
#include "stats/recalcstatistics.h"

#include <algorithm>
#include <cmath>

// Markers count only when UseMarker is set and only when above 0. The last marker is inclusive, so
// 100 rings with markers 10 and 80 give the range [10, 81).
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

// The copied slice keeps missing rings; the result is 0 for a null version or an empty range.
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

void CalcDescriptiveStatistics(TDendroData *v, const TStatSettings &settings)
{
    v->Skew = 0;
    v->Kurtosis = 0;
    v->MeanValue = 0;
    v->StdDev = 0;
    v->AbsLength = 0;
    v->MinVal = 100000;
    v->MaxVal = -100000;

    TDynData values;
    const int nAll = GetValidValues(v, values);
    // AbsLength counts every ring of the range, while DataLength counts only the rings that hold
    // data.
    v->AbsLength = nAll;
    // The count of rings holding data is kept current even where nothing else can be
    // computed: the statistics text and the normality tests read it.
    int n = 0;
    for (int i = 0; i < nAll; ++i)
        if (!isMissingRing(values[size_t(i)]))
            ++n;
    v->DataLength = n;
    if (nAll < 2)
        return;

    double sum = 0;
    float minVal = 100000;
    float maxVal = -100000;
    for (float x : values) {
        if (isMissingRing(x))
            continue;
        sum += x;
        minVal = std::min(minVal, x);
        maxVal = std::max(maxVal, x);
    }
    v->MinVal = minVal;
    v->MaxVal = maxVal;
    if (n == 0)
        return;
    const double mean = sum / n;
    v->MeanValue = float(mean);
    if (n < 2)
        return;

    // A constant series has no spread, however the rounding of its mean falls.
    if (minVal == maxVal)
        return;
    // The deviation sum sd would be exactly 0 with an exact mean; subtracting sd² / n removes the
    // rounding error of the mean. For example, 2, 4, 6 give sd2 = 8, variance 4 and StdDev 2.
    double sd = 0;
    double sd2 = 0;
    for (float x : values) {
        if (isMissingRing(x))
            continue;
        const double d = x - mean;
        sd += d;
        sd2 += d * d;
    }
    const double variance = (sd2 - sd * sd / n) / (n - 1);
    if (!(variance > 0))
        return;
    const double stdDev = std::sqrt(variance);
    v->StdDev = float(stdDev);
    if (n <= 5)
        return;

    double s3 = 0;
    double s4 = 0;
    for (float x : values) {
        if (isMissingRing(x))
            continue;
        const double z = (x - mean) / stdDev;
        s3 += z * z * z;
        s4 += z * z * z * z;
    }
    const double dn = n;
    // The unbiased kurtosis is the excess form and the plain one, s4 / n, is not, which is why
    // CalcJarqueBera subtracts 3 only for the plain one.
    v->Skew = float(settings.UnbiasedSkew ? s3 * dn / ((dn - 1) * (dn - 2)) : s3 / dn);
    v->Kurtosis = float(settings.UnbiasedKurtosis
                            ? s4 * dn * (dn + 1) / ((dn - 1) * (dn - 2) * (dn - 3)) -
                                  3 * (dn - 1) * (dn - 1) / ((dn - 2) * (dn - 3))
                            : s4 / dn);
}

void CalcDescriptiveStatistics(TRecord *record, int versionIndex, const TStatSettings &settings)
{
    if (record)
        CalcDescriptiveStatistics(record->version(versionIndex), settings);
}

// Uses the whole stored series, not the evaluated range, and takes deviations from the stored
// MeanValue. Returns -1 when either side has no deviation.
float CalcAutoCorrelation(const TDendroData *version, int lag)
{
    const auto &x = version->Data.values();
    const double mean = version->MeanValue;
    if (lag < 1)
        lag = 1;
    double sab = 0;
    double saa = 0;
    double sbb = 0;
    // In single precision, as the mean was stored: a constant series then has no
    // deviations at all, whatever its value.
    for (size_t t = size_t(lag); t < x.size(); ++t) {
        const double a = double(float(x[t])) - mean;
        const double b = double(float(x[t - size_t(lag)])) - mean;
        sab += a * b;
        saa += a * a;
        sbb += b * b;
    }
    if (saa == 0 || sbb == 0)
        return -1;
    return float(sab / (std::sqrt(saa) * std::sqrt(sbb)));
}

// MS1 = 2 / (n - 1) · Σ|Δ| / pair sum and MS2 = n / (n - 1) · Σ|Δ| / Σx, taken over the whole
// series and skipping pairs in which both rings are missing. For example, 1, 3 give MS1 = 2 · 2 /
// 4 = 1 and MS2 = 2 · 2 / 4 = 1. The error flag stays set when d, total or a is 0, or when n is 1.
void CalcMeanSensitivity(const TDendroData *version, TMeanSensitivity &result)
{
    result.error = true;
    result.MS1 = 0;
    result.MS2 = 0;
    const auto &x = version->Data.values();
    const size_t n = x.size();
    double total = 0;
    for (double v : x)
        total += v;
    double a = 0;
    double d = 0;
    for (size_t t = 1; t < n; ++t) {
        if (isMissingRing(x[t]) && isMissingRing(x[t - 1]))
            continue;
        const double diff = std::abs(x[t] - x[t - 1]);
        const double pairSum = x[t] + x[t - 1];
        // Only negative widths (corrupt input) can cancel here.
        if (pairSum == 0) {
            result.MS1 = -1;
            result.MS2 = -1;
            return;
        }
        a += diff / pairSum;
        d += diff;
    }
    if (d != 0 && total != 0 && a != 0 && n != 1) {
        result.error = false;
        result.MS1 = float(2.0 / double(n - 1) * a);
        result.MS2 = float(double(n) / double(n - 1) * d / total);
    }
}

float CalcMedian(const TDendroData *version)
{
    TDynData values;
    const int n = GetValidValues(version, values);
    if (n < 6)
        return 0;
    // Every value after k is no smaller than it, so for an even n their minimum is the upper
    // middle value: for n = 6 the result averages the 3rd and 4th smallest. Fewer than 6 values
    // give 0.
    const auto k = values.begin() + (n - 1) / 2;
    std::nth_element(values.begin(), k, values.end());
    if (n % 2 == 1)
        return *k;
    const float upper = *std::min_element(k + 1, values.end());
    return float((double(*k) + double(upper)) / 2);
}

float CalcMedian(const TRecord *record, int versionIndex)
{
    return record ? CalcMedian(record->version(versionIndex)) : 0;
}

// JB = n / 6 · (S² + K² / 4), with K the excess kurtosis: n = 60, skew 0.5 and excess 1 give 10 ·
// 0.5 = 5. A DataLength of 0 triggers one recomputation, and if it is still 0 the result is 0.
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

// The range divided by the standard deviation; the result is 0 when there is no data or no spread.
float CalcWSRatio(TRecord *record, int versionIndex)
{
    TDendroData *v = record->version(versionIndex);
    if (v->DataLength == 0)
        RecalcStatistics(record);
    if (v->DataLength == 0 || v->StdDev == 0)
        return 0;
    return (v->MaxVal - v->MinVal) / v->StdDev;
}

// The first row whose maxN is at least n wins, so n = 45 uses the row for 50. An n below 6 or
// above 1000 keeps the last row's values.
void GetWSCriticalValues(int n, float &lower, float &upper)
{
    struct Row
    {
        int maxN;
        float lower;
        float upper;
    };
    static constexpr Row table[] = {
        {10, 2.67f, 3.685f}, {20, 3.18f, 4.49f},  {30, 3.47f, 4.89f},   {40, 3.67f, 5.16f},
        {50, 3.83f, 5.35f},  {60, 3.96f, 5.51f},  {70, 4.06f, 5.63f},   {80, 4.16f, 5.73f},
        {90, 4.24f, 5.82f},  {100, 4.31f, 5.90f}, {150, 4.59f, 6.18f},  {200, 4.78f, 6.39f},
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
