/*
 * Tests MultiSync crossdating. It covers the scan of one sample against one reference for its best
 * position, the range of positions that a sync interval allows, the in-place comparison, the lists
 * of record pairs, the threaded engine that scans many pairs, and the lagged t-values checked
 * against direct ones. Records are built from synthetic signals that are cut and given noise by
 * the helper header, then wrapped in TCrossdateSeries snapshots that use the statistic settings.
 * Each position is an end year of the sample. Engine jobs hold shared snapshots, so workers keep
 * scanning while the records themselves are edited or freed.
 */
#include "model/dendrodata.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "stats/crossdatescan.h"
#include "stats/crossdateseries.h"
#include "stats/multisync.h"
#include "stats/multisyncengine.h"
#include "stats/multisynclags.h"
#include "stats/syncscan.h"
#include "test_multisync_series.h"

#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

namespace {

using multisynctest::cut;
using multisynctest::signal;

// The values become rings in order and SetDate then fixes the last ring's year, so 500 values
// ending in 1900 start in 1401; the yearZero flag goes to SetDate along with it.
std::unique_ptr<TRecord> record(const std::vector<double> &values, int endYear,
                                const QString &keycode = QString(), bool yearZero = false)
{
    auto r = std::make_unique<TRecord>();
    for (double x : values)
        r->AddYear(float(x), 1, 0, 0, QString(), false);
    r->DData()->SetDate(endYear, yearZero);
    r->Keycode = keycode;
    return r;
}

// SLOT test 1, thresholds switched off and the fit by the statistic given, so a scan keeps
// whichever position scores best.
TMultiSyncSettings plainSettings(TFitBy fit = TFitBy::TBP)
{
    TMultiSyncSettings s;
    s.stat.SlotTest = 1;
    s.useThresholds = false;
    s.fitBy = fit;
    return s;
}

} // namespace

TEST(MultiSyncScan, FindsAPlantedShift)
{
    const std::vector<double> base = signal(500, 3);
    const auto ref = record(base, 1900);
    // Rings 300..419 (from 0) of the reference, which starts in 1401: the last is 1820.
    const auto sam = record(cut(base, 300, 120, 4), 1500);
    const TMultiSyncSettings s = plainSettings();
    const TCrossdateSeries rs(ref.get(), s.stat), ss(sam.get(), s.stat);
    // The sample's own date of 1500 plays no part; the scan finds where its shape fits: reference
    // start 1401, plus index 300, plus 120 rings, minus 1, gives 1820.
    const TSyncResult r = ScanBestPosition(ss, rs, 1900, s);
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.Position, 1820);
    EXPECT_EQ(r.Overlap, 120);
    EXPECT_GT(r.TTBP, 10.f);
    EXPECT_GT(r.GL, 70.f);
    EXPECT_GT(r.CC, 0.8f);
    EXPECT_GT(r.SLOT, 0.f);
    EXPECT_FALSE(r.SGrad.isEmpty());
}

