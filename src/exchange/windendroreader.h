#pragma once

#include "exchange/exchangesettings.h"

#include <QByteArray>
#include <QString>

#include <vector>

class TFormatError;
class TRecord;

// Reads series number seriesNumber (from 0; the series are the lines after the two head
// lines) of a WinDendro text export into the record, which keeps one data version.
// Returns 0 when read, 1 when the file does not exist, is no WinDendro file or has no
// such series (the error, when given, says which).
int ReadWinDendroSeries(TRecord *record, const QString &fileName, int seriesNumber,
                        const TExchangeSettings &settings = {}, TFormatError *error = nullptr);

// Reads every series of the file in one pass into new records appended to the list;
// numbers, when given, receives each record's series number in the file. Lines that hold
// no series (empty ones) are passed over. Returns the number of records read; a damaged
// line fills the error with its place and the series read stay.
int ReadWinDendroFile(const QString &fileName, TRecordList &list, std::vector<int> *numbers,
                      const TExchangeSettings &settings = {}, TFormatError *error = nullptr);
int ReadWinDendroData(const QByteArray &bytes, const QString &fileName, TRecordList &list,
                      std::vector<int> *numbers, const TExchangeSettings &settings = {},
                      TFormatError *error = nullptr);
