#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "stats/crossdatestatistics.h"
#include "stats/leaveoneout.h"
#include "stats/meanvalue.h"
#include "stats/statpanel.h"

#include <random>

#include <gtest/gtest.h>

namespace {
std::unique_ptr<TRecord> series(unsigned seed, int n, int offset, const std::vector<double> *base = nullptr)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, 0.3);
    auto r = std::make_unique<TRecord>();
    for (int i = 0; i < n; ++i) {
        const double v = base ? (*base)[size_t(i)] * std::exp(0.3 * d(rng)) : 100 * std::exp(d(rng));
        r->AddYear(float(v), 1, 0, 0, QString(), true);
    }
    r->DData()->Offset = offset;
    return r;
}
} // namespace

TEST(StatPanelTest, DashesWithoutAPair)
{
    Globals().reset();
    TProject p;
    const TStatPanel panel = ComputeStatPanel(p);
    EXPECT_EQ(panel.CC.text, QStringLiteral("CC: ----"));
    EXPECT_EQ(panel.GlSig.text, QStringLiteral("GlPtr: ----"));
    EXPECT_EQ(panel.TBP.text, QStringLiteral("TBP: -----"));
    EXPECT_EQ(panel.Slot.text, QStringLiteral("n/a: -----"));
    EXPECT_FALSE(panel.TBP.highlighted);
}

TEST(StatPanelTest, ValuesAndHighlighting)
{
    Globals().reset();
    TProject p;
    std::vector<double> base;
    {
        std::mt19937 rng(1);
        std::normal_distribution<double> d(0.0, 0.4);
        for (int i = 0; i < 120; ++i)
            base.push_back(100 * std::exp(d(rng)));
    }
    TRecord *ref = GetNodeObjectAs<TRecord>(p.Tree().AddItem(nullptr, series(2, 120, 1800, &base)));
    TRecord *sam = GetNodeObjectAs<TRecord>(p.Tree().AddItem(nullptr, series(3, 120, 1800, &base)));
    p.Reference = ref;
    p.Sample = sam;
    const TStatPanel panel = ComputeStatPanel(p);
    EXPECT_TRUE(panel.TBP.text.startsWith(QStringLiteral("TBP: ")));
    EXPECT_TRUE(panel.TBP.highlighted);
    EXPECT_EQ(panel.Olap.text, QStringLiteral("OLP: 120"));
    EXPECT_TRUE(panel.Slot.text.isEmpty()); // no dating statistic chosen
    // The GL label is padded before its marks.
    EXPECT_GE(panel.GL.text.indexOf(QLatin1Char('#')), 11);
    // A threshold of exactly the value counts as reached.
    TTestResult tt;
    CalcTTests(sam, ref, tt);
    Globals().SyncThresholdSet.Thres_TTestBP = tt.TTestBP;
    EXPECT_TRUE(ComputeStatPanel(p).TBP.highlighted);
    Globals().SyncThresholdSet.Thres_TTestBP = tt.TTestBP + 0.01;
    EXPECT_FALSE(ComputeStatPanel(p).TBP.highlighted);
    Globals().reset();
}

TEST(StatPanelTest, MemberAgainstItsOwnMeanLeavesItselfOut)
{
    Globals().reset();
    TGroup g;
    auto a = series(4, 60, 1900);
    auto b = series(5, 60, 1900);
    auto c = series(6, 60, 1900);
    QList<TRecord *> members{a.get(), b.get(), c.get()};
    BuildMeanValue(members, g.MeanValue.get(), false, nullptr, false);
    g.MeanValue->MemberList = members;
    TRecord *replaced = nullptr;
    auto temp = LeaveOneOutMean(a.get(), g.MeanValue.get(), &replaced);
    ASSERT_TRUE(temp);
    EXPECT_EQ(replaced, g.MeanValue.get());
    // The stand-in is the mean of b and c alone.
    TRecord expected;
    BuildMeanValue({b.get(), c.get()}, &expected, false, nullptr, false);
    EXPECT_EQ(temp->DData()->Data.values(), expected.DData()->Data.values());
    EXPECT_EQ(LeaveOneOutMean(b.get(), c.get(), &replaced), nullptr);
    EXPECT_EQ(replaced, nullptr);
}
