#include "base/progress.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/record.h"
#include "stats/meanvalue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

// A member record: ring values from internal year `offset`, replication and rising
// counts per ring as a measured series carries them (1 each) unless given.
std::unique_ptr<TRecord> member(int offset, const std::vector<double> &values,
                                const std::vector<int> &members = {},
                                const QString &waney = QString())
{
    auto r = std::make_unique<TRecord>();
    TDendroData *v = r->DData();
    for (size_t i = 0; i < values.size(); ++i)
        v->appendRing(values[i], members.empty() ? 1 : members[i], 1, values[i] / 2, QString());
    v->Offset = offset;
    r->Waldkante = waney;
    return r;
}

struct MeanFixture
{
    std::vector<std::unique_ptr<TRecord>> owned;
    QList<TRecord *> list;
    TRecord mean;

    TRecord *add(std::unique_ptr<TRecord> r)
    {
        list.append(r.get());
        owned.push_back(std::move(r));
        return list.back();
    }
    TDendroData *out() { return mean.version(0); }
};

// The build as the year-by-year rules state it: an independent oracle for the
// member-by-member build of the program.
struct OracleYear
{
    double data = 0, median = 0, lateWood = 0, minimum = 0, maximum = 0;
    int members = 0, ascending = 0;
};

OracleYear oracleYear(const QList<TRecord *> &list, int year, bool chrono)
{
    OracleYear y;
    double sum = 0, lw = 0;
    int m = 0, asc = 0;
    std::vector<double> vals;
    for (TRecord *r : list) {
        TDendroData *v = r->DData();
        int lo = v->Offset + (v->FirstValidRing() >= 1 ? v->FirstValidRing() : 0);
        int hi =
            v->LastValidRing() >= 1 ? v->Offset + v->LastValidRing() : v->Offset + v->length() - 1;
        if (year < lo || year > hi)
            continue;
        int i = year - v->Offset;
        double x = v->Data[i];
        if (x == 0)
            continue;
        vals.push_back(x);
        m += v->Members[i];
        sum += x * v->Members[i];
        lw += v->LateWood[i] * v->Members[i];
        if (i < 2)
            asc += 1;
        else if (x > v->Data[i - 1])
            asc += v->Ascending[i];
    }
    if (vals.size() >= 2) {
        y.minimum = *std::min_element(vals.begin(), vals.end());
        y.maximum = *std::max_element(vals.begin(), vals.end());
    } else if (vals.empty()) {
        y.minimum = 1000000;
        y.maximum = -1000000;
    }
    std::sort(vals.begin(), vals.end());
    if (!vals.empty())
        y.median = vals.size() % 2 ? vals[vals.size() / 2]
                                   : (vals[vals.size() / 2 - 1] + vals[vals.size() / 2]) / 2;
    if (m >= 1) {
        y.data = sum / m;
        y.lateWood = lw / m;
        y.members = chrono ? m : 1;
        y.ascending = chrono ? asc : 1;
    } else {
        y.median = 0;
    }
    return y;
}

} // namespace

class MeanValue : public ::testing::Test
{
protected:
    void SetUp() override { Globals().reset(); }
};

// Weighted by replication versus median, for a plain mean and a chronology.
TEST_F(MeanValue, WeightsMembersByReplicationOrTakesTheMedian)
{
    struct Case
    {
        bool median;
        bool chrono;
        double data;
        int members;
    };
    for (const Case c : {Case{false, false, 17.5, 1}, Case{false, true, 17.5, 4},
                         Case{true, false, 15, 1}, Case{true, true, 15, 4}}) {
        MeanFixture f;
        f.add(member(100, {10, 10, 10}));
        f.add(member(100, {20, 20, 20}, {3, 3, 3}));
        f.mean.IsMedian = c.median;
        ASSERT_EQ(BuildMeanValue(f.list, &f.mean, c.chrono, nullptr, false), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(f.out()->Data[i], c.data) << c.median << c.chrono;
            EXPECT_DOUBLE_EQ(f.out()->BackupData[i], c.data);
            EXPECT_EQ(f.out()->Members[i], c.members);
        }
        // Late wood is weighted like the rings: (5·1 + 10·3) / 4.
        EXPECT_DOUBLE_EQ(f.out()->LateWood[0], 8.75);
        EXPECT_EQ(f.out()->Offset, 100);
        EXPECT_EQ(f.out()->Descriptor, "Dynamic MV");
        EXPECT_TRUE(f.mean.ValidMV);
        EXPECT_EQ(f.mean.IsChrono, c.chrono);
        EXPECT_TRUE(f.out()->listsConsistent());
    }
}

