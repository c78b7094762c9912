/*
 * Cuts a record's active version down to a ring range and makes the cut-off ends into new records.
 * EffectiveCutRange turns a request into clamped positions, and CutsRings says whether anything
 * would go. CutRecord then builds the sections from the untrimmed version and trims it with
 * KeepRingRange, which trims every per-ring list alike and moves Offset. Markers are cleared and
 * statistics recomputed on the record and on each section.
 */
#include "model/recordcut.h"

#include "model/dendrodata.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"

#include <algorithm>

namespace recordcut_detail {

template <typename List>
void keepValueRange(List &list, int first, int last)
{
    auto &v = list.values();
    // The tail goes first, so `last` still counts from the untrimmed start. With 8 values, first 2
    // and last 4, values 5..7 go, then 0..1, and 2..4 stay.
    v.erase(v.begin() + last + 1, v.end());
    v.erase(v.begin(), v.begin() + first);
}

std::unique_ptr<TRecord> sectionOf(const TRecord &record, const TDendroData &original, int first,
                                   int last, const QString &suffix)
{
    auto section = std::make_unique<TRecord>();
    CopyRecordProperties(&record, section.get());
    section->GUID = NewGUIDString();
    section->Keycode = record.Keycode + suffix;
    section->Group = record.Group;
    section->OwnerGroupNumber = record.OwnerGroupNumber;
    TDendroData *d = section->DData();
    d->Clear();
    CopyDendroData(&original, d);
    d->Descriptor = QStringLiteral("Original data");
    d->ParentRecord = section.get();
    // The trim moves Offset by `first`, so the section's rings keep the years they had in the
    // record.
    KeepRingRange(d, first, last);
    d->SetFirstAndLastValidRing(0, 0);
    d->UseMarker = false;
    d->OriginalDate = d->Date();
    RecalcStatistics(section.get());
    return section;
}

} // namespace recordcut_detail

TCutRange EffectiveCutRange(const TCutRequest &request, int length)
{
    TCutRange range{0, std::max(0, length - 1)};
    if (length <= 0)
        return range;
    if (request.cutRight)
        range.right = std::clamp(request.right, 0, length - 1);
    // The left position is clamped after the right one is settled. With length 10, a right cut at
    // 3 and a left cut at 7, the range is 3..3.
    if (request.cutLeft)
        range.left = std::clamp(request.left, 0, range.right);
    return range;
}

bool CutsRings(const TCutRequest &request, int length)
{
    if (length <= 0)
        return false;
    const TCutRange range = EffectiveCutRange(request, length);
    // A left cut at ring 0 or a right cut at the last ring takes nothing off, so neither counts as
    // a cut.
    return range.left > 0 || range.right < length - 1;
}

void KeepRingRange(TDendroData *version, int first, int last)
{
    using recordcut_detail::keepValueRange;
    const int n = version->length();
    if (n == 0)
        return;
    first = std::clamp(first, 0, n - 1);
    last = std::clamp(last, first, n - 1);
    keepValueRange(version->Data, first, last);
    keepValueRange(version->BackupData, first, last);
    // Info is trimmed with mid to the same first..last range as the value lists.
    version->Info = version->Info.mid(first, last - first + 1);
    keepValueRange(version->Members, first, last);
    keepValueRange(version->Ascending, first, last);
    keepValueRange(version->LateWood, first, last);
    keepValueRange(version->Weiser, first, last);
    keepValueRange(version->Median, first, last);
    keepValueRange(version->Maximum, first, last);
    keepValueRange(version->Minimum, first, last);
    version->Offset += first;
}

TCutResult CutRecord(TRecord &record, const TCutRequest &request)
{
    TCutResult result;
    const int n = record.DData()->length();
    if (!CutsRings(request, n))
        return result;
    const TCutRange range = EffectiveCutRange(request, n);
    const int L = range.left;
    const int R = range.right;
    // With a copy, the cut works on the new active version and leaves the version it was copied
    // from whole.
    if (request.versionCopy)
        record.CreateVersionCopy();
    TDendroData *d = record.DData();
    d->Descriptor = QStringLiteral("Modified [Cut]");
    // Sections are built from the version before its trim. The left one takes rings 0..L, so ring
    // L stays in both the section and the record.
    if (request.keepLeft && request.cutLeft && L > 0)
        result.leftSection =
            recordcut_detail::sectionOf(record, *d, 0, L, QStringLiteral("_LEFTSECTION"));
    if (request.keepRight && request.cutRight && R < n - 1)
        result.rightSection =
            recordcut_detail::sectionOf(record, *d, R, n - 1, QStringLiteral("_RIGHTSECTION"));
    if (L > 0)
        d->Pith = false;
    // Every ring cut at the right goes off the sapwood count, a cut at ring 0 too.
    d->SapWood = std::max(0, d->SapWood - (n - 1 - R));
    // A series standing where it was read keeps standing there after the cut.
    const bool atOriginalDate = d->Date() == d->OriginalDate;
    KeepRingRange(d, L, R);
    if (atOriginalDate)
        d->OriginalDate = d->Date();
    d->SetFirstAndLastValidRing(0, 0);
    d->UseMarker = false;
    RecalcStatistics(&record);
    result.cut = true;
    return result;
}
