#include "model/record.h"
#include "stats/crossdateseries.h"
#include "stats/syncscan.h"
#include "stats/syncscanjob.h"

#include <random>

#include <gtest/gtest.h>

namespace {

// A ring-width series with a common signal and its own noise.
std::vector<double> signal(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, 0.35);
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = 120.0 * std::exp(d(rng));
    return v;
}

std::unique_ptr<TRecord> record(const std::vector<double> &values, int endYear, bool yearZero)
{
    auto r = std::make_unique<TRecord>();
    for (double x : values)
        r->AddYear(float(x), 1, 0, 0, QString(), false);
    r->DData()->SetDate(endYear, yearZero);
    return r;
}

TSyncRunSettings settings(bool yearZero = false)
{
    TSyncRunSettings s;
    s.stat.UseYearZero = yearZero;
    return s;
}

} // namespace

TEST(SyncScan, PositionRangeAndOverlapGate)
{
    const auto ref = record(signal(100, 1), 1900, false);
    const auto sam = record(signal(50, 2), 1500, false);
    const TSyncRunSettings s = settings();
    const TCrossdateSeries rs(ref.get(), s.stat), ss(sam.get(), s.stat);
    const TSyncRunResult r = RunSyncScan(ss, rs, 1900, s);
    EXPECT_EQ(r.range.first, 1751);
    EXPECT_EQ(r.range.last, 1950);
    ASSERT_EQ(r.positions.size(), 141u); // 1805..1945: at least 5 years of overlap
    EXPECT_EQ(r.positions.front().SamplePos, 1805);
    EXPECT_EQ(r.positions.front().Overlap, 5);
    EXPECT_EQ(r.positions.back().SamplePos, 1945);
    EXPECT_EQ(r.lowest, 1805);
    EXPECT_EQ(r.highest, 1945);
    ASSERT_EQ(r.categories.size(), 4u);
    EXPECT_EQ(r.categories[0].caption, QStringLiteral("BP"));
    EXPECT_EQ(r.categories[3].caption, QString()); // no dating index chosen
    EXPECT_EQ(r.categories[0].best.size(), 3u);
}

// The sync interval limits the scan of the Sync window by the rule of its first and last
// positions: the first moves up to the interval's start only when the first position with
// any overlap lies before it, and the last becomes the interval's end as soon as a
// position a sample length later would pass it (even where that lies beyond the natural
// last position). Reference 1801..1900, sample of 50 rings: natural range 1751..1950.
TEST(SyncScan, SyncIntervalLimitsTheRange)
{
    const auto ref = record(signal(100, 1), 1900, false);
    const auto sam = record(signal(50, 2), 1500, false);
    const TCrossdateSeries rs(ref.get(), settings().stat), ss(sam.get(), settings().stat);
    struct Case
    {
        int start, end;
        int first, last;     // the scanned range
        int lowest, highest; // the listed positions (the range reversed when none)
    };
    const Case cases[] = {
        {-9999, 9999, 1751, 1950, 1805, 1945},
        {1790, 9999, 1751, 1950, 1805, 1945}, // the first overlap (1801) is not before 1790
        {1801, 9999, 1751, 1950, 1805, 1945}, // nor before 1801
        {1802, 9999, 1802, 1950, 1805, 1945},
        {1850, 9999, 1850, 1950, 1850, 1945},
        {-9999, 2000, 1751, 1950, 1805, 1945}, // 1950 + 50 does not pass 2000
        {-9999, 1999, 1751, 1999, 1805, 1945}, // it passes 1999: the scan runs to 1999
        {-9999, 1920, 1751, 1920, 1805, 1920},
        {1850, 1900, 1850, 1900, 1850, 1900},
        {1960, 9999, 1960, 1950, 1950, 1960}, // nothing to scan
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        TSyncRunSettings s = settings();
        s.syncStartYear = c.start;
        s.syncEndYear = c.end;
        const TSyncRunResult r = RunSyncScan(ss, rs, 1900, s);
        EXPECT_EQ(r.range.first, c.first);
        EXPECT_EQ(r.range.last, c.last);
        EXPECT_EQ(r.lowest, c.lowest);
        EXPECT_EQ(r.highest, c.highest);
        // The worker's job scans the same range.
        TSyncScanJob job(sam.get(), ref.get(), s);
        EXPECT_EQ(job.range().first, c.first);
        EXPECT_EQ(job.range().last, c.last);
        const TSyncRunResult viaJob = job.takeResult();
        EXPECT_EQ(viaJob.positions.size(), r.positions.size());
    }
}

