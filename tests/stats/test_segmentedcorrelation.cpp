#include "model/dendrodata.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/crossdateseries.h"
#include "stats/crossdatestatistics.h"
#include "stats/segmentedcorrelation.h"
#include "test_multisync_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using multisynctest::cut;
using multisynctest::signal;

std::unique_ptr<TRecord> seriesFrom(int offset, const std::vector<double> &values)
{
    return multisynctest::seriesRecord(offset, values);
}

TCrossdateSeries snapshot(const TRecord *r)
{
    return TCrossdateSeries(r, TStatSettings());
}

using Members = multisynctest::OwnedRecords;

TSegmentedSettings segmentSettings(int length = 50)
{
    TSegmentedSettings s;
    s.SegmentLength = length;
    s.SegmentLag = length / 2;
    return s;
}

std::vector<TCofechaResult> allRows(const TSegmentedCorrelationRun &run)
{
    std::vector<TCofechaResult> rows(size_t(run.size()));
    for (int i = 0; i < run.size(); ++i)
        EXPECT_TRUE(run.row(i, rows[size_t(i)]));
    return rows;
}

} // namespace

TEST(SegmentLayout, ColumnsStartOnMultiplesOfTheLag)
{
    struct Case
    {
        int first, last, length;
        bool yearZero;
        int count;
        std::vector<std::pair<int, int>> columns; // shown start and end of the first ones
    };
    const Case cases[] = {
        {1003, 1180, 50, false, 8, {{1000, 1049}, {1025, 1074}, {1175, 1224}}},
        // Before Christ the start rounds toward zero: the first column starts after the
        // earliest year. Without a year 0 a column across it ends a year later.
        {-37, 30, 50, false, 3, {{-25, 25}, {-1, 49}, {25, 74}}},
        {-37, 30, 50, true, 3, {{-25, 24}, {0, 49}, {25, 74}}},
        {1000, 1009, 20, false, 1, {{1000, 1019}}},
        // No members.
        {100000, -100000, 50, false, 0, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.first << ".." << k.last);
        TSegmentLayout l;
        l.FirstYear = k.first;
        l.LastYear = k.last;
        l.SegmentLength = k.length;
        l.SegmentLag = k.length / 2;
        l.UseYearZero = k.yearZero;
        ASSERT_EQ(l.count(), k.count);
        for (size_t c = 0; c < k.columns.size(); ++c) {
            const int column = c + 1 == k.columns.size() && k.count > 2 ? k.count - 1 : int(c);
            EXPECT_EQ(l.startYear(column), k.columns[c].first);
            EXPECT_EQ(l.endYear(column), k.columns[c].second);
        }
    }
}

// Worked by hand: x = 1..5, y = 2 1 4 3 6. Pearson 10 / sqrt(10 * 14.8), Spearman from the
// rank differences -1 1 -1 1 0: 1 - 6 * 4 / 120.
TEST(SegmentCorrelation, MatchesHandComputedCoefficients)
{
    const auto mean = seriesFrom(10, {1, 2, 3, 4, 5, 9, 9, 9});
    const auto rec = seriesFrom(10, {2, 1, 4, 3, 6});
    TCorResult c;
    ASSERT_TRUE(SegmentCorrelation(snapshot(mean.get()), snapshot(rec.get()), 10, 5, 0, 0, c));
    EXPECT_EQ(c.SegLen, 5);
    EXPECT_NEAR(c.CCPearson, 10 / std::sqrt(148.0), 1e-6);
    EXPECT_NEAR(c.CCSpearman, 0.8, 1e-6);
    EXPECT_GT(c.CCPearsonSig, 0.9f);

    // Only the years where both have rings pair: a window reaching before both gives 4.
    ASSERT_TRUE(SegmentCorrelation(snapshot(mean.get()), snapshot(rec.get()), 7, 7, 0, 0, c));
    EXPECT_EQ(c.SegLen, 4);
    EXPECT_EQ(c.CCPearsonSig, 0.f); // fewer than five pairs are not significant
    EXPECT_EQ(c.CCSpearmanSig, 0.f);

    // No spread in the window, or no common year: no correlation at all.
    EXPECT_FALSE(SegmentCorrelation(snapshot(mean.get()), snapshot(rec.get()), 15, 3, 0, 0, c));
    EXPECT_FALSE(SegmentCorrelation(snapshot(mean.get()), snapshot(rec.get()), 30, 10, 0, 0, c));
}

