#include "model/dendrodata.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/crossdatestatistics.h"
#include "stats/groupcheck.h"
#include "stats/leaveoneoutmeans.h"
#include "stats/meanvalue.h"
#include "stats/workerpool.h"
#include "test_multisync_series.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace {

using multisynctest::cut;
using multisynctest::signal;

using Group = multisynctest::OwnedRecords;

std::unique_ptr<TRecord> series(int offset, const std::vector<double> &values,
                                const std::vector<int> &replication = {})
{
    return multisynctest::seriesRecord(offset, values, replication);
}

TGroupCheckSettings settingsWith(bool pearson = true, int mode = 0, bool sparse = false)
{
    TGroupCheckSettings s;
    s.stat.CCPearson = pearson;
    s.stat.CCLogTrans = mode;
    s.mean.AllowSparseMV = sparse;
    return s;
}

// The check as the rules state it: the mean of the others built by BuildMeanValue into a
// record of its own, then the kernels of a pair where both stand.
TMemberCheck oracleCheck(const QList<TRecord *> &members, int i, const TGroupCheckSettings &s)
{
    TMemberCheck c;
    QList<TRecord *> others = members;
    others.removeAt(i);
    TRecord mean;
    if (BuildMeanValue(others, &mean, false, nullptr, false, s.mean) <= 0)
        return c;
    RecalcStatistics(&mean, s.stat);
    TTestResult tt;
    CalcTTests(members[i], &mean, tt, s.stat);
    if (tt.Error)
        return c;
    TGleichlaufResult gl;
    CalcGleichlauf(members[i], &mean, gl, s.stat);
    TCorResult cc;
    CalcCorrelation(members[i], &mean, s.stat.CCLogTrans, cc);
    c.valid = true;
    c.TTBP = float(tt.TTestBP);
    c.TTHO = float(tt.TTestHO);
    c.GL = float(gl.Gleichlauf);
    c.SGrad = gl.SGrad;
    c.CC = s.stat.CCPearson ? cc.CCPearson : cc.CCSpearman;
    return c;
}

} // namespace

// The means of the others, worked out by hand: replication weights a member, a missing
// ring adds nothing, markers limit what a member gives, and years where only the member
// left out has rings stay in the mean's span only when the others cover them.
TEST(LeaveOneOutMeans, MatchesHandComputedMeans)
{
    Group g;
    // Years 10..14.
    g.add(series(10, {10, 20, 30, 40, 50}));
    // Years 11..14, a sub-mean of 3 series, a missing ring in year 13.
    g.add(series(11, {40, 50, 0, 60}, {3, 3, 3, 3}));
    // Years 12..16; its first ring does not count (marker).
    TRecord *c = g.add(series(12, {99, 30, 30, 30, 30}));
    c->DData()->SetFirstAndLastValidRing(1, 0);
    const TLeaveOneOutMeans means(g.members, TMeanValueSettings());
    TStatSettings stat;

    struct Case
    {
        int leftOut;
        int offset;
        std::vector<double> data;
    };
    const Case cases[] = {
        // B and C: 11 (40), 12 (50), 13 (30: B missing), 14 (60*3+30)/4, 15, 16 (30).
        {0, 11, {40, 50, 30, 52.5, 30, 30}},
        // A and C: 10, 11, 12 alone; 13 (40+30)/2; 14 (50+30)/2; 15, 16.
        {1, 10, {10, 20, 30, 35, 40, 30, 30}},
        // A and B: 10; 11 (20+120)/4; 12 (30+150)/4; 13 (40); 14 (50+180)/4.
        {2, 10, {10, 35, 45, 40, 57.5}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.leftOut);
        TDendroData out;
        ASSERT_EQ(means.build(k.leftOut, out, true, stat), int(k.data.size()));
        EXPECT_EQ(out.Offset, k.offset);
        ASSERT_EQ(out.length(), int(k.data.size()));
        for (size_t y = 0; y < k.data.size(); ++y)
            EXPECT_DOUBLE_EQ(out.Data.values()[y], k.data[y]) << "ring " << y;
        EXPECT_TRUE(out.listsConsistent());
        EXPECT_GT(out.MeanValue, 0.f);
    }
}

