// The update check: the version file read, and the check against a server on 127.0.0.1
// with newer, same and unreadable version files.
#include "eventwait.h"
#include "localhttpserver.h"
#include "testsupport.h"

#include "exchange/updatecheck.h"

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

// Prints a QString between double quotes, so a failing EXPECT_EQ on QStrings shows the text
// itself.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The decoy OTHER product comes first with higher numbers (9.9.999), so a reader that took the
// first Product element would report the wrong version. The build is pasted in unescaped, which
// lets a test feed a value that is not a number.
QByteArray versionFile(const QByteArray &build, const QByteArray &product = "DORVA5")
{
    return "<?xml version='1.0' encoding='UTF-8'?>\n<VersionInfo>"
           "<Product ProductName='OTHER' MainVersion='9' SubVersion='9' Build='999'/>"
           "<Product ProductName='" +
           product + "' MainVersion='4' SubVersion='7' Build='" + build +
           "' Filepath='https://example.org/setup.exe' "
           "Productinfo='https://example.org/news.html'/></VersionInfo>";
}

// Collects one run of the check. available stays empty until finished is emitted, and runCheck
// waits on exactly that.
struct CheckRun
{
    QStringList lines;
    std::optional<bool> available;
};

CheckRun runCheck(TUpdateCheck &check)
{
    CheckRun run;
    QObject listener; // the connections end with this run
    // The check object is reused across runs; because listener is the context object, these
    // lambdas, which hold a reference to this run's local, cannot fire during a later run.
    QObject::connect(&check, &TUpdateCheck::stateLine, &listener,
                     [&run](const QString &line) { run.lines.append(line); });
    QObject::connect(&check, &TUpdateCheck::finished, &listener,
                     [&run](bool available) { run.available = available; });
    check.start();
    // This is EXPECT rather than ASSERT, so a timeout is recorded as a failure but the run is
    // still returned, with available empty and whatever lines arrived.
    EXPECT_TRUE(testsupport::waitUntil([&] { return run.available.has_value(); }));
    return run;
}

} // namespace

// Of the two Product elements only the DORVA5 one is read. A build that is not a number still
// parses and gives 0; every refused input returns -1 and clears Build.
TEST(UpdateCheck, VersionFileIsReadByProduct)
{
    TUpdateInfo info;
    ASSERT_EQ(ParseUpdateInfo(versionFile("12"), info), 0);
    EXPECT_EQ(info.ProductName, QStringLiteral("DORVA5"));
    EXPECT_EQ(info.MainVersion, 4);
    EXPECT_EQ(info.SubVersion, 7);
    EXPECT_EQ(info.Build, 12);
    EXPECT_EQ(info.UpdatePath, QStringLiteral("https://example.org/setup.exe"));
    EXPECT_EQ(info.InfoPath, QStringLiteral("https://example.org/news.html"));

    ASSERT_EQ(ParseUpdateInfo(versionFile("twelve"), info), 0);
    EXPECT_EQ(info.Build, 0);

    // The refused inputs are the wrong product, the wrong root element, text that is not XML, an
    // empty file, and a DTD that would supply Build through an entity.
    const QByteArray refused[] = {
        versionFile("12", "DORVA4"),
        "<Versions><Product ProductName='DORVA5' Build='3'/></Versions>",
        "not xml at all",
        "",
        "<!DOCTYPE VersionInfo [<!ENTITY b '3'>]><VersionInfo>"
        "<P ProductName='DORVA5' Build='&b;'/></VersionInfo>",
    };
    for (const QByteArray &bytes : refused) {
        // Build is set to 77 first, so the check below proves that a failed parse resets the
        // earlier result instead of leaving it in place.
        info.Build = 77;
        EXPECT_EQ(ParseUpdateInfo(bytes, info), -1) << bytes.constData();
        EXPECT_EQ(info.Build, 0);
    }
}