// Replication, range and missing rings over members that start and end apart.
TEST_F(MeanValue, ReplicationRangeAndMissingRings)
{
    MeanFixture f;
    f.add(member(10, {10, 20, 30, 40}));       // years 10..13
    f.add(member(12, {50, 0, 70}, {2, 2, 2})); // years 12..14, year 13 missing
    ASSERT_EQ(BuildMeanValue(f.list, &f.mean, true, nullptr, false), 5);
    const TDendroData *v = f.out();
    const std::vector<double> data{10, 20, (30 + 100) / 3.0, 40, 70};
    const std::vector<int> members{1, 1, 3, 1, 2};
    const std::vector<double> minimum{0, 0, 30, 0, 0};
    const std::vector<double> maximum{0, 0, 50, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(v->Data[i], data[size_t(i)], 1e-12) << i;
        EXPECT_EQ(v->Members[i], members[size_t(i)]) << i;
        EXPECT_EQ(v->Minimum[i], minimum[size_t(i)]) << i;
        EXPECT_EQ(v->Maximum[i], maximum[size_t(i)]) << i;
    }
}

// Rising counts and the pointer-year percentages, with halves rounded to even.
TEST_F(MeanValue, AscendingAndWeiserPercentages)
{
    // Eight members over three years: the first two rings of each count as rising; in
    // the third year 3 of 8 rise, so the majority (5 falling) is 62.5 % -> 62.
    MeanFixture f;
    for (int k = 0; k < 8; ++k)
        f.add(member(0, {50, 50, k < 3 ? 60.0 : 40.0}));
    ASSERT_EQ(BuildMeanValue(f.list, &f.mean, true, nullptr, false), 3);
    EXPECT_EQ(f.out()->Ascending[0], 8);
    EXPECT_EQ(f.out()->Ascending[2], 3);
    EXPECT_EQ(f.out()->Weiser[0], 100);
    EXPECT_EQ(f.out()->Weiser[2], 62);
    EXPECT_TRUE(f.mean.IsChrono);

    // Exactly half rising is 50 %; a replication below the minimum gives 0.
    struct Case
    {
        int members, ascending, minimal, weiser;
    };
    for (const Case c : {Case{4, 2, 4, 50}, Case{5, 4, 4, 80}, Case{5, 1, 4, 80}, Case{3, 3, 4, 0},
                         Case{3, 3, 3, 100}, Case{8, 5, 4, 62}}) {
        TRecord m;
        m.DData()->appendRing(100, c.members, c.ascending);
        CalcWeiser(&m, c.minimal);
        EXPECT_EQ(m.DData()->Weiser[0], c.weiser) << c.members << "/" << c.ascending;
    }
}

TEST_F(MeanValue, PlainMeanHasNoPointerYears)
{
    MeanFixture f;
    for (int k = 0; k < 6; ++k)
        f.add(member(0, {10.0 + k, 12, 9, 15}));
    ASSERT_EQ(BuildMeanValue(f.list, &f.mean, false, nullptr, false), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.out()->Members[i], 1);
        EXPECT_EQ(f.out()->Ascending[i], 1);
        EXPECT_EQ(f.out()->Weiser[i], 0);
    }
    EXPECT_FALSE(f.mean.IsChrono);
}

// Members that fall apart are refused unless sparse means are allowed.
TEST_F(MeanValue, GapCheck)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, int>> spans; // offset, length
        bool gap;
    };
    const std::vector<Case> cases{
        {"one member", {{0, 5}}, false},
        {"overlapping chain", {{0, 5}, {4, 5}, {8, 5}}, false},
        {"two apart", {{0, 5}, {10, 5}}, true},
        {"touching without a common year", {{0, 5}, {5, 5}}, true},
        {"two clusters that do not meet", {{0, 5}, {2, 5}, {20, 5}, {22, 5}}, true},
        {"clusters bridged by a third", {{0, 5}, {20, 5}, {3, 20}}, false},
    };
    for (const Case &c : cases) {
        MeanFixture f;
        for (auto [offset, length] : c.spans)
            f.add(member(offset, std::vector<double>(size_t(length), 10.0)));
        EXPECT_EQ(HasIsolatedRecord(f.list), c.gap) << c.name;
        // A previous mean stays when the build is refused.
        f.out()->appendRing(42);
        f.mean.ValidMV = true;
        const int result = BuildMeanValue(f.list, &f.mean, true, nullptr, false);
        if (c.gap) {
            EXPECT_EQ(result, MeanValueHasGap) << c.name;
            EXPECT_FALSE(f.mean.ValidMV);
            ASSERT_EQ(f.out()->length(), 1);
            EXPECT_EQ(f.out()->Data[0], 42);
        } else {
            EXPECT_GT(result, 0) << c.name;
        }
    }
}