TEST(LeaveOneOutMeans, AgreesWithAFullBuildOfTheOthers)
{
    const std::vector<double> base = signal(400, 11);
    Group g;
    for (int k = 0; k < 7; ++k)
        g.add(series(1500 + 23 * k, cut(base, 23 * k, 150 + 9 * k, 100 + unsigned(k))));
    g.members[3]->DData()->Data.values()[20] = 0; // a missing ring
    const TLeaveOneOutMeans means(g.members, TMeanValueSettings());
    for (int i = 0; i < g.members.size(); ++i) {
        QList<TRecord *> others = g.members;
        others.removeAt(i);
        TRecord built;
        const int length = BuildMeanValue(others, &built, false, nullptr, false);
        TDendroData out;
        ASSERT_EQ(means.build(i, out, false, TStatSettings()), length);
        EXPECT_EQ(out.Offset, built.DData()->Offset);
        for (int y = 0; y < length; ++y)
            EXPECT_NEAR(out.Data.values()[size_t(y)], built.DData()->Data.values()[size_t(y)],
                        1e-9);
    }
}

TEST(LeaveOneOutMeans, EmptyAndBrokenMeansAreReported)
{
    Group g;
    g.add(series(0, {1, 2, 3}));
    g.add(series(2, {4, 5, 6}));
    g.add(series(4, {7, 8, 9}));
    g.add(series(0, {})); // no rings at all
    TDendroData out;
    TStatSettings stat;
    // Without the middle member the other two share no year.
    EXPECT_EQ(TLeaveOneOutMeans(g.members, TMeanValueSettings()).build(1, out, false, stat),
              MeanValueHasGap);
    EXPECT_EQ(out.length(), 0);
    TMeanValueSettings sparse;
    sparse.AllowSparseMV = true;
    ASSERT_EQ(TLeaveOneOutMeans(g.members, sparse).build(1, out, false, stat), 7);
    EXPECT_EQ(out.Data.values()[3], 0.0); // year 3: nobody but the member left out

    Group one;
    one.add(series(0, {1, 2, 3}));
    EXPECT_EQ(TLeaveOneOutMeans(one.members, TMeanValueSettings()).build(0, out, false, stat), 0);
}

// The snapshot holds everything: a record changed or freed after it was made does not
// reach the means.
TEST(LeaveOneOutMeans, ReadsOnlyItsSnapshot)
{
    Group g;
    g.add(series(0, {10, 20, 30}));
    g.add(series(0, {30, 40, 50}));
    const TLeaveOneOutMeans means(g.members, TMeanValueSettings());
    g.members[1]->DData()->Data.values()[0] = 1000;
    g.owned.clear();
    TDendroData out;
    ASSERT_EQ(means.build(0, out, false, TStatSettings()), 3);
    EXPECT_EQ(out.Data.values()[0], 30.0);
}

TEST(GroupCheck, ScoresAndRatingsFollowTheAverages)
{
    const TGroupAverages avg{4, 5, 80, 3};
    struct Case
    {
        float tbp, tho, gl;
        float score;
        int rating;
    };
    const Case cases[] = {
        {4, 5, 80, 300, 0},    // equal to the averages
        {4, 2.5f, 72, 240, 1}, // 100 + 50 + 90: exactly 240 is no longer good
        {2, 2.5f, 64, 180, 2}, // 50 + 50 + 80: exactly 180 is poor
        {6, 5, 80, 350, 0},    // better than average
        {0, 0, 50, 62.5f, 2},
    };
    for (const Case &k : cases) {
        TMemberCheck m;
        m.valid = true;
        m.TTBP = k.tbp;
        m.TTHO = k.tho;
        m.GL = k.gl;
        EXPECT_FLOAT_EQ(GroupCheckScore(m, avg), k.score);
        EXPECT_EQ(GroupCheckRating(GroupCheckScore(m, avg)), k.rating);
    }
    // An average of 0 (no overlap anywhere) gives every member the score 0 and rating 2.
    TMemberCheck m;
    m.valid = true;
    m.TTBP = m.TTHO = 5;
    m.GL = 90;
    EXPECT_EQ(GroupCheckScore(m, TGroupAverages{0, 5, 80, 2}), 0.f);
    TSyncResult r;
    StoreMemberCheck(m, TGroupAverages{0, 5, 80, 2}, r);
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.Quality, 2);
}