TEST(SegmentCorrelation, FindsTheBetterShiftAndIgnoresEqualOnes)
{
    const std::vector<double> base = signal(60, 4);
    const auto mean = seriesFrom(100, base);
    // The record holds in each year the ring of the year before: paired one year later
    // (its year y + 1 with the mean's y) it fits perfectly.
    std::vector<double> late(base.begin(), base.begin() + 50);
    const auto rec = seriesFrom(101, late);
    TCorResult c;
    ASSERT_TRUE(SegmentCorrelation(snapshot(mean.get()), snapshot(rec.get()), 105, 40, 0, 0, c));
    EXPECT_EQ(c.OtherPosPearson, 1);
    EXPECT_EQ(c.OtherPosSpearman, 1);
    EXPECT_FLOAT_EQ(c.OtherPosPearsonResult, 1.f);
    EXPECT_LT(c.CCPearson, 0.5f);

    // A straight line correlates perfectly at every shift: none is better.
    std::vector<double> line;
    for (int i = 0; i < 60; ++i)
        line.push_back(10 + i);
    const auto straight = seriesFrom(100, line);
    ASSERT_TRUE(
        SegmentCorrelation(snapshot(straight.get()), snapshot(straight.get()), 110, 30, 0, 0, c));
    EXPECT_EQ(c.OtherPosPearson, NoBetterShift);
    EXPECT_EQ(c.OtherPosSpearman, NoBetterShift);
}

// Six members of one wood; in one of them the rings of 1900..1949 are a year late (a ring
// counted twice before, one missed after). The segment 1900-1949 of that member, and no
// segment of a clean member, reports the shift back.
TEST(SegmentedCorrelation, FindsAPlantedOneYearShiftAtItsSegment)
{
    const std::vector<double> base = signal(260, 17);
    Members m;
    for (int k = 0; k < 6; ++k) {
        std::vector<double> v = cut(base, 0, 200, 70 + unsigned(k));
        if (k == 2)
            for (int y = 1900; y <= 1949; ++y)
                v[size_t(y - 1800)] =
                    base[size_t(y - 1800 - 1)] * v[size_t(y - 1800)] / base[size_t(y - 1800)];
        m.add(seriesFrom(1800, v));
    }
    const TSegmentedCorrelationRun run(m.members, segmentSettings());
    const TSegmentLayout &l = run.layout();
    ASSERT_EQ(l.FirstYear, 1800);
    ASSERT_EQ(l.LastYear, 1999);
    ASSERT_EQ(l.count(), 8);
    const std::vector<TCofechaResult> rows = allRows(run);
    const int planted = 4; // 1900-1949
    ASSERT_EQ(l.startYear(planted), 1900);
    for (int k = 0; k < 6; ++k) {
        const TCofechaResult &r = rows[size_t(k)];
        EXPECT_FALSE(r.Failed);
        EXPECT_GT(r.MVCCPearson, 0.5f);
        // The last column starts less than a lag before the members' end: it is none of
        // theirs.
        EXPECT_FALSE(r.segment(l.count() - 1).valid);
        for (int c = 0; c + 1 < l.count(); ++c) {
            const TSegment s = r.segment(c);
            SCOPED_TRACE(testing::Message() << "member " << k << " column " << c);
            ASSERT_TRUE(s.valid);
            ASSERT_FALSE(s.Failed);
            if (k == 2 && c == planted) {
                EXPECT_EQ(s.OtherPosPearson, 1);
                EXPECT_EQ(s.OtherPosSpearman, 1);
                EXPECT_GT(s.OtherPosPearsonResult, s.Pearson + 0.3f);
            } else if (k != 2) {
                EXPECT_EQ(s.OtherPosPearson, NoBetterShift);
            }
        }
    }
    EXPECT_EQ(rows[2].segment(0).OtherPosPearson, NoBetterShift);
}