TEST_F(MeanValue, SparseMeanFillsTheGapWithMissingRings)
{
    MeanFixture f;
    f.add(member(0, {10, 10}));
    f.add(member(4, {20, 20}));
    TMeanValueSettings sparse;
    sparse.AllowSparseMV = true;
    ASSERT_EQ(BuildMeanValue(f.list, &f.mean, true, nullptr, false, sparse), 6);
    for (int i : {2, 3}) {
        EXPECT_EQ(f.out()->Data[i], 0);
        EXPECT_EQ(f.out()->Members[i], 0);
        EXPECT_EQ(f.out()->Minimum[i], 1000000);
        EXPECT_EQ(f.out()->Maximum[i], -1000000);
    }
    EXPECT_EQ(f.out()->Data[4], 20);
}

// Valid-ring markers narrow what a member adds, whether or not it shows them; a marker
// past the end of the series is held to its last ring.
TEST_F(MeanValue, MarkersNarrowTheMembers)
{
    MeanFixture f;
    TRecord *a = f.add(member(0, {10, 20, 30, 40, 50}));
    a->DData()->SetFirstAndLastValidRing(1, 3);
    a->DData()->UseMarker = false;
    TRecord *b = f.add(member(2, {60, 60, 60}));
    b->DData()->fLastValidRing = 9;
    ASSERT_EQ(BuildMeanValue(f.list, &f.mean, true, nullptr, false), 4);
    EXPECT_EQ(f.out()->Offset, 1);
    EXPECT_DOUBLE_EQ(f.out()->Data[0], 20);
    EXPECT_DOUBLE_EQ(f.out()->Data[1], 45);
    EXPECT_DOUBLE_EQ(f.out()->Data[3], 60);
}

TEST_F(MeanValue, WaneyEdge)
{
    struct Case
    {
        const char *name;
        QString a, b;
        int lengthB;
        bool groupUses;
        QString expected;
    };
    const std::vector<Case> cases{
        {"same text, same end", "WK", "WK", 5, true, "WK"},
        {"letter case differs", "WK", "wk", 5, true, "Waney edge?"},
        {"one ends early", "WK", "WK", 4, true, ""},
        {"early one without edge", "WK", "", 4, true, "WK"},
        {"group ignores it", "WK", "WK", 5, false, "old"},
    };
    for (const Case &c : cases) {
        MeanFixture f;
        f.add(member(0, std::vector<double>(5, 10.0), {}, c.a));
        f.add(member(0, std::vector<double>(size_t(c.lengthB), 10.0), {}, c.b));
        TGroup group;
        group.UseWaldkante = c.groupUses;
        f.mean.Group = &group;
        f.mean.Waldkante = "old";
        BuildMeanValue(f.list, &f.mean, true, nullptr, false);
        EXPECT_EQ(f.mean.Waldkante, c.expected) << c.name;
        f.mean.Group = nullptr;
    }
}

TEST_F(MeanValue, EmptyMemberListGivesAnEmptyMean)
{
    MeanFixture f;
    f.out()->appendRing(5);
    EXPECT_EQ(BuildMeanValue(f.list, &f.mean, true, nullptr, true), 0);
    EXPECT_EQ(f.out()->length(), 0);
    EXPECT_TRUE(f.mean.ValidMV);
    EXPECT_TRUE(f.mean.MemberList.isEmpty());
}

TEST_F(MeanValue, MergesRingInfosOnce)
{
    MeanFixture f;
    for (const char *text : {"frost", "", "scar", "frost"}) {
        TRecord *r = f.add(member(0, {10, 10}));
        r->DData()->Info[1] = QString::fromLatin1(text);
    }
    BuildMeanValue(f.list, &f.mean, true, nullptr, true);
    EXPECT_EQ(f.out()->Info[1], "frost scar");
    EXPECT_EQ(f.out()->Info[0], "");
    BuildMeanValue(f.list, &f.mean, true, nullptr, false);
    EXPECT_EQ(f.out()->Info[1], "");
}

// Members on both sides of year 0: internal years run on without a break, the shown
// calendar skips the year 0.
TEST_F(MeanValue, MeanCrossingYearZero)
{
    MeanFixture f;
    f.add(member(-3, {10, 20, 30, 40, 50, 60})); // internal -3..2
    f.add(member(0, {30, 30, 30, 30}));          // internal 0..3
    ASSERT_EQ(BuildMeanValue(f.list, &f.mean, true, nullptr, false), 7);
    EXPECT_EQ(f.out()->Offset, -3);
    EXPECT_DOUBLE_EQ(f.out()->Data[3], 35); // internal 0
    EXPECT_DOUBLE_EQ(f.out()->Data[6], 30);
    EXPECT_EQ(f.out()->GetStartYear(false), -4);
    EXPECT_EQ(f.out()->Date(false), 3);
    EXPECT_EQ(f.out()->OriginalDate, f.out()->Date());
}