TEST(GroupCheck, FailedMembersStayOutOfTheAverages)
{
    std::vector<TMemberCheck> checks(3);
    checks[0] = {true, 4, 6, 70, QString(), 0.5f};
    checks[1] = {false, 100, 100, 100, QString(), 1}; // values of a failed member never count
    checks[2] = {true, 2, 4, 60, QString(), 0.3f};
    const TGroupAverages a = AverageMemberChecks(checks);
    EXPECT_EQ(a.compared, 2);
    EXPECT_FLOAT_EQ(a.MVBP, 3);
    EXPECT_FLOAT_EQ(a.MVHO, 5);
    EXPECT_FLOAT_EQ(a.MVGL, 65);

    TSyncResult r;
    r.TTBP = 9;
    r.valid = true;
    StoreMemberCheck(checks[1], a, r);
    EXPECT_FALSE(r.valid);
    EXPECT_EQ(r.TTBP, 0.f);
}

// Each member against the mean the rules build for it, with the kernels of a pair.
TEST(GroupCheck, MatchesTheCheckBuiltFromTheRules)
{
    const std::vector<double> base = signal(300, 21);
    Group g;
    for (int k = 0; k < 6; ++k)
        g.add(series(1700 + 17 * k, cut(base, 17 * k, 120 + 11 * k, 40 + unsigned(k))));
    for (const TGroupCheckSettings &s : {settingsWith(true, 0), settingsWith(false, 0),
                                         settingsWith(true, 1), settingsWith(true, 2)}) {
        const std::vector<TMemberCheck> checks = RunGroupCheck(g.members, s, 3);
        for (int i = 0; i < g.members.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "member " << i << " mode " << s.stat.CCLogTrans
                                            << " pearson " << s.stat.CCPearson);
            const TMemberCheck want = oracleCheck(g.members, i, s);
            const TMemberCheck &got = checks[size_t(i)];
            ASSERT_EQ(got.valid, want.valid);
            EXPECT_NEAR(got.TTBP, want.TTBP, 1e-3);
            EXPECT_NEAR(got.TTHO, want.TTHO, 1e-3);
            EXPECT_NEAR(got.GL, want.GL, 1e-3);
            EXPECT_EQ(got.SGrad, want.SGrad);
            EXPECT_NEAR(got.CC, want.CC, 1e-4);
        }
    }
}

TEST(GroupCheck, TwoMembersCompareWithEachOtherAndOneIsNotCompared)
{
    const std::vector<double> base = signal(200, 5);
    Group g;
    TRecord *a = g.add(series(1000, cut(base, 0, 150, 1)));
    TRecord *b = g.add(series(1030, cut(base, 30, 150, 2)));
    const TGroupCheckSettings s = settingsWith();
    const std::vector<TMemberCheck> checks = RunGroupCheck(g.members, s, 1);
    TTestResult ab, ba;
    CalcTTests(a, b, ab, s.stat);
    CalcTTests(b, a, ba, s.stat);
    ASSERT_TRUE(checks[0].valid && checks[1].valid);
    EXPECT_NEAR(checks[0].TTBP, ab.TTestBP, 1e-4);
    EXPECT_NEAR(checks[1].TTHO, ba.TTestHO, 1e-4);

    Group one;
    one.add(series(1000, base));
    EXPECT_FALSE(RunGroupCheck(one.members, s, 1)[0].valid);
}

