/*
 * Computes cross-dating statistics for one sample position against a reference that stays in
 * place. It offers two t-test variants, Gleichläufigkeit with pointer-year agreement, Pearson and
 * Spearman coefficients with ALGLIB significance, and the dating indexes built from them. Every
 * measure starts from overlap(), which intersects the two evaluated ranges in internal years. The
 * values a and b then turn the overlap's start into indexes into the sample's and the reference's
 * precomputed columns. Spearman's coefficient goes through TRankState windows, so that a scan over
 * successive positions can carry the sorted stretches forward instead of sorting again.
 */
#include "stats/crossdatescan.h"

#include "stats/pearson.h"

#include "model/yearrule.h"

#include <libalglib/statistics.h>

#include <algorithm>
#include <cmath>

namespace {

// t-value of a correlation coefficient over n pairs. A perfect fit (or its mirror image)
// reads as +-100, the largest value shown.
double tValue(double r, int n, bool perfect)
{
    // Example: r = 0.5 over n = 27 gives 0.5·5/√0.75 ≈ 2.89.
    if (perfect)
        return r > 0 ? 100.0 : -100.0;
    return r * std::sqrt(double(n - 2)) / std::sqrt(1.0 - r * r);
}

// -1 marks the coefficients and significances as not available; the segment length is 0.
void setCorrelationError(TCorResult &c)
{
    c.CCPearson = -1;
    c.CCSpearman = -1;
    c.CCPearsonSig = -1;
    c.CCSpearmanSig = -1;
    c.SegLen = 0;
}

} // namespace

TCrossdateScan::TCrossdateScan(const TCrossdateSeries &sample, const TCrossdateSeries &reference,
                               const TStatSettings &settings)
    : m_sample(sample), m_reference(reference), m_settings(settings)
{
}

int TCrossdateScan::sampleOffsetForEndYear(int endYear) const
{
    return yearrule::offsetForDate(endYear, m_sample.length(), m_settings.UseYearZero);
}

// Ranges are half-open: Length is end minus first. For a sample at 100 with an evaluated range of
// [0,50) and a reference at 120 with [0,100), the ranges are [100,150) and [120,220), so the
// overlap is [120,150) with length 30. When end equals first, the result is a zero-length overlap,
// not an error.
TOverlap TCrossdateScan::overlap(int sampleOffset) const
{
    TOverlap o;
    const int first =
        std::max(sampleOffset + m_sample.evalFirst, m_reference.offset + m_reference.evalFirst);
    const int end =
        std::min(sampleOffset + m_sample.evalEnd, m_reference.offset + m_reference.evalEnd);
    if (end < first) {
        o.Error = true;
        return o;
    }
    o.First = first;
    o.End = end;
    o.Length = end - first;
    return o;
}

TTestResult TCrossdateScan::tTests(int sampleOffset) const
{
    TTestResult t =
        m_settings.TTestClassic ? tTestsClassic(sampleOffset) : tTestsCorrelated(sampleOffset);
    // Clamped here after either variant, so callers of tTests never see the -1 from the correlated
    // variant.
    t.TTestBP = std::max(t.TTestBP, 0.0);
    t.TTestHO = std::max(t.TTestHO, 0.0);
    return t;
}