// The sync interval limits MultiSync's scan as it limits the Sync window's: the positions
// are end years of the sample, and a position inside the interval is scanned, one outside
// it is not. The planted position is 1820 (a sample of 120 rings on a reference of
// 1401..1900, natural range 1281..2020).
TEST(MultiSyncScan, SyncIntervalLimitsTheScan)
{
    const std::vector<double> base = signal(500, 3);
    const auto ref = record(base, 1900);
    const auto sam = record(cut(base, 300, 120, 4), 1500);
    const TMultiSyncSettings plain = plainSettings();
    const TCrossdateSeries rs(ref.get(), plain.stat), ss(sam.get(), plain.stat);
    struct Case
    {
        int start, end;
        int lowest, highest; // the positions the scan may visit
    };
    const Case cases[] = {
        {-9999, 9999, 1281, 2020}, {1401, 9999, 1281, 2020}, // 1281 + 120 is not before 1401
        {1402, 9999, 1402, 2020},  {1820, 9999, 1820, 2020},
        {1821, 9999, 1821, 2020},                             // 1820 lies before the start
        {-9999, 2140, 1281, 2020},                            // 2020 + 120 does not pass 2140
        {-9999, 2139, 1281, 2139}, {-9999, 1900, 1281, 1900}, // 1820 lies inside the interval
        {-9999, 1820, 1281, 1820}, {-9999, 1819, 1281, 1819}, // 1820 lies past the end
        {1800, 1850, 1800, 1850},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        TMultiSyncSettings s = plain;
        s.syncStartYear = c.start;
        s.syncEndYear = c.end;
        const TSyncResult r = ScanBestPosition(ss, rs, 1900, s);
        ASSERT_TRUE(r.valid);
        // The range depends only on the reference end of 1900, its 500 rings, the sample's 120
        // rings and the interval; as the cases show, a start or end clamps the range only once it
        // cuts into the natural bounds.
        const TScanRange range = ScanPositionRange(1900, 500, 120, c.start, c.end);
        EXPECT_EQ(range.first, c.lowest);
        EXPECT_EQ(range.last, c.highest);
        // The planted position must be the result exactly when it lies inside the allowed range,
        // and no result may fall outside that range.
        const bool planted = c.lowest <= 1820 && 1820 <= c.highest;
        EXPECT_EQ(r.Position == 1820, planted) << r.Position;
        EXPECT_GE(r.Position, c.lowest);
        EXPECT_LE(r.Position, c.highest);
    }
}

// The best position of every statistic agrees with the Sync window's full list: the first
// listed position (scan order) with the largest value, with the same values. A reference
// made of one stretch repeated four times gives exact ties between the repeats.
TEST(MultiSyncScan, BestPositionAgreesWithTheSyncListAndKeepsTheEarlierTie)
{
    const std::vector<double> block = signal(80, 7);
    std::vector<double> repeated;
    // Four exact copies of an 80-ring block end in 1800, so the reference spans 1481..1800 and
    // every repeat scores the same against the sample.
    for (int i = 0; i < 4; ++i)
        repeated.insert(repeated.end(), block.begin(), block.end());
    const auto ref = record(repeated, 1800);
    const auto sam = record(cut(block, 0, 80, 8), 1000);
    struct Case
    {
        TFitBy fit;
        int column;
    };
    const Case cases[] = {{TFitBy::TBP, 1},
                          {TFitBy::THO, 2},
                          {TFitBy::GL, 3},
                          {TFitBy::Correlation, 10},
                          {TFitBy::DatingIndex, 7}};
    for (const Case &c : cases) {
        const TMultiSyncSettings s = plainSettings(c.fit);
        const TCrossdateSeries rs(ref.get(), s.stat), ss(sam.get(), s.stat);
        const TSyncResult best = ScanBestPosition(ss, rs, 1800, s);
        TSyncRunSettings sync;
        sync.stat = s.stat;
        const TSyncRunResult all = RunSyncScan(ss, rs, 1800, sync);
        ASSERT_FALSE(all.positions.empty());
        // Maps each case's column to the field of the Sync list that matches the fit statistic: 7
        // is SLOT for the dating index and 10 is the correlation.
        const auto value = [&](const TStatisticsResult &p) -> double {
            switch (c.column) {
            case 1:
                return p.TTBP;
            case 2:
                return p.TTHO;
            case 3:
                return p.GL;
            case 7:
                return p.Slot;
            default:
                return p.CCP;
            }
        };
        // Only a strictly larger value replaces the current best, so among equal values the first
        // one in scan order wins; ScanBestPosition must pick the same position.
        const TStatisticsResult *expected = &all.positions.front();
        for (const TStatisticsResult &p : all.positions)
            if (value(p) > value(*expected))
                expected = &p;
        SCOPED_TRACE(c.column);
        ASSERT_TRUE(best.valid);
        EXPECT_EQ(best.Position, expected->SamplePos);
        EXPECT_FLOAT_EQ(best.TTBP, expected->TTBP);
        EXPECT_FLOAT_EQ(best.TTHO, expected->TTHO);
        EXPECT_FLOAT_EQ(best.GL, expected->GL);
        EXPECT_FLOAT_EQ(best.CC, expected->CCP);
        EXPECT_EQ(best.Overlap, expected->Overlap);
    }
    // The sample fits each repeat alike; the earliest inner repeat wins.
    const TMultiSyncSettings s = plainSettings();
    const TCrossdateSeries rs(ref.get(), s.stat), ss(sam.get(), s.stat);
    const TSyncResult best = ScanBestPosition(ss, rs, 1800, s);
    // The result ends before 1800 − 80 = 1720, so of the tied repeats an earlier one is chosen and
    // not the last.
    EXPECT_LT(best.Position, 1800 - 80);
}

