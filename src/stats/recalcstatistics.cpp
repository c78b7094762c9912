#include "stats/recalcstatistics.h"

#include "model/record.h"

void RecalcStatistics(TRecord *record)
{
    // The series statistics fill this in; until then the counts at least stay current.
    if (!record)
        return;
    for (auto &v : record->DataList) {
        v->AbsLength = v->length();
        v->DataLength = v->length();
    }
}
