// dorva-dump: prints the records a ring-width file yields, one JSON object a line, so
// that what the readers make of a file can be checked and compared from the shell.
//
//   dorva-dump [--format tucson|heidelberg|tridas|catras|windendro|hemmenhofen|raw|vdaq|
//               xlsx|xls|project] FILE
//
// Without --format the file's extension picks the reader (".txt": WinDendro when its first
// line names it, else raw values). A workbook gives a record per column of every worksheet
// that holds a value, with no header rows. Exit code 0 when the file was read, 1 when it could not
// be read (the reader's message goes to stderr), 2 for wrong arguments.
//
// A project file (".d4p") prints the reader's result as {"result":N} first, then, when
// the project was read, its groups and records in tree order, one object a line.

#include "base/messagelog.h"
#include "base/progress.h"
#include "base/questions.h"
#include "base/windows1252.h"
#include "exchange/catrasreader.h"
#include "exchange/formaterror.h"
#include "exchange/heidelbergreader.h"
#include "exchange/hemmenhofenreader.h"
#include "exchange/rawreader.h"
#include "exchange/tridasreader.h"
#include "exchange/tridasrecords.h"
#include "exchange/tucsonreader.h"
#include "exchange/windendroreader.h"
#include "exchange/vdaqproject.h"
#include "exchange/workbook.h"
#include "exchange/worksheetimport.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/treenode.h"
#include "storage/projectfileplacement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Reads a file into records; false with the error filled when it cannot.
using ReaderFunction = std::function<bool(const QString &, TRecordList &, TFormatError &)>;

struct Format
{
    QString name;
    QStringList extensions; // lower case, without the dot
    ReaderFunction read;
    // For extensions that several formats share: whether the file is of this one.
    std::function<bool(const QString &)> claims = {};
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

// Every series of the document in tree order; a series that cannot become a record (a
// value that is not a number) fails the read after the others were listed.
bool readTridas(const QString &path, TRecordList &records, TFormatError &error)
{
    TTridasDocument document;
    if (!ReadTridasFile(path, document, &error))
        return false;
    TFormatError first;
    for (const int index : document.seriesInTreeOrder()) {
        const TTridasSeries &series = document.series[size_t(index)];
        TFormatError problem;
        auto record = TridasSeriesToRecord(series, series.taxon, {}, &problem);
        if (record)
            records.push_back(std::move(record));
        else if (!first.isError())
            first = problem;
    }
    error = first;
    return !error.isError();
}

bool readCatras(const QString &path, TRecordList &records, TFormatError &error)
{
    auto record = std::make_unique<TRecord>();
    if (ReadCatrasFile(record.get(), path, {}, &error) != 0)
        return false;
    records.push_back(std::move(record));
    return true;
}

bool readWinDendro(const QString &path, TRecordList &records, TFormatError &error)
{
    ReadWinDendroFile(path, records, nullptr, {}, &error);
    return !error.isError();
}

bool readHemmenhofen(const QString &path, TRecordList &records, TFormatError &error)
{
    ReadHemmenhofenFile(path, records, {}, &error);
    return !error.isError();
}

// Plain numbers, as the raw import reads them from its text box.
bool readRaw(const QString &path, TRecordList &records, TFormatError &error)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = TFormatError(name, 0, QStringLiteral("The file cannot be read."));
        return false;
    }
    auto record = std::make_unique<TRecord>();
    record->Keycode = QStringLiteral("RAW Import");
    QStringList problems;
    if (!ReadRawValues(record.get(), windows1252::decodeAuto(file.readAll()), &problems)) {
        error = TFormatError(name, 0, problems.join(QLatin1Char(' ')));
        return false;
    }
    records.push_back(std::move(record));
    return true;
}

// Every series of a VIASDAQ file, as the import makes them; a fault fails the read after
// the series before it were listed.
bool readVdaq(const QString &path, TRecordList &records, TFormatError &error)
{
    TVProject project;
    const bool read = project.Read(path, &error);
    for (const TVMeasurementObject &series : project.MOS)
        records.push_back(VDAQSeriesToRecord(series, true));
    return read;
}

bool readWorkbook(const QString &path, TRecordList &records, TFormatError &error)
{
    TWorkbook workbook;
    if (!ReadWorkbookFile(path, workbook, &error))
        return false;
    for (const TWorkbookSheet &sheet : workbook.Sheets) {
        for (auto &record : WorksheetRecords(sheet, {}))
            records.push_back(std::move(record));
    }
    return true;
}

bool namesWinDendro(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readLine(4096).toUpper().contains("WINDENDRO");
}

