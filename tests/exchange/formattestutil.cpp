/*
 * Helpers for the format tests: readFile chooses one reader by the lowercased extension and
 * returns the records it read, writeTemp stores content in one temporary folder for the run, and
 * firstYear and lastYear give the shown years of the active version.
 */
#include "formattestutil.h"

#include "base/progress.h"
#include "exchange/catrasreader.h"
#include "exchange/heidelbergreader.h"
#include "exchange/hemmenhofenreader.h"
#include "exchange/tucsonreader.h"
#include "exchange/windendroreader.h"
#include "model/record.h"
#include "model/yearrule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace formattest {

TRecordList readFile(const QString &path, const TExchangeSettings &settings, TFormatError *error)
{
    TRecordList records;
    TSilentProgress progress;
    TFormatError ignored;
    // A caller that passes no error object still hands every reader a valid one to fill.
    TFormatError *e = error ? error : &ignored;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("fh") || suffix == QLatin1String("rh")) {
        ReadFHFile(path, records, false, progress, settings, e);
    } else if (suffix == QLatin1String("cat")) {
        auto record = std::make_unique<TRecord>();
        // A CATRAS read adds its record only when the reader returns 0, so a failed file gives an
        // empty list.
        if (ReadCatrasFile(record.get(), path, settings, e) == 0)
            records.push_back(std::move(record));
    } else if (suffix == QLatin1String("txt")) {
        ReadWinDendroFile(path, records, nullptr, settings, e);
    } else if (QStringList{"k", "m", "ref", "dg"}.contains(suffix)) {
        ReadHemmenhofenFile(path, records, settings, e);
    } else {
        // Every other extension goes to the Tucson reader; .crn forces a chronology.
        TTucsonReadOptions options;
        options.ForceChronology = suffix == QLatin1String("crn");
        ReadTucsonFile(path, &records, progress, options, settings, e);
    }
    return records;
}

QString writeTemp(const QString &name, const QByteArray &content)
{
    // Static, so every path handed out stays valid until the program ends; a second write under
    // the same name replaces the file.
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return path;
}

int firstYear(const TRecord &record, bool useYearZero)
{
    return yearrule::shownFromInternal(record.DData()->Offset, useYearZero);
}

int lastYear(const TRecord &record, bool useYearZero)
{
    return record.DData()->Date(useYearZero);
}

} // namespace formattest