TEST(MultiSyncScan, ThresholdsAndTheOverlapGate)
{
    const std::vector<double> base = signal(400, 11);
    const auto ref = record(base, 1900);
    // Rings 100..199 of the reference with noise are a true fit; the unrelated sample has the same
    // length but comes from another seed.
    const auto fitting = record(cut(base, 100, 100, 12), 1000);
    const auto unrelated = record(signal(100, 13), 1000);
    const TMultiSyncSettings plain = plainSettings();
    const TCrossdateSeries rs(ref.get(), plain.stat);
    const TCrossdateSeries fs(fitting.get(), plain.stat), us(unrelated.get(), plain.stat);

    struct Case
    {
        const char *name;
        void (*set)(TMultiSyncSettings &);
        bool fittingValid;
        bool unrelatedValid;
    };
    const Case cases[] = {
        {"off: only the overlap gate",
         [](TMultiSyncSettings &s) {
             s.thresholds.ActiveBP = true;
             s.thresholds.Thres_TTestBP = 99;
         },
         true, true},
        {"TBP 5",
         [](TMultiSyncSettings &s) {
             s.useThresholds = true;
             s.thresholds.ActiveBP = true;
             s.thresholds.Thres_TTestBP = 5;
         },
         true, false},
        {"GL 99",
         [](TMultiSyncSettings &s) {
             s.useThresholds = true;
             s.thresholds.ActiveGL = true;
             s.thresholds.Thres_GL = 99;
         },
         false, false},
        {"significance 0.9999",
         [](TMultiSyncSettings &s) {
             s.useThresholds = true;
             s.thresholds.ActiveCC = true;
             s.thresholds.Thres_CC = 0.9999;
         },
         true, false},
        {"overlap above the sample",
         [](TMultiSyncSettings &s) {
             s.useThresholds = true;
             s.thresholds.ActiveOL = true;
             // A minimum overlap of 101 is more than the sample's 100 rings, so no position can
             // pass.
             s.thresholds.Thres_Olap = 101;
         },
         false, false},
        {"Sync overlap gate above the sample",
         [](TMultiSyncSettings &s) {
             s.thresholdsUseInSync = true;
             s.syncOverlapActive = true;
             s.syncOverlapThreshold = 101;
         },
         false, false},
        {"Sync gate switched off lets 1-year overlaps in",
         [](TMultiSyncSettings &s) {
             s.thresholdsUseInSync = true;
             // With the Sync overlap gate switched off, even the unrelated sample gets a valid
             // best position.
             s.syncOverlapActive = false;
         },
         true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMultiSyncSettings s = plain;
        c.set(s);
        EXPECT_EQ(ScanBestPosition(fs, rs, 1900, s).valid, c.fittingValid);
        EXPECT_EQ(ScanBestPosition(us, rs, 1900, s).valid, c.unrelatedValid);
    }
    // The CC threshold reads the significance: a coefficient of 0.99 is never reached by
    // a noisy copy, yet its significance is.
    TMultiSyncSettings s = plain;
    s.useThresholds = true;
    s.thresholds.ActiveCC = true;
    // The CC threshold is tested against the significance, so a noisy copy passes a 0.99 threshold
    // even though its coefficient stays below 0.99.
    s.thresholds.Thres_CC = 0.99;
    const TSyncResult r = ScanBestPosition(fs, rs, 1900, s);
    ASSERT_TRUE(r.valid);
    EXPECT_LT(r.CC, 0.99f);
}

TEST(MultiSyncScan, NoPositionOnTheMissingYearZero)
{
    // Without year 0 the calendar goes from -1 to 1. A sample cut so that it truly ends in
    // the year 1, or in -1, is found there; 0 is never a result.
    const std::vector<double> base = signal(300, 17);
    const auto ref = record(base, 150);
    const TMultiSyncSettings s = plainSettings();
    const TCrossdateSeries rs(ref.get(), s.stat);
    for (int year : {-1, 1}) {
        int index = 0;
        // Finds the reference index whose shown year is −1 or 1; without year 0 these two indexes
        // lie next to each other.
        while (ref->DData()->GetDateAtIndex(index, false) != year)
            ++index;
        // 60 rings that end at that index, so the sample truly ends in the shown year being
        // sought.
        const auto sam = record(cut(base, index - 59, 60, 18), 2000);
        const TCrossdateSeries ss(sam.get(), s.stat);
        const TSyncResult r = ScanBestPosition(ss, rs, 150, s);
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(r.Position, year);
    }
    // Every position of a short scan across the boundary, with the fit forced onto the
    // position nearest to it: never 0.
    const auto tiny = record(signal(6, 19), 2000);
    const TCrossdateSeries ts(tiny.get(), s.stat);
    TMultiSyncSettings narrow = s;
    // A 6-ring sample and a −3..3 interval force every scanned position to lie next to the missing
    // year 0.
    narrow.syncStartYear = -3;
    narrow.syncEndYear = 3;
    const TSyncResult r = ScanBestPosition(ts, rs, 150, narrow);
    // The scan may find nothing valid here; the year is only checked when a result exists.
    if (r.valid) {
        EXPECT_NE(r.Position, 0);
    }
}

TEST(MultiSyncScan, CancelledScanGivesNoResult)
{
    const std::vector<double> base = signal(400, 21);
    const auto ref = record(base, 1900);
    const auto sam = record(cut(base, 10, 100, 22), 1000);
    const TMultiSyncSettings s = plainSettings();
    const TCrossdateSeries rs(ref.get(), s.stat), ss(sam.get(), s.stat);
    // Cancel is already set when the scan starts, so it must report that it was cancelled and
    // return no valid result.
    std::atomic<bool> cancel{true};
    bool cancelled = false;
    const TSyncResult r = ScanBestPosition(ss, rs, 1900, s, &cancel, &cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(r.valid);
}

TEST(MultiSyncScan, InPlaceComparison)
{
    const std::vector<double> base = signal(300, 23);
    const auto ref = record(base, 1900);
    // The reference runs 1601..1900 and rings 100..179 end at index 179, which is 1601 + 179 =
    // 1780, so the sample is dated where it truly belongs.
    const auto atPlace = record(cut(base, 100, 80, 24), 1900 - 300 + 180);
    const TStatSettings st;
    const TCrossdateSeries rs(ref.get(), st), ss(atPlace.get(), st);
    // The in-place comparison scores only the sample's own date and does not shift it.
    const TSyncResult r = ComparePairInPlace(ss, rs, atPlace->DData()->Date(), st);
    EXPECT_EQ(r.Position, 1780);
    EXPECT_EQ(r.Overlap, 80);
    EXPECT_GT(r.TTBP, 8.f);
    // Apart: no overlap, nothing to show.
    const auto apart = record(signal(50, 25), 1000);
    const TCrossdateSeries as(apart.get(), st);
    const TSyncResult none = ComparePairInPlace(as, rs, 1000, st);
    EXPECT_EQ(none.Overlap, 0);
    EXPECT_FALSE(none.valid);
}

TEST(MultiSyncPairs, Pairing)
{
    // c and d never get a date.
    TRecord a, b, c, d;
    a.DData()->SetDate(1900);
    b.DData()->SetDate(1800);

    TMultiSyncPairs p;
    // Three records against four make 12 pairings, less the three of a record with itself; each
    // pair keeps the original dates of its records.
    p.pairAll({&a, &b, &c}, {&a, &b, &c, &d}, false);
    EXPECT_EQ(p.size(), 9); // 12 without the three self-pairings
    EXPECT_EQ(p.at(0)->RObject, &a);
    EXPECT_EQ(p.at(0)->SObject, &b);
    EXPECT_EQ(p.at(0)->ROriginalDate, 1900);
    EXPECT_EQ(p.at(0)->SOriginalDate, 1800);

    p.clear();
    // With doubles avoided, (b, a) counts as the pair (a, b) already listed, so only one pair
    // stays.
    p.pairAll({&a, &b}, {&a, &b}, true);
    ASSERT_EQ(p.size(), 1); // (a, b); (b, a) is the same pair
    EXPECT_EQ(p.at(0)->RObject, &a);
    p.clear();
    p.pairAll({&a, &b}, {&a, &b}, false);
    EXPECT_EQ(p.size(), 2);
    EXPECT_FALSE(p.AddPair(nullptr, &a, false));

    p.clear();
    // Each record is paired with every later one, in list order.
    p.pairInOrder({&a, &b, &c});
    ASSERT_EQ(p.size(), 3);
    const std::pair<TRecord *, TRecord *> expected[] = {{&a, &b}, {&a, &c}, {&b, &c}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.at(i)->RObject, expected[i].first);
        EXPECT_EQ(p.at(i)->SObject, expected[i].second);
    }
    // removeRecord drops each pair that holds b, which leaves (a, c).
    p.removeRecord(&b);
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p.at(0)->SObject, &c);

    // A pair that avoids double pairings finds the pairs listed before that did not.
    p.clear();
    // After (a, c) and (b, c): (c, a) doubles (a, c); (c, d) is new; (d, c) doubles it; the forced
    // (a, c) makes 4 pairs; removing d drops to 3; (d, c) then enters again, making 4.
    p.pairAll({&a, &b}, {&c}, false);
    EXPECT_FALSE(p.AddPair(&c, &a, true));
    EXPECT_TRUE(p.AddPair(&c, &d, true));
    EXPECT_FALSE(p.AddPair(&d, &c, true));
    EXPECT_TRUE(p.AddPair(&a, &c, false)) << "allowed when doubles are not avoided";
    p.removeRecord(&d);
    EXPECT_TRUE(p.AddPair(&d, &c, true));
    EXPECT_EQ(p.size(), 4);
}

