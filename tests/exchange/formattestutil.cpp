#include "formattestutil.h"

#include "base/progress.h"
#include "exchange/heidelbergreader.h"
#include "exchange/tucsonreader.h"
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
    TFormatError *e = error ? error : &ignored;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("fh") || suffix == QLatin1String("rh")) {
        ReadFHFile(path, records, false, progress, settings, e);
    } else {
        TTucsonReadOptions options;
        options.ForceChronology = suffix == QLatin1String("crn");
        ReadTucsonFile(path, &records, progress, options, settings, e);
    }
    return records;
}

QString writeTemp(const QString &name, const QByteArray &content)
{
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
