// dorva-dump: prints the records a ring-width file yields, one JSON object a line, so
// that what the readers make of a file can be checked and compared from the shell.
//
//   dorva-dump [--format tucson|heidelberg] FILE
//
// Without --format the file's extension picks the reader. Exit code 0 when the file was
// read, 1 when it could not be read (the reader's message goes to stderr), 2 for wrong
// arguments.

#include "exchange/formaterror.h"
#include "exchange/heidelbergreader.h"
#include "exchange/tucsonreader.h"
#include "model/record.h"
#include "storage/progress.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

// Reads a file into records; false with the error filled when it cannot.
using ReaderFunction = std::function<bool(const QString &, TRecordList &, TFormatError &)>;

struct Format
{
    QString name;
    QStringList extensions; // lower case, without the dot
    ReaderFunction read;
};

bool readTucson(const QString &path, TRecordList &records, TFormatError &error)
{
    TSilentProgress progress;
    TTucsonReadOptions options;
    options.ForceChronology =
        QFileInfo(path).suffix().compare(QLatin1String("crn"), Qt::CaseInsensitive) == 0;
    const int result = ReadTucsonFile(path, &records, progress, options, {}, &error);
    if (result != 0 && !error.isError())
        error =
            TFormatError(QFileInfo(path).fileName(), 0, QStringLiteral("The file cannot be read."));
    return result == 0 && !error.isError();
}

bool readHeidelberg(const QString &path, TRecordList &records, TFormatError &error)
{
    TSilentProgress progress;
    ReadFHFile(path, records, false, progress, {}, &error);
    return !error.isError();
}

// Every file type the tool knows; a new reader adds a row.
const std::vector<Format> &formats()
{
    static const std::vector<Format> table{
        {QStringLiteral("tucson"), {QStringLiteral("rwl"), QStringLiteral("crn")}, readTucson},
        {QStringLiteral("heidelberg"),
         {QStringLiteral("fh"), QStringLiteral("rh")},
         readHeidelberg},
    };
    return table;
}

const Format *formatByName(const QString &name)
{
    for (const Format &f : formats()) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

const Format *formatByExtension(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const Format &f : formats()) {
        if (f.extensions.contains(suffix))
            return &f;
    }
    return nullptr;
}

QJsonObject recordJson(const TRecord &record)
{
    const TDendroData *d = record.DData();
    QJsonArray values;
    for (double v : d->Data.values())
        values.append(v);
    QJsonObject o;
    o.insert(QStringLiteral("keycode"), record.Keycode);
    o.insert(QStringLiteral("firstYear"), record.GetStartYear());
    o.insert(QStringLiteral("lastYear"), record.GetEndYear());
    o.insert(QStringLiteral("rings"), d->length());
    o.insert(QStringLiteral("chronology"), record.IsChrono);
    o.insert(QStringLiteral("thousandths"), record.Precision);
    o.insert(QStringLiteral("values"), values);
    o.insert(QStringLiteral("header"), QJsonArray::fromStringList(record.Header));
    return o;
}

int usage(const QString &message)
{
    QTextStream err(stderr);
    if (!message.isEmpty())
        err << message << '\n';
    QStringList names;
    for (const Format &f : formats())
        names.append(f.name);
    err << "usage: dorva-dump [--format " << names.join(QLatin1Char('|')) << "] FILE\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString formatName;
    QString path;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--format")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("--format needs a format name."));
            formatName = args[++i];
        } else if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) {
            return usage(QString());
        } else if (path.isEmpty()) {
            path = args[i];
        } else {
            return usage(QStringLiteral("Only one file can be read."));
        }
    }
    if (path.isEmpty())
        return usage(QString());
    const Format *format =
        formatName.isEmpty() ? formatByExtension(path) : formatByName(formatName);
    if (!format)
        return usage(formatName.isEmpty()
                         ? QStringLiteral("The file type of %1 is not known; name it with "
                                          "--format.")
                               .arg(path)
                         : QStringLiteral("Unknown format %1.").arg(formatName));

    TRecordList records;
    TFormatError error;
    const bool ok = format->read(path, records, error);
    QTextStream out(stdout);
    for (const auto &record : records)
        out << QJsonDocument(recordJson(*record)).toJson(QJsonDocument::Compact) << '\n';
    out.flush();
    if (!ok) {
        QTextStream(stderr) << error.text() << '\n';
        return 1;
    }
    return 0;
}
