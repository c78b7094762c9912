#include "stats/multisync.h"

#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/record.h"
#include "stats/crossdatescan.h"
#include "stats/crossdateseries.h"
#include "stats/multisynclags.h"
#include "stats/syncscan.h"

#include <algorithm>
#include <cmath>

TMultiSyncSettings TMultiSyncSettings::current()
{
    const TGlobalSettings &g = Globals().Settings;
    TMultiSyncSettings s;
    s.stat = TStatSettings::current();
    s.syncStartYear = g.SyncStartYear;
    s.syncEndYear = g.SyncEndYear;
    s.thresholdsUseInSync = g.ThresholdsUseInSync;
    s.syncOverlapActive = Globals().SyncThresholdSet.ActiveOL;
    s.syncOverlapThreshold = Globals().SyncThresholdSet.Thres_Olap;
    s.thresholds = Globals().MultiSyncThresholdSet;
    s.useThresholds = g.MulitSyncUseThresholds;
    s.fitBy = TFitBy(g.clampedMultiSyncSelectBestFit() + 1);
    return s;
}

namespace {

// The statistics of one position, filled as far as a caller needs them: the t-tests are
// always there, the rest only once asked for.
struct TPosition
{
    int offset = 0;
    int endYear = 0;
    TTestResult tt; // valid once `hasTt`
    // Values from the all-positions transform, good to a small margin, when `hasApprox`.
    double approxBP = 0;
    double approxHO = 0;
    TGleichlaufResult gl;
    TCorResult cc;
    bool hasTt = false;
    bool hasApprox = false;
    bool hasGl = false;
    bool hasCc = false;
};

// Far above the rounding of the transformed t-values, far below any difference that a
// threshold or a best fit cares about.
constexpr double kApproxMargin = 1e-3;

class TPairScanner
{
public:
    TPairScanner(const TCrossdateScan &scan, const TMultiSyncSettings &s) : m_scan(scan), m_s(s) {}

    const TTestResult &tt(TPosition &p) const
    {
        if (!p.hasTt) {
            p.tt = m_scan.tTests(p.offset);
            p.hasTt = true;
        }
        return p.tt;
    }
    // A t-value, directly unless the transformed one is clearly away from `against`.
    double tValue(TPosition &p, bool bp, double against) const
    {
        if (p.hasApprox && !p.hasTt) {
            const double v = bp ? p.approxBP : p.approxHO;
            // A NaN (a value that was not transformed) fails the test and goes directly.
            if (std::abs(v - against) > kApproxMargin)
                return v;
        }
        return bp ? tt(p).TTestBP : tt(p).TTestHO;
    }

    const TGleichlaufResult &gl(TPosition &p, int offset) const
    {
        if (!p.hasGl) {
            p.gl = m_scan.gleichlauf(offset);
            p.hasGl = true;
        }
        return p.gl;
    }
    const TCorResult &cc(TPosition &p, int offset) const
    {
        if (!p.hasCc) {
            p.cc = m_scan.correlation(offset, m_s.stat.CCLogTrans, m_ranks);
            p.hasCc = true;
        }
        return p.cc;
    }
    float chosenCc(TPosition &p, int offset) const
    {
        const TCorResult &c = cc(p, offset);
        return m_s.stat.CCPearson ? c.CCPearson : c.CCSpearman;
    }
    float chosenSignificance(TPosition &p, int offset) const
    {
        const TCorResult &c = cc(p, offset);
        return m_s.stat.CCPearson ? c.CCPearsonSig : c.CCSpearmanSig;
    }
    float datingIndex(TPosition &p, int offset) const
    {
        return DatingIndex(tt(p), gl(p, offset), m_s.stat.SlotTest);
    }

