/*
 * Builds, once per series, the per-ring columns that the cross-dating scans read. assign fills
 * each TScanColumn through prepare, which writes into the storage the column already holds, and
 * then calls finish, which builds the prefix sums and run ends that sum and constant read; until
 * finish runs, those sums are out of date. The free functions compute one ring at a time, and
 * assign reuses them for the edge rings, so single-ring queries and the bulk loop give the same
 * values.
 */
#include "stats/crossdateseries.h"

#include "model/dendrodata.h"
#include "model/record.h"
#include "model/seriesstatistics.h"

#include <algorithm>
#include <cmath>

void TScanColumn::assign(std::vector<double> values)
{
    m_values = std::move(values);
    finish();
}

std::vector<double> &TScanColumn::prepare(int n)
{
    m_values.resize(size_t(std::max(0, n)));
    return m_values;
}

void TScanColumn::finish()
{
    const size_t n = m_values.size();
    // m_cum has n+1 entries and m_cum[0] is 0, so sum(a, k) is m_cum[a+k] - m_cum[a] for any
    // stretch, including one that starts at ring 0.
    m_cum.assign(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i)
        m_cum[i + 1] = m_cum[i] + m_values[i];
    m_runEnd.assign(n, int(n));
    // Walks backwards so each ring can take the run end of the ring after it. Values {4,4,5} give
    // runEnd {2,2,3}, so constant(0,2) holds and constant(0,3) does not.
    for (size_t i = n; i-- > 1;)
        m_runEnd[i - 1] = (m_values[i - 1] == m_values[i]) ? m_runEnd[i] : int(i);
}

int TrendCodeAt(const double *x, int n, int i)
{
    if (i <= 0 || i >= n)
        return 5;
    if (x[i] > x[i - 1])
        return 7;
    return x[i] == x[i - 1] ? 5 : 3;
}

int TrendCodeEqualUpAt(const double *x, int n, int i)
{
    if (i <= 0 || i >= n)
        return 5;
    return x[i] >= x[i - 1] ? 7 : 3;
}

float HollsteinValueAt(const double *x, int n, int i)
{
    if (i <= 0 || i >= n)
        return 0;
    // Negative widths (corrupt input) are treated like missing rings: the logarithm of
    // a negative ratio has no value.
    if (x[i] <= 0 || x[i - 1] <= 0)
        return 0;
    return float(std::log(x[i] / x[i - 1]));
}

float BPValueAt(const double *x, int n, int i, bool exact)
{
    auto at = [&](int k) { return (k >= 0 && k < n) ? x[k] : 0.0; };
    double factor = 0;
    double sum = 0;
    // The window is centred on the ring and shrinks at the edges. The factor is 100 times the
    // number of rings summed, so the result is the ring as a percentage of the window mean: rings
    // 2,4,6,8,10 give 500·6/30 = 100. Without exact, the last two rings sum positions past the
    // end, which read as 0.
    if (exact && i == n - 2) {
        factor = 400;
        sum = at(i - 2) + at(i - 1) + at(i) + at(i + 1);
    } else if (exact && i == n - 1) {
        factor = 300;
        sum = at(i - 2) + at(i - 1) + at(i);
    } else if (i == 0) {
        factor = 300;
        sum = at(0) + at(1) + at(2);
    } else if (i == 1) {
        factor = 400;
        sum = at(0) + at(1) + at(2) + at(3);
    } else {
        factor = 500;
        sum = at(i - 2) + at(i - 1) + at(i) + at(i + 1) + at(i + 2);
    }
    if (sum == 0)
        return 1;
    return float(factor * at(i) / sum);
}

TCrossdateSeries::TCrossdateSeries(const TRecord *record, const TStatSettings &settings)
    : TCrossdateSeries(record->DData(), record->IsChrono, settings)
{
}

TCrossdateSeries::TCrossdateSeries(const TDendroData *v, bool isChrono,
                                   const TStatSettings &settings)
{
    assign(v, isChrono, settings);
}

void TCrossdateSeries::assign(const TDendroData *v, bool isChrono, const TStatSettings &settings,
                              bool withLogTransform)
{
    const std::vector<double> &x = v->Data.values();
    const int n = int(x.size());
    offset = v->Offset;
    EvaluatedRange(v, evalFirst, evalEnd);
    hasPointerYears = false;

    const size_t count = size_t(n);
    std::vector<double> &h = hollstein.prepare(n);
    std::vector<double> &b = bp.prepare(n);
    std::vector<double> &u = bpLog.prepare(n);
    std::vector<double> &cof = cofecha.prepare(n);
    // bpLogMask and cofechaBad are plain vectors that finish never touches. cofechaBad is a
    // running count with n+1 entries, so the undefined rings in a stretch number cofechaBad[a+k] -
    // cofechaBad[a].
    bpLogMask.assign(count, 0.0);
    cofechaBad.assign(count + 1, 0);
    trend.assign(count, 1);
    trendEqualUp.assign(count, 1);
    pointerYear.assign(count, 0);
    const double cofechaShift = double(v->MeanValue) / 6.0;
    const std::vector<int32_t> &weiser = v->Weiser.values();
    for (int i = 0; i < n; ++i) {
        const size_t s = size_t(i);
        h[s] = HollsteinValueAt(x.data(), n, i);
        // Inside the series the five-year window, summed as BPValueAt sums it.
        if (i >= 2 && i + 2 < n) {
            const double sum = x[s - 2] + x[s - 1] + x[s] + x[s + 1] + x[s + 2];
            // Same value as BPValueAt's five-ring branch, computed directly without the bounded
            // lookup.
            b[s] = sum == 0 ? 1.0f : float(500 * x[s] / sum);
        } else {
            b[s] = BPValueAt(x.data(), n, i, settings.ExactTTestBP);
        }
        u[s] = 0;
        if (b[s] > 0) {
            u[s] = std::log(b[s]);
            bpLogMask[s] = 1;
        }
        const double arg = x[s] + cofechaShift;
        const bool bad = !withLogTransform || !(arg > 0);
        cof[s] = bad ? 0.0 : std::log10(arg);
        cofechaBad[s + 1] = cofechaBad[s] + (bad ? 1 : 0);
        // Maps the codes 3, 5 and 7 to 0, 1 and 2.
        trend[s] = int8_t((TrendCodeAt(x.data(), n, i) - 3) / 2);
        trendEqualUp[s] = int8_t((TrendCodeEqualUpAt(x.data(), n, i) - 3) / 2);
        // The Weiser share counts only for chronologies, and only where the list has an entry for
        // the ring.
        if (isChrono && s < weiser.size() && weiser[s] > settings.WeiserMinimalPercentage) {
            pointerYear[s] = 1;
            hasPointerYears = true;
        }
    }
    std::copy(x.begin(), x.end(), values.prepare(n).begin());
    for (TScanColumn *c : {&values, &hollstein, &bp, &bpLog, &cofecha})
        c->finish();
}

const TScanColumn &TCrossdateSeries::correlationColumn(int mode) const
{
    // Any mode other than 1 or 2 gives the raw values; the Baillie-Pilcher columns are never
    // returned here.
    switch (mode) {
    case 1:
        return hollstein;
    case 2:
        return cofecha;
    default:
        return values;
    }
}
