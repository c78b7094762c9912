/*
 * Runs the TCP server of the companion link. accept sorts each new socket, using admits, into
 * refused, admitted, or waiting for the token. Each Client owns its socket, a framer and its token
 * line so far. readClient checks the token, then feeds the bytes to the framer. handleOutput logs
 * what was ignored and emits requestReceived for each block. Outgoing blocks go to every admitted,
 * connected client, either at once or through m_queue, which the single-shot m_pace timer drains
 * one block per interval.
 */
#include "devices/companionlink.h"

#include "base/messagelog.h"
#include "base/windows1252.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

struct TCompanionLink::Client
{
    // Being a QPointer, this reads null once the socket object has been deleted.
    QPointer<QTcpSocket> socket;
    TCompanionFramer framer;
    bool admitted = false; // may send and be sent blocks
    QString address;
    QByteArray tokenLine; // a client from another machine: its first line so far
};

namespace {

TCompanionLink *g_companionLink = nullptr;

// Compares without giving away how much of the token matched.
bool tokenMatches(const QString &given, const QString &token)
{
    const QByteArray a = given.toUtf8();
    const QByteArray b = token.toUtf8();
    if (a.size() != b.size() || b.isEmpty())
        return false;
    // Every byte pair is XORed into diff, so the loop runs the whole length wherever the first
    // difference lies. Tokens of different lengths never match, and neither does an empty token.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString oneLine(QString value)
{
    // Both CR and LF become blanks, so the length stays the same.
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

TCompanionLink *CompanionLinkInstance()
{
    return g_companionLink;
}

void SetCompanionLinkInstance(TCompanionLink *link)
{
    g_companionLink = link;
}

TCompanionLink::TCompanionLink(QObject *parent) : QObject(parent)
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &TCompanionLink::accept);
    m_pace = new QTimer(this);
    m_pace->setSingleShot(true);
    connect(m_pace, &QTimer::timeout, this, &TCompanionLink::sendNext);
}

TCompanionLink::~TCompanionLink()
{
    // The global is cleared only if it still points at this link.
    close();
    if (g_companionLink == this)
        g_companionLink = nullptr;
}

TCompanionLink::Admission TCompanionLink::admits(const QHostAddress &peer, bool allowAnyIP)
{
    if (peer.isLoopback())
        return Admission::Admit;
    if (!allowAnyIP || peer.isNull())
        return Admission::Refuse;
    return Admission::NeedsToken;
}

bool TCompanionLink::open(const TCompanionLinkConfig &config)
{
    // Reopening drops every client and every queued block first.
    close();
    m_config = config;
    const QHostAddress address =
        config.allowAnyIP ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost);
    if (!m_server->listen(address, config.port)) {
        AddLogEntry(TLogType::Error, QStringLiteral("QRV link: cannot listen on port %1: %2")
                                         .arg(config.port)
                                         .arg(m_server->errorString()));
        return false;
    }
    return true;
}

void TCompanionLink::close()
{
    m_pace->stop();
    m_queue.clear();
    // Clients are dropped without announcing, so connectionsChanged is emitted once at the end,
    // and only if there were clients.
    const bool had = !m_clients.empty();
    while (!m_clients.empty())
        dropClient(m_clients.back().get(), false);
    m_server->close();
    if (had)
        emit connectionsChanged();
}

bool TCompanionLink::isListening() const
{
    return m_server->isListening();
}

quint16 TCompanionLink::serverPort() const
{
    return m_server->serverPort();
}

bool TCompanionLink::hasClients() const
{
    for (const auto &c : m_clients) {
        if (c->admitted && c->socket && c->socket->state() == QAbstractSocket::ConnectedState)
            return true;
    }
    return false;
}

QStringList TCompanionLink::connectionAddresses() const
{
    QStringList out;
    for (const auto &c : m_clients) {
        if (c->admitted)
            out.append(c->address);
    }
    return out;
}