namespace {

// Builds noisy full-length references ending in 1990 and samples cut from one base at staggered
// starts, makes one job for each reference and sample, references first, and records each sample's
// planted end year.
struct Pool
{
    std::vector<std::unique_ptr<TRecord>> refs;
    std::vector<std::unique_ptr<TRecord>> sams;
    std::vector<TMultiSyncJob> jobs;
    std::vector<int> truth; // planted end year of each job's sample

    Pool(int nRefs, int nSams, int refLength, int samLength, const TStatSettings &st)
    {
        const std::vector<double> base = signal(refLength + 200, 31);
        std::vector<std::shared_ptr<const TCrossdateSeries>> rs, ss;
        std::vector<int> planted;
        for (int i = 0; i < nRefs; ++i) {
            refs.push_back(record(cut(base, 0, refLength, 40 + unsigned(i)), 1990));
            rs.push_back(std::make_shared<TCrossdateSeries>(refs.back().get(), st));
        }
        for (int i = 0; i < nSams; ++i) {
            // The multiplication comes before %, so the start is 20 + (37·i mod (refLength −
            // samLength − 20)) and each sample stays inside the reference; with 600 and 150 and i
            // = 2 the start is 94.
            const int first = 20 + 37 * i % (refLength - samLength - 20);
            sams.push_back(record(cut(base, first, samLength, 80 + unsigned(i)), 1000));
            ss.push_back(std::make_shared<TCrossdateSeries>(sams.back().get(), st));
            // The reference starts in 1990 − 600 + 1 = 1391, so the sample's last ring at index 94
            // + 149 = 243 lies in 1391 + 243 = 1634, which is 1990 − 600 + 94 + 150.
            planted.push_back(1990 - refLength + first + samLength);
        }
        for (int r = 0; r < nRefs; ++r) {
            for (int s = 0; s < nSams; ++s) {
                // Each job holds the sample snapshot, the reference snapshot, the reference end
                // year and empty extra settings.
                jobs.push_back({ss[size_t(s)], rs[size_t(r)], 1990, {}});
                truth.push_back(planted[size_t(s)]);
            }
        }
    }
};

} // namespace

