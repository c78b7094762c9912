// The main window's side of the companion link, with a real client on the loopback address:
// the reference-and-sample notices of every open project, and a record re-read when the
// companion program reports a change.
#include "devices/companionlink.h"
#include "exchange/qrvrecords.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "scriptedanswers.h"
#include "shell/dorvamain.h"
#include "shell/setupdialog.h"
#include "workspace/projectwindow.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QByteArray pathsXml(int step)
{
    QString xml = QStringLiteral("<QRVProject><ProjectData DPI=\"1200\"/>"
                                 "<Path Name=\"A\" GUID=\"{G1}\"><Index XPOS=\"0\" YPOS=\"0\"/>");
    for (int i = 1; i <= 3; ++i)
        xml += QStringLiteral("<Measurement XPOS=\"%1\" YPOS=\"0\"/>").arg(i * step);
    return (xml + QStringLiteral("</Path></QRVProject>")).toUtf8();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct CompanionFixture
{
    CompanionFixture()
    {
        Globals().reset();
        // The window's own start would take the fixed port; the test opens its own.
        Globals().Settings.QRVRewire_Active = false;
        window.LoadSettingsOnShow = false;
        window.show();
        Globals().Settings.QRVRewire_Active = true;
        TCompanionLinkConfig config;
        config.port = 0;
        EXPECT_TRUE(window.ServerSocket->open(config));
        client.connectToHost(QHostAddress::LocalHost, window.ServerSocket->serverPort());
        EXPECT_TRUE(client.waitForConnected(10000));
        EXPECT_TRUE(QTest::qWaitFor([this] { return window.ServerSocket->hasClients(); }, 10000));
    }
    ~CompanionFixture()
    {
        window.ServerSocket->close();
        Globals().reset();
    }
    QStringList receive(int lines)
    {
        QStringList out;
        // The caller checks the lines that came; fewer than asked for fail there.
        (void)QTest::qWaitFor(
            [&] {
                while (client.canReadLine())
                    out.append(QString::fromLatin1(client.readLine()).chopped(2));
                return out.size() >= lines;
            },
            10000);
        return out;
    }
    testsupport::ScriptedQuestions answers;
    QTemporaryDir dir;
    TF_DORVAMain window;
    QTcpSocket client;
};

TEST(CompanionLinkWindow, RequestUpdateSendsEveryProjectsReferenceAndSample)
{
    CompanionFixture f;
    TF_Project *first = f.window.ActiveProjectForm();
    ASSERT_NE(first, nullptr);
    TF_Project *second = f.window.NewProjectWindow();
    auto sample = std::make_unique<TRecord>();
    sample->Keycode = QStringLiteral("S1");
    sample->GUID = QStringLiteral("{S}");
    sample->Header << QStringLiteral("ImageFile=/d/s1.qrv");
    second->Project()->Sample = sample.get();
    second->AddItem(nullptr, std::move(sample));

    f.client.write("QRV\r\nREQUESTUPDATE\r\n");
    const QStringList lines = f.receive(22);
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"DORVA", "45", "REFSAM"}));
    EXPECT_EQ(lines.mid(3, 8), QStringList(8, QString()));
    EXPECT_EQ(lines.mid(11, 11), (QStringList{"DORVA", "45", "REFSAM", "", "", "", "/d/s1.qrv",
                                              "{S}", "S1", "", ""}));

    // The keep-alive names the active project once a second, only while the link is on:
    // of two ticks, the one with the link off sends nothing.
    Globals().Settings.QRVRewire_Active = false;
    f.window.T_QRVKeepAliveTimer();
    Globals().Settings.QRVRewire_Active = true;
    f.window.T_QRVKeepAliveTimer();
    f.window.ServerSocket->TCPIPSendValue(QStringLiteral("END"), {});
    const QStringList ticks = f.receive(22);
    ASSERT_EQ(ticks.size(), 22);
    EXPECT_EQ(ticks[2], QStringLiteral("REFSAM"));
    EXPECT_EQ(ticks[13], QStringLiteral("END"));
    second->Project()->Sample = nullptr;
}

// The keep-alive names the active project's pair every second while the companion program
// is connected, and stops when it goes: a program without it need not wake.
TEST(CompanionLinkWindow, KeepAliveTicksWhileTheCompanionIsConnected)
{
    CompanionFixture f;
    EXPECT_TRUE(f.window.T_QRVKeepAlive->isActive());
    const QStringList notice = f.receive(11);
    ASSERT_EQ(notice.size(), 11);
    EXPECT_EQ(notice[2], QStringLiteral("REFSAM"));
    f.client.disconnectFromHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.window.ServerSocket->hasClients(); }, 10000));
    EXPECT_FALSE(f.window.T_QRVKeepAlive->isActive());
}