    // The window's thresholds; the overlap threshold limits the GL overlap.
    bool passes(TPosition &p, int offset, int glOverlap) const
    {
        const TThresholds &t = m_s.thresholds;
        if (t.ActiveBP && tValue(p, true, t.Thres_TTestBP) < t.Thres_TTestBP)
            return false;
        if (t.ActiveHO && tValue(p, false, t.Thres_TTestHO) < t.Thres_TTestHO)
            return false;
        if (t.ActiveOL && glOverlap < t.Thres_Olap)
            return false;
        if (t.ActiveGL && gl(p, offset).Gleichlauf < t.Thres_GL)
            return false;
        if (t.ActiveSLOT &&
            datingIndex(p, offset) < t.Thres_Slot[size_t(std::clamp(m_s.stat.SlotTest, 0, 9))])
            return false;
        // The CC value is a significance level (0.99 by default), as the Sync window reads
        // its threshold of the same kind: the chosen coefficient's significance must reach it.
        if (t.ActiveCC && chosenSignificance(p, offset) < t.Thres_CC)
            return false;
        return true;
    }

    // The value that decides the best fit; exact wherever it could beat `best`.
    double fitValue(TPosition &p, int offset, double best) const
    {
        switch (m_s.fitBy) {
        case TFitBy::TBP:
            return tValue(p, true, best);
        case TFitBy::THO:
            return tValue(p, false, best);
        case TFitBy::GL:
            return gl(p, offset).Gleichlauf;
        case TFitBy::Correlation:
            return chosenCc(p, offset);
        case TFitBy::DatingIndex:
            return datingIndex(p, offset);
        }
        return tt(p).TTestBP;
    }

    void store(TPosition &p, int offset, int endYear, TSyncResult &r) const
    {
        const TGleichlaufResult &g = gl(p, offset);
        r.Position = endYear;
        r.valid = true;
        r.Overlap = tt(p).Overlap;
        r.TTBP = float(tt(p).TTestBP);
        r.TTHO = float(tt(p).TTestHO);
        r.SLOT = datingIndex(p, offset);
        r.GL = float(g.Gleichlauf);
        r.SGrad = g.SGrad;
        r.GLSig = float(g.GlWeiser);
        r.NumWeiser = g.NumWeiser;
        r.CC = chosenCc(p, offset);
    }

private:
    const TCrossdateScan &m_scan;
    const TMultiSyncSettings &m_s;
    // Spearman's rank windows, carried from one position looked at to the next.
    mutable TCrossdateScan::TRankState m_ranks;
};

} // namespace

TSyncResult ScanBestPosition(const TCrossdateSeries &sample, const TCrossdateSeries &reference,
                             int referenceDate, const TMultiSyncSettings &settings,
                             const std::atomic<bool> *cancel, bool *cancelled)
{
    TSyncResult result;
    if (cancelled)
        *cancelled = false;
    if (sample.length() == 0 || reference.length() == 0)
        return result;
    const TCrossdateScan scan(sample, reference, settings.stat);
    const TPairScanner scanner(scan, settings);
    const TScanRange range = ScanPositionRange(referenceDate, reference.length(), sample.length(),
                                               settings.syncStartYear, settings.syncEndYear);
    const int minOverlap = settings.thresholdsUseInSync
                               ? (settings.syncOverlapActive ? settings.syncOverlapThreshold : 0)
                               : 5;
    // The classic t-tests of every position come from one transform; positions that can
    // matter are then computed directly, so the result is that of a direct scan.
    // One set of transform buffers per thread, reused from pair to pair.
    thread_local TLaggedTTests lags;
    const bool withHO =
        settings.fitBy == TFitBy::THO || (settings.useThresholds && settings.thresholds.ActiveHO);
    const bool fast = settings.stat.TTestClassic && lags.build(sample, reference, withHO);
    double best = -10000;
    TPosition bestPos;
    bool found = false;
    for (int p = range.first; p <= range.last; ++p) {
        if (!ScanVisitsYear(p, settings.stat.UseYearZero))
            continue;
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            if (cancelled)
                *cancelled = true;
            return TSyncResult();
        }
        TPosition pos;
        pos.offset = scan.sampleOffsetForEndYear(p);
        pos.endYear = p;
        const TOverlap o = scan.overlap(pos.offset);
        const int glOverlap = o.Error ? 0 : o.Length;
        // The classic t-test's overlap is the common span itself.
        const int ttOverlap = fast ? glOverlap : scanner.tt(pos).Overlap;
        if (ttOverlap < minOverlap)
            continue;
        if (fast)
            pos.hasApprox = lags.tTests(pos.offset, pos.approxBP, pos.approxHO);
        if (settings.useThresholds && !scanner.passes(pos, pos.offset, glOverlap))
            continue;
        if (glOverlap == 0)
            continue;
        if (scanner.fitValue(pos, pos.offset, best) <= best)
            continue;
        // A winner is always judged by its direct values.
        scanner.tt(pos);
        const double value = scanner.fitValue(pos, pos.offset, best);
        if (value > best) {
            best = value;
            bestPos = std::move(pos);
            found = true;
        }
    }
    // The remaining statistics only for the position that won.
    if (found)
        scanner.store(bestPos, bestPos.offset, bestPos.endYear, result);
    return result;
}

