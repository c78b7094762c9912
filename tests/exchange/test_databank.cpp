// The data bank's downloads below the window: what an address names, where its download
// goes, the line-end repair, the records of a downloaded file, folder listings, and
// fetching files over HTTP (127.0.0.1) and anonymous FTP (python3-pyftpdlib).
#include "eventwait.h"
#include "localftpserver.h"
#include "localhttpserver.h"
#include "testsupport.h"

#include "base/messagelog.h"
#include "exchange/databank.h"
#include "exchange/filefetch.h"
#include "exchange/formaterror.h"
#include "model/record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalFtpServer;
using testsupport::LocalHttpServer;
using testsupport::waitUntil;

// Lets gtest print a QString in failure messages as quoted UTF-8 text rather than as raw bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Reads a reference file from the tucson folder. A failed open is recorded as a non-fatal failure
// that names the file, so the test goes on with whatever readAll returns.
QByteArray tucsonFile(const QString &name)
{
    QFile f(QDir(testsupport::referenceDataDir()).filePath(QStringLiteral("tucson/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Creates the parent folders first, so a path such as pub/three.rwl under a fresh temporary folder
// can be written. Returns true only when the file opened and every byte was written.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns the marker text "<missing>" when the file cannot be opened. A vanished file then fails a
// comparison with "old", or with empty content, instead of passing as empty bytes.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Fetches to its end; the result.
TNetworkResult fetch(const QString &address, const QString &localPath,
                     const TNetworkLimits &limits = {})
{
    // The manager is declared before the fetch, so it is destroyed after it and outlives the whole
    // transfer.
    QNetworkAccessManager network;
    TFileFetch f(network, QUrl(address), localPath, limits);
    // A timeout is only a non-fatal failure, so the result is still returned for the caller's own
    // checks.
    EXPECT_TRUE(waitUntil([&] { return f.isFinished(); }, 60000));
    return f.result();
}

// Keycodes are kept in record order, so one assertion checks both which series were read and their
// order.
QStringList keycodesOf(const TRecordList &records)
{
    QStringList out;
    for (const auto &r : records)
        out.append(r->Keycode);
    return out;
}

} // namespace

TEST(Databank, SizesAndFtpAddresses)
{
    // Units step at 1000, not 1024. For example, 999 stays "999 bytes" and 1000 becomes "1.00 Kb".
    // 999999 stays in Kb as "1000.00 Kb" rather than rolling over to Mb, and 2500000 becomes "2.50
    // Mb".
    const std::pair<qint64, const char *> sizes[] = {
        {0, "0 bytes"},    {999, "999 bytes"},      {1000, "1.00 Kb"},
        {1500, "1.50 Kb"}, {999999, "1000.00 Kb"}, {2500000, "2.50 Mb"},
        {1234567890, "1234.57 Mb"}, // no separator between thousands
    };
    for (const auto &[n, text] : sizes)
        EXPECT_EQ(FormatByteSize(n), QString::fromLatin1(text)) << n;

    // The upper-case scheme is accepted. The path is split into the folder without its trailing
    // slash and the file name.
    TFTP_Ressource r = ParseFtpUrl(QStringLiteral("FTP://ftp.example.org/pub/paleo/az.rwl"));
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.FTP_Server, QStringLiteral("ftp.example.org"));
    EXPECT_EQ(r.FTP_PathName, QStringLiteral("/pub/paleo"));
    EXPECT_EQ(r.FTP_Filename, QStringLiteral("az.rwl"));
    // A non-FTP scheme and an FTP address with no host are both errors.
    EXPECT_TRUE(ParseFtpUrl(QStringLiteral("http://example.org/az.rwl")).error);
    EXPECT_TRUE(ParseFtpUrl(QStringLiteral("ftp://")).error);
}

TEST(Databank, WhatAnAddressNamesAndWhereItsDownloadGoes)
{
    // By these cases, a data file is an http, https or ftp address whose last name ends in .rwl or
    // .crn in either case. An address ending in a slash, or with no path, is a folder. Other
    // schemes, a .rwl followed by another extension, and a bare ".rwl" with nothing before the dot
    // are Other.
    const std::pair<const char *, TDatabankLink> links[] = {
        {"https://data.example/pub/az001.rwl", TDatabankLink::DataFile},
        {"http://data.example/pub/AZ001.CRN", TDatabankLink::DataFile},
        {"ftp://data.example/pub/az001.rwl", TDatabankLink::DataFile},
        {"https://data.example/pub/", TDatabankLink::Folder},
        {"ftp://data.example/", TDatabankLink::Folder},
        {"https://data.example", TDatabankLink::Folder},
        {"ftp://data.example/pub/readme.pdf", TDatabankLink::Other},
        {"https://data.example/setup.exe", TDatabankLink::Other},
        {"https://data.example/az.rwl.exe", TDatabankLink::Other},
        {"file:///home/me/az001.rwl", TDatabankLink::Other},
        {"javascript:alert(1)//x.rwl", TDatabankLink::Other},
        {"https://data.example/.rwl", TDatabankLink::Other},
    };
    for (const auto &[address, kind] : links)
        EXPECT_EQ(int(ClassifyDatabankLink(QUrl(QString::fromLatin1(address)))), int(kind))
            << address;

    // The expected names follow one pattern: escapes are decoded, separators, spaces and
    // semicolons become underscores, and leading dots go. For example, ..%2F..%2Fevil.rwl decodes
    // to ../../evil.rwl, which gives .._.._evil.rwl, and without its leading dots _.._evil.rwl.
    // Names that are not data files give an empty name.
    const std::pair<const char *, const char *> names[] = {
        {"https://d.example/pub/az001.rwl", "az001.rwl"},
        {"https://d.example/pub/..%2F..%2Fevil.rwl", "_.._evil.rwl"},
        {"https://d.example/pub/%2e%2e%2fevil.crn", "_evil.crn"},
        {"ftp://d.example/a/..%5C..%5Cwin.rwl", "_.._win.rwl"},
        {"https://d.example/pub/my%20site%3B1.rwl", "my_site_1.rwl"},
        {"https://d.example/pub/.hidden.rwl", "hidden.rwl"},
        {"https://d.example/pub/x.pdf", ""},
        {"https://d.example/pub/", ""},
    };
    // The folder is only handled as a string here. Its absolute form is compared to show that each
    // download lands directly inside it.
    const QString folder = QStringLiteral("/data/DORVA5/Temporary files");
    for (const auto &[address, name] : names) {
        const QUrl url(QString::fromLatin1(address));
        EXPECT_EQ(DatabankFileName(url), QString::fromLatin1(name)) << address;
        const QString path = DatabankDownloadPath(folder, url);
        // An empty expected name means no download path at all.
        if (*name)
            EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << address;
        else
            EXPECT_TRUE(path.isEmpty()) << address;
    }
}

TEST(Databank, LineEndsAreRepaired)
{
    // Every line end (CR CR LF, LF or CR alone) becomes CRLF, and a missing final one is added.
    // Runs of empty lines shrink: one empty line is dropped, and two or three leave one. Empty
    // input stays empty.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"a\r\r\nb\r\r\n", "a\r\nb\r\n"},         // every line followed by an empty one
        {"a\nb", "a\r\nb\r\n"},                   // LF only, no final line end
        {"a\rb\r", "a\r\nb\r\n"},                 // CR only
        {"a\r\n\r\nb\r\n", "a\r\nb\r\n"},         // one empty line goes
        {"a\r\n\r\n\r\nb\r\n", "a\r\n\r\nb\r\n"}, // of two empty lines one stays
        {"a\n\n\n\nb", "a\r\n\r\nb\r\n"},         // three empty lines: one stays
        {"", ""},
    };
    // The input is percent-encoded in the failure message so that its CR and LF bytes are visible.
    for (const auto &[in, out] : cases)
        EXPECT_EQ(FixLineEnds(in), out) << in.toPercentEncoding().constData();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.rwl"));
    ASSERT_TRUE(writeBytes(path, "a\r\r\nb"));
    // The file is rewritten in place. A file that does not exist gives false.
    ASSERT_TRUE(FixLineEndsInFile(path));
    EXPECT_EQ(readBytes(path), QByteArray("a\r\nb\r\n"));
    EXPECT_FALSE(FixLineEndsInFile(dir.filePath(QStringLiteral("missing.rwl"))));
}

TEST(Databank, EveryRecordOfTheFileIsRead)
{
    QTemporaryDir dir;
    const QString link = QStringLiteral("https://data.example/pub/three.rwl");
    // A ring-width file whose every line came with a doubled line end reads as the original
    // once repaired.
    QByteArray doubled = tucsonFile(QStringLiteral("dfio-ThreeSeries.rwl"));
    // Every LF becomes CR CR LF, the doubled line end the repair must undo, so the repaired file
    // has to read as the three original series.
    doubled.replace("\n", "\r\r\n");
    const QString rwl = dir.filePath(QStringLiteral("three.rwl"));
    ASSERT_TRUE(writeBytes(rwl, doubled));
    ASSERT_TRUE(FixLineEndsInFile(rwl));
    TFormatError error;
    TRecordList records =
        ReadDatabankRecords(rwl, link, TDatabankImportOptions(), TExchangeSettings(), &error);
    EXPECT_FALSE(error.isError()) << error.text().toStdString();
    EXPECT_EQ(keycodesOf(records), QStringList({QStringLiteral("538132"), QStringLiteral("538141"),
                                                QStringLiteral("538142")}));
    // Each series is a ring-width series, not a chronology. It carries the address it came from,
    // and it holds more than 50 rings.
    for (const auto &r : records) {
        EXPECT_FALSE(r->IsChrono);
        EXPECT_EQ(r->ImportLink, link);
        EXPECT_GT(r->DData()->length(), 50);
    }

    const QString crn = dir.filePath(QStringLiteral("bost.crn"));
    ASSERT_TRUE(writeBytes(crn, tucsonFile(QStringLiteral("dfio-Tucson3.crn"))));
    // One chronology comes from the .crn file, ending in 1769.
    records = ReadDatabankRecords(crn, link, TDatabankImportOptions(), TExchangeSettings(), &error);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->DData()->GetEndYear(), 1769);

    EXPECT_TRUE(records[0]->IsChrono);

    // Forced, the ring-width file goes to the chronology reader.
    TDatabankImportOptions forced;
    // Forcing sends even a ring-width file through the chronology reader, so every record comes
    // out marked as a chronology.
    forced.forceChrono = true;
    records = ReadDatabankRecords(rwl, link, forced, TExchangeSettings(), &error);
    ASSERT_FALSE(records.empty());
    for (const auto &r : records)
        EXPECT_TRUE(r->IsChrono);

    const QString junk = dir.filePath(QStringLiteral("junk.rwl"));
    // An HTML page saved under a .rwl name must give no records and a reported error.
    ASSERT_TRUE(writeBytes(junk, "<html><body>Not found</body></html>\r\n"));
    // The error is reset so that the check below depends only on this read.
    error = TFormatError();
    records =
        ReadDatabankRecords(junk, link, TDatabankImportOptions(), TExchangeSettings(), &error);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(error.isError());
}

