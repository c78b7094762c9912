#include "exchange/tridasrecords.h"

#include "exchange/formaterror.h"
#include "exchange/ringbuilder.h"
#include "exchange/tridasdocument.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/yearrule.h"

#include <algorithm>
#include <cmath>

std::optional<int> TridasSeriesEndYear(const TTridasSeries &series, int rings)
{
    if (!series.lastYear.isEmpty()) {
        if (const auto last = TridasInternalYear(series.lastYear, series.lastYearSuffix))
            return last;
    }
    if (!series.firstYear.isEmpty()) {
        if (const auto first = TridasInternalYear(series.firstYear, series.firstYearSuffix))
            return *first + std::max(rings, 1) - 1;
    }
    return std::nullopt;
}

std::unique_ptr<TRecord> TridasSeriesToRecord(const TTridasSeries &series, const QString &species,
                                              const TExchangeSettings &settings,
                                              TFormatError *error)
{
    const TTridasValues *widths = series.ringWidths();
    if (series.problem.isError() || !widths) {
        if (error)
            *error = series.problem;
        return nullptr;
    }
    auto record = std::make_unique<TRecord>();
    record->Keycode = series.title;
    record->Species = species;
    const QString identifier = series.identifier.trimmed();
    record->GUID =
        identifier.isEmpty() || identifier == series.title ? NewGUIDString() : identifier;
    record->IsChrono = series.derived;

    // An unknown unit leaves the values as they are written.
    const double factor = TridasUnitFactor(widths->unit).value_or(1.0);
    const TTridasValues *latewood = nullptr;
    for (const TTridasValues &block : series.values) {
        if (block.isLatewoodWidth() && block.size() == widths->size() && &block != widths) {
            latewood = &block;
            break;
        }
    }
    const double latewoodFactor = latewood ? TridasUnitFactor(latewood->unit).value_or(1.0) : 1.0;

    TRingBuilder rings;
    rings.reserve(size_t(widths->size()));
    for (int i = 0; i < widths->size(); ++i) {
        const int members = series.derived ? std::max(1, widths->counts[size_t(i)]) : 1;
        rings.add(widths->values[size_t(i)], members, 1, widths->remarks.value(i));
    }
    if (factor != 1)
        rings.scale(factor);
    TDendroData *d = record->DData();
    d->Clear();
    rings.moveInto(d);
    if (latewood) {
        for (int i = 0; i < latewood->size(); ++i) {
            double v = latewood->values[size_t(i)];
            v = latewoodFactor < 1 ? v / std::round(1 / latewoodFactor) : v * latewoodFactor;
            d->LateWood.PutItem(i, v);
        }
    }
    record->Precision = factor < 1;

    const int length = d->length();
    const int end = TridasSeriesEndYear(series, length).value_or(length);
    d->Offset = end - length + 1;
    d->OriginalDate = yearrule::shownFromInternal(end, settings.UseYearZero);
    d->Dated =
        series.datingType.trimmed().compare(QLatin1String("absolute"), Qt::CaseInsensitive) == 0;
    d->Pith = TridasPresent(series.pithPresence);
    d->SapWood = series.sapwoodRings > 0 && series.sapwoodRings <= length ? series.sapwoodRings : 0;
    RecalcStatistics(record.get());
    return record;
}
