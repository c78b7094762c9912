// The TCP link with the companion program, with real sockets on the loopback address and
// a port the system chooses: the blocks sent out, the blocks cut from the incoming stream
// however it is split, oversized and unknown blocks, and who may connect.
#include "base/messagelog.h"
#include "devices/companionframer.h"
#include "devices/companionlink.h"
#include "model/project.h"
#include "model/record.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Checks the predicate before each wait, so a condition that already holds returns true at once;
// otherwise it pumps the event loop in slices of up to 20 ms and gives up with false once more
// than timeoutMs has passed.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Socket and link signals are only handled while events are processed here; without this
        // the loop would spin until the timeout.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Collects the log entries written while it lives.
struct LogCapture
{
    // The handler captures this, so entries only grow in the object that installed it; every entry
    // is kept whatever its log type.
    LogCapture()
    {
        SetLogHandler([this](TLogType, const QString &text) { entries.append(text); });
    }
    // Clears the handler so later log calls do not write into a destroyed capture.
    ~LogCapture() { SetLogHandler(nullptr); }
    // A substring match over each entry, so a check can name just part of a longer log line,
    // including its CR LF.
    bool contains(const QString &part) const
    {
        for (const QString &e : entries) {
            if (e.contains(part))
                return true;
        }
        return false;
    }
    QStringList entries;
};

class CompanionLinkTest : public ::testing::Test
{
protected:
    // Port 0 lets the system pick a free port, read back through serverPort(); requests are
    // appended in arrival order, which the tests index by position.
    void SetUp() override
    {
        TCompanionLinkConfig config;
        config.port = 0; // the system chooses
        ASSERT_TRUE(link.open(config));
        QObject::connect(&link, &TCompanionLink::requestReceived,
                         [this](const TCompanionRequest &r) { requests.append(r); });
    }

    // A client connected and admitted.
    void connectClient(QTcpSocket &client, const QHostAddress &to = QHostAddress::LocalHost)
    {
        client.connectToHost(to, link.serverPort());
        ASSERT_TRUE(client.waitForConnected(10000));
        // The socket connecting is not yet the link admitting it; this second wait covers that gap
        // before any block is sent.
        ASSERT_TRUE(waitUntil([this] { return link.hasClients(); }));
    }

    // The lines of the next whole block of `count` lines the client receives.
    static QStringList receiveLines(QTcpSocket &client, int count)
    {
        // Drops the two-character line end of each line, which assumes CR LF. On timeout it
        // returns the lines that came, possibly fewer than count, so callers compare the whole
        // list or check its size.
        QStringList lines;
        waitUntil([&] {
            while (client.canReadLine())
                lines.append(QString::fromLatin1(client.readLine()).chopped(2));
            return lines.size() >= count;
        });
        return lines;
    }

    TCompanionLink link;
    QList<TCompanionRequest> requests;
    LogCapture log;
};

TEST_F(CompanionLinkTest, NoticesGoOutAsElevenLineBlocks)
{
    QTcpSocket client;
    connectClient(client);
    // Only the loopback client is connected, so the address list holds just 127.0.0.1.
    EXPECT_EQ(link.connectionAddresses(), QStringList{QStringLiteral("127.0.0.1")});

    // A project with a sample and no reference: REFSAM has the sample in lines 6 to 8. The
    // sample got a GUID of its own and keeps its path's, by which the companion program
    // knows it.
    TProject project;
    TRecord sample;
    sample.Keycode = QStringLiteral("oak12_A");
    sample.GUID = QStringLiteral("{FIELD}");
    sample.Header << QStringLiteral("ImageFile=/data/oak12.qrv4")
                  << QStringLiteral("QRV4_PathGUID={G1}");
    project.Sample = &sample;
    link.TCPIPSendValue(QStringLiteral("REFSAM"), RefSamValues(project));
    // Eleven lines: "DORVA", "45", the command, then eight value slots padded with empty strings;
    // here slots 3 to 5 stay empty and the sample fills 6 to 8.
    EXPECT_EQ(receiveLines(client, 11),
              (QStringList{"DORVA", "45", "REFSAM", "", "", "", "/data/oak12.qrv4", "{G1}",
                           "oak12_A", "", ""}));

    // The GUID is passed as given, so the record's own GUID goes out rather than the path's.
    link.TCPIPSendValue(QStringLiteral("DRAGRING"),
                        {QStringLiteral("/data/oak12.qrv4"), sample.GUID, QStringLiteral("7")});
    EXPECT_EQ(receiveLines(client, 11), (QStringList{"DORVA", "45", "DRAGRING", "/data/oak12.qrv4",
                                                     "{FIELD}", "7", "", "", "", "", ""}));
    // A line break inside a value cannot break the block.
    link.TCPIPSendValue(QStringLiteral("OPEN"),
                        {QStringLiteral("/data/a\r\nb.qrv"), QStringLiteral("{G1}")});
    // The CR LF inside the value becomes two spaces, so the block still has eleven lines.
    EXPECT_EQ(receiveLines(client, 11), (QStringList{"DORVA", "45", "OPEN", "/data/a  b.qrv",
                                                     "{G1}", "", "", "", "", "", ""}));

    // Paced blocks arrive in order, whole.
    link.sendPaced({TCompanionLink::block(QStringLiteral("REFSAM"), {QStringLiteral("1")}),
                    TCompanionLink::block(QStringLiteral("REFSAM"), {QStringLiteral("2")})},
                   200);
    // Two blocks give 22 lines; index 3 is the first value of the first block and 14 = 11 + 3 that
    // of the second, which proves the order.
    const QStringList both = receiveLines(client, 22);
    ASSERT_EQ(both.size(), 22);
    EXPECT_EQ(both[3], QStringLiteral("1"));
    EXPECT_EQ(both[14], QStringLiteral("2"));
}

