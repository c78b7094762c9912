#pragma once

#include "exchange/exchangesettings.h"

#include <QByteArray>
#include <QString>

class TFormatError;
class TRecord;
class TTextFile;

// Reads chronology number `number` (from 0) of a Tucson chronology (".crn") file into the
// record. Returns 0 on success and 1 when the file does not exist or has no such
// chronology (the error, when given, says which); 3 when the file is no text.
int ReadITRDBChronology(TRecord *record, const QString &fileName, int number, bool bc,
                        bool useHeader, const TExchangeSettings &settings = {},
                        TFormatError *error = nullptr);
int ReadITRDBChronologyData(TRecord *record, const QByteArray &bytes, const QString &fileName,
                            int number, bool bc, bool useHeader,
                            const TExchangeSettings &settings = {}, TFormatError *error = nullptr);

// The same on a file already loaded by a reader.
int ReadITRDBChronologyText(TRecord *record, const TTextFile &file, int number, bool bc,
                            bool useHeader, const TExchangeSettings &settings = {},
                            TFormatError *error = nullptr);
bool IsTucsonChronologyText(const TTextFile &file);

// Whether the file holds a chronology: its no-data mark 9990 occurs in it, and no line
// ends with the stop mark of a ring-width series (999 or -9999; in a thousandths file
// 9990 is an ordinary ring of 9.99 mm).
bool IsTucsonChronology(const QString &fileName);
