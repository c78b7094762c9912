/*
 * Inserts or removes one ring at a given year in records' active data, and groups such edits into
 * sessions that can be undone. Each apply call gives every record a new version tagged with the
 * session's id, then edits that version through InsertRing or DeleteRing. Undo drops each record's
 * newest tagged version and restores the active index saved by the matching apply. A session ends
 * with mergeIntermediateVersions, which folds its tagged versions into the last one, or with
 * finishEditingMarks, which labels and untags them; both clear the undo steps.
 */
#include "stats/missingrings.h"

#include "model/dendrodata.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/yearrule.h"

#include <algorithm>

namespace {

// Valid-ring markers follow their rings when a ring is inserted (+1) or removed (-1) at
// `index`; a marker that no longer fits the series is cleared.
void shiftMarkers(TDendroData *v, int index, int step)
{
    int first = v->FirstValidRing();
    int last = v->LastValidRing();
    // Inserting at the first marker pushes it on, but removing moves it only when the removed ring
    // lies before it: first 3, insert at 3 gives 4, remove at 3 keeps 3.
    if (first > 0 && (step > 0 ? index <= first : index < first))
        first += step;
    if (last > 0 && index <= last)
        last += step;
    // A marker survives only between ring 1 and the second-to-last ring, else it becomes 0
    // (cleared): with 10 rings, a last marker moved to 9 is cleared.
    const auto fits = [v](int m) { return m > 0 && m < v->length() - 1 ? m : 0; };
    v->SetFirstAndLastValidRing(fits(first), fits(last));
}

int ringIndexOfYear(const TDendroData *v, int internalYear)
{
    const int k = internalYear - v->Offset;
    return k >= 0 && k < v->length() ? k : -1;
}

// The series lies entirely after (before) the year: the side a step at that year
// moves it from.
bool yearBefore(const TDendroData *v, int internalYear)
{
    return internalYear < v->Offset;
}

bool yearAfter(const TDendroData *v, int internalYear)
{
    return internalYear >= v->Offset + v->length();
}

} // namespace

bool InsertRing(TRecord *record, int internalYear, bool keepStart)
{
    TDendroData *v = record->DData();
    const int index = ringIndexOfYear(v, internalYear);
    // Outside the series no ring changes, but the series still moves as the edit would move it:
    // with keepStart a series lying wholly after the year shifts one year later, without it one
    // lying wholly before shifts earlier.
    if (index < 0) {
        if (keepStart && yearBefore(v, internalYear))
            v->Offset += 1;
        else if (!keepStart && yearAfter(v, internalYear))
            v->Offset -= 1;
        return false;
    }
    v->Descriptor += QStringLiteral("I") + QString::number(index);
    v->insertRing(index, MissingRingValue, 0, 0, 0, QStringLiteral("Ring inserted"));
    shiftMarkers(v, index, +1);
    // Without keepStart the start moves back one year, so the series keeps its last year.
    if (!keepStart)
        v->Offset -= 1;
    RecalcStatistics(record);
    return true;
}

bool DeleteRing(TRecord *record, int internalYear, bool keepStart)
{
    TDendroData *v = record->DData();
    const int index = ringIndexOfYear(v, internalYear);
    if (index < 0) {
        if (keepStart && yearBefore(v, internalYear))
            v->Offset -= 1;
        else if (!keepStart && yearAfter(v, internalYear))
            v->Offset += 1;
        return false;
    }
    v->Descriptor += QStringLiteral("D") + QString::number(index);
    v->removeRing(index);
    shiftMarkers(v, index, -1);
    if (!keepStart)
        v->Offset += 1;
    RecalcStatistics(record);
    return true;
}

TMissingRingSession::TMissingRingSession(const QString &guid) : m_guid(guid) {}

void TMissingRingSession::apply(const QList<TRecord *> &records, int shownYear, bool insert,
                                bool keepStart, bool useYearZero)
{
    const int year = yearrule::internalFromShown(shownYear, useYearZero);
    QHash<const TRecord *, int> before;
    for (TRecord *record : records) {
        // Only the first step of a session remembers the version that was active before any edit.
        if (m_steps.empty())
            record->ValidVersionCopy = record->ActiveData;
        before.insert(record, record->ActiveData);
        // Every call adds a fresh copy per record, tagged with the session id, so undo can find
        // and drop it.
        record->CreateVersionCopy();
        record->DData()->GUID = m_guid;
        RecalcStatistics(record);
        if (insert)
            InsertRing(record, year, keepStart);
        else
            DeleteRing(record, year, keepStart);
    }
    m_steps.push_back(std::move(before));
}

bool TMissingRingSession::undo(const QList<TRecord *> &records)
{
    if (m_steps.empty())
        return false;
    const QHash<const TRecord *, int> before = std::move(m_steps.back());
    m_steps.pop_back();
    for (TRecord *record : records) {
        const auto was = before.constFind(record);
        // Records not edited in the popped step keep their versions.
        if (was == before.constEnd())
            continue;
        int newest = -1;
        for (int i = record->versionCount() - 1; i >= 0 && newest < 0; --i)
            if (record->version(i)->GUID == m_guid)
                newest = i;
        // The record's only version is never taken: a record always holds one.
        if (newest < 0 || record->versionCount() < 2)
            continue;
        record->DataList.erase(record->DataList.begin() + newest);
        // The saved index is clamped because the erase has shortened the list.
        record->ActiveData = std::clamp(*was, 0, record->versionCount() - 1);
        RecalcStatistics(record);
    }
    return true;
}

void TMissingRingSession::mergeIntermediateVersions(const QList<TRecord *> &records)
{
    for (TRecord *record : records) {
        std::vector<int> ours;
        for (int i = 0; i < record->versionCount(); ++i)
            if (record->version(i)->GUID == m_guid)
                ours.push_back(i);
        if (ours.size() < 2)
            continue;
        const TDendroData *keep = record->version(ours.back());
        QString prefix;
        for (size_t k = 0; k + 1 < ours.size(); ++k)
            prefix += record->version(ours[k])->Descriptor + QLatin1Char(' ');
        record->version(ours.back())->Descriptor.prepend(prefix);
        // Erasing from the highest index down keeps the lower indexes in ours pointing at the
        // right versions.
        for (size_t k = ours.size() - 1; k-- > 0;)
            record->DataList.erase(record->DataList.begin() + ours[k]);
        // Indexes have shifted after the erasures, so the active version is found again by
        // comparing with the kept one.
        for (int i = 0; i < record->versionCount(); ++i)
            if (record->version(i) == keep)
                record->ActiveData = i;
    }
    m_steps.clear();
}

void TMissingRingSession::finishEditingMarks(const QList<TRecord *> &records)
{
    for (TRecord *record : records) {
        for (int i = 0; i < record->versionCount(); ++i) {
            TDendroData *v = record->version(i);
            if (v->GUID != m_guid)
                continue;
            v->Descriptor.prepend(QStringLiteral("Rings edited: "));
            // With the id cleared, later undo and merge calls of this session no longer see this
            // version.
            v->GUID.clear();
        }
    }
    m_steps.clear();
}
