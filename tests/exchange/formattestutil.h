#pragma once

#include "exchange/exchangesettings.h"
#include "exchange/formaterror.h"

#include <QString>
#include <QStringList>

class TRecord;

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace formattest {

// Reads a ring-width file by its extension, as the import windows do.
TRecordList readFile(const QString &path, const TExchangeSettings &settings,
                     TFormatError *error = nullptr);

// Writes the text to a file in the temporary folder of the test and returns its path.
QString writeTemp(const QString &name, const QByteArray &content);

// Shown first and last year of the active version.
int firstYear(const TRecord &record, bool useYearZero);
int lastYear(const TRecord &record, bool useYearZero);

} // namespace formattest
