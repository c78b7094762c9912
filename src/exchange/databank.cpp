/*
 * Fetches Tucson ring-width and chronology files from a web or FTP data bank and reads them into
 * records. ParseDatabankListing turns a folder's HTML page or FTP LIST answer into sorted entries
 * of subfolders and .rwl or .crn files. ClassifyDatabankLink, DatabankFileName and
 * DatabankDownloadPath decide which links are data files and give each a reduced local name.
 * FixLineEndsInFile rewrites the line ends of a downloaded file, and ReadDatabankRecords then
 * reads its series or chronologies one index at a time until a reader reports the end.
 */
#include "exchange/databank.h"

#include "base/messagelog.h"
#include "base/numberformat.h"
#include "exchange/formaterror.h"
#include "exchange/tucsonchronology.h"
#include "exchange/tucsonreader.h"
#include "model/record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

// Reading stops after this many records of one file, whatever the readers say.
constexpr int DatabankMaxRecords = 100000;
// Longest file name a download gets.
constexpr int DatabankMaxNameLength = 120;

// Only names ending in .rwl or .crn, in any letter case, count as data files, both here and in
// DatabankFileName.
bool isDatabankDataName(const QString &name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".rwl")) || lower.endsWith(QLatin1String(".crn"));
}

bool isDatabankScheme(const QString &scheme)
{
    // The comparison is case-sensitive; ClassifyDatabankLink lower-cases the scheme before it
    // calls this.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("ftp");
}

// The text's lines as a Tucson file's reader sees them: CR, LF and CR LF each end one.
QList<QByteArray> databankLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    // A CR directly followed by LF ends one line, while LF followed by CR ends two, the second one
    // empty. Text after the last line end becomes a last line, and the line ends themselves are
    // dropped.
    while (i < text.size()) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n') {
            lines.append(text.mid(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QByteArray databankJoined(const QList<QByteArray> &lines)
{
    QByteArray out;
    // Every line gets CR LF, the last one included: the lines a and b give a CR LF b CR LF.
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

// One row of a Unix-style FTP "LIST" answer: kind, size, name.
const QRegularExpression &ftpListRow()
{
    // Group 1 is the first letter of the permission field (- for a file, d for a folder, l for a
    // link), group 2 is the fifth field, the size, and group 3 is everything after the three date
    // fields, so a name may hold spaces.
    static const QRegularExpression row(
        QStringLiteral(R"(^([-dl])\S*\s+\S+\s+\S+\s+\S+\s+(\d+)\s+\S+\s+\S+\s+\S+\s(.+)$)"));
    return row;
}

void addDatabankEntry(std::vector<TDatabankEntry> &out, const QUrl &folder, QString name,
                      bool isFolder, qint64 size)
{
    // A trailing slash is dropped before the checks; a name that still holds a slash lies deeper
    // than the folder and is left out.
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')))
        return;
    if (!isFolder && !isDatabankDataName(name))
        return;
    // The first entry of a name wins; a later duplicate, such as the same link twice on a page, is
    // dropped.
    for (const TDatabankEntry &e : out) {
        if (e.name == name)
            return;
    }
    TDatabankEntry entry;
    entry.name = name;
    entry.folder = isFolder;
    entry.size = size;
    QUrl url = folder;
    // The name is appended to the folder's path in decoded form, so QUrl encodes spaces and the
    // like itself; a folder gets a trailing slash, which ClassifyDatabankLink reads as Folder.
    url.setPath(folder.path() + name + (isFolder ? QStringLiteral("/") : QString()),
                QUrl::DecodedMode);
    entry.url = url;
    out.push_back(std::move(entry));
}

} // namespace

QString FormatByteSize(qint64 bytes)
{
    // Units are decimal: 1500 bytes is divided by 1000 to 1.5 and shown with two decimals in Kb,
    // and below 1000 the plain count is given.
    if (bytes >= 1000000)
        return formatFixed(double(bytes) / 1000000.0, 2) + QStringLiteral(" Mb");
    if (bytes >= 1000)
        return formatFixed(double(bytes) / 1000.0, 2) + QStringLiteral(" Kb");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

TFTP_Ressource ParseFtpUrl(const QString &url)
{
    TFTP_Ressource r;
    const QUrl parsed(url, QUrl::StrictMode);
    // Anything but a valid ftp URL with a host returns r as it was built.
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        parsed.scheme().compare(QLatin1String("ftp"), Qt::CaseInsensitive) != 0)
        return r;
    const qsizetype at = url.indexOf(QLatin1String("ftp://"), 0, Qt::CaseInsensitive);
    const QString rest = url.mid(at + 6);
    r.FTP_Server = rest.section(QLatin1Char('/'), 0, 0);
    const QString path = parsed.path();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    r.FTP_Filename = path.mid(slash + 1);
    r.FTP_PathName = slash > 0 ? path.left(slash) : QString();
    r.error = false;
    return r;
}

TDatabankLink ClassifyDatabankLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || !isDatabankScheme(scheme))
        return TDatabankLink::Other;
    const QString path = url.path();
    // An empty path, or one ending in a slash, counts as a folder without asking the server.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return TDatabankLink::Folder;
    // A data file also needs a name that DatabankFileName accepts, so a DataFile link always has a
    // local name to be saved under.
    if (isDatabankDataName(url.fileName()) && !DatabankFileName(url).isEmpty())
        return TDatabankLink::DataFile;
    return TDatabankLink::Other;
}