TEST(MultiSyncEngine, ScansEveryPairWithBoundedWorkers)
{
    const TMultiSyncSettings s = plainSettings();
    Pool pool(3, 4, 600, 150, s.stat);
    TMultiSyncEngine engine;
    engine.start(pool.jobs, s, 5);
    engine.wait();
    EXPECT_FALSE(engine.running());
    // The engine records the most scans it ran at once, which must stay within the five workers it
    // was given.
    EXPECT_LE(engine.maxConcurrent(), 5);
    EXPECT_GE(engine.maxConcurrent(), 1);
    // Taken a few at a time: each pair once, in list order.
    std::vector<std::pair<int, TSyncResult>> done;
    while (true) {
        // Each call hands back at most five finished results, lowest job index first, and an empty
        // batch once all are taken.
        auto part = engine.takeFinished(5);
        if (part.empty())
            break;
        EXPECT_LE(part.size(), 5u);
        for (auto &p : part)
            done.push_back(std::move(p));
    }
    ASSERT_EQ(done.size(), 12u);
    for (size_t i = 0; i < done.size(); ++i)
        EXPECT_EQ(done[i].first, int(i));
    for (const auto &[index, result] : done) {
        ASSERT_TRUE(result.valid);
        EXPECT_EQ(result.Position, pool.truth[size_t(index)]) << index;
    }
    EXPECT_TRUE(engine.takeFinished().empty());
}