// A downloaded file with lines glued to the end mark before them: a whole line is read as
// its own, other text is left out and named once in the log, not once for each series.
TEST(Databank, LinesGluedToAnEndMarkAreReadOrNamedOnce)
{
    QTemporaryDir dir;
    const QString rwl = dir.filePath(QStringLiteral("glued.rwl"));
    // The fourth line holds two series, the second starting right after the first one's 999 end
    // mark. The fifth holds a fragment "YY-00" after an end mark, which is not a whole line of
    // rings.
    ASSERT_TRUE(writeBytes(rwl, "SITE01 1 Somewhere in the hills\r\n"
                                "SITE01 2 Finland\r\n"
                                "SITE01 3 A. Person\r\n"
                                "XX-001  1650    10    11   999XX-002  1660   100   101   999\r\n"
                                "YY-001  1650    10   999YY-00\r\n"
                                "YY-002  1670   110   120   999\r\n"));
    QStringList log;
    // The handler collects log messages into a local list. It is removed again before the
    // assertions so that no later log call writes into this list after it goes out of scope.
    SetLogHandler([&log](TLogType, const QString &text) { log.append(text); });
    TFormatError error;
    const TRecordList records = ReadDatabankRecords(rwl, QString(), TDatabankImportOptions(),
                                                    TExchangeSettings(), &error);
    SetLogHandler(nullptr);
    EXPECT_FALSE(error.isError()) << error.text().toStdString();
    EXPECT_EQ(keycodesOf(records), (QStringList{"XX-001", "XX-002", "YY-001", "YY-002"}));
    ASSERT_EQ(records.size(), 4u);
    // The glued second series starts in 1660. Its end mark 999 closes it and is not read as a
    // ring.
    EXPECT_EQ(records[1]->DData()->Offset, 1660);
    EXPECT_EQ(records[1]->DData()->Data.values(), (std::vector<double>{100, 101}));
    // Exactly one message for the fragment, naming file, line and the series it follows.
    EXPECT_EQ(log, QStringList{"glued.rwl: Line 5: \"YY-00\" after the end mark of series YY-001 "
                               "is no line of rings; it is left out."});
}