QString DatabankFileName(const QUrl &url)
{
    // The last segment is cut from the encoded path so that an encoded slash stays inside the
    // name; only then is it decoded.
    const QString encoded = url.path(QUrl::FullyEncoded);
    const QString segment =
        QUrl::fromPercentEncoding(encoded.mid(encoded.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    QString name;
    for (const QChar c : segment) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                           c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        // Each character other than a letter, digit, -, _ or . becomes _, so the name holds no
        // path separator: my%20data.rwl becomes my_data.rwl.
        name += plain ? c : QLatin1Char('_');
    }
    // Leading dots are removed, so the name cannot be . or .. or start with a dot; a name over 120
    // characters keeps its last 120, so its extension survives.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.size() > DatabankMaxNameLength)
        name = name.right(DatabankMaxNameLength);
    // Only what the importer reads is ever written, so nothing else can be opened by mistake.
    if (!isDatabankDataName(name) || name.size() <= 4)
        return QString();
    return name;
}

QString DatabankDownloadPath(const QString &temporaryFolder, const QUrl &url)
{
    const QString name = DatabankFileName(url);
    if (name.isEmpty() || temporaryFolder.isEmpty())
        return QString();
    return QDir(temporaryFolder).filePath(name);
}

QByteArray FixLineEnds(const QByteArray &text)
{
    // Every line end first becomes CR LF. Then each pair of line ends becomes one, scanning from
    // left to right: a LF LF b becomes a CR LF b CR LF, while three line ends in a row become two.
    QByteArray joined = databankJoined(databankLines(text));
    // Replaced from the start without overlap: of two line ends in a row one goes.
    joined.replace("\r\n\r\n", "\r\n");
    return databankJoined(databankLines(joined));
}

bool FixLineEndsInFile(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fixed = FixLineEnds(in.readAll());
    in.close();
    // QSaveFile writes to a temporary file and replaces the original only on commit, so a failed
    // write leaves the downloaded file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(fixed) != fixed.size())
        return false;
    return out.commit();
}

TRecordList ReadDatabankRecords(const QString &path, const QString &link,
                                const TDatabankImportOptions &options,
                                const TExchangeSettings &settings, TFormatError *error)
{
    TRecordList records;
    const bool chronology = options.forceChrono || IsTucsonChronology(path);
    // The number of header lines to skip is held between 0 and 10.
    const int headLines = std::clamp(options.ignoreHeaderLines, 0, 10);
    // Each pass asks the reader for entry number i of the file, in a fresh record;
    // DatabankMaxRecords ends the loop even if a reader never reports the end.
    for (int i = 0; i < DatabankMaxRecords; ++i) {
        auto record = std::make_unique<TRecord>();
        record->ImportLink = link;
        TFormatError problem;
        int result = 0;
        if (chronology) {
            result = ReadITRDBChronology(record.get(), path, i, options.bcSeries, options.useHeader,
                                         settings, &problem);
        } else {
            bool thousandths = false;
            // What the file leaves out is the same for each of its series: told once.
            QStringList notes;
            // Notes are gathered only for the first series, since they would be the same for every
            // series.
            result = ReadTucsonSeries(record.get(), path, i, &thousandths, options.useHeader,
                                      headLines, settings, &problem, i == 0 ? &notes : nullptr);
            for (const QString &note : std::as_const(notes))
                AddLogEntry(TLogType::Error,
                            QFileInfo(path).fileName() + QStringLiteral(": ") + note);
        }
        if (result != 0) {
            // The end of the file, unless the reader found something it could not read.
            const bool end =
                chronology ? result == 1 && i > 0 : result == tucsonresult::NoSuchSeries && i > 0;
            if (!end && error)
                *error = problem.isError()
                             ? problem
                             : TFormatError(QFileInfo(path).fileName(), 0,
                                            QStringLiteral("No record could be read."));
            break;
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<TDatabankEntry> ParseDatabankListing(const QByteArray &listing, const QUrl &folder)
{
    std::vector<TDatabankEntry> out;
    QUrl base = folder;
    if (!base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    if (base.scheme().compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0) {
        for (const QByteArray &raw : databankLines(listing)) {
            const QString line = QString::fromUtf8(raw);
            const QRegularExpressionMatch m = ftpListRow().match(line);
            if (m.hasMatch()) {
                // Links are skipped, since the row does not tell whether they lead to a folder or
                // to a file.
                if (m.captured(1) != QLatin1String("l"))
                    addDatabankEntry(out, base, m.captured(3), m.captured(1) == QLatin1String("d"),
                                     m.captured(2).toLongLong());
            } else if (!line.trimmed().isEmpty() && !line.contains(QLatin1Char(' '))) {
                // A bare list of names: only data files are told by their names.
                addDatabankEntry(out, base, line.trimmed(), false, -1);
            }
        }
    } else {
        // Each href value in single or double quotes is a candidate; a value holding # or ? is not
        // matched at all.
        static const QRegularExpression href(QStringLiteral(R"(href\s*=\s*["']([^"'#?]+)["'])"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QString page = QString::fromUtf8(listing);
        for (auto it = href.globalMatch(page); it.hasNext();) {
            // Relative links are resolved against the folder, and only links with the folder's
            // scheme, host and port are kept.
            const QUrl target = base.resolved(QUrl(it.next().captured(1)));
            if (target.scheme() != base.scheme() || target.host() != base.host() ||
                target.port() != base.port())
                continue;
            const QString path = target.path();
            if (!path.startsWith(base.path()) || path.size() == base.path().size())
                continue;
            // rest is the part after the folder's path; addDatabankEntry drops it when it holds a
            // slash other than a trailing one, so only direct children are listed.
            const QString rest = path.mid(base.path().size());
            addDatabankEntry(out, base, rest, rest.endsWith(QLatin1Char('/')), -1);
        }
    }
    // Folders come first, then names in case-insensitive order; stable_sort keeps the listing's
    // order among names that differ only in letter case.
    std::stable_sort(out.begin(), out.end(), [](const TDatabankEntry &a, const TDatabankEntry &b) {
        if (a.folder != b.folder)
            return a.folder;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}