TEST(MultiSyncEngine, StopAndAbort)
{
    const TMultiSyncSettings s = plainSettings();
    // Sixty long pairs (2000 and 1500 rings) keep the engine busy well past the stop and abort
    // calls that follow.
    Pool pool(2, 30, 2000, 1500, s.stat);
    {
        // Stopped dispatch: the pairs being scanned finish and report, no others start.
        TMultiSyncEngine engine;
        engine.start(pool.jobs, s, 2);
        // Scans already started still finish and report, so the results never outnumber the
        // started scans, and not every job starts.
        engine.stopDispatch();
        engine.wait();
        const auto done = engine.takeFinished();
        EXPECT_LE(int(done.size()), engine.startedCount());
        EXPECT_LT(engine.startedCount(), int(pool.jobs.size()));
    }
    {
        // Aborted: ends at once and reports nothing it did not finish.
        TMultiSyncEngine engine;
        engine.start(pool.jobs, s, 3);
        engine.abort();
        engine.wait();
        EXPECT_LT(int(engine.takeFinished().size()), int(pool.jobs.size()));
    }
    {
        // Destroyed while running: joins its workers.
        auto engine = std::make_unique<TMultiSyncEngine>();
        engine->start(pool.jobs, s, 4);
        // Destroying the engine while it runs must join its workers before it returns.
        engine.reset();
    }
}