TCompanionLink::Client *TCompanionLink::clientOf(QTcpSocket *socket) const
{
    for (const auto &c : m_clients) {
        if (c->socket == socket)
            return c.get();
    }
    return nullptr;
}

void TCompanionLink::accept()
{
    // Drains every pending connection in one call.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        const Admission admission = admits(socket->peerAddress(), m_config.allowAnyIP);
        // A remote client is refused when no token is set, since it could never send a matching
        // one.
        if (admission == Admission::Refuse ||
            (admission == Admission::NeedsToken && m_config.token.isEmpty())) {
            AddLogEntry(TLogType::Notice, QStringLiteral("QRV link: connection from %1 refused")
                                              .arg(socket->peerAddress().toString()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto client = std::make_unique<Client>();
        client->socket = socket;
        client->admitted = admission == Admission::Admit;
        client->address = socket->peerAddress().toString();
        Client *raw = client.get();
        m_clients.push_back(std::move(client));
        // The lambdas capture the socket rather than the Client and look it up again, because the
        // Client may have been erased by then.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (Client *c = clientOf(socket))
                readClient(c);
        });
        // finish reports any pending lines. handleOutput, or a request handler, may already have
        // dropped the client, so it is looked up once more before it is dropped.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (Client *c = clientOf(socket)) {
                TCompanionFramer::Output out;
                c->framer.finish(out);
                handleOutput(c, out);
                if (Client *still = clientOf(socket))
                    dropClient(still);
            }
        });
        // Errors end the connection; the disconnect above cleans up. Nothing to report.
        connect(socket, &QTcpSocket::errorOccurred, this, [] {});
        if (raw->admitted)
            emit connectionsChanged();
        // Bytes that are already buffered are read now instead of waiting for the next readyRead.
        if (socket->bytesAvailable() > 0)
            readClient(raw);
    }
}

void TCompanionLink::readClient(Client *client)
{
    QTcpSocket *socket = client->socket;
    if (!socket)
        return;
    QByteArray bytes = socket->readAll();
    if (!client->admitted) {
        // A client from another machine names the token before anything else counts.
        client->tokenLine += bytes;
        const qsizetype end = client->tokenLine.indexOf('\n');
        if (end < 0 && client->tokenLine.size() <= TCompanionFramer::MaxBlockBytes)
            return;
        // max() keeps the length from going negative. When there is no LF, the line is not
        // compared anyway.
        QByteArray line = client->tokenLine.left(std::max<qsizetype>(end, 0));
        if (line.endsWith('\r'))
            line.chop(1);
        bytes = end < 0 ? QByteArray() : client->tokenLine.mid(end + 1);
        client->tokenLine.clear();
        if (end < 0 || !tokenMatches(QString::fromUtf8(line), m_config.token)) {
            AddLogEntry(TLogType::Notice,
                        QStringLiteral("QRV link: %1 sent no valid token, connection closed")
                            .arg(client->address));
            dropClient(client);
            return;
        }
        client->admitted = true;
        emit connectionsChanged();
    }
    TCompanionFramer::Output out;
    client->framer.feed(bytes, out);
    handleOutput(client, out);
}

void TCompanionLink::handleOutput(Client *client, const TCompanionFramer::Output &out)
{
    // Keep the socket while the requests below run: a handler may close the link.
    const QPointer<QTcpSocket> socket = client->socket;
    for (const QString &text : out.ignored)
        AddLogEntry(TLogType::Notice, QStringLiteral("QRV link: ") + text);
    if (out.overflow) {
        AddLogEntry(TLogType::Notice,
                    QStringLiteral("QRV link: block from %1 larger than %2 bytes, connection "
                                   "closed")
                        .arg(client->address)
                        .arg(TCompanionFramer::MaxBlockBytes));
        // Blocks that completed in the same read are not handed on.
        dropClient(client);
        return;
    }
    for (const QStringList &lines : out.blocks) {
        AddLogEntry(TLogType::Notice, lines.join(QStringLiteral("\r\n")));
        TCompanionRequest request;
        request.lines = lines;
        // value() gives empty text for missing lines, so a two-line REQUESTUPDATE has an empty
        // imageFile and guid.
        request.command = lines.value(1);
        request.imageFile = lines.value(2);
        request.guid = lines.value(3);
        emit requestReceived(request);
        // A handler may have closed the link meanwhile.
        if (!socket || clientOf(socket) != client)
            return;
    }
}

