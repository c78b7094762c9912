/*
 * Checks how records are shifted in time: MoveDelta turns an old and a new end year into an offset
 * change, and MoveRecord applies a shift to a record in a project. Each test builds a fresh
 * MoveFixture, a small project tree whose records and mean values start at known offsets. The
 * expectations show which records move along, which stay put and which moves are refused. Moves
 * that succeed return true and change DData()->Offset; refused moves return false and leave it
 * unchanged.
 */
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordmove.h"
#include "model/recordtree.h"

#include <gtest/gtest.h>

namespace {

// Builds a record of `length` rings with widths 100, 101, … and the given offset, so each test can
// read a move off the offset alone.
std::unique_ptr<TRecord> series(const QString &code, int offset, int length = 5)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (int i = 0; i < length; ++i)
        r->AddYear(float(100 + i), 1, 0, 0, QString(), false);
    r->DData()->Offset = offset;
    return r;
}

// project
//  ├ outer (shown through its mean value)
//  │  ├ a (undated)
//  │  ├ b (dated)
//  │  ├ inner (shown through its mean value)
//  │  │  └ c
//  │  └ plain (a group without mean value)
//  │     └ d
//  └ loose
struct MoveFixture
{
    TProject project;
    TRecordTree &tree = project.Tree();
    TGroup *outer = nullptr;
    TGroup *inner = nullptr;
    TRecord *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *loose = nullptr;

    // Outer and inner get five-ring mean values at offset 1950 and are switched to show through
    // them with showGroupAs. The plain group gets neither, which is what the plain-group check
    // below relies on.
    MoveFixture()
    {
        TTreeNode *nOuter = tree.AddItem(tree.root(), std::make_unique<TGroup>());
        outer = GetNodeObjectAs<TGroup>(nOuter);
        a = add(nOuter, series("a", 1900));
        b = add(nOuter, series("b", 1910));
        b->DData()->Dated = true;
        TTreeNode *nInner = tree.AddItem(nOuter, std::make_unique<TGroup>());
        inner = GetNodeObjectAs<TGroup>(nInner);
        c = add(nInner, series("c", 1920));
        TTreeNode *nPlain = tree.AddItem(nOuter, std::make_unique<TGroup>());
        d = add(nPlain, series("d", 1930));
        loose = add(tree.root(), series("loose", 1800));
        for (TGroup *g : {outer, inner}) {
            for (int i = 0; i < 5; ++i)
                g->MeanValue->AddYear(100, 1, 0, 0, QString(), false);
            g->MeanValue->DData()->Offset = 1950;
            tree.showGroupAs(g, true);
        }
    }
    // Adds the record under the given node and returns the tree's own TRecord, so the fixture
    // keeps raw pointers while the tree owns the objects.
    TRecord *add(TTreeNode *under, std::unique_ptr<TRecord> r)
    {
        return GetNodeObjectAs<TRecord>(tree.AddItem(under, std::move(r)));
    }
};

} // namespace

// Without year zero, going from 3 to -5 passes 2, 1, -1, -2, -3, -4, -5, which is 7 steps, so the
// delta is -7. With year zero it is -8. Likewise -1 to 1 is a single step.
TEST(RecordMove, DeltaFromANewEndYearSkipsTheMissingYearZero)
{
    struct Case
    {
        int date, newDate;
        bool yearZero;
        int delta;
    };
    const Case cases[] = {
        {3, -5, false, -7},       {3, -5, true, -8},  {-5, 3, false, 7},   {-1, 1, false, 1},
        {1950, 1940, false, -10}, {10, 10, false, 0}, {-10, -3, false, 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MoveDelta(c.date, c.newDate, c.yearZero), c.delta)
            << c.date << " -> " << c.newDate << " yearZero " << c.yearZero;
}

TEST(RecordMove, ToANewDateWithoutYearZero)
{
    MoveFixture f;
    f.loose->DData()->SetDate(3, false);
    const int before = f.loose->DData()->Offset;
    // The shift argument is 0 and the new date is -5. The expected result shows the move taken
    // from the date: MoveDelta(3, -5, false) = -7 is subtracted from the offset.
    EXPECT_TRUE(MoveRecord(f.project, f.loose, 0, -5, false));
    EXPECT_EQ(f.loose->DData()->Offset, before - 7);
    EXPECT_EQ(f.loose->DData()->Date(false), -5);
}

TEST(RecordMove, AMeanValueTakesItsUndatedMembersAndSubMeansAlong)
{
    MoveFixture f;
    TRecord *outerMean = f.outer->MeanValue.get();
    TRecord *innerMean = f.inner->MeanValue.get();
    // A shift of 4 moves the outer mean from 1950 to 1954 and undated a from 1900 to 1904. The
    // inner group shows through its mean, so that mean and its member c move as well. Dated b,
    // plain's d and the loose record keep their offsets.
    EXPECT_TRUE(MoveRecord(f.project, outerMean, 4, 0, false));
    EXPECT_EQ(outerMean->DData()->Offset, 1954);
    EXPECT_EQ(f.a->DData()->Offset, 1904);
    EXPECT_EQ(f.b->DData()->Offset, 1910) << "dated members stay";
    EXPECT_EQ(innerMean->DData()->Offset, 1954);
    EXPECT_EQ(f.c->DData()->Offset, 1924) << "a sub-mean brings its own members";
    EXPECT_EQ(f.d->DData()->Offset, 1930) << "groups without mean value are not touched";
    EXPECT_EQ(f.loose->DData()->Offset, 1800);
}

TEST(RecordMove, DatedSampleAndCheckedMembersRefuse)
{
    MoveFixture f;
    // A dated sample stays.
    f.project.Sample = f.loose;
    f.loose->DData()->Dated = true;
    // The sample is refused while it is dated. Once it is undated, the same record moves by -2, to
    // 1798.
    EXPECT_FALSE(MoveRecord(f.project, f.loose, 5, 0, false));
    EXPECT_EQ(f.loose->DData()->Offset, 1800);
    // A checked member of a dynamic mean value stays, dated or not.
    f.a->Node->checked = true;
    // a is undated, yet a checked node under a mean value is still refused.
    EXPECT_FALSE(MoveRecord(f.project, f.a, 5, 0, false));
    EXPECT_EQ(f.a->DData()->Offset, 1900);
    // An undated sample moves; a dated record that is not the sample is left alone too.
    f.loose->DData()->Dated = false;
    EXPECT_TRUE(MoveRecord(f.project, f.loose, -2, 0, false));
    EXPECT_EQ(f.loose->DData()->Offset, 1798);
    // b is dated but is not the sample, and it is refused as well, so being dated blocks a move
    // even outside the sample role.
    EXPECT_FALSE(MoveRecord(f.project, f.b, 3, 0, false));
    EXPECT_EQ(f.b->DData()->Offset, 1910);
}