TEST_F(CompanionLinkTest, EveryRequestIsCutFromTheStreamHoweverItArrives)
{
    QTcpSocket client;
    connectClient(client);
    const QByteArray update = "QRV\r\nREQUESTUPDATE\r\n";
    const QByteArray setpos = "QRV\r\nSETPOS\r\n/data/oak12.qrv4\r\n{G1}\r\nX120\r\nY44\r\n";
    const QByteArray reload = "QRV\r\nRELOAD\r\n/data/oak12.qrv4\r\n{G2}\r\n";

    // One byte at a time.
    for (const char c : setpos) {
        // Each byte goes out as its own write, so the link must rebuild the block from many
        // fragments.
        client.write(&c, 1);
        client.flush();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([this] { return requests.size() == 1; }));
    EXPECT_EQ(requests[0].command, QStringLiteral("SETPOS"));
    EXPECT_EQ(requests[0].imageFile, QStringLiteral("/data/oak12.qrv4"));
    EXPECT_EQ(requests[0].guid, QStringLiteral("{G1}"));
    // Request lines keep the whole block: 0 "QRV", 1 "SETPOS", 2 path, 3 GUID, 4 "X120", 5 "Y44";
    // value() returns an empty string when the index is out of range, so a short block fails the
    // comparison instead of crashing.
    EXPECT_EQ(requests[0].lines.value(5), QStringLiteral("Y44"));
    EXPECT_TRUE(log.contains(QStringLiteral("QRV\r\nSETPOS\r\n/data/oak12.qrv4")));

    // Two blocks in one write, with padding between them.
    client.write(update + "\r\n" + reload);
    ASSERT_TRUE(waitUntil([this] { return requests.size() == 3; }));
    EXPECT_EQ(requests[1].command, QStringLiteral("REQUESTUPDATE"));
    EXPECT_EQ(requests[2].command, QStringLiteral("RELOAD"));
    EXPECT_EQ(requests[2].guid, QStringLiteral("{G2}"));
}

TEST_F(CompanionLinkTest, ShortUnknownAndLowerCaseBlocksAreLoggedAndIgnored)
{
    QTcpSocket client;
    connectClient(client);
    // "qrv" is no block head; FOO no command; the RELOAD breaks off at the next "QRV".
    client.write("qrv\r\nRELOAD\r\n/x\r\n{G}\r\n"
                 "QRV\r\nFOO\r\n"
                 "QRV\r\nRELOAD\r\n/x\r\n"
                 "QRV\r\nREQUESTUPDATE\r\n");
    // Of the four blocks only the last is whole and known; the log texts join a block's lines with
    // single spaces.
    ASSERT_TRUE(waitUntil([this] { return requests.size() == 1; }));
    EXPECT_EQ(requests[0].command, QStringLiteral("REQUESTUPDATE"));
    EXPECT_TRUE(log.contains(QStringLiteral("Lines outside a block ignored: qrv RELOAD /x {G}")));
    EXPECT_TRUE(log.contains(QStringLiteral("Unknown block ignored: QRV FOO")));
    EXPECT_TRUE(log.contains(QStringLiteral("Incomplete block ignored: QRV RELOAD /x")));
    // Malformed input is logged but does not close the connection, unlike the oversized case.
    EXPECT_TRUE(link.hasClients());
}

TEST_F(CompanionLinkTest, OversizedBlockDropsTheConnection)
{
    QTcpSocket client;
    connectClient(client);
    // A RELOAD whose path line is 70 KiB long, then MaxBlockBytes + 10 bytes with no line end at
    // all; each goes over its own client so the fixture client stays connected.
    for (const QByteArray &big :
         {QByteArray("QRV\r\nRELOAD\r\n") + QByteArray(70 * 1024, 'a') + "\r\n{G}\r\n",
          QByteArray(TCompanionFramer::MaxBlockBytes + 10, 'b')}) {
        QTcpSocket c;
        connectClient(c);
        c.write(big);
        ASSERT_TRUE(waitUntil([&c] { return c.state() == QAbstractSocket::UnconnectedState; }));
    }
    // Neither oversized block was turned into a request before the connection closed.
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("connection closed")));
    // The other client is still served.
    client.write("QRV\r\nREQUESTUPDATE\r\n");
    ASSERT_TRUE(waitUntil([this] { return requests.size() == 1; }));
}

