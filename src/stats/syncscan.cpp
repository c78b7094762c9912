#include "stats/syncscan.h"

#include "model/globals.h"
#include "model/yearrule.h"
#include "stats/crossdatescan.h"
#include "stats/crossdateseries.h"

#include <algorithm>

TScanRange ScanPositionRange(int referenceDate, int referenceLength, int sampleLength,
                             int syncStartYear, int syncEndYear)
{
    TScanRange r;
    r.first = referenceDate - referenceLength - sampleLength + 1;
    r.last = referenceDate + sampleLength;
    if (r.first + sampleLength < syncStartYear)
        r.first = syncStartYear;
    if (r.last + sampleLength > syncEndYear)
        r.last = syncEndYear;
    return r;
}

TSyncRunSettings TSyncRunSettings::current()
{
    const TGlobalSettings &g = Globals().Settings;
    TSyncRunSettings s;
    s.stat = TStatSettings::current();
    s.syncStartYear = g.SyncStartYear;
    s.syncEndYear = g.SyncEndYear;
    s.thresholdsUseInSync = g.ThresholdsUseInSync;
    s.thresholds = Globals().SyncThresholdSet;
    return s;
}

namespace {

float chosenCoefficient(const TStatisticsResult &r, bool ccPearson)
{
    return ccPearson ? r.CCP : r.CCS;
}

bool passesThresholds(const TStatisticsResult &r, const TThresholds &t, int glOverlap, int slotTest)
{
    if (t.ActiveBP && r.TTBP < t.Thres_TTestBP)
        return false;
    if (t.ActiveHO && r.TTHO < t.Thres_TTestHO)
        return false;
    if (t.ActiveGL && r.GL < t.Thres_GL)
        return false;
    if (t.ActiveSLOT && r.Slot < t.Thres_Slot[size_t(std::clamp(slotTest, 0, 9))])
        return false;
    if (t.ActiveOL && glOverlap < t.Thres_Olap)
        return false;
    return true;
}

} // namespace

void SortSyncResults(std::vector<TStatisticsResult> &list, int column, bool descending,
                     bool ccPearson)
{
    const auto key = [column, ccPearson](const TStatisticsResult &r) -> double {
        switch (column) {
        case 0:
            return r.SamplePos;
        case 1:
            return r.TTBP;
        case 2:
            return r.TTHO;
        case 3:
            return r.GL;
        case 5:
            return r.GlWeiser;
        case 6:
            return r.NumWeiser;
        case 7:
            return r.Slot;
        case 8:
            return r.Overlap;
        case 10:
            return chosenCoefficient(r, ccPearson);
        default:
            return 0;
        }
    };
    if (column == 4) {
        std::stable_sort(list.begin(), list.end(), [descending](const auto &a, const auto &b) {
            return descending ? a.SGrad > b.SGrad : a.SGrad < b.SGrad;
        });
        return;
    }
    if (column == 9)
        return;
    std::stable_sort(list.begin(), list.end(), [&](const auto &a, const auto &b) {
        return descending ? key(a) > key(b) : key(a) < key(b);
    });
}

TSyncRunResult RunSyncScan(const TCrossdateSeries &sample, const TCrossdateSeries &reference,
                           int referenceDate, const TSyncRunSettings &settings,
                           const std::atomic<bool> *cancel,
                           const std::function<void(int)> &progress)
{
    TSyncRunResult result;
    const TStatSettings &st = settings.stat;
    const TCrossdateScan scan(sample, reference, st);
    result.range = ScanPositionRange(referenceDate, reference.length(), sample.length(),
                                     settings.syncStartYear, settings.syncEndYear);
    const TThresholds &t = settings.thresholds;
    int done = 0;
    bool any = false;
    TCrossdateScan::TRankState ranks;
    const int minOverlap = settings.thresholdsUseInSync ? (t.ActiveOL ? t.Thres_Olap : 0) : 5;
    for (int p = result.range.first; p <= result.range.last; ++p) {
        if (!ScanVisitsYear(p, st.UseYearZero))
            continue;
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            break;
        }
        if (progress)
            progress(++done);
        const int offset = scan.sampleOffsetForEndYear(p);
        const TTestResult tt = scan.tTests(offset);
        if (tt.Overlap < minOverlap)
            continue;
        const TGleichlaufResult gl = scan.gleichlauf(offset);
        TStatisticsResult r;
        r.SamplePos = p;
        r.TTBP = float(tt.TTestBP);
        r.TTHO = float(tt.TTestHO);
        r.GL = float(gl.Gleichlauf);
        r.GlWeiser = float(gl.GlWeiser);
        r.NumWeiser = gl.NumWeiser;
        r.SGrad = gl.SGrad;
        r.Overlap = tt.Overlap;
        r.Slot = DatingIndex(tt, gl, st.SlotTest);
        if (settings.thresholdsUseInSync && !passesThresholds(r, t, gl.Overlap, st.SlotTest))
            continue;
        if (gl.Overlap == 0)
            continue;
        // The thresholds never look at the correlation: it is needed only for a kept position.
        const TCorResult cc = scan.correlation(offset, st.CCLogTrans, ranks);
        r.CCP = cc.CCPearson;
        r.CCS = cc.CCSpearman;
        r.CCPSig = cc.CCPearsonSig;
        r.CCSSig = cc.CCSpearmanSig;
        result.positions.push_back(r);
        result.maxTBP = std::max(result.maxTBP, r.TTBP);
        result.maxTHO = std::max(result.maxTHO, r.TTHO);
        result.maxGL = std::max(result.maxGL, r.GL);
        result.maxCC = std::max(result.maxCC, chosenCoefficient(r, st.CCPearson));
        result.maxSlot = std::max(result.maxSlot, r.Slot);
        if (!any) {
            result.lowest = result.highest = p;
            any = true;
        }
        result.lowest = std::min(result.lowest, p);
        result.highest = std::max(result.highest, p);
    }
    if (!any) {
        result.lowest = result.range.last;
        result.highest = result.range.first;
    }
    if (result.cancelled)
        return result;

    // The three best positions of each test; positions that more than one test finds best
    // are marked on both.
    const std::array<std::pair<int, QString>, 4> tests{
        std::pair{1, QStringLiteral("BP")}, std::pair{2, QStringLiteral("HO")},
        std::pair{3, QStringLiteral("GL")}, std::pair{7, DatingIndexShortName(st.SlotTest)}};
    for (const auto &[column, caption] : tests) {
        std::vector<TStatisticsResult> sorted = result.positions;
        SortSyncResults(sorted, column, true, st.CCPearson);
        TSyncCategory c;
        c.caption = caption;
        c.best.assign(sorted.begin(), sorted.begin() + std::min<size_t>(3, sorted.size()));
        result.categories.push_back(std::move(c));
    }
    const bool allFilled = std::all_of(result.categories.begin(), result.categories.end(),
                                       [](const TSyncCategory &c) { return !c.best.empty(); });
    if (allFilled) {
        for (size_t a = 0; a < result.categories.size(); ++a) {
            for (size_t b = a + 1; b < result.categories.size(); ++b) {
                if (result.categories[a].best[0].SamplePos ==
                    result.categories[b].best[0].SamplePos) {
                    ++result.categories[a].best[0].Quality;
                    ++result.categories[b].best[0].Quality;
                }
            }
        }
    }
    return result;
}
