/*
 * Tests cutting a record down to the rings between a left and a right marker, including the
 * section records split off at each cut end. cutSeries gives every ring the value of its 1-based
 * index and the info text "i" plus its 0-based index, so the first value left after a cut shows
 * which ring now leads. The parameterized cases list markers with the length, years and sections
 * each cut should leave. The rule tests cover sapwood and pith, the version copy, cuts that change
 * nothing, and the clamping of markers. Each test resets the globals first.
 */
#include "model/globals.h"
#include "model/record.h"
#include "model/recordcut.h"
#include "model/recordtools.h"
#include "model/yearrule.h"

#include <gtest/gtest.h>

namespace {

// A series of n rings valued 1, 2, ..., n whose first ring stands on the shown year
// `firstYear`, with a sapwood count.
std::unique_ptr<TRecord> cutSeries(int n, int firstYear, int sapwood = 0)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = QStringLiteral("K1");
    EnsureRecordGUID(r.get());
    for (int i = 0; i < n; ++i)
        r->AddYear(float(i + 1), 1, 0, 0, QStringLiteral("i%1").arg(i), true);
    // SetDate takes the last year, so the first year is counted forward across the missing year 0.
    // For example, 10 rings from -5 end in 5.
    r->DData()->SetDate(yearrule::addYears(firstYear, n - 1, false));
    r->DData()->SapWood = sapwood;
    r->DData()->Pith = true;
    return r;
}

struct CutCase
{
    const char *name;
    int n, firstYear;
    bool cutLeft;
    int left;
    bool cutRight;
    int right;
    int expectFirstValue, expectLength, expectStart, expectEnd;
    // The section fields name the length and first year of each split-off section.
    int leftSectionLength, leftSectionStart;   // 0: none
    int rightSectionLength, rightSectionStart; // 0: none
};

} // namespace

class RecordCutTest : public ::testing::TestWithParam<CutCase>
{
protected:
    void SetUp() override { Globals().reset(); }
};

TEST_P(RecordCutTest, KeepsTheRingsBetweenTheMarkersInPlace)
{
    const CutCase &c = GetParam();
    auto r = cutSeries(c.n, c.firstYear, 25);
    TCutRequest request;
    request.cutLeft = c.cutLeft;
    request.left = c.left;
    request.cutRight = c.cutRight;
    request.right = c.right;
    // With no version copy, the cut changes the record's only version in place.
    request.versionCopy = false;
    TCutResult result = CutRecord(*r, request);
    ASSERT_TRUE(result.cut);
    const TDendroData *d = r->DData();
    EXPECT_TRUE(d->listsConsistent());
    EXPECT_EQ(d->length(), c.expectLength);
    // In LeftAt10 the ring at index 10 has value 11 and info "i10", so it becomes the first ring.
    EXPECT_EQ(d->Data[0], c.expectFirstValue);
    EXPECT_EQ(d->Info.first(), QStringLiteral("i%1").arg(c.expectFirstValue - 1));
    EXPECT_EQ(d->GetStartYear(), c.expectStart);
    EXPECT_EQ(d->Date(), c.expectEnd);
    EXPECT_EQ(d->Descriptor, QStringLiteral("Modified [Cut]"));
    EXPECT_FALSE(d->UseMarker);
    ASSERT_EQ(result.leftSection != nullptr, c.leftSectionLength > 0);
    if (result.leftSection) {
        const TDendroData *s = result.leftSection->DData();
        EXPECT_EQ(result.leftSection->Keycode, QStringLiteral("K1_LEFTSECTION"));
        EXPECT_NE(result.leftSection->GUID, r->GUID);
        EXPECT_EQ(s->length(), c.leftSectionLength);
        EXPECT_EQ(s->GetStartYear(), c.leftSectionStart);
        // The left section ends on the ring at which the kept series begins.
        EXPECT_EQ(s->Data[s->length() - 1], d->Data[0]) << "the cut ring belongs to both";
        EXPECT_TRUE(s->listsConsistent());
    }
    ASSERT_EQ(result.rightSection != nullptr, c.rightSectionLength > 0);
    if (result.rightSection) {
        const TDendroData *s = result.rightSection->DData();
        EXPECT_EQ(result.rightSection->Keycode, QStringLiteral("K1_RIGHTSECTION"));
        EXPECT_EQ(s->length(), c.rightSectionLength);
        EXPECT_EQ(s->GetStartYear(), c.rightSectionStart);
        EXPECT_EQ(s->Data[0], d->Data[d->length() - 1]);
    }
}

