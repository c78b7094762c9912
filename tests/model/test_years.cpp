#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/record.h"
#include "model/yearrule.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TDendroData> versionOf(int rings, int offset)
{
    auto d = std::make_unique<TDendroData>();
    for (int i = 0; i < rings; ++i)
        d->appendRing(100 + i);
    d->Offset = offset;
    return d;
}

} // namespace

// Offsets, lengths and the shown years they must give, with UseYearZero off and on.
struct YearCase
{
    int rings;
    int offset;
    bool yearZero;
    int date;
    int startYear;
};

void PrintTo(const YearCase &c, std::ostream *os)
{
    *os << c.rings << " rings at " << c.offset << (c.yearZero ? " (year 0 shown)" : "");
}

class YearRule : public ::testing::TestWithParam<YearCase>
{
};

TEST_P(YearRule, DateStartYearAndRoundTrip)
{
    const YearCase c = GetParam();
    TDendroData d;
    for (int i = 0; i < c.rings; ++i)
        d.appendRing(50);
    d.Offset = c.offset;
    EXPECT_EQ(d.Date(c.yearZero), c.date);
    EXPECT_EQ(d.GetStartYear(c.yearZero), c.startYear);
    // Setting the date it reads must give back the same offset.
    d.Offset = 12345;
    d.SetDate(c.date, c.yearZero);
    EXPECT_EQ(d.Offset, c.offset);
    EXPECT_EQ(d.Date(c.yearZero), c.date);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, YearRule,
    ::testing::Values(
        // UseYearZero off: no year 0 on the shown calendar.
        YearCase{10, -4, false, 5, -5},   // crosses year 0: internal -4..5
        YearCase{10, -20, false, -12, -21}, // internal -20..-11
        YearCase{10, 1, false, 10, 1},
        YearCase{10, 0, false, 9, -1},
        YearCase{1, 0, false, -1, -1},    // one ring in internal 0 = 1 BC
        YearCase{5, -4, false, -1, -5},   // ends on internal 0
        YearCase{5, -3, false, 1, -4},    // ends on internal 1 = AD 1
        YearCase{300, 1701, false, 2000, 1701},
        // UseYearZero on: shown = internal.
        YearCase{10, -4, true, 5, -4},
        YearCase{10, -20, true, -11, -20},
        YearCase{5, -4, true, 0, -4},
        YearCase{1, 0, true, 0, 0}));

TEST(YearRule, DateAtIndexStepsOverYearZero)
{
    auto v = versionOf(6, -2); // StartYear -3 with UseYearZero off
    TDendroData &d = *v;
    ASSERT_EQ(d.GetStartYear(false), -3);
    const int expectedOff[] = {-3, -2, -1, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d.GetDateAtIndex(i, false), expectedOff[i]) << "index " << i;
    // With the year 0 shown, the indexes simply count on.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d.GetDateAtIndex(i, true), -2 + i);
}

TEST(YearRule, ShownAndInternalConversions)
{
    EXPECT_EQ(yearrule::shownFromInternal(0, false), -1);
    EXPECT_EQ(yearrule::shownFromInternal(1, false), 1);
    EXPECT_EQ(yearrule::shownFromInternal(-1, false), -2);
    EXPECT_EQ(yearrule::internalFromShown(-1, false), 0);
    EXPECT_EQ(yearrule::internalFromShown(0, false), 0); // a year 0 typed in means internal 0
    EXPECT_EQ(yearrule::internalFromShown(1, false), 1);
    EXPECT_EQ(yearrule::addYears(-1, 1, false), 1);
    EXPECT_EQ(yearrule::addYears(1, -1, false), -1);
    EXPECT_EQ(yearrule::addYears(-1, 1, true), 0);
    for (int y = -50; y <= 50; ++y) {
        EXPECT_EQ(yearrule::internalFromShown(yearrule::shownFromInternal(y, false), false), y);
        EXPECT_EQ(yearrule::internalFromShown(yearrule::shownFromInternal(y, true), true), y);
    }
}
