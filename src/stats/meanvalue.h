#pragma once

#include "stats/meanvaluesettings.h"
#include "stats/yearvalues.h"

#include <QList>

#include <vector>

class TRecord;
class TDendroData;
class IProgress;

// Dynamic mean values: a group's mean record built year by year from its checked members.

// Result of a build whose members fall apart into parts that do not overlap.
inline constexpr int MeanValueHasGap = -1;

// Rebuilds `mean` in place from `members` (in list order) into its first data version,
// "Dynamic MV". Returns the length of the mean in years, 0 for an empty member list, or
// MeanValueHasGap when the members leave a gap and sparse means are not allowed (the
// mean's data then stay as they were, ValidMV false). With a progress sink the build
// reports its steps there. The members are never changed.
int BuildMeanValue(const QList<TRecord *> &members, TRecord *mean, bool asChronology,
                   IProgress *progress, bool withInfo,
                   const TMeanValueSettings &settings = CurrentMeanValueSettings());

// One year (internal year) of the mean of `members`.
void CalcMeanYear(const QList<TRecord *> &members, int year, bool withInfo, TYear &y,
                  bool asChronology);

// Smallest and largest value into y.Minimum / y.Maximum: both 0 for a single value,
// 1000000 and -1000000 for none.
void SetYearMinMax(TYear &y, const std::vector<double> &values);
// Median of the values; 0 for none.
double MedianOfValues(std::vector<double> values);

// True when the members do not hang together: some member, or some cluster of members,
// shares no year with the rest (the years each member adds to the mean count, i.e. its
// valid-ring markers apply). Members without any such year are left out; one member
// alone never has a gap.
bool HasIsolatedRecord(const QList<TRecord *> &members);

// Fills the pointer-year percentages (`Weiser`) of the mean's active version; true when
// some year has a replication above 1.
bool CalcWeiser(TRecord *mean,
                int minimalReplication = CurrentMeanValueSettings().WeiserMinimalReplication);
// The same for one data version (a chronology read from a file).
bool CalcWeiser(TDendroData *version, int minimalReplication);