TEST(Databank, FolderListings)
{
    const QUrl folder(QStringLiteral("https://data.example/pub/treering/"));
    // The page mixes kept links with ones that must go: a sort link, the parent folder, a link to
    // another host, a .txt file, a file inside a subfolder, and a repeated az001.rwl. It also has
    // a single-quoted href, an absolute path on the same host, and an escaped space.
    const QByteArray page = R"(<html><body><a href="?C=N;O=D">Name</a>
        <a href="../">Parent Directory</a> <a href="asia/">asia/</a>
        <a href="az001.rwl">az001.rwl</a> <a href='AZ002.CRN'>AZ002.CRN</a>
        <a href="readme.txt">readme</a> <a href="/pub/treering/europe/">europe</a>
        <a href="https://other.example/pub/treering/x.rwl">elsewhere</a>
        <a href="asia/deep.rwl">deep</a> <a href="my%20site.rwl">spaced</a>
        <a href="az001.rwl">again</a></body></html>)";
    std::vector<TDatabankEntry> entries = ParseDatabankListing(page, folder);
    QStringList rows;
    for (const TDatabankEntry &e : entries)
        rows.append((e.folder ? QStringLiteral("D ") : QStringLiteral("F ")) + e.name +
                    QLatin1Char(' ') + e.url.toString(QUrl::FullyEncoded));
    // Folders come before files. The display name is decoded ("my site.rwl") while the address
    // keeps its escape.
    EXPECT_EQ(rows,
              QStringList({
                  QStringLiteral("D asia https://data.example/pub/treering/asia/"),
                  QStringLiteral("D europe https://data.example/pub/treering/europe/"),
                  QStringLiteral("F az001.rwl https://data.example/pub/treering/az001.rwl"),
                  QStringLiteral("F AZ002.CRN https://data.example/pub/treering/AZ002.CRN"),
                  QStringLiteral("F my site.rwl https://data.example/pub/treering/my%20site.rwl"),
              }));

    // In an FTP listing the name is everything after the time field, so "north america" keeps its
    // space. The .pdf file, the symbolic link and ".." are left out, which leaves 2 entries.
    const QByteArray list = "drwxr-xr-x   2 ftp ftp      4096 Jan 01 10:00 north america\r\n"
                            "-rw-r--r--   1 ftp ftp     12345 Jan 01 10:00 ca533.rwl\r\n"
                            "-rw-r--r--   1 ftp ftp       100 Jan 01 10:00 notes.pdf\r\n"
                            "lrwxrwxrwx   1 ftp ftp         9 Jan 01 10:00 link.rwl -> /etc\r\n"
                            "drwxr-xr-x   2 ftp ftp      4096 Jan 01 10:00 ..\r\n";
    entries = ParseDatabankListing(list, QUrl(QStringLiteral("ftp://ftp.example/paleo")));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].folder);
    // A folder entry gets a trailing slash and its space is escaped.
    EXPECT_EQ(entries[0].url.toString(QUrl::FullyEncoded),
              QStringLiteral("ftp://ftp.example/paleo/north%20america/"));
    EXPECT_EQ(entries[1].name, QStringLiteral("ca533.rwl"));
    // The size comes from the listing's size column.
    EXPECT_EQ(entries[1].size, 12345);
}