// A member whose others fall apart without it, and one without common years, fail; the
// averages and ratings come from the others alone.
TEST(GroupCheck, AFailedComparisonIsLeftOut)
{
    const std::vector<double> base = signal(200, 8);
    Group g;
    g.add(series(1000, cut(base, 0, 60, 1)));  // 1000..1059
    g.add(series(1030, cut(base, 30, 70, 2))); // 1030..1099: the bridge
    g.add(series(1090, cut(base, 90, 60, 3))); // 1090..1149
    g.add(series(1055, cut(base, 55, 40, 4))); // 1055..1094
    const std::vector<TMemberCheck> checks = RunGroupCheck(g.members, settingsWith(), 2);
    EXPECT_TRUE(checks[0].valid);
    EXPECT_TRUE(checks[1].valid); // the fourth member still joins the others
    EXPECT_TRUE(checks[2].valid);
    EXPECT_TRUE(checks[3].valid);

    Group apart;
    apart.add(series(1000, cut(base, 0, 60, 1)));
    apart.add(series(1050, cut(base, 50, 60, 2)));
    apart.add(series(1100, cut(base, 100, 60, 3)));
    const std::vector<TMemberCheck> c2 = RunGroupCheck(apart.members, settingsWith(), 2);
    EXPECT_TRUE(c2[0].valid);
    EXPECT_FALSE(c2[1].valid); // the other two share no year
    EXPECT_TRUE(c2[2].valid);
    const TGroupAverages a = AverageMemberChecks(c2);
    EXPECT_EQ(a.compared, 2);
    EXPECT_FLOAT_EQ(a.MVBP, (c2[0].TTBP + c2[2].TTBP) / 2);
}

// One member of a well replicated group is misdated by a year: it scores lowest and is
// the one rated poor.
TEST(GroupCheck, APlantedDatingErrorGetsTheWorstRating)
{
    const std::vector<double> base = signal(400, 31);
    Group g;
    for (int k = 0; k < 8; ++k) {
        // Member 5 holds the rings of the years before its stated ones.
        const int shift = k == 5 ? 1 : 0;
        g.add(series(1600 + 20 * k + shift, cut(base, 20 * k, 200, 60 + unsigned(k))));
    }
    const std::vector<TMemberCheck> checks = RunGroupCheck(g.members, settingsWith(), 4);
    const TGroupAverages a = AverageMemberChecks(checks);
    EXPECT_EQ(a.compared, 8);
    float lowest = 1e9f;
    int lowestAt = -1;
    for (int i = 0; i < 8; ++i) {
        TSyncResult r;
        StoreMemberCheck(checks[size_t(i)], a, r);
        if (i == 5)
            EXPECT_EQ(r.Quality, 2);
        else
            EXPECT_EQ(r.Quality, 0) << "member " << i << " score " << r.QualityRaw;
        if (r.QualityRaw < lowest) {
            lowest = r.QualityRaw;
            lowestAt = i;
        }
    }
    EXPECT_EQ(lowestAt, 5);
}

// The workers read only their copies: the records may be freed while they run.
TEST(GroupCheck, RunsOnAfterTheRecordsAreFreed)
{
    const std::vector<double> base = signal(600, 9);
    Group g;
    for (int k = 0; k < 40; ++k)
        g.add(series(0, cut(base, 0, 600, unsigned(k))));
    const std::vector<TMemberCheck> want = RunGroupCheck(g.members, settingsWith(), 1);
    TGroupCheckPool pool;
    StartGroupCheck(pool, std::make_shared<const TGroupCheckRun>(g.members, settingsWith()), 3);
    g.owned.clear();
    pool.wait();
    const auto finished = pool.takeFinished();
    ASSERT_EQ(finished.size(), want.size());
    for (const auto &[i, check] : finished)
        EXPECT_EQ(check.TTBP, want[size_t(i)].TTBP);
}

// An abort lets the job being run end and starts no further one.
TEST(WorkerPool, AnAbortStopsBetweenJobs)
{
    std::atomic<bool> release{false};
    std::atomic<int> started{0};
    TWorkerPool pool;
    pool.start(
        50,
        [&](int, const std::atomic<bool> &) {
            ++started;
            while (!release.load())
                std::this_thread::yield();
            return true;
        },
        1);
    while (started.load() == 0)
        std::this_thread::yield();
    pool.abort();
    release = true;
    pool.wait();
    EXPECT_FALSE(pool.running());
    EXPECT_EQ(started.load(), 1);
    EXPECT_EQ(pool.takeFinished(), std::vector<int>{0});
}
