/*
 * A small HTTP/1.1 server on loopback that records each request and answers it through a handler
 * the test can swap. Each connection's readyRead goes to read(), which gathers bytes per socket in
 * m_buffers until the blank line and the Content-Length body have arrived. It then parses the
 * request, appends it to `requests`, and writes the handler's reply before closing. Silent replies
 * leave the socket open and unanswered. All of this runs on the caller's event loop, so the test
 * must spin that loop for anything to be served.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace testsupport {

// A request as the local server received it.
struct HttpRequest
{
    QByteArray method;
    QByteArray path;
    // Header names in lower case.
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    // A field of a form-encoded body, decoded.
    QByteArray formValue(const QByteArray &name) const
    {
        // Takes the first pair whose raw name matches exactly; the name itself is not decoded. '+'
        // becomes a space before percent-decoding, so "a+b%21" gives "a b!". A missing field and
        // an empty one both give an empty array.
        for (const QByteArray &pair : body.split('&')) {
            const qsizetype eq = pair.indexOf('=');
            if (eq >= 0 && pair.left(eq) == name) {
                QByteArray value = pair.mid(eq + 1);
                value.replace('+', ' ');
                return QByteArray::fromPercentEncoding(value);
            }
        }
        return QByteArray();
    }
};

// How the server answers.
struct HttpResponse
{
    enum class Mode {
        Normal,
        Silent,   // accepts the request and never answers
        CutShort, // announces twice the body's length, sends the body and hangs up
    };
    Mode mode = Mode::Normal;
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// A small HTTP/1.1 server on 127.0.0.1 for tests, running on the test's own event loop:
// one request per connection, answered by the handler.
class LocalHttpServer : public QObject
{
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    explicit LocalHttpServer(Handler handler) : m_handler(std::move(handler))
    {
        // Port 0 lets the system choose a free port, which address() then reports; a failed listen
        // leaves listening() false.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several connections, so every pending one is taken.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket] { read(socket); });
        });
    }

    bool listening() const { return m_server.isListening(); }
    // "http://127.0.0.1:<port>"
    QString address() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    QList<HttpRequest> requests;

private:
    void read(QTcpSocket *socket)
    {
        // The first read on a socket creates its empty buffer here.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        HttpRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        // "POST /x HTTP/1.1" gives method "POST" and path "/x"; the lines were split on '\n', so
        // trimming removes the trailing '\r'.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // With no Content-Length there is no body. With the header ending at 100 and a length of
        // 20, the buffer needs 124 bytes before the request is taken.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        // The buffer is dropped before the handler runs; any later data on this socket starts a
        // new request.
        m_buffers.remove(socket);
        requests.append(request);
        const HttpResponse response = m_handler(request);
        if (response.mode == HttpResponse::Mode::Silent) {
            m_silent.append(socket);
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        // For example, a 5-byte body announces 20 bytes, so the client sees the connection close
        // before the body is complete.
        const qsizetype announced = response.mode == HttpResponse::Mode::CutShort
                                        ? response.body.size() * 2 + 10
                                        : response.body.size();
        out += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        out += "Connection: close\r\n";
        for (const auto &[name, value] : response.headers)
            out += name + ": " + value + "\r\n";
        out += "\r\n";
        // HEAD gets the headers and the announced length but no body.
        if (request.method != "HEAD")
            out += response.body;
        socket->write(out);
        socket->disconnectFromHost();
        // The socket is deleted only after it has disconnected, so the written reply is not lost.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    Handler m_handler;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_silent;
};

} // namespace testsupport
