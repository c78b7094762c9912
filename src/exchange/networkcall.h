#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Time and size limits of one network request.
struct TNetworkLimits
{
    // From the start until the request has gone out (name look-up, connection, TLS).
    int connectTimeoutMs = 10000;
    // Longest silence of the peer once the request has gone out.
    int readTimeoutMs = 30000;
    // The answer is refused beyond this many bytes.
    qint64 maxBytes = 64LL * 1024 * 1024;
};

// How one request ended.
struct TNetworkResult
{
    enum class Outcome {
        Done,      // an HTTP answer came in whole (of any status)
        Failed,    // no answer, or one cut short: `error` says why
        TimedOut,  // a limit of TNetworkLimits ran out
        Cancelled, // cancel() was called
        TooLarge,  // the answer outgrew TNetworkLimits::maxBytes
    };
    Outcome outcome = Outcome::Failed;
    int httpStatus = 0;
    // The Content-Length the peer announced; -1 when it gave none.
    qint64 contentLength = -1;
    qint64 received = 0;
    // The answer, unless it went to a device.
    QByteArray body;
    QString error;

    // A whole answer with a success status.
    bool ok() const { return outcome == Outcome::Done && httpStatus >= 200 && httpStatus < 300; }
};

// One HTTP(S) request on a network access manager, asynchronous: the answer arrives while
// the event loop runs and `finished` tells once it is over. It keeps its own connection and
// reading time-outs, caps the answer's size, and can be cancelled. Certificates are checked
// as Qt does by default, and redirects never lead from https to http. Deleting the call
// ends its request without a `finished`.
class TNetworkCall : public QObject
{
    Q_OBJECT
public:
    // Starts at once. With a sink the answer's body is written there as it arrives
    // (result().body stays empty).
    TNetworkCall(QNetworkAccessManager &manager, QNetworkRequest request, const QByteArray &verb,
                 const QByteArray &body, const TNetworkLimits &limits, QIODevice *sink = nullptr,
                 QObject *parent = nullptr);
    ~TNetworkCall() override;

    void cancel();
    bool isFinished() const { return m_finished; }
    const TNetworkResult &result() const { return m_result; }

signals:
    // Bytes of the answer so far, and its announced size (-1 when unknown).
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void takeData();
    void onFinished();
    void stopWith(TNetworkResult::Outcome outcome);
    void heardFromPeer();

    QPointer<QNetworkReply> m_reply;
    QIODevice *m_sink = nullptr;
    TNetworkLimits m_limits;
    TNetworkResult m_result;
    QTimer *m_connectTimer = nullptr;
    QTimer *m_readTimer = nullptr;
    // Why the request was aborted by us, when it was.
    TNetworkResult::Outcome m_abortReason = TNetworkResult::Outcome::Failed;
    bool m_aborted = false;
    bool m_finished = false;
};

// The request for an address with the program's name as user agent.
QNetworkRequest NetworkRequestFor(const QString &address);