TEST(SyncScan, OverlapThresholdReplacesTheFiveYearGate)
{
    const auto ref = record(signal(100, 1), 1900, false);
    const auto sam = record(signal(50, 2), 1500, false);
    TSyncRunSettings s = settings();
    s.thresholdsUseInSync = true;
    s.thresholds.ActiveOL = true;
    s.thresholds.Thres_Olap = 20;
    const TCrossdateSeries rs(ref.get(), s.stat), ss(sam.get(), s.stat);
    const TSyncRunResult r = RunSyncScan(ss, rs, 1900, s);
    ASSERT_FALSE(r.positions.empty());
    for (const TStatisticsResult &p : r.positions)
        EXPECT_GE(p.Overlap, 20);
    EXPECT_EQ(r.positions.front().SamplePos, 1820);
}

TEST(SyncScan, EraBoundaryWithAndWithoutYearZero)
{
    struct Case
    {
        bool yearZero;
        bool visitsZero;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        const auto ref = record(signal(60, 3), 30, c.yearZero);
        const auto sam = record(signal(20, 4), 500, c.yearZero);
        const TSyncRunSettings s = settings(c.yearZero);
        const TCrossdateSeries rs(ref.get(), s.stat), ss(sam.get(), s.stat);
        const TSyncRunResult r = RunSyncScan(ss, rs, 30, s);
        bool sawZero = false;
        int previous = 0;
        for (size_t i = 0; i < r.positions.size(); ++i) {
            const int p = r.positions[i].SamplePos;
            sawZero = sawZero || p == 0;
            if (i > 0) { // consecutive positions step over the missing year only
                EXPECT_EQ(p - previous, (!c.yearZero && previous == -1) ? 2 : 1);
            }
            previous = p;
        }
        EXPECT_EQ(sawZero, c.visitsZero);
        // With and without year 0 the same internal positions are visited.
        EXPECT_EQ(r.positions.size(), 71u) << c.yearZero;
    }
    EXPECT_FALSE(ScanVisitsYear(0, false));
    EXPECT_TRUE(ScanVisitsYear(0, true));
    EXPECT_TRUE(ScanVisitsYear(-1, false));
}

TEST(SyncScan, FindsAPlantedShiftAndMarksAgreement)
{
    // The sample is a noisy copy of 120 rings of the reference ending in 1850.
    std::vector<double> refValues = signal(400, 9);
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 0.1);
    std::vector<double> samValues(refValues.begin() + 200, refValues.begin() + 320);
    for (double &x : samValues)
        x *= std::exp(noise(rng));
    const auto ref = record(refValues, 1930, false); // rings 1531..1930
    const auto sam = record(samValues, 1700, false); // placed wrongly
    const TSyncRunSettings s = settings();
    const TCrossdateSeries rs(ref.get(), s.stat), ss(sam.get(), s.stat);
    const TSyncRunResult r = RunSyncScan(ss, rs, 1930, s);
    std::vector<TStatisticsResult> sorted = r.positions;
    SortSyncResults(sorted, 1, true, true);
    EXPECT_EQ(sorted.front().SamplePos, 1531 + 319);
    EXPECT_GT(sorted.front().TTBP, 10);
    EXPECT_EQ(r.categories[0].best[0].SamplePos, 1850);
    EXPECT_EQ(r.categories[1].best[0].SamplePos, 1850);
    EXPECT_EQ(r.categories[2].best[0].SamplePos, 1850);
    // BP, HO and GL agree: each pair among them counts for both.
    EXPECT_GE(r.categories[0].best[0].Quality, 2);
    EXPECT_FLOAT_EQ(r.maxTBP, sorted.front().TTBP);
}

