/*
 * Copies records and their data versions, reads and writes KEY=value header lines, makes GUIDs and
 * picks the colour a record is drawn in. AssignRecord runs CopyDataVersions before
 * CopyRecordProperties because the latter writes sapwood and offset into the target's active
 * version, which is the source's only once ActiveData has been copied. Ring lists are appended
 * through appendFirst, which cuts each list to the series length and throws EListError on a short
 * one. The header helpers share lineBelongsToKey, so a key matches only when an '=' follows it
 * directly.
 */
#include "model/recordtools.h"

#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"

#include <QRandomGenerator64>

#include <algorithm>

namespace {

// The first n values of a list appended to another in one go; a list shorter than the
// series is the same fault as a ring read past its end. An empty list (a version read for a
// preview holds its values alone) stays empty in the copy, which
// TDendroData::completeLists() makes whole.
template <typename List>
void appendFirst(const List &from, List &to, int n)
{
    const auto &values = from.values();
    if (values.empty())
        return;
    // Example: with n = 50, a list of 48 values throws EListError(48), and a list of 60 gives its
    // first 50.
    if (values.size() < size_t(n))
        throw EListError(qsizetype(values.size()));
    to.values().insert(to.values().end(), values.begin(), values.begin() + n);
}

} // namespace

void CopyDendroData(const TDendroData *source, TDendroData *target)
{
    const int n = source->length();
    appendFirst(source->Data, target->Data, n);
    appendFirst(source->BackupData, target->BackupData, n);
    appendFirst(source->Members, target->Members, n);
    appendFirst(source->Ascending, target->Ascending, n);
    appendFirst(source->LateWood, target->LateWood, n);
    appendFirst(source->Weiser, target->Weiser, n);
    appendFirst(source->Median, target->Median, n);
    appendFirst(source->Maximum, target->Maximum, n);
    appendFirst(source->Minimum, target->Minimum, n);
    // Ring notes may be missing at the end: they are empty.
    const qsizetype notes = std::min<qsizetype>(source->Info.size(), n);
    target->Info.reserve(target->Info.size() + n);
    // Example: with 3 notes and n = 5 the copy gets the 3 notes and two empty strings; with 8
    // notes only the first 5 are taken.
    target->Info.append(source->Info.mid(0, notes));
    for (qsizetype i = notes; i < n; ++i)
        target->Info.append(QString());
    target->Dated = source->Dated;
    target->Offset = source->Offset;
    target->UseMarker = source->UseMarker;
    target->OriginalDate = source->OriginalDate;
    target->Descriptor = source->Descriptor;
    target->SetFirstValidRing(source->fFirstValidRing);
    target->SetLastValidRing(source->fLastValidRing);
    target->Filters = source->Filters;
    target->HasFilter = source->HasFilter;
    target->Pith = source->Pith;
    target->SapWood = source->SapWood;
}

void CopyDataVersions(const TRecord *source, TRecord *target, CopyStatistics statistics)
{
    // Copying a record into itself would clear the very versions being read, so it does nothing.
    if (source == target)
        return;
    target->DataList.clear();
    for (const auto &v : source->DataList) {
        TDendroData *copy = target->addVersion(QString());
        CopyDendroData(v.get(), copy);
    }
    // ActiveData is an index into DataList, so it is copied only after the versions it points into
    // exist.
    target->ActiveData = source->ActiveData;
    target->ValidVersionCopy = source->ValidVersionCopy;
    if (statistics == CopyStatistics::Recompute)
        RecalcStatistics(target);
}

void CopyRecordProperties(const TRecord *source, TRecord *target)
{
    target->Keycode = source->Keycode;
    target->Notes = source->Notes;
    target->Species = source->Species;
    target->Location = source->Location;
    target->GUID = source->GUID;
    // These write into whatever version the target has active, so on their own they rely on
    // ActiveData already being set.
    target->DData()->SapWood = source->DData()->SapWood;
    target->DData()->Offset = source->DData()->Offset;
    target->IsChrono = source->IsChrono;
    target->Locked = source->Locked;
    target->Waldkante = source->Waldkante;
    target->Header = source->Header;
    target->Quality = source->Quality;
    target->Imported = source->Imported;
    target->ImageFileExists = source->ImageFileExists;
    target->Color = source->Color;
    target->Lat = source->Lat;
    target->Lng = source->Lng;
    target->Elevation = source->Elevation;
    target->ImportLink = source->ImportLink;
    target->Precision = source->Precision;
    target->IsMedian = source->IsMedian;
    target->Visible = source->Visible;
}

int AssignRecord(const TRecord *source, TRecord *target, CopyStatistics statistics)
{
    if (!source || !target)
        return 0;
    CopyDataVersions(source, target, statistics);
    CopyRecordProperties(source, target);
    return 1;
}

void CopyFilterSetting(const TRecord *source, TRecord *target)
{
    target->DData()->HasFilter = source->DData()->HasFilter;
    target->DData()->Filters = source->DData()->Filters;
}

void ResetDataVersions(TRecord *record)
{
    // A record read again and again (an import window's preview) keeps the room of its
    // first version's lists for the next series.
    std::unique_ptr<TDendroData> previous;
    // The first version is moved out before clear() so its storage survives; it is destroyed when
    // previous leaves scope, after the fresh version has taken its room.
    if (!record->DataList.empty())
        previous = std::move(record->DataList.front());
    record->DataList.clear();
    TDendroData *fresh = record->addVersion(QStringLiteral("Original Data"));
    if (previous)
        fresh->reuseListStorage(*previous);
    record->ActiveData = 0;
}