TEST(Databank, HttpDownloadsAreWholeOrNothing)
{
    const QByteArray data = tucsonFile(QStringLiteral("dfio-ThreeSeries.rwl"));
    HttpResponse::Mode mode = HttpResponse::Mode::Normal;
    int status = 200;
    // The handler reads mode and status by reference, so each later fetch can change the reply
    // without a new server.
    LocalHttpServer server([&](const HttpRequest &) {
        HttpResponse r;
        r.mode = mode;
        r.status = status;
        r.body = data;
        return r;
    });
    QTemporaryDir dir;
    const QString temporary = dir.filePath(QStringLiteral("Temporary files"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    // The file name carries an escaped ../../. The local path must still stay inside the temporary
    // folder.
    const QUrl url(server.address() + QStringLiteral("/files/..%2F..%2Fthree.rwl"));
    const QString path = DatabankDownloadPath(temporary, url);
    EXPECT_EQ(QFileInfo(path).absolutePath(), temporary);

    TNetworkResult r = fetch(url.toString(), path);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(readBytes(path), data);
    // No file may appear in the folder above, where a climbing name would have put it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    ASSERT_EQ(server.requests.size(), 1);
    // The server receives the path still escaped, as it was written.
    EXPECT_EQ(server.requests[0].path, QByteArray("/files/..%2F..%2Fthree.rwl"));

    // Cut short, refused or too large: the earlier file stays as it was, and no new one.
    ASSERT_TRUE(writeBytes(path, "old"));
    mode = HttpResponse::Mode::CutShort;
    r = fetch(url.toString(), path);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readBytes(path), QByteArray("old"));

    mode = HttpResponse::Mode::Normal;
    status = 404;
    r = fetch(url.toString(), path);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(readBytes(path), QByteArray("old"));

    status = 200;
    TNetworkLimits small;
    small.maxBytes = 1000;
    // 1000 bytes is less than the served reference file, so the fetch ends as TooLarge instead of
    // writing.
    r = fetch(url.toString(), path, small);
    EXPECT_EQ(int(r.outcome), int(TNetworkResult::Outcome::TooLarge));
    EXPECT_EQ(readBytes(path), QByteArray("old"));

    // A path with no earlier file: a cut-short fetch must create neither it nor any hidden partial
    // file. Only the first download's "_.._three.rwl" may stay.
    const QString newPath = DatabankDownloadPath(temporary, QUrl(server.address() + "/n.rwl"));
    mode = HttpResponse::Mode::CutShort;
    r = fetch(server.address() + QStringLiteral("/n.rwl"), newPath);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(QFileInfo::exists(newPath));
    EXPECT_EQ(QDir(temporary).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("_.._three.rwl")}));
}

