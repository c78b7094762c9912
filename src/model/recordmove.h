#pragma once

#include <QList>

class TProject;
class TRecord;

// Years between a record's end year `date` and `newDate`, both shown years. Without a
// year zero the step from 1 to -1 is one year, not two.
int MoveDelta(int date, int newDate, bool useYearZero);

// Moves a record in time by `delta` years, or to end on `newDate` when `delta` is 0. A
// mean value takes its members with it (and sub-mean values theirs); dated records stay
// where they are. Nothing moves for a dated sample or for a checked member of a dynamic
// mean value, whose place the mean depends on. Returns true when any record moved.
bool MoveRecord(TProject &project, TRecord *record, int delta, int newDate, bool useYearZero);


// Moves each record by `years` as MoveRecord does (a record once, also when a mean value
// above it moves it too); returns how many of them moved.
int MoveRecordsBy(TProject &project, const QList<TRecord *> &records, int years,
                  bool useYearZero);
