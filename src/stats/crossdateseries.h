#pragma once

#include "model/statsettings.h"

#include <cstdint>
#include <vector>

class TRecord;
class TDendroData;

// Common span of two series: internal years [First, End) and their number. `Error` when
// the series lie apart; series that only touch have a span of length 0 without error.
struct TOverlap
{
    int First = 0;
    int End = 0;
    int Length = 0;
    bool Error = false;
};

// One per-ring value list of a series with what a scan needs to evaluate any stretch of
// it in constant time: prefix sums and, for every ring, where its run of equal values
// ends (a stretch without spread has no correlation, and rounding must not invent one).
class TScanColumn
{
public:
    void assign(std::vector<double> values);
    // Writing the values in place (keeping the storage of an earlier series): the buffer
    // of `n` values to fill, then finish() to make the sums.
    std::vector<double> &prepare(int n);
    void finish();
    const double *data() const { return m_values.data(); }
    double value(int i) const { return m_values[size_t(i)]; }
    int size() const { return int(m_values.size()); }
    // Sum of the `n` values from ring `a`.
    double sum(int a, int n) const { return m_cum[size_t(a + n)] - m_cum[size_t(a)]; }
    // True when the `n` values from ring `a` are all equal.
    bool constant(int a, int n) const { return n <= 1 || m_runEnd[size_t(a)] >= a + n; }

private:
    std::vector<double> m_values;
    std::vector<double> m_cum;
    std::vector<int> m_runEnd;
};

// Everything the cross-dating statistics read from one series, computed once: ring values,
// year-to-year trend codes, Hollstein and Baillie-Pilcher values and the correlation
// transforms. Holds no reference to the record, so a worker can keep it while the record
// is edited, and the sample can be moved along the reference without copying it.
class TCrossdateSeries
{
public:
    TCrossdateSeries() = default;
    // The record's active version, at its current place.
    TCrossdateSeries(const TRecord *record, const TStatSettings &settings);
    TCrossdateSeries(const TDendroData *version, bool isChrono, const TStatSettings &settings);
    // Makes this the series of another version, keeping the storage (a worker that
    // compares one series after another allocates once). Without `withLogTransform` the
    // log10 transform is left out (it costs a logarithm per ring): correlations in that
    // transform then have no value.
    void assign(const TDendroData *version, bool isChrono, const TStatSettings &settings,
                bool withLogTransform = true);

    int length() const { return values.size(); }

    // Internal year of ring 0, and the evaluated rings [evalFirst, evalEnd) (moved in by
    // the valid-ring markers when they are switched on).
    int offset = 0;
    int evalFirst = 0;
    int evalEnd = 0;

    TScanColumn values;
    TScanColumn hollstein;
    TScanColumn bp;
    // ln of the Baillie-Pilcher value where that is positive, else 0; bpLogMask says which.
    TScanColumn bpLog;
    std::vector<double> bpLogMask;
    // log10(x + mean/6); cofechaBad counts (cumulatively) the rings where that is undefined.
    TScanColumn cofecha;
    std::vector<int> cofechaBad;
    // Direction of each ring against the one before: 0 fall, 1 equal or first ring, 2 rise.
    std::vector<int8_t> trend;
    // The same with equal counted as rise (0 or 2; the first ring 1).
    std::vector<int8_t> trendEqualUp;
    // Pointer years of a chronology (share of rising members above the setting).
    std::vector<uint8_t> pointerYear;
    bool hasPointerYears = false;

    const TScanColumn &correlationColumn(int mode) const;
};

// The per-ring transforms, over a plain value list (values outside read as 0).
int TrendCodeAt(const double *x, int n, int i);
int TrendCodeEqualUpAt(const double *x, int n, int i);
float HollsteinValueAt(const double *x, int n, int i);
float BPValueAt(const double *x, int n, int i, bool exact);