TEST(CompanionLinkAdmission, OnlyLoopbackClientsUnlessEveryAddressIsAllowed)
{
    using A = TCompanionLink::Admission;
    struct Case
    {
        const char *address;
        bool anyIP;
        A expected;
    };
    // Without anyIP only loopback is admitted, including any 127.x.y.z and IPv4-mapped loopback,
    // while link-local fe80::1 is refused; with anyIP a remote address needs the token and
    // loopback is still admitted at once.
    for (const Case &c : {Case{"127.0.0.1", false, A::Admit}, Case{"127.8.9.10", false, A::Admit},
                          Case{"::1", false, A::Admit}, Case{"::ffff:127.0.0.1", false, A::Admit},
                          Case{"192.168.1.5", false, A::Refuse},
                          Case{"::ffff:192.168.1.5", false, A::Refuse},
                          Case{"fe80::1", false, A::Refuse}, Case{"10.0.0.1", true, A::NeedsToken},
                          Case{"::1", true, A::Admit}})
        EXPECT_EQ(TCompanionLink::admits(QHostAddress(QString::fromLatin1(c.address)), c.anyIP),
                  c.expected)
            << c.address;
}

// A non-loopback address of this machine, when it has one.
QHostAddress secondAddress()
{
    // The first non-loopback IPv4 address; an empty address when there is none makes the next test
    // skip.
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    }
    return {};
}

TEST(CompanionLinkAdmission, ClientsFromAnotherAddressNeedTheToken)
{
    const QHostAddress other = secondAddress();
    if (other.isNull())
        GTEST_SKIP() << "no second address on this machine; the check itself is tested above";
    LogCapture log;
    // Listening on the loopback address only: the other address gets no connection.
    {
        TCompanionLink link;
        TCompanionLinkConfig config;
        config.port = 0;
        ASSERT_TRUE(link.open(config));
        QTcpSocket client;
        client.connectToHost(other, link.serverPort());
        // Passes if the connection fails within 5 s, or if it connects but the link reports no
        // client within 1 s.
        EXPECT_FALSE(client.waitForConnected(5000) && waitUntil([&link] {
                         return link.hasClients();
                     }, 1000));
    }
    TCompanionLink link;
    TCompanionLinkConfig config;
    config.port = 0;
    config.allowAnyIP = true;
    config.token = QStringLiteral("s3cret");
    ASSERT_TRUE(link.open(config));
    int received = 0;
    QObject::connect(&link, &TCompanionLink::requestReceived, [&received] { ++received; });
    const auto connectFrom = [&](QTcpSocket &client) {
        // Binding to the second address makes the peer's source address non-loopback, so the link
        // treats it as needing the token.
        ASSERT_TRUE(client.bind(other));
        client.connectToHost(other, link.serverPort());
        ASSERT_TRUE(client.waitForConnected(10000));
    };
    QTcpSocket wrong;
    connectFrom(wrong);
    // The first line is taken as the token; a wrong one closes the connection, and the block after
    // it yields no request.
    wrong.write("guess\r\nQRV\r\nREQUESTUPDATE\r\n");
    ASSERT_TRUE(waitUntil([&wrong] { return wrong.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(received, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("sent no valid token")));

    QTcpSocket right;
    connectFrom(right);
    // Connected but not admitted until the token line arrives, so the link reports no client yet.
    EXPECT_FALSE(link.hasClients());
    right.write("s3cret\r\nQRV\r\nREQUESTUPDATE\r\n");
    ASSERT_TRUE(waitUntil([&received] { return received == 1; }));
    EXPECT_TRUE(link.hasClients());
}

} // namespace

namespace {

TEST(CompanionOpen, OnlyExistingImagesAndCompanionFiles)
{
    QTemporaryDir dir;
    // Writes one byte so the path exists as a non-empty file, and returns that path.
    const auto make = [&dir](const QString &name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return dir.filePath(name);
    };
    // The upper-case suffix is accepted too.
    EXPECT_TRUE(CompanionOpenable(make(QStringLiteral("disc.JPG"))));
    EXPECT_TRUE(CompanionOpenable(make(QStringLiteral("disc.tif"))));
    EXPECT_TRUE(CompanionOpenable(make(QStringLiteral("oak.qrv4"))));
    EXPECT_TRUE(CompanionOpenable(make(QStringLiteral("oak.qrv"))));
    for (const QString &name : {QStringLiteral("run.sh"), QStringLiteral("run.desktop"),
                                QStringLiteral("noextension")})
        EXPECT_FALSE(CompanionOpenable(make(name))) << name.toStdString();
    EXPECT_FALSE(CompanionOpenable(dir.filePath(QStringLiteral("missing.jpg"))));
    EXPECT_FALSE(CompanionOpenable(QString()));
    // A directory whose name ends in an accepted suffix is still refused.
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));
    EXPECT_FALSE(CompanionOpenable(dir.filePath(QStringLiteral("folder.jpg"))));
}

} // namespace
