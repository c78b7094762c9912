/*
 * Keeps one running instance per user over a local socket named from the runtime folder and the
 * user id. A later start calls handOver, which sends the working folder and the argument list as
 * one length-prefixed byte block and waits for a single "1" byte in reply. The first start calls
 * listen, and for each connection it parses that block, acknowledges it and emits
 * argumentsReceived through a queued call. Both sides pin the stream version to Qt_6_0 so the
 * encoding matches.
 */
#include "shell/singleinstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {
constexpr int kTimeoutMs = 2000;
constexpr qint32 kMaxArguments = 256;
// Upper bound (1,048,576 bytes) on what a sender may buffer before a complete frame has arrived.
constexpr qint64 kMaxMessageBytes = 1 << 20;
} // namespace

TSingleInstance::TSingleInstance(QObject *parent)
    : QObject(parent)
{
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::serverName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // The user id keeps users apart. For example, uid 1000 gives "<dir>/dorva5-1000.instance".
    return dir + QStringLiteral("/dorva5-%1.instance").arg(getuid());
}

QString TSingleInstance::currentDirectory()
{
    return QDir::currentPath();
}

bool TSingleInstance::handOver(const QStringList &arguments, const QString &name,
                               const QString &workingDirectory)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    // No listener within the timeout means no running instance, and the caller goes on as the
    // first one.
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << workingDirectory << arguments;
    QDataStream frame(&socket);
    frame.setVersion(QDataStream::Qt_6_0);
    // Wrapping the payload in a QByteArray prefixes its length, so the receiver can tell when the
    // whole frame is there.
    frame << message;
    socket.flush();
    // Keeps waiting until every byte is written or a wait fails or times out.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kTimeoutMs)) {
    }
    // The receiver answers with one byte once it has the list.
    const bool taken = socket.waitForReadyRead(kTimeoutMs) && socket.read(1) == "1";
    socket.disconnectFromServer();
    return taken;
}

bool TSingleInstance::listen(const QString &name)
{
    // Someone answering on the name is a running program; a socket file nobody answers
    // on was left by one that died and is replaced.
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        // A short probe. Only a live server answers, and then this start must not take the name.
        if (probe.waitForConnected(200))
            return false;
    }
    // Removes a leftover socket file, without which listen on that path would fail.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    // Restricts connections to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::readConnection);
    return true;
}

void TSingleInstance::readConnection()
{
    // Drains every pending connection, since one signal can cover several.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // The socket frees itself once the peer disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.setVersion(QDataStream::Qt_6_0);
            // If the frame is still incomplete, the transaction rolls back so the next readyRead
            // retries from the start.
            in.startTransaction();
            QByteArray message;
            in >> message;
            if (!in.commitTransaction()) {
                // More than the byte limit buffered without a complete frame drops the connection.
                if (socket->bytesAvailable() > kMaxMessageBytes)
                    socket->abort();
                return;
            }
            QDataStream body(message);
            body.setVersion(QDataStream::Qt_6_0);
            QString workingDirectory;
            body >> workingDirectory;
            qint32 count = 0;
            // Reads the count prefix that the serialised QStringList carries, so it can be bounded
            // before any strings are read. A count outside 0..256 leaves the list empty while the
            // status stays Ok.
            body >> count;
            QStringList arguments;
            if (body.status() == QDataStream::Ok && count >= 0 && count <= kMaxArguments) {
                for (qint32 i = 0; i < count && body.status() == QDataStream::Ok; ++i) {
                    QString a;
                    body >> a;
                    arguments.append(a);
                }
            }
            // A truncated or corrupt body is dropped unacknowledged, so the sender's handOver
            // returns false.
            if (body.status() != QDataStream::Ok) {
                socket->abort();
                return;
            }
            socket->write("1");
            socket->flush();
            // Handled after this handler has returned: opening the file may show a
            // message box, whose event loop could otherwise free this socket under it.
            QMetaObject::invokeMethod(
                this,
                [this, arguments, workingDirectory] {
                    // The arguments and folder were captured by value, so they outlive the socket.
                    emit argumentsReceived(arguments, workingDirectory);
                },
                Qt::QueuedConnection);
        });
    }
}
