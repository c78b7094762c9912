/*
 * Edits one version's parallel ring lists and its valid-ring markers, and builds new records and
 * versions from a record's data. The ring functions take 0-based indexes; an index outside the
 * version is ignored, except on insert, where it is clamped. Markers are stored shifted from the
 * ring index given (+1 for the first, −1 for the last). UseMarker is kept true while either marker
 * is non-zero.
 */
#include "model/ringediting.h"

#include "model/globals.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/yearrule.h"

#include <algorithm>

void InsertRing(TDendroData &version, int index, const TRingValues &ring)
{
    // Clamping makes -5 prepend and any index past the end append, so an insert never fails.
    index = std::clamp(index, 0, version.length());
    version.insertRing(index, ring.ringWidth, ring.replication, ring.ascending, ring.latewood,
                       ring.info);
}

void SetRing(TDendroData &version, int index, const TRingValues &ring)
{
    if (index < 0 || index >= version.length())
        return;
    version.Data.PutItem(index, float(ring.ringWidth));
    version.LateWood.PutItem(index, float(ring.latewood));
    version.Members.PutItem(index, ring.replication);
    version.Ascending.PutItem(index, ring.ascending);
    version.Info[index] = ring.info;
}

TRingValues RingAt(const TDendroData &version, int index)
{
    TRingValues ring;
    // Out of range yields the defaults: width 0, replication 1, ascending 1, empty info.
    if (index < 0 || index >= version.length())
        return ring;
    ring.ringWidth = version.Data.GetItem(index);
    ring.latewood = version.LateWood.GetItem(index);
    ring.replication = version.Members.GetItem(index);
    ring.ascending = version.Ascending.GetItem(index);
    ring.info = version.Info.value(index);
    return ring;
}

void DeleteRings(TDendroData &version, QList<int> rings, TDeletedRingsTarget target)
{
    const int n = version.length();
    // Indexes are filtered, sorted and deduplicated so that each ring is removed once, and the
    // width sum counts it once.
    rings.erase(std::remove_if(rings.begin(), rings.end(), [n](int r) { return r < 0 || r >= n; }),
                rings.end());
    std::sort(rings.begin(), rings.end());
    rings.erase(std::unique(rings.begin(), rings.end()), rings.end());
    if (rings.isEmpty())
        return;
    double sum = 0;
    for (const int r : std::as_const(rings))
        sum += version.Data.GetItem(r);
    int receiver = -1;
    if (target == TDeletedRingsTarget::PreviousRing && rings.first() > 0)
        receiver = rings.first() - 1;
    else if (target == TDeletedRingsTarget::NextRing && rings.last() + 1 < n)
        receiver = rings.last() + 1 - int(rings.size()); // its index once the rings are gone
    // Removing from the highest index down keeps the remaining lower indexes pointing at the same
    // rings.
    for (auto it = rings.crbegin(); it != rings.crend(); ++it)
        version.removeRing(*it);
    if (receiver >= 0)
        version.Data.PutItem(receiver, float(version.Data.GetItem(receiver) + sum));
}

void ClearRingInfos(TDendroData &version)
{
    for (QString &info : version.Info)
        info.clear();
}

bool SetFirstValidMarker(TDendroData &version, int ring)
{
    // Example: ring 4 stores marker 5. With a last marker of 5 this would be refused, since 5 >=
    // 5.
    const int value = ring + 1;
    if (version.UseMarker) {
        const int last = version.LastValidRing();
        if (last > 0 && value >= last)
            return false;
        version.SetFirstValidRing(value);
        return true;
    }
    // When markers were off, both are zeroed first so that stale stored values do not come back
    // on.
    version.UseMarker = true;
    version.SetFirstAndLastValidRing(0, 0);
    version.SetFirstValidRing(value);
    return true;
}

bool SetLastValidMarker(TDendroData &version, int ring)
{
    // Example: ring 6 stores marker 5. A first marker of 5 refuses it.
    const int value = ring - 1;
    if (version.UseMarker) {
        const int first = version.FirstValidRing();
        if (first > 0 && first >= value)
            return false;
        version.SetLastValidRing(value);
        return true;
    }
    version.UseMarker = true;
    version.SetFirstAndLastValidRing(0, 0);
    version.SetLastValidRing(value);
    return true;
}

void ClearFirstValidMarker(TDendroData &version)
{
    version.SetFirstAndLastValidRing(0, version.LastValidRing());
    // The off switch is decided after the reset, from the value that was kept.
    if (version.LastValidRing() == 0)
        version.UseMarker = false;
}

void ClearLastValidMarker(TDendroData &version)
{
    version.SetFirstAndLastValidRing(version.FirstValidRing(), 0);
    if (version.FirstValidRing() == 0)
        version.UseMarker = false;
}

void SetMarkersToRange(TDendroData &version, int firstRing, int lastRing)
{
    version.SetFirstAndLastValidRing(0, 0);
    // Negative ring indexes become 0, which counts as unset for that marker.
    version.SetFirstValidRing(std::max(firstRing, 0));
    version.SetLastValidRing(std::max(lastRing, 0));
    version.UseMarker = version.FirstValidRing() > 0 || version.LastValidRing() > 0;
}

void ClearMarkers(TDendroData &version)
{
    version.SetFirstAndLastValidRing(0, 0);
    version.UseMarker = false;
}

std::unique_ptr<TRecord> RecordFromRingRange(const TRecord &record, int firstRing, int lastRing)
{
    const TDendroData &source = *record.DData();
    const int first = std::max(firstRing, 0);
    // With an empty source, last is -1, so the check below returns null.
    const int last = lastRing < 0 ? source.length() - 1 : std::min(lastRing, source.length() - 1);
    if (first > last)
        return nullptr;
    auto part = std::make_unique<TRecord>();
    part->Keycode = QStringLiteral("Partial ") + record.Keycode;
    for (int i = first; i <= last; ++i) {
        part->AddYear(source.Data.GetItem(i), source.Members.GetItem(i),
                      source.Ascending.GetItem(i), source.LateWood.GetItem(i), source.Info.value(i),
                      false);
    }
    // The part's date comes from the source's year of the range's last ring, not from the part's
    // own length.
    part->DData()->SetDate(RingYear(source, last, Globals().Settings.UseYearZero),
                           Globals().Settings.UseYearZero);
    RecalcStatistics(part.get());
    return part;
}

int AddVersionCopy(TRecord &record, const QString &descriptor)
{
    const int index = record.CreateVersionCopy();
    record.DData()->Descriptor = descriptor;
    return index;
}

bool DeleteVersion(TRecord &record, int index)
{
    // Index 0 is never deleted, so a record keeps at least one version.
    if (index <= 0 || index >= record.versionCount())
        return false;
    record.DataList.erase(record.DataList.begin() + index);
    // Later versions shift down one index, so the active index is reset rather than kept.
    record.ActiveData = 0;
    RecalcStatistics(&record);
    return true;
}

int RingYear(const TDendroData &version, int index, bool useYearZero)
{
    // The version's Offset plus the ring index gives the internal year, which is then converted
    // for display.
    return yearrule::shownFromInternal(version.Offset + index, useYearZero);
}