TEST_F(MeanValue, ReportsProgress)
{
    MeanFixture f;
    f.add(member(0, {10, 20, 30}));
    f.add(member(1, {10, 20, 30}));
    f.mean.Keycode = "MV1";
    TSilentProgress progress;
    BuildMeanValue(f.list, &f.mean, true, &progress, false);
    EXPECT_EQ(progress.action(), "Refreshing mean value MV1");
    EXPECT_EQ(progress.info(), "Calculating mean value...");
    EXPECT_EQ(progress.position(), 4);
    EXPECT_FALSE(progress.visible());
}

// The member-by-member build against the year-by-year rules, on random members with
// markers, missing rings, sub-means and both mean kinds.
TEST_F(MeanValue, BuildAgreesWithYearByYearRules)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> offset(-60, 60), length(20, 80), value(1, 400), repl(1, 5);
    for (int round = 0; round < 60; ++round) {
        MeanFixture f;
        const int count = 2 + round % 7;
        for (int k = 0; k < count; ++k) {
            std::vector<double> values(size_t(length(rng)));
            std::vector<int> members(values.size());
            for (size_t i = 0; i < values.size(); ++i) {
                values[i] = value(rng) % 13 == 0 ? 0 : value(rng);
                members[i] = round % 2 ? repl(rng) : 1;
            }
            TRecord *r = f.add(member(offset(rng), values, members));
            if (k % 3 == 1)
                r->DData()->SetFirstAndLastValidRing(3, int(values.size()) - 4);
            // Late wood even at missing rings, where it must not count.
            for (int i = 0; i < r->DData()->length(); ++i) {
                r->DData()->Ascending.PutItem(i, repl(rng) % 2);
                r->DData()->LateWood.PutItem(i, repl(rng) * 3.3);
            }
        }
        const bool chrono = round % 3 != 0;
        f.mean.IsMedian = round % 4 == 0;
        TMeanValueSettings sparse;
        sparse.AllowSparseMV = true;
        const int years = BuildMeanValue(f.list, &f.mean, chrono, nullptr, false, sparse);
        ASSERT_EQ(years, f.out()->length());
        for (int i = 0; i < years; ++i) {
            const int year = f.out()->Offset + i;
            const OracleYear o = oracleYear(f.list, year, chrono);
            // The same additions in the same order: equal to the last bit.
            EXPECT_EQ(f.out()->Data[i], f.mean.IsMedian ? o.median : o.data) << year;
            EXPECT_EQ(f.out()->Members[i], o.members) << year;
            EXPECT_EQ(f.out()->Ascending[i], o.ascending) << year;
            EXPECT_EQ(f.out()->LateWood[i], o.lateWood) << year;
            EXPECT_EQ(f.out()->Minimum[i], o.minimum) << year;
            EXPECT_EQ(f.out()->Maximum[i], o.maximum) << year;
            TYear y;
            CalcMeanYear(f.list, year, false, y, chrono);
            EXPECT_EQ(f.mean.IsMedian ? y.Median : y.Data, f.out()->Data[i]);
        }
    }
}

// A median mean large enough to be shared over worker threads: every year's median as the
// sorted values give it, whether the years are worked on one thread or on several. The
// members are 1- and 2-ring series beside long ones, with missing rings, markers and
// ring widths from a handful of values, so that most years have ties at the middle.
TEST_F(MeanValue, LargeMedianMeanAgreesWithTheSortedValuesOnAnyNumberOfWorkers)
{
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> offset(-200, 200), length(300, 900), pick(0, 5);
    MeanFixture f;
    for (int k = 0; k < 600; ++k) {
        const int n = k % 40 == 0 ? 1 : k % 40 == 1 ? 2 : length(rng);
        std::vector<double> values(static_cast<size_t>(n));
        for (double &x : values)
            x = pick(rng) == 0 ? 0 : 10.0 * pick(rng) + 5; // 0 is a missing ring
        TRecord *r = f.add(member(offset(rng), values));
        if (k % 7 == 3)
            r->DData()->SetFirstAndLastValidRing(11, n - 12);
    }
    f.mean.IsMedian = true;
    TMeanValueSettings settings;
    settings.AllowSparseMV = true;
    std::vector<double> first;
    for (const int workers : {4, 1}) {
        settings.Workers = workers;
        const int years = BuildMeanValue(f.list, &f.mean, true, nullptr, false, settings);
        ASSERT_GT(years, 1000);
        for (int i = 0; i < years; ++i) {
            const int year = f.out()->Offset + i;
            ASSERT_EQ(f.out()->Data[i], oracleYear(f.list, year, true).median)
                << year << " with " << workers << " workers";
        }
        if (first.empty())
            first = f.out()->Data.values();
        else
            EXPECT_EQ(f.out()->Data.values(), first);
    }
}