// The companion program names a path by its file and the path's GUID. Every record of the
// path is read again: the one that took the path's GUID, and one that got a GUID of its own
// because the path was imported a second time (it keeps the path's beside it). A copy of
// the file in another folder is a path of its own.
TEST(CompanionLinkWindow, ReloadReadsTheNamedPathsRecordsAgain)
{
    CompanionFixture f;
    QDir(f.dir.path()).mkpath(QStringLiteral("copy"));
    const QString file = f.dir.filePath(QStringLiteral("oak12.qrv4"));
    const QString copied = f.dir.filePath(QStringLiteral("copy/oak12.qrv4"));
    writeFile(file, pathsXml(12));
    writeFile(copied, pathsXml(12));
    TF_Project *window = f.window.ActiveProjectForm();
    const TRecordTree &tree = window->Project()->Tree();
    const auto import = [&](const QString &from) {
        TRecordList records = QRV4FileRecords(from, ReadQRV4Project(from), 1200, {}, false);
        LinkQRVRecordToPath(*records.front(), records.front()->GUID,
                            [&tree](const QString &guid) {
                                return tree.GetRecordByGUID(guid) != nullptr;
                            });
        TRecord *record = records.front().get();
        window->AddItem(nullptr, std::move(records.front()));
        return record;
    };
    TRecord *first = import(file);
    TRecord *again = import(file);
    TRecord *copy = import(copied);
    EXPECT_EQ(first->GUID, QStringLiteral("{G1}"));
    EXPECT_NE(again->GUID, QStringLiteral("{G1}"));
    EXPECT_NE(copy->GUID, QStringLiteral("{G1}"));
    ASSERT_NEAR(again->DData()->Data[0], 25.4, 1e-4);

    writeFile(file, pathsXml(24));
    writeFile(copied, pathsXml(36));
    // Another GUID, or a record's own, names nothing; the copy's path names the copy alone.
    f.client.write("QRV\r\nRELOAD\r\n" + file.toLocal8Bit() + "\r\n{OTHER}\r\n");
    f.client.write("QRV\r\nRELOAD\r\n" + file.toLocal8Bit() + "\r\n" +
                   again->GUID.toLatin1() + "\r\n");
    f.client.write("QRV\r\nRELOAD\r\n" + copied.toLocal8Bit() + "\r\n{G1}\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return copy->DData()->Data[0] > 70; }, 10000));
    EXPECT_NEAR(copy->DData()->Data[0], 76.2, 1e-4);
    EXPECT_NEAR(first->DData()->Data[0], 25.4, 1e-4);
    EXPECT_NEAR(again->DData()->Data[0], 25.4, 1e-4);

    // The path's GUID reads both of its records again.
    f.client.write("QRV\r\nRELOAD\r\n" + file.toUpper().toLocal8Bit() + "\r\n{G1}\r\n");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return first->DData()->Data[0] > 50 && again->DData()->Data[0] > 50; }, 10000));
    EXPECT_NEAR(first->DData()->Data[0], 50.8, 1e-4);
    EXPECT_NEAR(again->DData()->Data[0], 50.8, 1e-4);
    EXPECT_NEAR(copy->DData()->Data[0], 76.2, 1e-4);
    EXPECT_TRUE(f.answers.questions.asked.isEmpty());
}

// The settings dialog lists the link's connections as they come and go; "Update" lists them
// anew.
TEST(CompanionLinkWindow, SettingsListTheCurrentConnections)
{
    CompanionFixture f;
    QStringList listed;
    f.window.ExecDialog = [&](QDialog *dialog) {
        auto *setup = qobject_cast<TF_Setup *>(dialog);
        EXPECT_TRUE(setup);
        if (!setup)
            return int(QDialog::Rejected);
        setup->show();
        const auto shown = [setup] {
            QStringList out;
            for (int i = 0; i < setup->LB_RewireConnections->count(); ++i)
                out << setup->LB_RewireConnections->item(i)->text();
            return out;
        };
        EXPECT_EQ(shown(), QStringList{QStringLiteral("127.0.0.1")});
        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, f.window.ServerSocket->serverPort());
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown().size() == 2; }, 10000));
        f.client.disconnectFromHost();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown().size() == 1; }, 10000));
        setup->LB_RewireConnections->clear();
        setup->findChild<QPushButton *>(QStringLiteral("BB_RewireUpdate"))->click();
        listed = shown();
        second.disconnectFromHost();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown().isEmpty(); }, 10000));
        setup->hide();
        return int(QDialog::Rejected);
    };
    f.window.ShowSetup(spQRVRewire);
    EXPECT_EQ(listed, QStringList{QStringLiteral("127.0.0.1")});
}

} // namespace

TEST(CompanionLinkSettings, ApplyReopensTheServerOnlyWhenItsSettingsChanged)
{
    Globals().reset();
    testsupport::ScriptedQuestions answers;
    TF_DORVAMain window;
    window.LoadSettingsOnShow = false;
    Globals().Settings.QRVRewire_Active = false;
    window.show();
    EXPECT_FALSE(window.ServerSocket->isListening());

    // A port nobody holds, found by the system.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    Globals().Settings.QRVRewire_Active = true;
    Globals().Settings.QRVRewire_TCPPort = port;

    TSetupApplied changes;
    window.ExecDialog = [&changes](QDialog *dialog) {
        emit static_cast<TF_Setup *>(dialog)->applied(changes);
        return int(QDialog::Rejected);
    };
    changes.companionLinkChanged = false;
    window.ShowSetup(0);
    EXPECT_FALSE(window.ServerSocket->isListening()) << "nothing changed for the link";
    changes.companionLinkChanged = true;
    window.ShowSetup(0);
    ASSERT_TRUE(window.ServerSocket->isListening());
    EXPECT_EQ(window.ServerSocket->serverPort(), port);

    // A client stays connected through an Apply that leaves the link alone.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(client.waitForConnected(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.ServerSocket->hasClients(); }, 10000));
    changes.companionLinkChanged = false;
    window.ShowSetup(0);
    QTest::qWait(0);
    EXPECT_TRUE(window.ServerSocket->hasClients());
    EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
    window.ServerSocket->close();
    Globals().reset();
}
