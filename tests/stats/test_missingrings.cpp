#include "model/dendrodata.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/missingrings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Rings 10, 20, 30, ... from internal year `offset`, each with its own info text and
// late wood, so that a moved ring is recognised in every list.
std::unique_ptr<TRecord> rings(int offset, int n)
{
    auto r = std::make_unique<TRecord>();
    for (int i = 0; i < n; ++i)
        r->DData()->appendRing(10.0 * (i + 1), 1, 1, i + 0.5, QStringLiteral("r%1").arg(i));
    r->DData()->Offset = offset;
    r->DData()->Descriptor = QStringLiteral("Original data");
    RecalcStatistics(r.get());
    return r;
}

std::vector<double> dataOf(const TRecord *r)
{
    return r->DData()->Data.values();
}

// Everything a step may touch, to see that an undo restores it.
struct State
{
    int versions, active, offset;
    std::vector<double> data, backup, lateWood;
    QStringList info;
    std::vector<int32_t> members;
    QString descriptor;
    bool operator==(const State &) const = default;
};

State stateOf(const TRecord *r)
{
    const TDendroData *v = r->DData();
    return {r->versionCount(),       r->ActiveData,        v->Offset,
            v->Data.values(),        v->BackupData.values(), v->LateWood.values(),
            v->Info,                 v->Members.values(),  v->Descriptor};
}

} // namespace

// A 5-ring series in internal years 10..14 (values 10..50); each step at a year.
TEST(MissingRings, InsertAndDeleteAtAYear)
{
    struct Case
    {
        bool insert;
        int year;
        bool keepStart;
        int offset;
        std::vector<double> data;
        QString descriptorEnd;
    };
    const Case cases[] = {
        // Inside, keeping the start: the later rings move up, the series ends a year later.
        {true, 12, true, 10, {10, 20, 0, 30, 40, 50}, QStringLiteral("I2")},
        // Keeping the end: the series begins a year earlier.
        {true, 12, false, 9, {10, 20, 0, 30, 40, 50}, QStringLiteral("I2")},
        // At the first year keeping the end: a missing ring at the start position.
        {true, 10, false, 9, {0, 10, 20, 30, 40, 50}, QStringLiteral("I0")},
        {false, 12, true, 10, {10, 20, 40, 50}, QStringLiteral("D2")},
        {false, 12, false, 11, {10, 20, 40, 50}, QStringLiteral("D2")},
        {false, 14, true, 10, {10, 20, 30, 40}, QStringLiteral("D4")},
        // Outside: only the date, by a year, and only beyond the kept end.
        {true, 5, true, 11, {10, 20, 30, 40, 50}, QString()},
        {true, 5, false, 10, {10, 20, 30, 40, 50}, QString()},
        {true, 15, false, 9, {10, 20, 30, 40, 50}, QString()},
        {true, 15, true, 10, {10, 20, 30, 40, 50}, QString()},
        {false, 5, true, 9, {10, 20, 30, 40, 50}, QString()},
        {false, 20, false, 11, {10, 20, 30, 40, 50}, QString()},
        {false, 20, true, 10, {10, 20, 30, 40, 50}, QString()},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << (k.insert ? "insert" : "delete") << " at " << k.year
                                        << (k.keepStart ? " keeping start" : " keeping end"));
        auto r = rings(10, 5);
        const bool changed =
            k.insert ? InsertRing(r.get(), k.year, k.keepStart) : DeleteRing(r.get(), k.year,
                                                                             k.keepStart);
        EXPECT_EQ(changed, !k.descriptorEnd.isEmpty());
        EXPECT_EQ(r->DData()->Offset, k.offset);
        EXPECT_EQ(dataOf(r.get()), k.data);
        EXPECT_TRUE(r->DData()->listsConsistent());
        EXPECT_EQ(r->DData()->Descriptor, QStringLiteral("Original data") + k.descriptorEnd);
    }
}

TEST(MissingRings, AnInsertedRingIsMissingInEveryList)
{
    auto r = rings(10, 5);
    ASSERT_TRUE(InsertRing(r.get(), 11, true));
    const TDendroData *v = r->DData();
    EXPECT_EQ(v->BackupData.values()[1], 0.0);
    EXPECT_EQ(v->Info[1], QStringLiteral("Ring inserted"));
    EXPECT_EQ(v->Info[2], QStringLiteral("r1"));
    EXPECT_EQ(v->Members.values()[1], 0);
    EXPECT_EQ(v->LateWood.values()[1], 0.0);
    EXPECT_EQ(v->LateWood.values()[2], 1.5);
    // The statistics skip the missing ring.
    EXPECT_FLOAT_EQ(v->MeanValue, 30.f);
}

// Valid-ring markers stay on their rings.
TEST(MissingRings, MarkersFollowTheirRings)
{
    auto r = rings(10, 8);
    r->DData()->SetFirstAndLastValidRing(2, 5);
    InsertRing(r.get(), 11, true);
    EXPECT_EQ(r->DData()->FirstValidRing(), 3);
    EXPECT_EQ(r->DData()->LastValidRing(), 6);
    DeleteRing(r.get(), 18, true); // after the last valid ring
    EXPECT_EQ(r->DData()->LastValidRing(), 6);
    DeleteRing(r.get(), 10, true);
    EXPECT_EQ(r->DData()->FirstValidRing(), 2);
    EXPECT_EQ(r->DData()->LastValidRing(), 5);
}

