#pragma once

#include "devices/companionframer.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;
class TProject;

// How the link listens.
struct TCompanionLinkConfig
{
    quint16 port = 13000;
    // Listen on every address instead of the loopback address only. Clients from other
    // machines must then send the token as their first line before anything else counts.
    bool allowAnyIP = false;
    QString token;
};

// One block from the companion program.
struct TCompanionRequest
{
    QString command;   // "REQUESTUPDATE", "SETPOS", "RELOAD"
    QString imageFile; // SETPOS, RELOAD
    QString guid;
    QStringList lines; // the whole block
};

// The TCP link with the companion image-measuring program: a server that the companion
// program connects to while both run. Blocks go out to every admitted client (reference and
// sample, a picked ring, a record to open); blocks coming in are cut from the byte stream,
// logged and handed on as requests. Everything runs on the thread that owns the link,
// driven by the sockets' signals: nothing waits.
class TCompanionLink : public QObject
{
    Q_OBJECT
public:
    explicit TCompanionLink(QObject *parent = nullptr);
    ~TCompanionLink() override;

    enum class Admission { Admit, NeedsToken, Refuse };
    // Whether a client from the address is taken: loopback clients always (IPv4, IPv6 and
    // IPv4 mapped into IPv6), others only when every address is allowed, after the token.
    static Admission admits(const QHostAddress &peer, bool allowAnyIP);

    // Opens the server (closing a running one first); false when the port cannot be had
    // (the reason goes to the log).
    bool open(const TCompanionLinkConfig &config);
    // Closes every connection and the server.
    void close();
    bool isListening() const;
    quint16 serverPort() const;
    // Whether an admitted client is connected.
    bool hasClients() const;
    // The remote addresses of the admitted clients.
    QStringList connectionAddresses() const;

    // Sends a block ("DORVA", "45", the command, eight values) to every admitted client.
    void TCPIPSendValue(const QString &command, const QStringList &values);
    // Sends the blocks one after the other with a pause between them, without blocking.
    void sendPaced(const QList<QByteArray> &blocks, int pauseMs);

    // The block as it goes over the wire: lines ended by CR LF in Windows-1252; a value's
    // own line breaks become blanks so that it cannot break the block.
    static QByteArray block(const QString &command, const QStringList &values);

signals:
    void requestReceived(const TCompanionRequest &request);
    void connectionsChanged();

private:
    struct Client;
    void accept();
    void readClient(Client *client);
    void dropClient(Client *client, bool announce = true);
    void handleOutput(Client *client, const TCompanionFramer::Output &out);
    void sendNext();
    Client *clientOf(QTcpSocket *socket) const;

    QTcpServer *m_server = nullptr;
    QTimer *m_pace = nullptr;
    TCompanionLinkConfig m_config;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::deque<QByteArray> m_queue;
};

// The program's link (set by the main window; null while there is none, as in tests).
TCompanionLink *CompanionLinkInstance();
void SetCompanionLinkInstance(TCompanionLink *link);

// The eight values of a "REFSAM" block for a project: image file, path GUID (QRVPathGUID) and
// key code of the reference, then of the sample (empty for one that is not set), and two
// empty values.
QStringList RefSamValues(const TProject &project);

// Whether a record's file may be opened with the desktop in place of the companion
// program: an existing regular file that is an image or a companion file.
bool CompanionOpenable(const QString &file);
