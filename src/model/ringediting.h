#pragma once

#include <QList>
#include <QString>

#include <memory>

class TDendroData;
class TRecord;

// Editing the rings and data versions of a record the way the record editor's ring table
// does: every operation works on the version itself (the table shows the version), keeps
// the ten lists in step and leaves the version's first year (Offset) where it is.

// One ring as the ring dialog enters it.
struct TRingValues
{
    double ringWidth = 0;
    double latewood = 0;
    int replication = 1;
    int ascending = 1;
    QString info;
};

// Inserts a ring before ring `index` (index == length appends); its ring width is also its
// backup width.
void InsertRing(TDendroData &version, int index, const TRingValues &ring);
// Overwrites a ring's values (not its backup width).
void SetRing(TDendroData &version, int index, const TRingValues &ring);
TRingValues RingAt(const TDendroData &version, int index);

// Where the widths of deleted rings go.
enum class TDeletedRingsTarget {
    Nowhere,
    PreviousRing, // added to the ring before the first deleted one
    NextRing,     // added to the ring after the last deleted one
};
// Deletes the rings (indexes in any order, duplicates and indexes outside ignored). The sum
// of their widths goes to the target ring when there is one.
void DeleteRings(TDendroData &version, QList<int> rings, TDeletedRingsTarget target);

void ClearRingInfos(TDendroData &version);

// Valid-ring markers from the ring table. Ring indexes count from 0; a stored marker of 0
// means "not set" (see TDendroData::SetFirstValidRing).
// The rings up to `ring` fall outside the valid range; refused (false) when markers are on
// and this would not stay below a set last valid ring.
bool SetFirstValidMarker(TDendroData &version, int ring);
// The rings from `ring` on fall outside; refused when markers are on and a set first valid
// ring does not lie below.
bool SetLastValidMarker(TDendroData &version, int ring);
// Unsets a marker; markers go off once neither is set.
void ClearFirstValidMarker(TDendroData &version);
void ClearLastValidMarker(TDendroData &version);
// Both markers from a ring range (a negative last ring: up to the end).
void SetMarkersToRange(TDendroData &version, int firstRing, int lastRing);
void ClearMarkers(TDendroData &version);

// A new record "Partial " + key code with the rings `firstRing` (at least 0) to `lastRing`
// (negative: the last ring) of the record's active version, ending on the year of the
// range's last ring; its statistics computed. Null when the range holds no ring.
std::unique_ptr<TRecord> RecordFromRingRange(const TRecord &record, int firstRing, int lastRing);

// A copy of the active version named `descriptor` becomes the active version; returns its
// index.
int AddVersionCopy(TRecord &record, const QString &descriptor);
// Removes a version other than the first; the first becomes active. False when refused.
bool DeleteVersion(TRecord &record, int index);

// Shown year of ring `index` of a version, counted from its first year (the valid-ring
// markers play no part).
int RingYear(const TDendroData &version, int index, bool useYearZero);