TTestResult TCrossdateScan::tTestsClassic(int sampleOffset) const
{
    TTestResult t;
    const TOverlap o = overlap(sampleOffset);
    // The length is reported even when it turns out to be too short for a result.
    t.Overlap = std::max(o.Length, 0);
    if (o.Error) {
        t.Overlap = 0;
        t.Error = true;
        return t;
    }
    const int n = o.Length;
    if (n < 6) {
        t.Error = true;
        return t;
    }
    const TCrossdateSeries &S = m_sample;
    const TCrossdateSeries &R = m_reference;
    // a and b are the overlap's first year as indexes into the sample's and the reference's
    // columns.
    const int a = o.First - sampleOffset;
    const int b = o.First - R.offset;
    // A series without spread over the overlap has no correlation: that is an error, not
    // a perfect fit.
    if (S.bpLog.constant(a, n) || R.bpLog.constant(b, n) || S.hollstein.constant(a, n) ||
        R.hollstein.constant(b, n)) {
        t.Error = true;
        return t;
    }
    const double mus = S.bpLog.sum(a, n) / n;
    const double mur = R.bpLog.sum(b, n) / n;
    const double mhs = S.hollstein.sum(a, n) / n;
    const double mhr = R.hollstein.sum(b, n) / n;
    const double *us = S.bpLog.data() + a;
    const double *ur = R.bpLog.data() + b;
    // The mask values multiply each deviation. A mask of 0 removes a year from the sums, yet the
    // year still counts in n and in the mean.
    const double *vs = S.bpLogMask.data() + a;
    const double *vr = R.bpLogMask.data() + b;
    const double *hs = S.hollstein.data() + a;
    const double *hr = R.hollstein.data() + b;
    double uss = 0, urr = 0, usr = 0, hss = 0, hrr = 0, hsr = 0;
    for (int k = 0; k < n; ++k) {
        const double dus = vs[k] * (us[k] - mus);
        const double dur = vr[k] * (ur[k] - mur);
        const double dhs = hs[k] - mhs;
        const double dhr = hr[k] - mhr;
        uss += dus * dus;
        urr += dur * dur;
        usr += dus * dur;
        hss += dhs * dhs;
        hrr += dhr * dhr;
        hsr += dhs * dhr;
    }
    // Masking can leave a sum of squares at zero even though the raw series varied, so the sums
    // are checked again here.
    if (!(uss > 0 && urr > 0 && hss > 0 && hrr > 0)) {
        t.Error = true;
        return t;
    }
    const double rbp = usr / std::sqrt(uss * urr);
    const double rho = hsr / std::sqrt(hss * hrr);
    // The two coefficients use different tests for a perfect fit: the BP one treats 1−r² below
    // 1e-8 as perfect, while the Hollstein one requires |r| ≥ 1 or 1−r² ≤ 0.
    t.TTestBP = tValue(rbp, n, 1.0 - rbp * rbp < 1e-8);
    t.TTestHO = tValue(rho, n, std::abs(rho) >= 1.0 || 1.0 - rho * rho <= 0);
    // Capped only from above; negative values survive here and are clamped only in tTests.
    t.TTestBP = std::min(t.TTestBP, 100.0);
    t.TTestHO = std::min(t.TTestHO, 100.0);
    t.Error = false;
    return t;
}

TTestResult TCrossdateScan::tTestsCorrelated(int sampleOffset) const
{
    TTestResult t;
    const TOverlap o = overlap(sampleOffset);
    // This variant needs at least 5 years, one fewer than the classic one.
    if (o.Error || o.Length < 5) {
        t.TTestBP = -1;
        t.TTestHO = -1;
        t.Overlap = 0;
        t.Error = true;
        return t;
    }
    const int n = o.Length;
    t.Overlap = n;
    const int a = o.First - sampleOffset;
    const int b = o.First - m_reference.offset;
    double rbp = 0;
    double rho = 0;
    if (!pearsonOf(m_sample.bp, a, m_reference.bp, b, n, rbp) ||
        !pearsonOf(m_sample.hollstein, a, m_reference.hollstein, b, n, rho)) {
        t.TTestBP = -1;
        t.TTestHO = -1;
        t.Error = true;
        return t;
    }
    // A coefficient counts as perfect when it rounds to ±1 in single precision.
    t.TTestBP = tValue(rbp, n, std::abs(float(rbp)) == 1.0f);
    t.TTestHO = tValue(rho, n, std::abs(float(rho)) == 1.0f);
    t.TTestBP = std::min(t.TTestBP, 100.0);
    t.TTestHO = std::min(t.TTestHO, 100.0);
    t.Error = false;
    return t;
}