void SaveBackupData(TRecord *record)
{
    TDendroData *d = record->DData();
    d->BackupData.values() = d->Data.values();
}

void RestoreBackupData(TRecord *record)
{
    TDendroData *d = record->DData();
    d->Data.values() = d->BackupData.values();
}

void DivideRecordValuesByTen(TRecord *record)
{
    record->Precision = true;
    for (auto &v : record->DataList) {
        for (double &x : v->Data.values())
            x /= 10;
        for (double &x : v->BackupData.values())
            x /= 10;
    }
}

QString NewGUIDString()
{
    // A random (version 4) GUID. Asking the system for randomness costs a call into the
    // kernel per GUID, and a file of a thousand series wants a thousand of them: each
    // thread draws from its own generator, seeded once from the system.
    thread_local QRandomGenerator64 generator = QRandomGenerator64::securelySeeded();
    quint64 high = generator.generate();
    quint64 low = generator.generate();
    // Bits 12..15 of high print as the first digit of the third group, so that group always starts
    // with 4.
    high = (high & ~quint64(0xF000)) | 0x4000;                      // version 4
    // Bits 62..63 of low become binary 10, so the fourth group's first digit is 8, 9, A or B.
    low = (low & ~(quint64(0xC) << 60)) | (quint64(0x8) << 60); // RFC 4122 variant
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    QString out(38, Qt::Uninitialized);
    char16_t *p = reinterpret_cast<char16_t *>(out.data());
    *p++ = u'{';
    // put writes the lowest `digits` nibbles of bits, most significant first; for example,
    // put(0x1A2, 4) writes "01A2".
    auto put = [&p](quint64 bits, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            *p++ = hex[(bits >> shift) & 0xF];
    };
    // high supplies bits 32..63, 16..31 and 0..15 as groups of 8, 4 and 4 digits; low supplies
    // bits 48..63 and then 0..47.
    put(high >> 32, 8);
    *p++ = u'-';
    put(high >> 16, 4);
    *p++ = u'-';
    put(high, 4);
    *p++ = u'-';
    put(low >> 48, 4);
    *p++ = u'-';
    put(low, 12);
    *p = u'}';
    return out;
}

void EnsureRecordGUID(TRecord *record)
{
    if (record->GUID.isEmpty())
        record->GUID = NewGUIDString();
}

namespace {
bool lineBelongsToKey(const QString &line, const QString &key)
{
    // The length check keeps at() in range, and testing for '=' at key.size() rejects longer keys
    // that share a prefix, so "Name" does not match "Names=x"; only then is the prefix compared
    // without letter case.
    return line.size() > key.size() && line.at(key.size()) == QLatin1Char('=') &&
           line.startsWith(key, Qt::CaseInsensitive);
}
} // namespace

QString GetHeaderValue(QStringList &list, const QString &key, bool deleteLines)
{
    QString result;
    // Scanning upward, each match overwrites result, so the value returned comes from the topmost
    // matching line; with deleteLines every match is removed, and walking backward keeps the
    // indices of the unvisited lines valid.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (!lineBelongsToKey(list.at(i), key))
            continue;
        result = list.at(i).mid(key.size() + 1);
        if (deleteLines)
            list.removeAt(i);
    }
    return result;
}

QString GetHeaderValue(const QStringList &list, const QString &key)
{
    // The first match from the top is the same line the deleting overload takes its value from;
    // the list is left unchanged.
    for (const QString &line : list) {
        if (lineBelongsToKey(line, key))
            return line.mid(key.size() + 1);
    }
    return QString();
}

void SetHeaderValue(QStringList &list, const QString &key, const QString &value)
{
    // Only the bottommost matching line is changed, or removed when the value is empty; earlier
    // duplicates of the key stay.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (!lineBelongsToKey(list.at(i), key))
            continue;
        if (value.isEmpty())
            list.removeAt(i);
        else
            list[i] = key + QLatin1Char('=') + value;
        return;
    }
    list.append(key + QLatin1Char('=') + value);
}

QString QRVPathGUID(const TRecord &record)
{
    const QString kept = GetHeaderValue(record.Header, QRVPathGUIDKey);
    return kept.isEmpty() ? record.GUID : kept;
}

int GetRecordColor(const TProject *project, const TRecord *record, int graphType)
{
    const auto &colors = Globals().ProgramColors;
    // Each later rule overrides the earlier ones, and -1 means unset: with group colour 5 and its
    // own colour 7, a plain record gets 7.
    int color = colors[0];
    const TGroup *group = record->Group;
    if (group && group->Color != -1)
        color = group->Color;
    if (record->Color != -1)
        color = record->Color;
    // A mean value of an unlocked group prefers its group's colour, then its own, then program
    // colour 3.
    if (record->IsMeanValue && group && !group->Locked) {
        if (group->Color != -1)
            color = group->Color;
        else if (record->Color != -1)
            color = record->Color;
        else
            color = colors[3];
    }
    // Selection colour 4 applies without a coordinate system (-1) and in graph types 0..2; types 3
    // and 4 keep the record's colour.
    if (record->Selected && (graphType < 0 || graphType <= 2))
        color = colors[4];
    if (project) {
        // The sample and reference colours beat every other rule; the reference is checked last,
        // so a record that is both is drawn in colour 2.
        if (record == project->Sample)
            color = colors[1];
        if (record == project->Reference)
            color = colors[2];
    }
    return color;
}