void TCompanionLink::dropClient(Client *client, bool announce)
{
    // The flag and the socket are saved first, because erasing the unique_ptr destroys the Client.
    const bool wasAdmitted = client->admitted;
    QPointer<QTcpSocket> socket = client->socket;
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (it->get() == client) {
            m_clients.erase(it);
            break;
        }
    }
    if (socket) {
        // Disconnecting this link's slots first keeps abort() from running the disconnected lambda
        // again. deleteLater defers the deletion, since this may run inside the socket's own
        // signal.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    if (announce && wasAdmitted)
        emit connectionsChanged();
}

QByteArray TCompanionLink::block(const QString &command, const QStringList &values)
{
    // There are always three head lines and exactly eight values, 11 lines in all. Missing values
    // become empty lines and extra values are dropped.
    QStringList lines{QStringLiteral("DORVA"), QStringLiteral("45"), oneLine(command)};
    for (int i = 0; i < 8; ++i)
        lines.append(oneLine(values.value(i)));
    QByteArray out;
    for (const QString &line : std::as_const(lines))
        out += windows1252::encode(line) + "\r\n";
    return out;
}

void TCompanionLink::TCPIPSendValue(const QString &command, const QStringList &values)
{
    const QByteArray bytes = block(command, values);
    for (const auto &c : m_clients) {
        if (c->admitted && c->socket && c->socket->state() == QAbstractSocket::ConnectedState)
            c->socket->write(bytes);
    }
}

void TCompanionLink::sendPaced(const QList<QByteArray> &blocks, int pauseMs)
{
    for (const QByteArray &b : blocks)
        m_queue.push_back(b);
    m_pace->setInterval(pauseMs);
    // If blocks are already pacing, new ones wait their turn; otherwise the first goes out at
    // once.
    if (!m_pace->isActive())
        sendNext();
}

void TCompanionLink::sendNext()
{
    if (m_queue.empty())
        return;
    const QByteArray bytes = m_queue.front();
    m_queue.pop_front();
    for (const auto &c : m_clients) {
        if (c->admitted && c->socket && c->socket->state() == QAbstractSocket::ConnectedState)
            c->socket->write(bytes);
    }
    // The timer is restarted only while blocks remain. An emptied queue leaves it stopped, so the
    // next sendPaced sends at once.
    if (!m_queue.empty())
        m_pace->start();
}

QStringList RefSamValues(const TProject &project)
{
    QStringList values;
    // Three values for the reference and then three for the sample, plus two empty values, give
    // the eight values.
    for (const TRecord *r : {project.Reference, project.Sample}) {
        if (r) {
            values << GetHeaderValue(r->Header, QStringLiteral("ImageFile"))
                   << QRVPathGUID(*r) << r->Keycode;
        } else {
            values << QString() << QString() << QString();
        }
    }
    values << QString() << QString();
    return values;
}

bool CompanionOpenable(const QString &file)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists() || !info.isFile())
        return false;
    const QByteArray suffix = info.suffix().toLower().toLatin1();
    // Companion files and TIFF are accepted by suffix alone. Other files are accepted only when
    // the image reader supports the suffix, and a file without a suffix is refused.
    if (suffix == "qrv" || suffix == "qrv4" || suffix == "qrvx" || suffix == "tif" ||
        suffix == "tiff")
        return true;
    return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix);
}