// The records are edited, checked and deleted on this thread while the workers scan their
// snapshots: the results are those of the snapshots, and nothing races (ThreadSanitizer
// build).
TEST(MultiSyncEngine, RecordsChangeWhileTheWorkersRun)
{
    const TMultiSyncSettings s = plainSettings();
    TProject project;
    TRecordTree &tree = project.Tree();
    const std::vector<double> base = signal(900, 51);
    QList<TRecord *> records;
    // Twelve overlapping 400-ring cuts, 40 rings apart, each with its own keycode and end year.
    for (int i = 0; i < 12; ++i) {
        auto r = record(cut(base, 40 * i, 400, 60 + unsigned(i)), 1000 + i,
                        QStringLiteral("R%1").arg(i));
        records.append(r.get());
        tree.AddItem(tree.root(), std::move(r));
    }
    std::vector<std::shared_ptr<const TCrossdateSeries>> snaps;
    // Snapshots are taken before any edit, and the serial results computed from them below are the
    // values the engine must reproduce.
    for (TRecord *r : records)
        snaps.push_back(std::make_shared<TCrossdateSeries>(r, s.stat));
    std::vector<TMultiSyncJob> jobs;
    std::vector<TSyncResult> serial;
    for (size_t a = 0; a < snaps.size(); ++a) {
        for (size_t b = 0; b < snaps.size(); ++b) {
            if (a == b)
                continue;
            // The reference date is read here, before the edits begin, and travels with the job.
            const int refDate = records[int(a)]->DData()->Date();
            jobs.push_back({snaps[b], snaps[a], refDate, {}});
            serial.push_back(ScanBestPosition(*snaps[b], *snaps[a], refDate, s));
        }
    }

    TMultiSyncEngine engine;
    engine.start(jobs, s, 4);
    std::vector<TSyncResult> got(jobs.size());
    std::mt19937 rng(5);
    int edits = 0;
    // The loop runs at least once even if the engine finishes at once; each pass adds a ring,
    // moves the date and flips the check box of every record still listed.
    while (engine.running() || edits == 0) {
        // Edit: values and dates; check: the node's box; delete: one record at a time.
        for (TRecord *r : records) {
            r->AddYear(float(100 + rng() % 50), 1, 0, 0, QString(), false);
            r->DData()->SetDate(1500 + int(rng() % 500));
            if (TTreeNode *node = tree.GetNode(r))
                node->checked = !node->checked;
        }
        // While more than two records remain, the last one is taken out now and then, and takeNode
        // frees it while workers may still be scanning its snapshot.
        if (records.size() > 2 && ++edits % 3 == 0) {
            TRecord *victim = records.takeLast();
            tree.takeNode(tree.GetNode(victim)); // freed here
        }
        ++edits;
        for (auto &[index, result] : engine.takeFinished())
            got[size_t(index)] = result;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine.wait();
    // Results that finished after the last pass of the loop are collected after the wait.
    for (auto &[index, result] : engine.takeFinished())
        got[size_t(index)] = result;
    for (size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(got[i].valid, serial[i].valid) << i;
        EXPECT_EQ(got[i].Position, serial[i].Position) << i;
        EXPECT_FLOAT_EQ(got[i].TTBP, serial[i].TTBP) << i;
    }
}

// The all-positions t-values agree with the direct ones wherever they claim to be sure,
// with and without masked rings and the Hollstein part.
TEST(MultiSyncScan, TransformedTValuesMatchTheDirectOnes)
{
    std::vector<double> base = signal(700, 61);
    // Two rings without width, which the lagged and the direct t-tests must both mask.
    base[100] = 0; // a ring without width masks Baillie-Pilcher values around it
    base[101] = 0;
    const auto ref = record(base, 1950);
    const auto sam = record(cut(base, 200, 333, 62), 1000);
    TStatSettings st;
    const TCrossdateSeries rs(ref.get(), st), ss(sam.get(), st);
    const TCrossdateScan scan(ss, rs, st);
    for (bool withHO : {true, false}) {
        TLaggedTTests lags;
        // Builds the t-values of every offset at once, with the Hollstein part or without it.
        ASSERT_TRUE(lags.build(ss, rs, withHO));
        int sure = 0;
        const TScanRange range = ScanPositionRange(1950, rs.length(), ss.length(), -9999, 9999);
        for (int p = range.first; p <= range.last; ++p) {
            const int offset = scan.sampleOffsetForEndYear(p);
            double bp = 0, ho = 0;
            // Offsets where the lagged values are not sure are skipped; only sure ones are
            // compared with the direct ones.
            if (!lags.tTests(offset, bp, ho))
                continue;
            ++sure;
            const TTestResult direct = scan.tTests(offset);
            ASSERT_NEAR(bp, direct.TTestBP, 1e-6) << p;
            if (withHO)
                ASSERT_NEAR(ho, direct.TTestHO, 1e-6) << p;
            else
                EXPECT_TRUE(std::isnan(ho));
        }
        // At least 900 of the roughly 1000 positions of the range must be sure.
        EXPECT_GT(sure, 900);
    }
}