// AcrossYearZero runs -5 to -1 and then 1 to 5. Markers 3 and 7 keep years -2 to 3, five rings
// whose first value is 4. The left section holds rings 0 to 3 (four rings from -5), and the right
// section holds rings 7 to 9 (three rings from 3).
INSTANTIATE_TEST_SUITE_P(
    Markers, RecordCutTest,
    ::testing::Values(
        CutCase{"LeftAt10", 100, 1500, true, 10, false, 0, 11, 90, 1510, 1599, 11, 1500, 0, 0},
        CutCase{"RightAt89", 100, 1500, false, 0, true, 89, 1, 90, 1500, 1589, 0, 0, 11, 1589},
        CutCase{"BothEnds", 100, 1500, true, 10, true, 89, 11, 80, 1510, 1589, 11, 1500, 11,
                1589},
        // A right cut at ring 0 keeps the first ring alone; the right section is the whole
        // series.
        CutCase{"RightAtRingZero", 100, 1500, false, 0, true, 0, 1, 1, 1500, 1500, 0, 0, 100,
                1500},
        // Equal markers keep the one ring; both sections hold it.
        CutCase{"EqualMarkers", 20, 1500, true, 7, true, 7, 8, 1, 1507, 1507, 8, 1500, 13, 1507},
        // A left marker past the right one stops at it.
        CutCase{"LeftPastRight", 20, 1500, true, 15, true, 7, 8, 1, 1507, 1507, 8, 1500, 13,
                1507},
        // Years run across the missing year 0: -5 ... 5 (no year 0) is 10 rings.
        CutCase{"AcrossYearZero", 10, -5, true, 3, true, 7, 4, 5, -2, 3, 4, -5, 3, 3}),
    [](const ::testing::TestParamInfo<CutCase> &info) { return std::string(info.param.name); });

TEST(RecordCutRules, SapwoodPithAndVersionCopy)
{
    Globals().reset();
    auto r = cutSeries(100, 1500, 25);
    TCutRequest right;
    right.cutRight = true;
    right.right = 89;
    CutRecord(*r, right);
    // Cutting at ring 89 removes the last 10 rings, so the 25 sapwood rings drop to 15.
    EXPECT_EQ(r->DData()->SapWood, 15);
    EXPECT_TRUE(r->DData()->Pith) << "cutting only at the right keeps the pith";
    ASSERT_EQ(r->versionCount(), 2);
    EXPECT_EQ(r->ActiveData, 1);
    EXPECT_EQ(r->version(0)->length(), 100) << "the original version stays whole";

    auto small = cutSeries(100, 1500, 5);
    CutRecord(*small, right);
    // Five sapwood rings minus the ten cut off stop at 0 rather than going negative.
    EXPECT_EQ(small->DData()->SapWood, 0);
    // A cut at ring 0 takes 99 rings off the right, the sapwood with them.
    auto atZero = cutSeries(100, 1500, 25);
    right.right = 0;
    CutRecord(*atZero, right);
    EXPECT_EQ(atZero->DData()->SapWood, 0);

    auto left = cutSeries(100, 1500, 25);
    TCutRequest leftOnly;
    leftOnly.cutLeft = true;
    leftOnly.left = 10;
    leftOnly.keepLeft = false;
    const TCutResult result = CutRecord(*left, leftOnly);
    EXPECT_EQ(left->DData()->SapWood, 25);
    // A cut on the left removes the first ring, so the pith goes. With `keepLeft` off, no left
    // section is made.
    EXPECT_FALSE(left->DData()->Pith);
    EXPECT_EQ(result.leftSection, nullptr);

    // Nothing ticked, nothing there or no ring that would go: nothing happens, not even a
    // version copy.
    auto untouched = cutSeries(10, 1500);
    EXPECT_FALSE(CutRecord(*untouched, TCutRequest{}).cut);
    TCutRequest atTheEnds;
    atTheEnds.cutLeft = true;
    atTheEnds.left = 0;
    atTheEnds.cutRight = true;
    atTheEnds.right = 9;
    // The markers already sit on the first and last rings, so nothing would be removed.
    EXPECT_FALSE(CutsRings(atTheEnds, 10));
    EXPECT_FALSE(CutRecord(*untouched, atTheEnds).cut);
    EXPECT_EQ(untouched->versionCount(), 1);
    EXPECT_EQ(untouched->DData()->Descriptor, QStringLiteral("Original data"));
    TRecord empty;
    EXPECT_FALSE(CutRecord(empty, leftOnly).cut);
}

TEST(RecordCutRules, EffectiveRange)
{
    TCutRequest q;
    q.cutLeft = true;
    q.left = 50;
    q.cutRight = true;
    q.right = 0;
    // The left marker of 50 is pulled back to the right marker at 0, and that single ring still
    // counts as a cut.
    EXPECT_EQ(EffectiveCutRange(q, 10).left, 0);
    EXPECT_EQ(EffectiveCutRange(q, 10).right, 0);
    EXPECT_TRUE(CutsRings(q, 10));
    q.right = 50;
    // A right marker past the end is clamped to the last index, 9.
    EXPECT_EQ(EffectiveCutRange(q, 10).right, 9);
    q.right = 4;
    // The left marker is held at the right marker, 4.
    EXPECT_EQ(EffectiveCutRange(q, 10).left, 4);
    q.left = -3;
    EXPECT_EQ(EffectiveCutRange(q, 10).left, 0);
    q.cutRight = false;
    // With no right cut, the range runs to the last ring.
    EXPECT_EQ(EffectiveCutRange(q, 10).right, 9);
}