TEST(SegmentedCorrelation, SegmentsOfShortMembersEndWithThem)
{
    const std::vector<double> base = signal(300, 23);
    Members m;
    m.add(seriesFrom(1000, cut(base, 0, 201, 1))); // 1000..1200: sets the columns
    m.add(seriesFrom(1010, cut(base, 10, 30, 2))); // 1010..1039
    m.add(seriesFrom(1003, cut(base, 3, 78, 3)));  // 1003..1080
    const TSegmentedCorrelationRun run(m.members, segmentSettings());
    const std::vector<TCofechaResult> rows = allRows(run);

    // Shorter than a segment: one valid column, computed over the 50 years that end with
    // the member, of which its 30 pair.
    EXPECT_EQ(rows[1].FirstSegment, 0);
    ASSERT_EQ(rows[1].Segments.size(), 1u);
    EXPECT_EQ(rows[1].Segments[0].SegLen, 30);
    EXPECT_FALSE(rows[1].segment(1).valid);

    // Columns 1000, 1025 and 1050: the first from the member's first year, the last
    // ending with it, each with 50 pairs.
    ASSERT_EQ(rows[2].Segments.size(), 3u);
    for (const TSegment &s : rows[2].Segments)
        EXPECT_EQ(s.SegLen, 50);
    EXPECT_EQ(rows[2].Segments[2].StartYear, 1050);
}

TEST(SegmentedCorrelation, TwoMembersAndFailedRows)
{
    const std::vector<double> base = signal(200, 2);
    Members two;
    TRecord *a = two.add(seriesFrom(1000, cut(base, 0, 120, 1)));
    TRecord *b = two.add(seriesFrom(1040, cut(base, 40, 120, 2)));
    std::vector<TCofechaResult> rows =
        allRows(TSegmentedCorrelationRun(two.members, segmentSettings()));
    TCorResult ab;
    CalcCorrelation(a, b, 0, ab);
    EXPECT_NEAR(rows[0].MVCCPearson, ab.CCPearson, 1e-6);
    EXPECT_NEAR(rows[1].MVCCSpearman, ab.CCSpearman, 1e-6);

    // Without the middle member the other two share no year: that row fails as a whole
    // and never shows a correlation with any other mean.
    Members apart;
    apart.add(seriesFrom(1000, cut(base, 0, 60, 1)));
    apart.add(seriesFrom(1050, cut(base, 50, 60, 2)));
    apart.add(seriesFrom(1100, cut(base, 100, 60, 3)));
    rows = allRows(TSegmentedCorrelationRun(apart.members, segmentSettings()));
    EXPECT_FALSE(rows[0].Failed);
    EXPECT_TRUE(rows[1].Failed);
    EXPECT_TRUE(rows[1].Segments.empty());
    EXPECT_EQ(rows[1].MVCCPearson, 0.f);
    EXPECT_FALSE(rows[2].Failed);

    // A stretch without spread: that segment is computed but has no value.
    std::vector<double> flat = cut(base, 0, 120, 5);
    for (int i = 50; i < 120; ++i)
        flat[size_t(i)] = 100;
    Members f;
    f.add(seriesFrom(1000, cut(base, 0, 120, 4)));
    f.add(seriesFrom(1000, flat));
    f.add(seriesFrom(1000, cut(base, 0, 120, 6)));
    rows = allRows(TSegmentedCorrelationRun(f.members, segmentSettings()));
    EXPECT_FALSE(rows[1].segment(0).Failed);
    EXPECT_TRUE(rows[1].segment(2).valid);
    EXPECT_TRUE(rows[1].segment(2).Failed); // 1050-1099
}

TEST(SegmentedCorrelation, NoMembersGiveNoColumns)
{
    const TSegmentedCorrelationRun run({}, segmentSettings());
    EXPECT_EQ(run.size(), 0);
    EXPECT_EQ(run.layout().count(), 0);
}
