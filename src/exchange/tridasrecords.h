#pragma once

#include "exchange/exchangesettings.h"

#include <QString>

#include <memory>
#include <optional>

class TFormatError;
class TRecord;
struct TTridasSeries;

// A new record from a TRiDaS series: key code the title, GUID the identifier (a new one
// when it is empty or only repeats the title), the given species, one ring per value of
// the series' ring-width block in hundredths of a millimetre (the block's unit honoured;
// micrometres set the thousandths flag), the latewood widths of a latewood block of the
// same length, the remarks as ring information, the count of a derived series' values
// as members. The last ring lies on the interpretation's last year, else on the first
// year plus the rings, else (no years) the first ring lies in year 1. Dated when the
// dating is "absolute"; pith and sapwood rings from the wood completeness; a derived
// series is a chronology. Statistics are computed. Null with the error set for a series
// that has a problem (TTridasSeries::problem).
std::unique_ptr<TRecord> TridasSeriesToRecord(const TTridasSeries &series, const QString &species,
                                              const TExchangeSettings &settings,
                                              TFormatError *error = nullptr);

// The internal year of the series' last ring, as TridasSeriesToRecord places it, for a
// series of `rings` rings; nothing when the series states no usable year.
std::optional<int> TridasSeriesEndYear(const TTridasSeries &series, int rings);
