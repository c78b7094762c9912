/*
 * Implements a record's data versions and its year lookups. The record owns its versions in
 * DataList; ActiveData picks the one DData returns, and every year query passes through
 * rawIndexAtYear, which turns a shown year into a ring index from the active version's Offset.
 * Ring edits go to the active version and, when asked, recompute the statistics of every version.
 */
#include "model/record.h"

#include "model/globals.h"
#include "model/recordtools.h"
#include "model/yearrule.h"

#include <algorithm>
#include "model/recalcstatistics.h"

TRecord::TRecord()
{
    // A record always starts with one version, so DData at ActiveData 0 has something to return.
    addVersion(QStringLiteral("Original data"));
}

TRecord::~TRecord() = default;

TDendroData *TRecord::DData() const
{
    return version(ActiveData);
}

TDendroData *TRecord::version(int index) const
{
    if (index < 0 || size_t(index) >= DataList.size())
        throw EListError(index);
    return DataList[size_t(index)].get();
}

TDendroData *TRecord::addVersion(const QString &descriptor)
{
    auto v = std::make_unique<TDendroData>();
    v->ParentRecord = this;
    v->Descriptor = descriptor;
    DataList.push_back(std::move(v));
    return DataList.back().get();
}

int TRecord::GetStartYear() const
{
    // The shown year of Offset; the valid-ring markers play no part here.
    return yearrule::shownFromInternal(DData()->Offset, Globals().Settings.UseYearZero);
}

int TRecord::GetEndYear() const
{
    return DData()->Date();
}

int TRecord::GetDate() const
{
    return DData()->Date();
}

int TRecord::GetDate(int index) const
{
    return version(index)->Date();
}

int TRecord::rawIndexAtYear(int year, bool useYearZero) const
{
    // Without a year zero, shown years jump from -1 to 1, so a negative year moves one ring
    // further on. With Offset -5 and no year zero, year -1 gives -1 + 5 + 1 = 5 and year 1 gives
    // 6, with no gap between them.
    int k = year - DData()->Offset;
    if (!useYearZero && year < 0)
        k += 1;
    return k;
}

double TRecord::GetRingValueAtYear(int year) const
{
    return GetRingValueAtYear(year, Globals().Settings.UseYearZero);
}

double TRecord::GetRingValueAtYear(int year, bool useYearZero) const
{
    const TDendroData *d = DData();
    const int k = rawIndexAtYear(year, useYearZero);
    if (k < 0 || k >= d->length())
        return OutsideSeriesValue;
    return d->Data.values()[size_t(k)];
}

int TRecord::GetIndexAtYear(int year) const
{
    const int k = rawIndexAtYear(year, Globals().Settings.UseYearZero);
    // With Offset 0 and 50 rings, year 100 gives 50, and year -20 gives 0.
    return std::clamp(k, 0, DData()->length());
}

int TRecord::GetAbsoluteIndexAtYear(int year) const
{
    const int k = rawIndexAtYear(year, Globals().Settings.UseYearZero);
    if (k < 0 || k > DData()->length())
        return -1;
    return k;
}

void TRecord::AddYear(float ringWidth, int members, int ascending, float lateWood,
                      const QString &info, bool updateStatistics)
{
    DData()->appendRing(ringWidth, members, ascending, lateWood, info);
    if (updateStatistics)
        RecalcStatistics(this);
}

void TRecord::DeleteYear(int index, bool updateStatistics)
{
    DData()->removeRing(index);
    if (updateStatistics)
        RecalcStatistics(this);
}

void TRecord::ClearData(int index)
{
    if (index == -1) {
        // The old versions are freed with the list; the new one has an empty descriptor and
        // becomes the active one.
        DataList.clear();
        addVersion(QString());
        ActiveData = 0;
    } else {
        version(index)->Clear();
    }
    RecalcStatistics(this);
}

int TRecord::CreateVersionCopy()
{
    const TDendroData *source = DData();
    auto copy = std::make_unique<TDendroData>();
    CopyDendroData(source, copy.get());
    copy->Descriptor = QStringLiteral(" Modified");
    copy->ParentRecord = this;
    // The copy starts undated, whatever the state of its source.
    copy->Dated = false;
    DataList.push_back(std::move(copy));
    ActiveData = int(DataList.size()) - 1;
    return ActiveData;
}
