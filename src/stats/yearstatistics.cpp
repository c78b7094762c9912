#include "stats/yearstatistics.h"

#include "model/project.h"
#include "model/record.h"
#include "model/treenode.h"
#include "stats/yearvalues.h"

namespace {

void collectRecords(const TTreeNode *node, QList<TRecord *> &records)
{
    if (!node)
        return;
    if (auto *record = GetNodeObjectAs<TRecord>(node))
        records << record;
    for (const auto &child : node->children())
        collectRecords(child.get(), records);
}

void share(int count, int total, float &percent)
{
    percent = total > 0 ? float(count * 100.0 / total) : 0.0f;
}

} // namespace

void CalcYearStatistics(const QList<TRecord *> &records, const TGroup *currentGroup, int year,
                        TYearStatResult &result)
{
    result = TYearStatResult();
    result.Year = year;
    int incAll = 0, incGroup = 0, incChecked = 0;
    for (const TRecord *record : records) {
        if (!record)
            continue;
        TYear now;
        TYear before;
        ReadYearValues(record, year, now);
        ReadYearValues(record, year - 1, before);
        if (now.error || before.error)
            continue;
        const bool rise = now.Data > before.Data;
        ++result.DS_AllRecords;
        incAll += rise;
        if (currentGroup && record->Group == currentGroup) {
            ++result.DS_CurrentGroup;
            incGroup += rise;
            if (record->Checked) {
                ++result.DS_CurrentGroupChecked;
                incChecked += rise;
            }
        }
    }
    share(incAll, result.DS_AllRecords, result.INC_AllRecords);
    share(result.DS_AllRecords - incAll, result.DS_AllRecords, result.DEC_AllRecords);
    share(incGroup, result.DS_CurrentGroup, result.INC_CurrentGroup);
    share(result.DS_CurrentGroup - incGroup, result.DS_CurrentGroup, result.DEC_CurrentGroup);
    share(incChecked, result.DS_CurrentGroupChecked, result.INC_CurrentGroupChecked);
    share(result.DS_CurrentGroupChecked - incChecked, result.DS_CurrentGroupChecked,
          result.DEC_CurrentGroupChecked);
    result.Valid = true;
}

void CalcYearStatistics(const TProject *project, const TGroup *currentGroup, int year,
                        TYearStatResult &result)
{
    QList<TRecord *> records;
    if (project)
        collectRecords(project->Node, records);
    CalcYearStatistics(records, currentGroup, year, result);
}