TEST(Databank, FtpDownloadsListingsAndAnInterruptedTransfer)
{
    QTemporaryDir served;
    const QByteArray data = tucsonFile(QStringLiteral("dfio-ThreeSeries.rwl"));
    // The served tree holds pub/three.rwl, evil.rwl one level above pub for the climbing address,
    // and an empty folder pub/asia.
    ASSERT_TRUE(writeBytes(served.filePath(QStringLiteral("pub/three.rwl")), data));
    ASSERT_TRUE(writeBytes(served.filePath(QStringLiteral("evil.rwl")), data));
    ASSERT_TRUE(QDir().mkpath(served.filePath(QStringLiteral("pub/asia"))));
    LocalFtpServer server(served.path());
    ASSERT_TRUE(server.running()) << "python3-pyftpdlib is needed (scripts/install-deps)";

    QTemporaryDir dir;
    const QString temporary = dir.filePath(QStringLiteral("Temporary files"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QUrl url(server.address() + QStringLiteral("/pub/three.rwl"));
    const QString path = DatabankDownloadPath(temporary, url);
    TNetworkResult r = fetch(url.toString(), path);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(readBytes(path), data);

    // A name that climbs out of its folder on the server still lands in ours.
    const QUrl climbing(server.address() + QStringLiteral("/pub/..%2Fevil.rwl"));
    const QString climbingPath = DatabankDownloadPath(temporary, climbing);
    EXPECT_EQ(QFileInfo(climbingPath).absolutePath(), temporary);
    r = fetch(climbing.toString(), climbingPath);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    // A missing server file gives a failure and no local file.
    r = fetch(server.address() + QStringLiteral("/pub/missing.rwl"),
              temporary + QStringLiteral("/missing.rwl"));
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(QFileInfo::exists(temporary + QStringLiteral("/missing.rwl")));

    // A folder address with an empty local path returns its listing in the result body, which is
    // parsed here: one folder and one file.
    r = fetch(server.address() + QStringLiteral("/pub/"), QString());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const auto entries =
        ParseDatabankListing(r.body, QUrl(server.address() + QStringLiteral("/pub/")));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, QStringLiteral("asia"));
    EXPECT_EQ(entries[1].name, QStringLiteral("three.rwl"));
}

TEST(Databank, AnFtpTransferCutShortLeavesNoFile)
{
    QTemporaryDir served;
    QByteArray big;
    // 200 copies make the file large enough that the transfer is still running when the server is
    // stopped.
    for (int i = 0; i < 200; ++i)
        big += tucsonFile(QStringLiteral("dfio-ThreeSeries.rwl"));
    ASSERT_TRUE(writeBytes(served.filePath(QStringLiteral("big.rwl")), big));
    LocalFtpServer server(served.path(), 20000);
    ASSERT_TRUE(server.running());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.rwl"));
    QNetworkAccessManager network;
    TFileFetch f(network, QUrl(server.address() + QStringLiteral("/big.rwl")), path, {});
    qint64 received = 0;
    QObject::connect(&f, &TFileFetch::progress, [&received](qint64 n, qint64) { received = n; });
    // The wait also ends if the fetch has already finished, so a fast transfer cannot hang the
    // test. The server is then stopped in the middle.
    ASSERT_TRUE(waitUntil([&] { return received > 0 || f.isFinished(); }));
    server.stop();
    ASSERT_TRUE(waitUntil([&] { return f.isFinished(); }, 60000));
    EXPECT_FALSE(f.result().ok());
    EXPECT_FALSE(QFileInfo::exists(path));
    // Neither the target nor any hidden partial file remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(Databank, ACancelledFetchEndsWithoutAFile)
{
    QTemporaryDir served;
    // The content does not matter. Only its size keeps the transfer running long enough to be
    // cancelled.
    QByteArray big(400000, 'x');
    ASSERT_TRUE(writeBytes(served.filePath(QStringLiteral("slow.rwl")), big));
    LocalFtpServer server(served.path(), 20000);
    ASSERT_TRUE(server.running());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slow.rwl"));
    QNetworkAccessManager network;
    TFileFetch f(network, QUrl(server.address() + QStringLiteral("/slow.rwl")), path, {});
    qint64 received = 0;
    QObject::connect(&f, &TFileFetch::progress, [&received](qint64 n, qint64) { received = n; });
    // Waiting for the first progress makes sure cancel() hits a transfer already under way.
    ASSERT_TRUE(waitUntil([&] { return received > 0; }));
    f.cancel();
    ASSERT_TRUE(waitUntil([&] { return f.isFinished(); }));
    // A cancelled fetch reports Cancelled rather than a plain failure, and leaves no file.
    EXPECT_EQ(int(f.result().outcome), int(TNetworkResult::Outcome::Cancelled));
    EXPECT_FALSE(QFileInfo::exists(path));
}