TEST(SyncScan, CancelKeepsWhatWasListed)
{
    const auto ref = record(signal(300, 1), 1900, false);
    const auto sam = record(signal(100, 2), 1500, false);
    const TSyncRunSettings s = settings();
    const TCrossdateSeries rs(ref.get(), s.stat), ss(sam.get(), s.stat);
    std::atomic<bool> cancel{false};
    int seen = 0;
    const TSyncRunResult r = RunSyncScan(ss, rs, 1900, s, &cancel, [&](int done) {
        seen = done;
        if (done == 150)
            cancel = true;
    });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(seen, 150);
    EXPECT_TRUE(r.categories.empty());
    EXPECT_FALSE(r.positions.empty());
}

TEST(SyncScan, SortOrders)
{
    std::vector<TStatisticsResult> list(3);
    list[0].SamplePos = 1;
    list[0].GL = 60;
    list[1].SamplePos = 2;
    list[1].GL = 70;
    list[2].SamplePos = 3;
    list[2].GL = 60;
    list[2].CCS = 0.9f;
    SortSyncResults(list, 3, true, true);
    EXPECT_EQ(list[0].SamplePos, 2);
    EXPECT_EQ(list[1].SamplePos, 1); // equal values keep their order
    SortSyncResults(list, 3, false, true);
    EXPECT_EQ(list[2].SamplePos, 2);
    SortSyncResults(list, 10, true, false);
    EXPECT_EQ(list[0].SamplePos, 3);
}

// The job runs the same scan on its worker over snapshots taken when it starts: the pair
// may change afterwards without touching what the worker reads.
TEST(SyncScanJob, WorkerGivesTheDirectScanOverSnapshots)
{
    const auto ref = record(signal(200, 5), 1900, false);
    const auto sam = record(signal(80, 6), 1850, false);
    const TSyncRunSettings s = settings();
    const TCrossdateSeries rs(ref.get(), s.stat), ss(sam.get(), s.stat);
    const TSyncRunResult direct = RunSyncScan(ss, rs, 1900, s);

    TSyncScanJob job(sam.get(), ref.get(), s);
    EXPECT_EQ(job.positions(), std::abs(direct.range.last - direct.range.first) + 1);
    // The user moves and edits the sample while the scan runs.
    sam->DData()->SetDate(1700, false);
    sam->DData()->Data.PutItem(0, 1);
    const TSyncRunResult viaJob = job.takeResult();
    EXPECT_TRUE(job.done());
    ASSERT_EQ(viaJob.positions.size(), direct.positions.size());
    for (size_t i = 0; i < direct.positions.size(); ++i) {
        EXPECT_EQ(viaJob.positions[i].SamplePos, direct.positions[i].SamplePos);
        EXPECT_FLOAT_EQ(viaJob.positions[i].TTBP, direct.positions[i].TTBP);
    }
    EXPECT_EQ(job.progress(), job.positions());
}

TEST(SyncScanJob, CancelAndDestroyWhileRunningReturnPromptly)
{
    const auto ref = record(signal(3000, 7), 2000, false);
    const auto sam = record(signal(2500, 8), 1500, false);
    {
        TSyncScanJob job(sam.get(), ref.get(), settings());
        job.cancel();
        const TSyncRunResult r = job.takeResult();
        EXPECT_TRUE(job.done());
        EXPECT_LE(r.positions.size(), size_t(job.positions()) + 1);
    }
    // Destroyed at once: the destructor cancels and waits for the worker.
    { TSyncScanJob job(sam.get(), ref.get(), settings()); }
    SUCCEED();
}