TEST(UpdateCheck, OnlyHttpsOrThisMachineIsAsked)
{
    EXPECT_EQ(VersionFileAddress(QStringLiteral("https://maker.example/")),
              QStringLiteral("https://maker.example/downloads/VersionInfo.xml"));
    const std::pair<const char *, bool> cases[] = {
        {"https://maker.example/downloads/VersionInfo.xml", true},
        {"http://127.0.0.1:8080/downloads/VersionInfo.xml", true},
        {"http://localhost/x.xml", true},
        {"http://[::1]/x.xml", true},
        {"http://maker.example/downloads/VersionInfo.xml", false},
        {"ftp://maker.example/VersionInfo.xml", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto &[address, trusted] : cases)
        EXPECT_EQ(IsTrustedUpdateAddress(QString::fromLatin1(address)), trusted) << address;
    EXPECT_TRUE(IsWebPageAddress(QStringLiteral("https://example.org/news.html")));
    EXPECT_FALSE(IsWebPageAddress(QStringLiteral("file:///tmp/setup.exe")));
    EXPECT_FALSE(IsWebPageAddress(QStringLiteral("C:\\setup.exe")));
}

TEST(UpdateCheck, NewerSameAndUnreadableVersionFiles)
{
    QByteArray served;
    int status = 200;
    // The handler reads served and status by reference when each request arrives, so changing them
    // between runs changes the next answer without a new server.
    LocalHttpServer server([&](const HttpRequest &) {
        HttpResponse r;
        r.status = status;
        r.body = served;
        return r;
    });
    TUpdateCheck check;
    check.setVersionFile(VersionFileAddress(server.address()));
    // Only the build decides. Served build 12 beats installed 11, so an update is reported even
    // though 4.7 is below 5.0.
    check.setInstalled(5, 0, 11);

    served = versionFile("12");
    CheckRun run = runCheck(check);
    EXPECT_EQ(run.available, true);
    EXPECT_TRUE(check.IsUpdateAvailable());
    EXPECT_EQ(run.lines,
              QStringList({QStringLiteral("Contacting QUILMET update server"), QStringLiteral("OK"),
                           QStringLiteral("Retrieving update information"), QStringLiteral("OK"),
                           QStringLiteral("Installed Version:     5.0.11"),
                           QStringLiteral("Latest online Version: 4.7.12"),
                           QStringLiteral("There is an update available for this product."),
                           QStringLiteral("Please click Info to read about it and where "
                                          "to get it.")}));
    // One run makes two requests: a HEAD for the Contacting step, then a GET for the file itself.
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].method, QByteArray("HEAD"));
    EXPECT_EQ(server.requests[1].method, QByteArray("GET"));
    EXPECT_EQ(server.requests[1].path, QByteArray("/downloads/VersionInfo.xml"));
    EXPECT_EQ(check.UpdateInfo().InfoPath, QStringLiteral("https://example.org/news.html"));

    // The same build is up to date, whatever the main and sub versions say.
    served = versionFile("11");
    run = runCheck(check);
    EXPECT_EQ(run.available, false);
    EXPECT_EQ(run.lines.last(), QStringLiteral("The installed version is up to date!"));

    served = "<VersionInfo><Product ProductName='Other' Build='99'/></VersionInfo>";
    run = runCheck(check);
    EXPECT_EQ(run.available, false);
    EXPECT_EQ(run.lines.mid(3), QStringList({QStringLiteral("FAILED"), QString(),
                                             QStringLiteral("Update process cancelled.")}));

    served = "\x89PNG garbage";
    run = runCheck(check);
    EXPECT_EQ(run.available, false);
    EXPECT_TRUE(run.lines.contains(QStringLiteral("FAILED")));

    // The 404 already answers the first request, so the failure takes the place of the first OK;
    // mid(1) starts right after the Contacting line.
    status = 404;
    run = runCheck(check);
    EXPECT_EQ(run.available, false);
    EXPECT_EQ(run.lines.mid(1),
              QStringList({QStringLiteral("UPDATE FAILED - HTTP error 404"), QString(),
                           QStringLiteral("Update process cancelled.")}));

    // Never anything but the version file was asked for.
    for (const HttpRequest &r : server.requests)
        EXPECT_EQ(r.path, QByteArray("/downloads/VersionInfo.xml"));
}

TEST(UpdateCheck, AnUntrustedAddressIsNotAsked)
{
    TUpdateCheck check;
    check.setVersionFile(QStringLiteral("http://maker.example/downloads/VersionInfo.xml"));
    const CheckRun run = runCheck(check);
    EXPECT_EQ(run.available, false);
    ASSERT_GE(run.lines.size(), 2);
    EXPECT_TRUE(run.lines[1].startsWith(QStringLiteral("UPDATE FAILED - ")));
    EXPECT_EQ(run.lines.last(), QStringLiteral("Update process cancelled."));
}
