/*
 * Keeps the ten per-ring lists of a data version in step and converts between rings, internal
 * years and shown years. Ring edits check the index once and then change every list at that index.
 * Year methods add ring counts to Offset in internal years and leave the conversion to shown years
 * to yearrule, with the year-zero rule passed in or, in the overloads without it, read from the
 * global settings at call time.
 */
#include "model/dendrodata.h"

#include "model/globals.h"
#include "model/yearrule.h"

namespace {
bool globalYearZero()
{
    return Globals().Settings.UseYearZero;
}
} // namespace

void TDendroData::Clear()
{
    Data.Clear();
    BackupData.Clear();
    Info.clear();
    Members.Clear();
    Ascending.Clear();
    LateWood.Clear();
    Weiser.Clear();
    Median.Clear();
    Maximum.Clear();
    Minimum.Clear();
}

namespace {
// Both vectors are emptied before the swap, so `to` ends up with the capacity `from` had and
// `from` with the capacity `to` had, both empty; nothing is freed or allocated.
template <typename List> void takeEmptied(List &to, List &from)
{
    from.values().clear();
    to.values().clear();
    to.values().swap(from.values());
}
} // namespace

void TDendroData::reuseListStorage(TDendroData &from)
{
    takeEmptied(Data, from.Data);
    takeEmptied(BackupData, from.BackupData);
    takeEmptied(Members, from.Members);
    takeEmptied(Ascending, from.Ascending);
    takeEmptied(LateWood, from.LateWood);
    takeEmptied(Weiser, from.Weiser);
    takeEmptied(Median, from.Median);
    takeEmptied(Maximum, from.Maximum);
    takeEmptied(Minimum, from.Minimum);
    // clear() keeps the room of a list that this version alone holds.
    from.Info.clear();
    Info.clear();
    Info.swap(from.Info);
}

void TDendroData::appendRing(double value, int members, int ascending, double lateWood,
                             const QString &info)
{
    insertRing(length(), value, members, ascending, lateWood, info);
}

void TDendroData::insertRing(int index, double value, int members, int ascending,
                             double lateWood, const QString &info)
{
    // index may equal length() (an append) but not exceed it; a bad index throws before any list
    // changes, so the lists stay equally long.
    if (index < 0 || index > length())
        throw EListError(index);
    Data.Insert(index, value);
    // A new ring's backup starts as the same value; the signature-year and spread entries start at
    // 0.
    BackupData.Insert(index, value);
    Info.insert(index, info);
    Members.Insert(index, members);
    Ascending.Insert(index, ascending);
    LateWood.Insert(index, lateWood);
    Weiser.Insert(index, 0);
    Median.Insert(index, 0);
    Maximum.Insert(index, 0);
    Minimum.Insert(index, 0);
}

void TDendroData::removeRing(int index)
{
    // Unlike insertRing, length() itself is out of range here; the check comes before any
    // deletion, so a bad index changes no list.
    if (index < 0 || index >= length())
        throw EListError(index);
    Data.Delete(index);
    BackupData.Delete(index);
    Info.removeAt(index);
    Members.Delete(index);
    Ascending.Delete(index);
    LateWood.Delete(index);
    Weiser.Delete(index);
    Median.Delete(index);
    Maximum.Delete(index);
    Minimum.Delete(index);
}

namespace {
// Only grows: a list already n long or longer keeps every entry, so completeLists never shortens a
// list.
template <typename List, typename T> void fillTo(List &list, size_t n, T value)
{
    if (list.values().size() < n)
        list.values().resize(n, value);
}
} // namespace

void TDendroData::completeLists()
{
    const std::vector<double> &values = Data.values();
    const size_t n = values.size();
    std::vector<double> &backup = BackupData.values();
    // Only the missing tail is copied: with 5 values and a 3-entry backup, values 3 and 4 are
    // appended and the three backup entries already there stay as they are.
    if (backup.size() < n)
        backup.insert(backup.end(), values.begin() + qsizetype(backup.size()), values.end());
    fillTo(Members, n, 1);
    fillTo(Ascending, n, 1);
    fillTo(LateWood, n, 0.0);
    fillTo(Weiser, n, 0);
    fillTo(Median, n, 0.0);
    fillTo(Maximum, n, 0.0);
    fillTo(Minimum, n, 0.0);
    if (Info.size() < qsizetype(n))
        Info.resize(qsizetype(n));
}

bool TDendroData::listsConsistent() const
{
    const int n = length();
    return BackupData.Count() == n && Info.size() == n && Members.Count() == n &&
           Ascending.Count() == n && LateWood.Count() == n && Weiser.Count() == n &&
           Median.Count() == n && Maximum.Count() == n && Minimum.Count() == n;
}

int TDendroData::Date() const
{
    return Date(globalYearZero());
}

int TDendroData::Date(bool useYearZero) const
{
    // Internal year of the last ring: Offset 1000 and 50 rings give 1049 before conversion.
    return yearrule::shownFromInternal(Offset + length() - 1, useYearZero);
}

void TDendroData::SetDate(int shownYear)
{
    SetDate(shownYear, globalYearZero());
}

void TDendroData::SetDate(int shownYear, bool useYearZero)
{
    // Offset depends on the current length, so inserting or removing rings later moves the end
    // year that Date reports.
    Offset = yearrule::offsetForDate(shownYear, length(), useYearZero);
}

int TDendroData::GetStartYear() const
{
    return GetStartYear(globalYearZero());
}

int TDendroData::GetStartYear(bool useYearZero) const
{
    // The marker moves the start in by whole rings; counting in internal years keeps the
    // result right for a series that crosses year 0.
    int first = Offset;
    if (UseMarker && fFirstValidRing > 0)
        first += fFirstValidRing;
    return yearrule::shownFromInternal(first, useYearZero);
}

int TDendroData::GetEndYear() const
{
    return GetEndYear(globalYearZero());
}

int TDendroData::GetEndYear(bool useYearZero) const
{
    // Both marked rings count, so the end is the year of ring fLastValidRing itself.
    if (UseMarker && fLastValidRing > 0)
        return yearrule::shownFromInternal(Offset + fLastValidRing, useYearZero);
    return Date(useYearZero);
}

void TDendroData::SetFirstValidRing(int value)
{
    // Kept only from 1 to length()-2; anything else turns the marker off. With 10 rings, 8 is kept
    // and 9 becomes 0. A first marker that would lie after a set last marker is also dropped.
    fFirstValidRing = (value > 0 && value < length() - 1) ? value : 0;
    if (fLastValidRing > 0 && fLastValidRing < fFirstValidRing)
        fFirstValidRing = 0;
}

void TDendroData::SetLastValidRing(int value)
{
    // Same range as the first marker; a last marker before a set first marker is turned off.
    fLastValidRing = (value > 0 && value < length() - 1) ? value : 0;
    if (fFirstValidRing > 0 && fLastValidRing < fFirstValidRing)
        fLastValidRing = 0;
}

void TDendroData::SetFirstAndLastValidRing(int first, int last)
{
    // Stores both as given, without the range and order checks of the single setters.
    fFirstValidRing = first;
    fLastValidRing = last;
}

int TDendroData::GetDateAtIndex(int index) const
{
    return GetDateAtIndex(index, globalYearZero());
}

int TDendroData::GetDateAtIndex(int index, bool useYearZero) const
{
    const int start = GetStartYear(useYearZero);
    const int r = index + start;
    if (useYearZero)
        return r;
    // Without a year zero the count skips it: start -3 and index 3 give r = 0, returned as 1,
    // since -1 is followed directly by 1.
    if (r >= 0 && start < 0)
        return r + 1;
    return r;
}