// Every file type the tool knows; a new reader adds a row.
const std::vector<Format> &formats()
{
    static const std::vector<Format> table{
        {QStringLiteral("tucson"), {QStringLiteral("rwl"), QStringLiteral("crn")}, readTucson},
        {QStringLiteral("heidelberg"),
         {QStringLiteral("fh"), QStringLiteral("rh")},
         readHeidelberg},
        {QStringLiteral("tridas"), {QStringLiteral("xml")}, readTridas},
        {QStringLiteral("catras"), {QStringLiteral("cat")}, readCatras},
        {QStringLiteral("windendro"), {QStringLiteral("txt")}, readWinDendro, namesWinDendro},
        {QStringLiteral("hemmenhofen"),
         {QStringLiteral("k"), QStringLiteral("m"), QStringLiteral("ref"), QStringLiteral("dg")},
         readHemmenhofen},
        {QStringLiteral("raw"), {QStringLiteral("txt")}, readRaw},
        {QStringLiteral("vdaq"), {QStringLiteral("vdaq")}, readVdaq},
        {QStringLiteral("xlsx"), {QStringLiteral("xlsx")}, readWorkbook},
        {QStringLiteral("xls"), {QStringLiteral("xls")}, readWorkbook},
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
        if (f.extensions.contains(suffix) && (!f.claims || f.claims(path)))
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
    o.insert(QStringLiteral("species"), record.Species);
    o.insert(QStringLiteral("firstYear"), record.GetStartYear());
    o.insert(QStringLiteral("lastYear"), record.GetEndYear());
    o.insert(QStringLiteral("rings"), d->length());
    o.insert(QStringLiteral("chronology"), record.IsChrono);
    o.insert(QStringLiteral("thousandths"), record.Precision);
    o.insert(QStringLiteral("pith"), d->Pith);
    o.insert(QStringLiteral("values"), values);
    o.insert(QStringLiteral("header"), QJsonArray::fromStringList(record.Header));
    return o;
}

QString nodeName(const TTreeNode *node)
{
    const TObject *object = GetNodeObject(node);
    if (const auto *group = dynamic_cast<const TGroup *>(object))
        return group->Name;
    if (const auto *record = dynamic_cast<const TRecord *>(object))
        return record->IsMeanValue && record->Group ? record->Group->Name : record->Keycode;
    return QString();
}

QJsonArray versionsJson(const TRecord &record)
{
    QJsonArray versions;
    for (int i = 0; i < record.versionCount(); ++i) {
        const TDendroData *d = record.version(i);
        QJsonObject v;
        v.insert(QStringLiteral("descriptor"), d->Descriptor);
        v.insert(QStringLiteral("offset"), d->Offset);
        v.insert(QStringLiteral("rings"), d->length());
        v.insert(QStringLiteral("dated"), d->Dated);
        versions.append(v);
    }
    return versions;
}

QJsonObject nodeJson(const TTreeNode *node, const TTreeNode *root)
{
    QJsonObject o;
    const TObject *object = GetNodeObject(node);
    const TGroup *group = dynamic_cast<const TGroup *>(object);
    const TRecord *record = dynamic_cast<const TRecord *>(object);
    if (record && record->IsMeanValue)
        group = record->Group;
    if (group) {
        o.insert(QStringLiteral("kind"), QStringLiteral("group"));
        o.insert(QStringLiteral("name"), group->Name);
        o.insert(QStringLiteral("hasMeanValue"), group->HasMeanValue);
        o.insert(QStringLiteral("keycode"), group->MeanValue->Keycode);
        o.insert(QStringLiteral("locked"), group->Locked);
        record = group->MeanValue.get();
    } else if (record) {
        o.insert(QStringLiteral("kind"), QStringLiteral("record"));
        o.insert(QStringLiteral("keycode"), record->Keycode);
    }
    const TTreeNode *parent = node->parent();
    o.insert(QStringLiteral("parent"), parent == root ? QJsonValue() : QJsonValue(nodeName(parent)));
    o.insert(QStringLiteral("hasCheckBox"), node->hasCheckBox);
    o.insert(QStringLiteral("checked"), node->checked);
    o.insert(QStringLiteral("expanded"), node->expanded);
    if (record) {
        o.insert(QStringLiteral("activeData"), record->ActiveData);
        o.insert(QStringLiteral("versions"), versionsJson(*record));
    }
    return o;
}

// Reads a project file as the program opens it and prints its tree.
int dumpProject(const QString &path)
{
    // Repairs and data errors go to stderr; questions are answered No.
    SetLogHandler([](TLogType, const QString &text) { QTextStream(stderr) << text << '\n'; });
    TScriptedQuestions questions;
    SetQuestions(&questions);
    TSilentProgress progress;
    TProject project;
    const int result = OpenProjectFile(project, path, progress);
    QTextStream out(stdout);
    QJsonObject head;
    head.insert(QStringLiteral("result"), result);
    out << QJsonDocument(head).toJson(QJsonDocument::Compact) << '\n';
    if (result == 0) {
        const TTreeNode *root = project.Tree().root();
        project.Tree().forEachNode([&](TTreeNode *node) {
            out << QJsonDocument(nodeJson(node, root)).toJson(QJsonDocument::Compact) << '\n';
            return true;
        });
    }
    out.flush();
    SetQuestions(nullptr);
    SetLogHandler(nullptr);
    return result == 0 ? 0 : 1;
}

bool isProjectFormat(const QString &formatName, const QString &path)
{
    if (!formatName.isEmpty())
        return formatName.compare(QLatin1String("project"), Qt::CaseInsensitive) == 0;
    return QFileInfo(path).suffix().compare(QLatin1String("d4p"), Qt::CaseInsensitive) == 0;
}

int usage(const QString &message)
{
    QTextStream err(stderr);
    if (!message.isEmpty())
        err << message << '\n';
    QStringList names;
    for (const Format &f : formats())
        names.append(f.name);
    names.append(QStringLiteral("project"));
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
    if (isProjectFormat(formatName, path))
        return dumpProject(path);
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
