#include "stats/yearstatistics.h"

#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/treenode.h"
#include "stats/yearvalues.h"

#include <utility>
#include <vector>

namespace {

using RecordInGroup = std::pair<const TRecord *, const TGroup *>;

// The records of the tree in tree order, each with the group whose node holds it.
void collectRecords(const TTreeNode *node, const TGroup *group, std::vector<RecordInGroup> &out)
{
    if (!node)
        return;
    if (const auto *g = GetNodeObjectAs<TGroup>(node))
        group = g;
    if (const auto *record = GetNodeObjectAs<TRecord>(node))
        out.emplace_back(record, group ? group : record->Group);
    for (const auto &child : node->children())
        collectRecords(child.get(), group, out);
}

float share(int count, int total)
{
    return total > 0 ? float(count * 100.0 / total) : 0.0f;
}

void countYear(const std::vector<RecordInGroup> &records, const TGroup *currentGroup, int year,
               TYearStatResult &result)
{
    result = TYearStatResult();
    result.Year = year;
    int incAll = 0, incGroup = 0, incChecked = 0;
    for (const auto &[record, group] : records) {
        if (!record)
            continue;
        TYear now;
        TYear before;
        ReadYearValues(record, year, now);
        ReadYearValues(record, year - 1, before);
        if (now.error || before.error)
            continue;
        // A level year counts as a decrease.
        const int rise = now.Data > before.Data ? 1 : 0;
        ++result.DS_AllRecords;
        incAll += rise;
        if (currentGroup && group == currentGroup) {
            ++result.DS_CurrentGroup;
            incGroup += rise;
            if (record->Checked) {
                ++result.DS_CurrentGroupChecked;
                incChecked += rise;
            }
        }
    }
    result.INC_AllRecords = share(incAll, result.DS_AllRecords);
    result.DEC_AllRecords = share(result.DS_AllRecords - incAll, result.DS_AllRecords);
    result.INC_CurrentGroup = share(incGroup, result.DS_CurrentGroup);
    result.DEC_CurrentGroup = share(result.DS_CurrentGroup - incGroup, result.DS_CurrentGroup);
    result.INC_CurrentGroupChecked = share(incChecked, result.DS_CurrentGroupChecked);
    result.DEC_CurrentGroupChecked =
        share(result.DS_CurrentGroupChecked - incChecked, result.DS_CurrentGroupChecked);
    result.Valid = true;
}

} // namespace

void CalcYearStatistics(const QList<TRecord *> &records, const TGroup *currentGroup, int year,
                        TYearStatResult &result)
{
    std::vector<RecordInGroup> list;
    for (const TRecord *r : records)
        list.emplace_back(r, r ? r->Group : nullptr);
    countYear(list, currentGroup, year, result);
}

void CalcYearStatistics(const TProject *project, const TGroup *currentGroup, int year,
                        TYearStatResult &result)
{
    std::vector<RecordInGroup> list;
    if (project)
        collectRecords(project->Node, nullptr, list);
    countYear(list, currentGroup, year, result);
}
