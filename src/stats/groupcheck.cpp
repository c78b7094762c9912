/*
 * Runs the group mean-value check. TGroupCheckRun holds leave-one-out means of the members, and
 * checkMember compares one member with the mean of the others through a cross-dating scan.
 * StartGroupCheck gives each member index to a result pool, and RunGroupCheck waits on that pool
 * and gathers the checks in member order. AverageMemberChecks averages the valid checks.
 * StoreMemberCheck then writes each check with its score and rating, so the averages have to exist
 * before any member is stored.
 */
#include "stats/groupcheck.h"

#include "model/dendrodata.h"
#include "stats/crossdatescan.h"
#include "stats/crossdateseries.h"
#include "stats/leaveoneoutmeans.h"

#include <algorithm>

TGroupCheckSettings TGroupCheckSettings::current()
{
    return {TStatSettings::current(), CurrentMeanValueSettings()};
}

float GroupCheckScore(const TMemberCheck &m, const TGroupAverages &a)
{
    // A zero average would divide by zero, so the score is 0, which rates 2. Example: TTBP 4, TTHO
    // 5 and GL 70 against averages 4, 5 and 70 give 100 + 100 + 100 = 300.
    if (a.MVBP == 0 || a.MVHO == 0 || a.MVGL == 0)
        return 0;
    return m.TTBP / a.MVBP * 100 + m.TTHO / a.MVHO * 100 + m.GL / a.MVGL * 100;
}

int GroupCheckRating(float score)
{
    // Both bounds are strict. Example: 250 rates 0, 200 rates 1, and exactly 180 rates 2.
    if (score > 240)
        return 0;
    if (score > 180)
        return 1;
    return 2;
}

TGroupAverages AverageMemberChecks(const std::vector<TMemberCheck> &checks)
{
    TGroupAverages a;
    // Summed in single precision, as the results are kept.
    for (const TMemberCheck &c : checks) {
        if (!c.valid)
            continue;
        a.MVBP += c.TTBP;
        a.MVHO += c.TTHO;
        a.MVGL += c.GL;
        ++a.compared;
    }
    // With no valid member the averages stay 0, which makes every later score 0.
    if (a.compared > 0) {
        a.MVBP /= float(a.compared);
        a.MVHO /= float(a.compared);
        a.MVGL /= float(a.compared);
    }
    return a;
}

void StoreMemberCheck(const TMemberCheck &check, const TGroupAverages &averages,
                      TSyncResult &result)
{
    result.valid = check.valid;
    result.TTBP = check.valid ? check.TTBP : 0;
    result.TTHO = check.valid ? check.TTHO : 0;
    result.GL = check.valid ? check.GL : 0;
    result.SGrad = check.valid ? check.SGrad : QString();
    result.CC = check.valid ? check.CC : 0;
    // A failed member scores 0 and so always gets rating 2.
    result.QualityRaw = check.valid ? GroupCheckScore(check, averages) : 0;
    result.Quality = GroupCheckRating(result.QualityRaw);
}

TGroupCheckRun::TGroupCheckRun(const QList<TRecord *> &members, const TGroupCheckSettings &settings)
    : m_means(std::make_unique<TLeaveOneOutMeans>(members, settings.mean)), m_settings(settings)
{
}

TGroupCheckRun::~TGroupCheckRun() = default;

int TGroupCheckRun::size() const
{
    return m_means->size();
}

TMemberCheck TGroupCheckRun::checkMember(int i) const
{
    TMemberCheck c;
    const TStatSettings &stat = m_settings.stat;
    // Transform numbers outside 0..2 are clamped to the nearest end.
    const int mode = std::clamp(stat.CCLogTrans, 0, 2);
    // Each worker keeps its buffers from member to member.
    thread_local TDendroData mean;
    thread_local TDendroData member;
    thread_local TCrossdateSeries reference;
    thread_local TCrossdateSeries sample;
    // The mean's own statistics matter only to the log transform of the correlation.
    if (m_means->build(i, mean, mode == 2, stat) <= 0)
        return c;
    reference.assign(&mean, false, stat, mode == 2);
    m_means->copyMember(i, member);
    sample.assign(&member, false, stat, mode == 2);
    // The t-values and Gleichläufigkeit are taken at the sample's own offset, which is where the
    // two series stand, not at a shifted position.
    const TCrossdateScan scan(sample, reference, stat);
    const TTestResult tt = scan.tTests(sample.offset);
    // When the t-test fails because of too little overlap, no Gleichläufigkeit or correlation is
    // reported.
    if (tt.Error)
        return c;
    const TGleichlaufResult gl = scan.gleichlauf(sample.offset);
    c.valid = true;
    c.TTBP = float(tt.TTestBP);
    c.TTHO = float(tt.TTestHO);
    c.GL = float(gl.Gleichlauf);
    c.SGrad = gl.SGrad;
    if (stat.CCPearson) {
        // Spearman's coefficient would cost a rank pass for a value nobody shows.
        double r = 0;
        // -1 marks a Pearson coefficient that could not be computed.
        c.CC = scan.pearson(sample.offset, mode, r) ? float(r) : -1.0f;
    } else {
        c.CC = scan.correlation(sample.offset, mode).CCSpearman;
    }
    return c;
}

void StartGroupCheck(TGroupCheckPool &pool, std::shared_ptr<const TGroupCheckRun> run,
                     int maxWorkers, bool idle)
{
    // A null run starts the pool with no members.
    const int count = run ? run->size() : 0;
    pool.start(count, maxWorkers, idle,
               [run = std::move(run)](int index, const std::atomic<bool> &, TMemberCheck &out) {
                   out = run->checkMember(index);
                   return true;
               });
}

std::vector<TMemberCheck> RunGroupCheck(const QList<TRecord *> &members,
                                        const TGroupCheckSettings &settings, int maxWorkers)
{
    TGroupCheckPool pool;
    StartGroupCheck(pool, std::make_shared<const TGroupCheckRun>(members, settings), maxWorkers);
    pool.wait();
    // Every slot starts as a default, invalid check; each finished member replaces the slot at its
    // own index.
    std::vector<TMemberCheck> out(size_t(members.size()));
    for (auto &[index, check] : pool.takeFinished())
        out[size_t(index)] = std::move(check);
    return out;
}
