#pragma once

#include "exchange/exchangesettings.h"

#include <QByteArray>
#include <QSet>
#include <QString>

class IProgress;
class TFormatError;
class TRecord;

// Reads every record of a Heidelberg (".fh") file into new records appended to the list
// (the list is emptied first unless append is set). Returns the number of records read.
// A file that cannot be read leaves the list as it was before the call, apart from the
// records read before the fault, and fills the error with the file and line. The records
// whose head states the unit of their values ("Unit=") are added to unitStated: their
// values are in hundredths already and must not be scaled again. The records' statistics
// are not computed here: an import computes them for each record it takes, after scaling.
int ReadFHFile(const QString &fileName, TRecordList &list, bool append, IProgress &progress,
               const TExchangeSettings &settings = {}, TFormatError *error = nullptr,
               QSet<const TRecord *> *unitStated = nullptr);

// The same for file contents already in memory; fileName names the records and messages.
int ReadFHData(const QByteArray &bytes, const QString &fileName, TRecordList &list, bool append,
               IProgress &progress, const TExchangeSettings &settings = {},
               TFormatError *error = nullptr, QSet<const TRecord *> *unitStated = nullptr);
