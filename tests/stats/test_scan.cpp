/*
 * Checks the crossdating scan, built from two series snapshots, against the oracle's literal
 * definitions and against the per-record functions. A table of synthetic sample and reference
 * pairs drives a position-by-position comparison of the classic and correlated t-tests, Gleichlauf
 * and Pearson over a full scan. Other tests check the record functions at moved offsets, the
 * mapping from end years to offsets around year zero, and that scans run on several threads
 * against one shared reference give the serial results.
 */
#include "test_crossdating_oracle.h"

#include "model/recalcstatistics.h"
#include "stats/crossdatescan.h"
#include "stats/crossdatestatistics.h"

#include <libalglib/statistics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>

using oracle::Series;

namespace {

// Deterministic test series: an unsigned linear congruential step wraps modulo 2^32, and its top
// 24 bits divided by 2^24 give noise in [0, 1). Each ring is round(100 + 50 sin((i + phase) * 0.9)
// + 60 * noise), so values lie between 50 and 210, and no ring is 0 unless a case sets one.
// Different seeds and phases keep a sample from being a copy of its reference.
Series wobbly(int n, int offset, uint32_t seed, int phase)
{
    Series s;
    uint32_t state = seed;
    for (int i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = (state >> 8) / double(1 << 24);
        s.x.push_back(std::round(100 + 50 * std::sin((i + phase) * 0.9) + 60 * noise));
    }
    s.offset = offset;
    s.mean = oracle::meanOfData(s.x);
    return s;
}

// One table row; PrintTo shows only its name in failure messages.
struct ScanCase
{
    const char *name;
    Series sample;
    Series reference;
    TStatSettings settings;
};

// Found by gtest through argument-dependent lookup when it prints a parameter.
void PrintTo(const ScanCase &c, std::ostream *os)
{
    *os << c.name;
}

std::vector<ScanCase> scanCases()
{
    std::vector<ScanCase> list;
    list.push_back({"plain", wobbly(40, 0, 1, 0), wobbly(120, 0, 2, 30), TStatSettings()});
    {
        // Zero rings sit inside both series, including the reference's last ring (149), and the
        // markers narrow the sample to 2..45 and end the reference at 140; the reference starts 60
        // positions before the sample.
        ScanCase c{"missing rings and markers", wobbly(50, 0, 3, 0), wobbly(150, -60, 4, 5),
                   TStatSettings()};
        for (int i : {0, 7, 8, 25})
            c.sample.x[size_t(i)] = 0;
        for (int i : {3, 40, 41, 42, 149})
            c.reference.x[size_t(i)] = 0;
        c.sample.useMarker = true;
        c.sample.firstValid = 2;
        c.sample.lastValid = 45;
        c.reference.useMarker = true;
        c.reference.lastValid = 140;
        list.push_back(c);
    }
    {
        ScanCase c{"plain BP windows, chronology", wobbly(30, 0, 5, 0), wobbly(90, 10, 6, 12),
                   TStatSettings()};
        c.settings.ExactTTestBP = false;
        c.settings.WeiserMinimalPercentage = 60;
        c.reference.chrono = true;
        // Since 37 and 100 share no factor, (i * 37) % 100 takes 100 different values over 100
        // rings (i = 3 gives 11, i = 30 gives 10), so the 90 reference rings get 90 different
        // Weiser counts.
        for (size_t i = 0; i < c.reference.x.size(); ++i)
            c.reference.weiser.push_back(int((i * 37) % 100));
        list.push_back(c);
    }
    {
        ScanCase c{"level stretches", wobbly(40, 0, 7, 0), wobbly(100, 0, 8, 3), TStatSettings()};
        // Twenty equal sample rings and eight zero reference rings give windows without spread for
        // the flat-pair and tie cases.
        for (size_t i = 10; i < 30; ++i)
            c.sample.x[i] = 80;
        for (size_t i = 50; i < 58; ++i)
            c.reference.x[i] = 0;
        list.push_back(c);
    }
    return list;
}

class ScanEngine : public ::testing::TestWithParam<ScanCase>
{
};

// At every position of a full scan, from the first touching position to the last, the
// engine gives what the literal definitions give with the sample moved there.
TEST_P(ScanEngine, EveryPositionMatchesTheDefinitions)
{
    const ScanCase &c = GetParam();
    auto sRec = oracle::toRecord(c.sample);
    auto rRec = oracle::toRecord(c.reference);
    const TCrossdateSeries s(sRec.get(), c.settings);
    const TCrossdateSeries r(rRec.get(), c.settings);
    const TCrossdateScan scan(s, r, c.settings);
    const int sl = int(c.sample.x.size());
    const int rl = int(c.reference.x.size());
    int compared = 0;
    // Runs one step beyond touching on each side, where errors are expected; for "plain" (40 rings
    // against 120 at offset 0) that is positions -41 to 121.
    for (int at = c.reference.offset - sl - 1; at <= c.reference.offset + rl + 1; ++at) {
        SCOPED_TRACE(at);
        // The oracle sees the literal shifted sample: a copy differing only in its offset.
        Series moved = c.sample;
        moved.offset = at;
        const oracle::TResult ct = oracle::tClassic(moved, c.reference, c.settings.ExactTTestBP);
        const TTestResult t = scan.tTestsClassic(at);
        // Asserted, so values are compared only when both sides agree there is a result.
        ASSERT_EQ(t.Error, ct.error);
        EXPECT_EQ(t.Overlap, ct.overlap);
        if (!t.Error) {
            EXPECT_NEAR(t.TTestBP, ct.bp, 1e-7 * std::max(1.0, std::abs(ct.bp)));
            EXPECT_NEAR(t.TTestHO, ct.ho, 1e-7 * std::max(1.0, std::abs(ct.ho)));
            ++compared;
        }
        const oracle::TResult kt = oracle::tCorrelated(moved, c.reference, c.settings.ExactTTestBP);
        const TTestResult k = scan.tTestsCorrelated(at);
        ASSERT_EQ(k.Error, kt.error);
        if (!k.Error) {
            EXPECT_NEAR(k.TTestBP, kt.bp, 1e-7 * std::max(1.0, std::abs(kt.bp)));
            EXPECT_NEAR(k.TTestHO, kt.ho, 1e-7 * std::max(1.0, std::abs(kt.ho)));
        }
        const oracle::GResult og =
            oracle::gleichlauf(moved, c.reference, c.settings.WeiserMinimalPercentage);
        const TGleichlaufResult g = scan.gleichlauf(at);
        ASSERT_EQ(g.Error, og.error);
        EXPECT_EQ(g.Overlap, og.overlap);
        EXPECT_DOUBLE_EQ(g.Gleichlauf, og.gl);
        EXPECT_DOUBLE_EQ(g.GlWeiser, og.glWeiser);
        EXPECT_EQ(g.NumWeiser, og.numWeiser);
        EXPECT_EQ(g.SGrad, QString::fromLatin1(og.marks));

        for (int mode : {0, 1, 2}) {
            std::vector<double> a, b;
            oracle::correlationPairs(moved, c.reference, mode, a, b);
            double fast = 0;
            const bool has = scan.pearson(at, mode, fast);
            // Pearson has no value when there are no pairs or either side is constant; the scan
            // must answer false in exactly those cases.
            const bool flat =
                a.empty() || std::all_of(a.begin(), a.end(), [&](double v) { return v == a[0]; }) ||
                std::all_of(b.begin(), b.end(), [&](double v) { return v == b[0]; });
            ASSERT_EQ(has, !flat) << mode;
            if (has) {
                EXPECT_NEAR(fast, oracle::pearson(a, b), 1e-9) << mode;
            }
        }
    }
    // Keeps the test from passing with nearly every position in error.
    EXPECT_GT(compared, 20);
}

INSTANTIATE_TEST_SUITE_P(Table, ScanEngine, ::testing::ValuesIn(scanCases()),
                         [](const auto &info) { return oracle::caseName(info); });

// The record functions are the engine at the sample's current place: moving the record
// and calling them gives what the scan gives at that offset.
TEST(ScanEngine, RecordFunctionsFollowTheSamplesPlace)
{
    // If the offset is the first ring's position, as the year-zero test shows, the 60-ring sample
    // against rings 1000..1199 overlaps none at 900 and 1300, one ring at 941, five at 945, fully
    // from 1000 to 1140, and 55 at 1145.
    auto sRec = oracle::toRecord(wobbly(60, 0, 11, 0));
    auto rRec = oracle::toRecord(wobbly(200, 1000, 12, 40));
    RecalcStatistics(sRec.get(), TStatSettings());
    RecalcStatistics(rRec.get(), TStatSettings());
    const TStatSettings settings;
    const TCrossdateSeries s(sRec.get(), settings);
    const TCrossdateSeries r(rRec.get(), settings);
    const TCrossdateScan scan(s, r, settings);
    for (int at : {900, 941, 945, 1000, 1100, 1139, 1140, 1145, 1300}) {
        SCOPED_TRACE(at);
        // Only the record moves; the scan gets the same position as an argument, and the results
        // must be identical, not just close.
        sRec->DData()->Offset = at;
        TTestResult t;
        CalcTTests(sRec.get(), rRec.get(), t, settings);
        const TTestResult st = scan.tTests(at);
        EXPECT_EQ(t.TTestBP, st.TTestBP);
        EXPECT_EQ(t.TTestHO, st.TTestHO);
        EXPECT_EQ(t.Overlap, st.Overlap);
        EXPECT_EQ(t.Error, st.Error);
        TGleichlaufResult g;
        CalcGleichlauf(sRec.get(), rRec.get(), g, settings);
        EXPECT_EQ(g.Gleichlauf, scan.gleichlauf(at).Gleichlauf);
        TCorResult c;
        CalcCorrelation(sRec.get(), rRec.get(), 2, c);
        const TCorResult sc = scan.correlation(at, 2);
        EXPECT_EQ(c.CCPearson, sc.CCPearson);
        EXPECT_EQ(c.CCSpearman, sc.CCSpearman);
        EXPECT_EQ(c.SegLen, sc.SegLen);
    }
}

// Positions are the sample's end years as the user sees them; without a year 0 the end
// years -1 and 1 are neighbours.
TEST(ScanEngine, EndYearsAcrossYearZero)
{
    const Series sample = wobbly(10, 0, 1, 0);
    auto sRec = oracle::toRecord(sample);
    const TStatSettings noZero;
    TStatSettings withZero;
    withZero.UseYearZero = true;
    // The same series serves as sample and reference; only the year mapping is under test.
    const TCrossdateSeries s(sRec.get(), noZero);
    const TCrossdateScan a(s, s, noZero);
    const TCrossdateScan b(s, s, withZero);
    EXPECT_EQ(a.sampleOffsetForEndYear(1), -8);  // rings -8 .. 1 (internal)
    EXPECT_EQ(a.sampleOffsetForEndYear(-1), -9); // last ring on internal 0, shown -1
    EXPECT_EQ(b.sampleOffsetForEndYear(0), -9);
    EXPECT_EQ(b.sampleOffsetForEndYear(-1), -10);
}

// Workers share one reference: the same positions give the same results on any thread.
TEST(ScanEngine, ConcurrentScansAgree)
{
    const TStatSettings settings;
    auto rRec = oracle::toRecord(wobbly(400, 0, 31, 0));
    const TCrossdateSeries r(rRec.get(), settings);
    std::vector<std::unique_ptr<TRecord>> samples;
    // Records live behind unique_ptr, so their pointers stay valid as samples grows; scans read
    // series only after it is fully built.
    std::vector<TCrossdateSeries> series;
    for (uint32_t k = 0; k < 4; ++k) {
        samples.push_back(oracle::toRecord(wobbly(80, 0, 40 + k, int(k))));
        series.emplace_back(samples.back().get(), settings);
    }
    auto scanAll = [&](size_t k, std::vector<double> &out) {
        const TCrossdateScan scan(series[k], r, settings);
        // For 80-ring samples against 400 reference rings, -80 and 400 are the first positions
        // with no overlap on each side.
        for (int at = -80; at <= 400; ++at) {
            const TTestResult t = scan.tTests(at);
            const TCorResult c = scan.correlation(at, 0);
            // Folding four results into one value per position still makes a change in any of them
            // show.
            out.push_back(t.TTestBP + t.TTestHO + scan.gleichlauf(at).Gleichlauf + c.CCSpearman);
        }
    };
    std::vector<std::vector<double>> alone(4), together(4);
    // Serial runs first, as the baseline for the threaded ones.
    for (size_t k = 0; k < 4; ++k)
        scanAll(k, alone[k]);
    std::vector<std::thread> threads;
    for (size_t k = 0; k < 4; ++k)
        threads.emplace_back(scanAll, k, std::ref(together[k]));
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(alone, together);
}

} // namespace
