#pragma once

#include "exchange/exchangesettings.h"

#include <QByteArray>
#include <QString>

#include <vector>

class TFormatError;
class TRecord;

// Results of the Hemmenhofen readers besides 0 (read).
namespace hemmenhofenresult {
inline constexpr int NotRead = 1;      // no such file, or no Hemmenhofen file
inline constexpr int NoSuchSeries = 2; // the file holds fewer series
inline constexpr int Unreadable = 3;   // the series' head line is damaged (error says where)
} // namespace hemmenhofenresult

// Reads series number seriesNumber (from 0) of a Hemmenhofen file (".k", ".m", ".ref",
// ".dg": each series a fixed-column head line starting with "." followed by its value
// lines) into the record, which keeps one data version.
int ReadHemmenhofenSeries(TRecord *record, const QString &fileName, int seriesNumber,
                          const TExchangeSettings &settings = {}, TFormatError *error = nullptr);

// Reads every series of the file into new records appended to the list and returns the
// number read. A damaged series is passed over; the error names the first fault and its
// line, and the other series are read all the same. The problems receive every fault in
// the order of the file: damaged heads, series whose values disagree with their head
// line's ring count (every value is read all the same), each value that is no number
// (passed over) and each width below 0 (read as a missing ring), with its series and
// year, and a head line that ends the file without values (no series).
int ReadHemmenhofenFile(const QString &fileName, TRecordList &list,
                        const TExchangeSettings &settings = {}, TFormatError *error = nullptr,
                        std::vector<TFormatError> *problems = nullptr);
int ReadHemmenhofenData(const QByteArray &bytes, const QString &fileName, TRecordList &list,
                        const TExchangeSettings &settings = {}, TFormatError *error = nullptr,
                        std::vector<TFormatError> *problems = nullptr);