// The thresholds above 50 shrink with the square root of n. For n = 100 they are 65.45 for three
// marks, 61.63 for two and 58.27 for one. The shorter marks are padded on the left to three
// characters.
QString GleichlaufMarks(double gleichlauf, int n)
{
    static const QString none;
    static const QString one = QStringLiteral("  #");
    static const QString two = QStringLiteral(" ##");
    static const QString three = QStringLiteral("###");
    if (n <= 0)
        return none;
    const double root = std::sqrt(double(n));
    if (gleichlauf >= 50.0 + double(154.5f) / root)
        return three;
    if (gleichlauf >= 50.0 + double(116.3f) / root)
        return two;
    if (gleichlauf >= 50.0 + double(82.7f) / root)
        return one;
    return none;
}

TGleichlaufResult TCrossdateScan::gleichlauf(int sampleOffset) const
{
    TGleichlaufResult g;
    const TOverlap o = overlap(sampleOffset);
    g.Overlap = std::max(o.Length, 0);
    // A short overlap keeps its length; an overlap error reports 0.
    if (o.Error || o.Length < 3) {
        if (o.Error)
            g.Overlap = 0;
        g.Error = true;
        return g;
    }
    const int n = o.Length;
    const int a = o.First - sampleOffset;
    const int b = o.First - m_reference.offset;
    const int8_t *ts = m_sample.trend.data() + a;
    const int8_t *tr = m_reference.trend.data() + b;
    // Half-points: 2 for the same direction, 1 where one series stays level, 0 else.
    int halfPoints = 0;
    for (int k = 0; k < n; ++k) {
        // Both rising gives 2 half-points, and both level also gives 2. One level and one rising
        // gives 1; opposite directions give 0.
        const int same = ts[k] == tr[k];
        const int level = (ts[k] == 1) | (tr[k] == 1);
        halfPoints += same + (same | level);
    }
    // Pointer years come from the reference alone. GlWeiser is the share of them in which the two
    // series agree on trendEqualUp: 3 agreeing out of 4 gives 75.
    if (m_reference.hasPointerYears) {
        const uint8_t *p = m_reference.pointerYear.data() + b;
        const int8_t *es = m_sample.trendEqualUp.data() + a;
        const int8_t *er = m_reference.trendEqualUp.data() + b;
        int agree = 0;
        for (int k = 0; k < n; ++k) {
            if (p[k]) {
                ++g.NumWeiser;
                agree += es[k] == er[k];
            }
        }
        if (g.NumWeiser > 0)
            g.GlWeiser = double(agree) / g.NumWeiser * 100.0;
    }
    // Half-points are converted to per cent: 10 years in full agreement give 20 half-points and
    // 100.
    g.Gleichlauf = halfPoints * 50.0 / n;
    g.SGrad = GleichlaufMarks(g.Gleichlauf, n);
    g.Error = false;
    return g;
}

bool TCrossdateScan::pearsonOf(const TScanColumn &x, int ia, const TScanColumn &y, int ib, int n,
                               double &r) const
{
    // An empty stretch, or one in which either series is constant, has no coefficient.
    if (n < 1 || x.constant(ia, n) || y.constant(ib, n))
        return false;
    const double mx = x.sum(ia, n) / n;
    const double my = y.sum(ib, n) / n;
    return PearsonAroundMeans(x.data() + ia, mx, y.data() + ib, my, n, r);
}

// Narrows the overlap to [first, end). When nothing remains, it returns a default overlap with
// only Error set. A zero-length result is not an error here, but pearsonOver rejects it.
TOverlap TCrossdateScan::overlapWithin(int sampleOffset, int first, int end) const
{
    TOverlap o = overlap(sampleOffset);
    if (o.Error)
        return o;
    o.First = std::max(o.First, first);
    o.End = std::min(o.End, end);
    if (o.End < o.First) {
        o = TOverlap();
        o.Error = true;
        return o;
    }
    o.Length = o.End - o.First;
    return o;
}

bool TCrossdateScan::pearsonOver(const TOverlap &o, int sampleOffset, int mode, double &r) const
{
    if (o.Error || o.Length <= 0)
        return false;
    const int n = o.Length;
    const int a = o.First - sampleOffset;
    const int b = o.First - m_reference.offset;
    // Only for mode 2: the stretch is refused when cofechaBad differs between its first index and
    // the index one past its end, in either series.
    if (mode == 2 && (m_sample.cofechaBad[size_t(a + n)] != m_sample.cofechaBad[size_t(a)] ||
                      m_reference.cofechaBad[size_t(b + n)] != m_reference.cofechaBad[size_t(b)]))
        return false;
    return pearsonOf(m_sample.correlationColumn(mode), a, m_reference.correlationColumn(mode), b, n,
                     r);
}

