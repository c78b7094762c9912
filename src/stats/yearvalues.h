#pragma once

#include <QString>

class TRecord;
class TDendroData;

// One year read out of a record (or of a mean value while it is built).
struct TYear
{
    double Data = 0;
    double LateWood = 0;
    double Median = 0;
    double Minimum = 0;
    double Maximum = 0;
    int Members = 0;
    int Ascending = 0;
    int Index = 0;
    QString info;
    bool error = false;
};

// The active version's values at an internal year; `error` when the year lies outside.
void ReadYearValues(const TRecord *record, int year, TYear &y);

// Ring index of an internal year, -1 outside the series.
int YearToIndex(const TRecord *record, int year);
int VersionYearToIndex(const TDendroData *version, int year);

// Value of the active version at a ring index; 0 outside the series.
double GetValueAtIndex(const TRecord *record, int index);
