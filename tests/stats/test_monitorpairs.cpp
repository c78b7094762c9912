/*
 * Tests the list that watches pairs of records for crossdating: it keeps each pair's t-test
 * results and a validity flag, and it finds a pair's project through the window-to-project
 * resolver given when the list is built. The fixture makes one shared random base series, and each
 * added record is a noisy copy of it, placed in the first project's tree. Each test adds pairs,
 * then edits, frees or marks records or closes a window, and calls RecordChanged or
 * UpdateMonitoring before checking overlap, t-value and validity. A pair belongs to a project as
 * well as to its records, so copies with equal GUIDs in the other project make a separate pair.
 */
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "stats/monitorpairs.h"

#include <QObject>
#include <QPointer>

#include <random>

#include <gtest/gtest.h>

namespace {

// A project behind an object standing for its window, and a second one.
struct MonitorFixture
{
    TProject project;
    std::unique_ptr<QObject> window = std::make_unique<QObject>();
    TProject other;
    QObject otherWindow;
    // The resolver maps the first window object to project and otherWindow to other; any other
    // object gives nullptr, so no project is found for it.
    TMonitorList list{[this](QObject *w) {
        return w == window.get() ? &project : w == &otherWindow ? &other : nullptr;
    }};
    std::vector<double> base;

    MonitorFixture()
    {
        // A fixed seed and a log-normal spread around 100 give 150 ring widths that every record
        // shares, which is why pairs at equal offsets show a high t-value.
        std::mt19937 rng(7);
        std::normal_distribution<double> d(0.0, 0.4);
        for (int i = 0; i < 150; ++i)
            base.push_back(100 * std::exp(d(rng)));
    }

    TRecord *add(const QString &keycode, unsigned seed, int offset)
    {
        // Each record multiplies the base by its own noise with a spread of 0.1, so records from
        // different seeds correlate strongly but are not equal.
        std::mt19937 rng(seed);
        std::normal_distribution<double> d(0.0, 0.1);
        auto r = std::make_unique<TRecord>();
        r->Keycode = keycode;
        for (double v : base)
            r->AddYear(float(v * std::exp(d(rng))), 1, 0, 0, QString(), true);
        r->DData()->Offset = offset;
        // The tree takes ownership of the record; the pointer returned is the record held by the
        // new node.
        return GetNodeObjectAs<TRecord>(project.Tree().AddItem(nullptr, std::move(r)));
    }
};

} // namespace

TEST(MonitorPairs, PairUpdatesAfterAnEditAndGoesInvalidWithItsRecord)
{
    Globals().reset();
    MonitorFixture f;
    TRecord *sample = f.add(QStringLiteral("S"), 1, 1700);
    TRecord *reference = f.add(QStringLiteral("R"), 2, 1700);
    ASSERT_TRUE(f.list.AddMonitoringPair(f.window.get(), sample, reference));
    EXPECT_FALSE(f.list.AddMonitoringPair(f.window.get(), reference, sample))
        << "the reverse pair is the same pair";
    ASSERT_EQ(f.list.count(), 1);
    const TMonitorPair &pair = f.list.pairs().first();
    ASSERT_TRUE(pair.valid);
    EXPECT_EQ(pair.SampleKeycode, QStringLiteral("S"));
    // Both records start at 1700 with 150 rings, so all 150 years overlap.
    EXPECT_EQ(pair.TT.Overlap, 150);
    const double synchronous = pair.TT.TTestBP;
    EXPECT_GT(synchronous, 10);

    // Moving the sample by 40 years leaves a worse, shorter overlap.
    sample->DData()->Offset += 40;
    // After the shift by 40 years, 150 − 40 = 110 years overlap and the shared signal no longer
    // lines up.
    EXPECT_TRUE(f.list.RecordChanged(sample));
    EXPECT_EQ(f.list.pairs().first().TT.Overlap, 110);
    EXPECT_LT(f.list.pairs().first().TT.TTestBP, synchronous);
    EXPECT_FALSE(f.list.RecordChanged(nullptr));

    // The record is freed: the pair resolves to nothing and shows invalid.
    f.project.Tree().takeNode(sample->Node);
    // takeNode freed the sample, so the refresh can no longer resolve that record.
    f.list.UpdateMonitoring();
    EXPECT_FALSE(f.list.pairs().first().valid);
    f.list.removePairs({0});
    EXPECT_EQ(f.list.count(), 0);
}