bool TCrossdateScan::pearson(int sampleOffset, int mode, double &r) const
{
    return pearsonOver(overlap(sampleOffset), sampleOffset, mode, r);
}

bool TCrossdateScan::pearsonWithin(int sampleOffset, int mode, int first, int end,
                                   double &r) const
{
    return pearsonOver(overlapWithin(sampleOffset, first, end), sampleOffset, mode, r);
}

TCorResult TCrossdateScan::correlation(int sampleOffset, int mode) const
{
    // A fresh state on each call, so nothing is carried between positions.
    TRankState state;
    return correlation(sampleOffset, mode, state);
}

TCorResult TCrossdateScan::correlation(int sampleOffset, int mode, TRankState &state) const
{
    return correlationOver(overlap(sampleOffset), sampleOffset, mode, state, true);
}

TCorResult TCrossdateScan::correlationWithin(int sampleOffset, int mode, int first, int end,
                                             TRankState &state, bool significance) const
{
    return correlationOver(overlapWithin(sampleOffset, first, end), sampleOffset, mode, state,
                           significance);
}

TCorResult TCrossdateScan::correlationOver(const TOverlap &o, int sampleOffset, int mode,
                                           TRankState &state, bool significance) const
{
    TCorResult c;
    double pearson = 0;
    // No overlap, no spread, or a transform without value (log of a non-positive
    // number): the coefficients are reported as not available.
    if (!pearsonOver(o, sampleOffset, mode, pearson)) {
        setCorrelationError(c);
        return c;
    }
    const int n = o.Length;
    const int a = o.First - sampleOffset;
    const int b = o.First - m_reference.offset;
    // The windows move to the half-open stretches [a, a+n) and [b, b+n), reusing the sorted
    // contents from the previous position.
    state.sample.moveTo(m_sample.correlationColumn(mode).data(), a, a + n);
    state.reference.moveTo(m_reference.correlationColumn(mode).data(), b, b + n);
    double spearman = 0;
    // A failed Spearman computation counts as 0 rather than an error, so the Pearson value is
    // still reported.
    if (!SpearmanFromWindows(state.sample, state.reference, state.sampleRanks,
                             state.referenceRanks, spearman))
        spearman = 0;
    // Only the left-tail significance is kept; the two-sided and right-tail values are discarded.
    if (significance) {
        double both = 0, left = 0, right = 0;
        alglib::pearsoncorrelationsignificance(pearson, n, both, left, right);
        c.CCPearsonSig = float(left);
        alglib::spearmanrankcorrelationsignificance(spearman, n, both, left, right);
        c.CCSpearmanSig = float(left);
    }
    c.CCPearson = float(pearson);
    c.CCSpearman = float(spearman);
    c.SegLen = n;
    return c;
}

float DatingIndex(const TTestResult &t, const TGleichlaufResult &gl, int slotTest)
{
    // Any negative t-value, such as the -1 from the correlated variant, gives an index of 0.
    if (t.TTestBP < 0 || t.TTestHO < 0)
        return 0;
    switch (slotTest) {
    case 1:
        // Example: a Gleichläufigkeit of 70 with t-values 4 and 6 gives 20·10/2 = 100. With an
        // overlap of 100 years, slot 2 gives 20·10·100/1000 = 20.
        return float((gl.Gleichlauf - 50) * (t.TTestBP + t.TTestHO) / 2);
    case 2:
        return float((gl.Gleichlauf - 50) * (t.TTestBP + t.TTestHO) * t.Overlap / 1000);
    default:
        return 0;
    }
}

// The names match the slot numbers used by DatingIndex; any other slot gives an empty name.
QString DatingIndexShortName(int slotTest)
{
    switch (slotTest) {
    case 1:
        return QStringLiteral("DI1");
    case 2:
        return QStringLiteral("DI2");
    default:
        return QString();
    }
}