// A series across year 0 (internal -3..3, shown -4..3 without a year 0): keeping its end
// it gains a ring at the front and still ends in 3; its first ring lies in 5 BC.
TEST(MissingRings, YearsStayRightAcrossYearZero)
{
    auto r = rings(-3, 7);
    ASSERT_EQ(r->DData()->Date(false), 3);
    ASSERT_EQ(r->DData()->GetStartYear(false), -4);
    TMissingRingSession session(QStringLiteral("{A}"));
    // Shown year -1 is internal 0: ring index 3.
    session.apply({r.get()}, -1, true, false, false);
    EXPECT_EQ(dataOf(r.get()), (std::vector<double>{10, 20, 30, 0, 40, 50, 60, 70}));
    EXPECT_EQ(r->DData()->Date(false), 3);
    EXPECT_EQ(r->DData()->GetStartYear(false), -5);
    session.apply({r.get()}, 1, false, true, false); // internal 1: ring 5 (value 50)
    EXPECT_EQ(dataOf(r.get()), (std::vector<double>{10, 20, 30, 0, 40, 60, 70}));
    EXPECT_EQ(r->DData()->Date(false), 2);
}

TEST(MissingRings, InsertThenUndoRestoresTheSeriesExactly)
{
    for (const bool keepStart : {true, false}) {
        auto a = rings(-3, 7); // across year 0
        auto b = rings(1800, 30);
        const State beforeA = stateOf(a.get());
        const State beforeB = stateOf(b.get());
        TMissingRingSession session(QStringLiteral("{B}"));
        session.apply({a.get(), b.get()}, -2, true, keepStart, false);
        session.apply({a.get(), b.get()}, 1810, false, keepStart, false);
        EXPECT_EQ(a->versionCount(), 3);
        EXPECT_EQ(a->ValidVersionCopy, 0);
        ASSERT_TRUE(session.undo({a.get(), b.get()}));
        EXPECT_EQ(session.steps(), 1);
        EXPECT_EQ(a->versionCount(), 2);
        ASSERT_TRUE(session.undo({a.get(), b.get()}));
        EXPECT_FALSE(session.undo({a.get(), b.get()}));
        EXPECT_EQ(stateOf(a.get()), beforeA);
        EXPECT_EQ(stateOf(b.get()), beforeB);
    }
}

// An undo takes the session's newest version, not one made by something else since, and
// makes the version active that was active before the step.
TEST(MissingRings, UndoTakesTheSessionsNewestVersion)
{
    auto r = rings(100, 10);
    r->CreateVersionCopy(); // version 1
    r->ActiveData = 0;
    TMissingRingSession session(QStringLiteral("{C}"));
    session.apply({r.get()}, 103, true, true, false); // version 2, made from version 0
    r->CreateVersionCopy();                           // version 3, someone else's
    ASSERT_TRUE(session.undo({r.get()}));
    ASSERT_EQ(r->versionCount(), 3);
    EXPECT_EQ(r->ActiveData, 0);
    EXPECT_EQ(r->version(2)->GUID, QString());
    EXPECT_EQ(r->version(2)->length(), 11); // the other copy, made after the step, stays
}

TEST(MissingRings, ClosingMergesOrNamesTheSessionsVersions)
{
    auto r = rings(100, 10);
    TMissingRingSession session(QStringLiteral("{D}"));
    session.apply({r.get()}, 103, true, true, false);
    session.apply({r.get()}, 105, true, true, false);
    session.mergeIntermediateVersions({r.get()});
    ASSERT_EQ(r->versionCount(), 2);
    EXPECT_EQ(r->ActiveData, 1);
    EXPECT_EQ(r->DData()->Descriptor, QStringLiteral(" ModifiedI3  ModifiedI5"));
    EXPECT_EQ(dataOf(r.get()).size(), 12u);
    session.finishEditingMarks({r.get()});
    EXPECT_EQ(r->DData()->Descriptor,
              QStringLiteral("Rings edited:  ModifiedI3  ModifiedI5"));
    EXPECT_TRUE(r->DData()->GUID.isEmpty());
    EXPECT_EQ(r->version(0)->Descriptor, QStringLiteral("Original data"));

    // Kept intermediary versions are each named.
    auto k = rings(100, 10);
    TMissingRingSession keep(QStringLiteral("{E}"));
    keep.apply({k.get()}, 103, true, true, false);
    keep.apply({k.get()}, 103, false, true, false);
    keep.finishEditingMarks({k.get()});
    ASSERT_EQ(k->versionCount(), 3);
    EXPECT_TRUE(k->version(1)->Descriptor.startsWith(QStringLiteral("Rings edited: ")));
    EXPECT_EQ(dataOf(k.get()), dataOf(rings(100, 10).get()));
}