TSyncResult ComparePairInPlace(const TCrossdateSeries &sample, const TCrossdateSeries &reference,
                               int sampleDate, const TStatSettings &settings)
{
    TSyncResult r;
    const TCrossdateScan scan(sample, reference, settings);
    const TTestResult tt = scan.tTests(sample.offset);
    const TGleichlaufResult gl = scan.gleichlauf(sample.offset);
    r.Position = sampleDate;
    r.Overlap = tt.Overlap;
    r.TTBP = float(tt.TTestBP);
    r.TTHO = float(tt.TTestHO);
    r.GL = float(gl.Gleichlauf);
    r.GLSig = float(gl.GlWeiser);
    r.NumWeiser = gl.NumWeiser;
    r.SGrad = gl.SGrad;
    r.valid = tt.Overlap > 0;
    return r;
}

TMultiSyncPairs::Key TMultiSyncPairs::keyOf(const TRecord *a, const TRecord *b)
{
    return std::less<const TRecord *>()(a, b) ? Key(a, b) : Key(b, a);
}

bool TMultiSyncPairs::AddPair(TRecord *reference, TRecord *sample, bool avoidDoublePairings)
{
    if (!reference || !sample || reference == sample)
        return false;
    if (avoidDoublePairings) {
        if (!m_listedComplete) {
            m_listed.clear();
            for (const auto &p : m_pairs)
                m_listed.insert(keyOf(p->RObject, p->SObject));
            m_listedComplete = true;
        }
        if (!m_listed.insert(keyOf(reference, sample)).second)
            return false;
    } else if (m_listedComplete) {
        m_listed.clear();
        m_listedComplete = false;
    }
    auto pair = std::make_unique<TXDatePair>();
    pair->RObject = reference;
    pair->SObject = sample;
    pair->ROriginalDate = reference->DData()->Date();
    pair->SOriginalDate = sample->DData()->Date();
    m_pairs.push_back(std::move(pair));
    return true;
}

void TMultiSyncPairs::pairAll(const QList<TRecord *> &references, const QList<TRecord *> &samples,
                              bool avoidDoublePairings)
{
    for (TRecord *r : references)
        for (TRecord *s : samples)
            AddPair(r, s, avoidDoublePairings);
}

void TMultiSyncPairs::pairInOrder(const QList<TRecord *> &records)
{
    for (int i = 0; i < records.size(); ++i)
        for (int j = i + 1; j < records.size(); ++j)
            AddPair(records[i], records[j], false);
}

void TMultiSyncPairs::removeRecord(const TRecord *record)
{
    std::erase_if(m_pairs, [record](const std::unique_ptr<TXDatePair> &p) {
        return p->RObject == record || p->SObject == record;
    });
    std::erase_if(m_listed,
                  [record](const Key &key) { return key.first == record || key.second == record; });
}