TEST(MonitorPairs, ClosedProjectAndInvalidMeanLeaveThePairInvalid)
{
    Globals().reset();
    MonitorFixture f;
    TRecord *a = f.add(QStringLiteral("A"), 1, 1700);
    TRecord *b = f.add(QStringLiteral("B"), 2, 1700);
    ASSERT_TRUE(f.list.AddMonitoringPair(f.window.get(), a, b));
    EXPECT_TRUE(f.list.pairs().first().valid);
    b->IsMeanValue = true;
    b->ValidMV = false;
    f.list.UpdateMonitoring();
    EXPECT_FALSE(f.list.pairs().first().valid);
    // Marking the pair invalid leaves its last computed overlap in place.
    EXPECT_EQ(f.list.pairs().first().TT.Overlap, 150) << "an invalid pair keeps its values";
    b->IsMeanValue = false;
    f.list.UpdateMonitoring();
    EXPECT_TRUE(f.list.pairs().first().valid);
    // Freeing the window leaves the resolver nothing to map to the first project.
    f.window.reset(); // the project window closes
    f.list.UpdateMonitoring();
    EXPECT_FALSE(f.list.pairs().first().valid);
}

// Copies pasted into another project keep their GUIDs; the pair there is a pair of its own.
TEST(MonitorPairs, TheSamePairInAnotherProjectIsAnotherPair)
{
    Globals().reset();
    MonitorFixture f;
    TRecord *x1 = f.add(QStringLiteral("x1"), 1, 1700);
    TRecord *x2 = f.add(QStringLiteral("x2"), 2, 1700);
    ASSERT_TRUE(f.list.AddMonitoringPair(f.window.get(), x1, x2));
    const auto copyInOther = [&f](const TRecord *r) {
        auto copy = std::make_unique<TRecord>();
        AssignRecord(r, copy.get());
        return GetNodeObjectAs<TRecord>(f.other.Tree().AddItem(nullptr, std::move(copy)));
    };
    TRecord *y1 = copyInOther(x1);
    TRecord *y2 = copyInOther(x2);
    // AssignRecord carries the GUID over, so each copy has the same GUID as its original.
    ASSERT_EQ(y1->GUID, x1->GUID);

    // No pair exists yet in the other project, so the first project's pair with equal GUIDs does
    // not count.
    EXPECT_FALSE(f.list.CheckPresence(y1, y2));
    EXPECT_FALSE(f.list.RecordChanged(y1)) << "nothing of the other project is watched";
    EXPECT_TRUE(f.list.AddMonitoringPair(&f.otherWindow, y2, y1));
    ASSERT_EQ(f.list.count(), 2);
    EXPECT_TRUE(f.list.pairs()[1].valid);
    // Within one project it stays one pair, in either order.
    EXPECT_TRUE(f.list.CheckPresence(y1, y2));
    EXPECT_TRUE(f.list.CheckPresence(x2, x1));
    EXPECT_FALSE(f.list.AddMonitoringPair(&f.otherWindow, y1, y2));
    EXPECT_FALSE(f.list.AddMonitoringPair(f.window.get(), x2, x1));
    EXPECT_EQ(f.list.count(), 2);

    // An edit of the copy moves the other project's pair alone.
    y1->DData()->Offset += 40;
    EXPECT_TRUE(f.list.RecordChanged(y1));
    // Only the other project's pair moves to 110 years; the first project's pair keeps all 150.
    EXPECT_EQ(f.list.pairs()[1].TT.Overlap, 110);
    EXPECT_EQ(f.list.pairs()[0].TT.Overlap, 150);
    EXPECT_EQ(f.list.pairs()[0].SampleKeycode, QStringLiteral("x1"));
}
