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

// A project behind an object standing for its window.
struct MonitorFixture
{
    TProject project;
    std::unique_ptr<QObject> window = std::make_unique<QObject>();
    TMonitorList list{[this](QObject *w) { return w == window.get() ? &project : nullptr; }};
    std::vector<double> base;

    MonitorFixture()
    {
        std::mt19937 rng(7);
        std::normal_distribution<double> d(0.0, 0.4);
        for (int i = 0; i < 150; ++i)
            base.push_back(100 * std::exp(d(rng)));
    }

    TRecord *add(const QString &keycode, unsigned seed, int offset)
    {
        std::mt19937 rng(seed);
        std::normal_distribution<double> d(0.0, 0.1);
        auto r = std::make_unique<TRecord>();
        r->Keycode = keycode;
        for (double v : base)
            r->AddYear(float(v * std::exp(d(rng))), 1, 0, 0, QString(), true);
        r->DData()->Offset = offset;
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
    EXPECT_EQ(pair.TT.Overlap, 150);
    const double synchronous = pair.TT.TTestBP;
    EXPECT_GT(synchronous, 10);

    // Moving the sample by 40 years leaves a worse, shorter overlap.
    sample->DData()->Offset += 40;
    EXPECT_TRUE(f.list.RecordChanged(sample));
    EXPECT_EQ(f.list.pairs().first().TT.Overlap, 110);
    EXPECT_LT(f.list.pairs().first().TT.TTestBP, synchronous);
    EXPECT_FALSE(f.list.RecordChanged(nullptr));

    // The record is freed: the pair resolves to nothing and shows invalid.
    f.project.Tree().takeNode(sample->Node);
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
    EXPECT_EQ(f.list.pairs().first().TT.Overlap, 150) << "an invalid pair keeps its values";
    b->IsMeanValue = false;
    f.list.UpdateMonitoring();
    EXPECT_TRUE(f.list.pairs().first().valid);
    f.window.reset(); // the project window closes
    f.list.UpdateMonitoring();
    EXPECT_FALSE(f.list.pairs().first().valid);
}
