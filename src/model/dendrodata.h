#pragma once

#include "model/filtersetting.h"
#include "model/statresults.h"
#include "model/valuelist.h"

#include <QStringList>

class TRecord;

// The program-wide value that marks a missing ring. Never changed: a ring of 0 is missing.
inline constexpr double MissingRingValue = 0.0;

inline bool isMissingRing(double value)
{
    return value == MissingRingValue;
}

// One data version of a record: ten parallel per-ring lists, the calendar position of
// ring 0 (`Offset`, an internal year), statistics, the index function that produced it,
// the valid-ring markers and the dating, pith and sapwood facts of the series.
//
// The ten lists always have the same number of entries; every operation that adds or
// removes a ring does so in all of them at the same index (see appendRing/removeRing).
class TDendroData
{
public:
    TDendroData() = default;
    TDendroData(const TDendroData &) = delete;
    TDendroData &operator=(const TDendroData &) = delete;

    int fFirstValidRing = 0;
    int fLastValidRing = 0;
    TRecord *ParentRecord = nullptr;
    TMeanSensitivity MeanSensitivity;
    QString Descriptor;
    // Marks the versions one editing session made (the missing-ring editor), so that its
    // steps can be undone and merged; empty otherwise, and never stored.
    QString GUID;
    int Offset = 0;
    int AbsLength = 0;
    int DataLength = 0;
    int VerticalShift = 0;
    int VerticalShiftStacked = 0;
    int OriginalDate = 0;
    TFloatList Data;
    TFloatList BackupData;
    QStringList Info;
    TIntList Members;
    TIntList Ascending;
    TFloatList LateWood;
    TIntList Weiser;
    TFloatList Median;
    TFloatList Maximum;
    TFloatList Minimum;
    float MeanValue = 0;
    float StdDev = 0;
    float AutoCorr = 0;
    float Med = 0;
    float Skew = 0;
    float Kurtosis = 0;
    float MinVal = 0;
    float MaxVal = 0;
    TFilterSetting Filters;
    bool Pith = false;
    bool HasFilter = false;
    bool Dated = false;
    bool UseMarker = false;
    int SapWood = 0;

    // Empties all ten lists; every other field stays.
    void Clear();
    // Empties all ten lists and takes over the room that those of `from` hold, so that a
    // version refilled with a series of similar length allocates nothing; `from` is left
    // with empty lists.
    void reuseListStorage(TDendroData &from);
    int length() const { return Data.Count(); }

    // Appends one ring to all ten lists.
    void appendRing(double value, int members = 1, int ascending = 0, double lateWood = 0,
                    const QString &info = QString());
    // Inserts one ring at `index` in all ten lists (0 <= index <= length).
    void insertRing(int index, double value, int members = 1, int ascending = 0,
                    double lateWood = 0, const QString &info = QString());
    // Removes ring `index` from all ten lists.
    void removeRing(int index);
    // True when the ten lists have equal length (the invariant above).
    bool listsConsistent() const;
    // A version read for a preview holds its values alone (with the counts and notes only of
    // a series whose rings have them; see the readers' values-only reading) and breaks the
    // invariant until this fills every list shorter than the values as a ring of a plainly
    // read series has it: the values as their backup, one member rising, no note, no late
    // wood, no signature year, no spread. A complete version stays as it is.
    void completeLists();

    // Shown end year. The overloads without an argument read the global UseYearZero.
    int Date() const;
    int Date(bool useYearZero) const;
    void SetDate(int shownYear);
    void SetDate(int shownYear, bool useYearZero);

    // Shown first and last year, moved in by the valid-ring markers when UseMarker is on.
    int StartYear() const { return GetStartYear(); }
    int EndYear() const { return GetEndYear(); }
    int GetStartYear() const;
    int GetStartYear(bool useYearZero) const;
    int GetEndYear() const;
    int GetEndYear(bool useYearZero) const;

    int FirstValidRing() const { return fFirstValidRing; }
    int LastValidRing() const { return fLastValidRing; }
    void SetFirstValidRing(int value);
    void SetLastValidRing(int value);
    void SetFirstAndLastValidRing(int first, int last);

    // Shown year of the ring `index` places after StartYear.
    int GetDateAtIndex(int index) const;
    int GetDateAtIndex(int index, bool useYearZero) const;
};
