#pragma once

#include "model/statresults.h"
#include "model/statsettings.h"
#include "stats/meanvaluesettings.h"
#include "stats/workerpool.h"

#include <QList>

#include <memory>
#include <utility>
#include <vector>

class TLeaveOneOutMeans;
class TRecord;

// The group mean-value check: every member of a group's dynamic mean is compared with the
// mean of the other members (t-values, Gleichläufigkeit, correlation), the members are
// averaged, and each member gets a score and a rating of 0 (good), 1 or 2 (poor).

// The settings a check reads, copied when it starts.
struct TGroupCheckSettings
{
    TStatSettings stat;
    TMeanValueSettings mean;
    static TGroupCheckSettings current();
};

// One member against the mean of the others. `valid` is false when the comparison failed:
// the others leave a gap or hold no rings, or the two series share too few years for the
// t-values. A failed member has no values and takes no part in the averages.
struct TMemberCheck
{
    bool valid = false;
    float TTBP = 0;
    float TTHO = 0;
    float GL = 0;
    QString SGrad;
    float CC = 0;
};

// The averages of a run over the members compared, and how many those were.
struct TGroupAverages
{
    float MVBP = 0;
    float MVHO = 0;
    float MVGL = 0;
    int compared = 0;
};

// Score and rating of one member against the averages: TTBP/MVBP + TTHO/MVHO + GL/MVGL,
// each in per cent (300 for a member that equals the averages), or 0 when an average is 0;
// the rating is 0 above 240, 1 above 180, else 2.
float GroupCheckScore(const TMemberCheck &m, const TGroupAverages &averages);
int GroupCheckRating(float score);

// The averages over the members that were compared.
TGroupAverages AverageMemberChecks(const std::vector<TMemberCheck> &checks);

// Writes a member's check into its cross-dating result: values, score and rating for a
// compared member; a failed one is marked not valid and keeps nothing of an earlier run.
void StoreMemberCheck(const TMemberCheck &check, const TGroupAverages &averages,
                      TSyncResult &result);

// The members of one check, copied when it is made (on the user-interface thread), and
// the comparison of each with the mean of the others (on any thread).
class TGroupCheckRun
{
public:
    TGroupCheckRun(const QList<TRecord *> &members, const TGroupCheckSettings &settings);
    ~TGroupCheckRun();
    TGroupCheckRun(const TGroupCheckRun &) = delete;
    TGroupCheckRun &operator=(const TGroupCheckRun &) = delete;

    int size() const;
    TMemberCheck checkMember(int i) const;

private:
    std::unique_ptr<TLeaveOneOutMeans> m_means;
    TGroupCheckSettings m_settings;
};

// The members of a check on a pool of workers; the owner polls for finished members.
// Nothing a worker reads belongs to a record, so records may change or go while it runs;
// an abort stops the check before its next member.
using TGroupCheckPool = TResultPool<TMemberCheck>;
void StartGroupCheck(TGroupCheckPool &pool, std::shared_ptr<const TGroupCheckRun> run,
                     int maxWorkers, bool idle = false);

// A whole check on the calling thread and `maxWorkers` workers; the checks in member order.
std::vector<TMemberCheck> RunGroupCheck(const QList<TRecord *> &members,
                                        const TGroupCheckSettings &settings, int maxWorkers);
