#pragma once

#include "model/statresults.h"

#include <QList>

class TGroup;
class TProject;
class TRecord;

// Share of records whose value rose (or fell or stayed level) from the year before the
// internal year `year` to that year: over all records, over the records of the current
// group, and over the checked records of that group. Records without both years are left
// out; each record belongs to its Group.
void CalcYearStatistics(const QList<TRecord *> &records, const TGroup *currentGroup, int year,
                        TYearStatResult &result);
// The same over every record in the project's record tree; a record belongs to the group
// whose node holds it (its own Group when it hangs outside every group).
void CalcYearStatistics(const TProject *project, const TGroup *currentGroup, int year,
                        TYearStatResult &result);
