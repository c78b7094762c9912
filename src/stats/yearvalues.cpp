#include "stats/yearvalues.h"

#include "model/dendrodata.h"
#include "model/record.h"

void ReadYearValues(const TRecord *record, int year, TYear &y)
{
    const TDendroData *v = record->DData();
    const int i = VersionYearToIndex(v, year);
    if (i < 0) {
        y.error = true;
        return;
    }
    y.Data = v->Data[i];
    y.Members = v->Members[i];
    y.Ascending = v->Ascending[i];
    y.LateWood = v->LateWood[i];
    y.Median = v->Median[i];
    y.Maximum = v->Maximum[i];
    y.Minimum = v->Minimum[i];
    y.info = v->Info.value(i);
    y.Index = i;
    y.error = false;
}

int VersionYearToIndex(const TDendroData *version, int year)
{
    if (!version)
        return -1;
    // In 64 bits: a year far outside the series must not wrap into it.
    const long long i = (long long)year - version->Offset;
    return (i < 0 || i >= version->length()) ? -1 : int(i);
}

int YearToIndex(const TRecord *record, int year)
{
    return record ? VersionYearToIndex(record->DData(), year) : -1;
}

double GetValueAtIndex(const TRecord *record, int index)
{
    const TDendroData *v = record->DData();
    if (index < 0 || index >= v->length())
        return 0;
    return v->Data.values()[size_t(index)];
}
