#pragma once

#include "exchange/exchangesettings.h"

#include <QByteArray>
#include <QString>

class TFormatError;
class TRecord;

// Results of the CATRAS reader besides 0 (read).
namespace catrasresult {
inline constexpr int FileMissing = 1;
inline constexpr int Unreadable = 3; // the error says why
} // namespace catrasresult

// Reads the one series of a CATRAS file (".cat": a 128-byte binary head, then the ring
// values as 16-bit integers in hundredths of a millimetre) into the record, which keeps
// one data version. Returns 0, FileMissing or Unreadable with the error filled; the
// record is left with an empty version then.
int ReadCatrasFile(TRecord *record, const QString &fileName, const TExchangeSettings &settings = {},
                   TFormatError *error = nullptr);

// The same for file contents already in memory; fileName names them in messages.
int ReadCatrasData(TRecord *record, const QByteArray &bytes, const QString &fileName,
                   const TExchangeSettings &settings = {}, TFormatError *error = nullptr);
