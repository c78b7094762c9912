/*
 * Builds a temporary mean of every member of a pair's mean value except the other record of the
 * pair; `replaced` gets that mean only on success.
 */
#include "stats/leaveoneout.h"

#include "model/group.h"
#include "model/record.h"
#include "stats/crossdatestatistics.h"
#include "stats/meanvalue.h"

std::unique_ptr<TRecord> LeaveOneOutMean(TRecord *a, TRecord *b, TRecord **replaced)
{
    if (replaced)
        *replaced = nullptr;
    TRecord *mean = FindMeanContaining(a, b);
    if (!mean)
        return nullptr;
    TRecord *member = mean == a ? b : a;
    QList<TRecord *> others = mean->MemberList;
    others.removeAll(member);
    auto temp = std::make_unique<TRecord>();
    temp->Keycode = mean->Keycode;
    temp->IsMeanValue = true;
    // A mean that sits in a group takes its kind from the group, not from its own flag.
    const bool chrono = mean->Group ? mean->Group->IsChrono : mean->IsChrono;
    BuildMeanValue(others, temp.get(), chrono, nullptr, false);
    if (replaced)
        *replaced = mean;
    return temp;
}
