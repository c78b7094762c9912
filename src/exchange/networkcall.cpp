/*
 * Runs one asynchronous HTTP request and turns its end into a TNetworkResult. The constructor sets
 * up the request, starts the connect timer and sends the request by verb. The reply's signals then
 * drive three handlers: heardFromPeer swaps the connect timer for a restarting read timer,
 * takeData counts, caps and stores the arriving bytes, and onFinished classifies the outcome.
 * Every stop of our own goes through stopWith, which records a reason and aborts the reply. The
 * resulting finished signal reaches onFinished, which reports that reason. The m_aborted and
 * m_finished flags keep each step from running twice.
 */
#include "exchange/networkcall.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace {

// Errors Qt gives to whole HTTP answers with a 4xx or 5xx status.
bool isContentError(QNetworkReply::NetworkError error)
{
    // Relies on the order of Qt's NetworkError enumeration, where the content and server errors
    // each form a contiguous range.
    return error >= QNetworkReply::ContentAccessDenied &&
           error <= QNetworkReply::UnknownContentError;
}
bool isServerError(QNetworkReply::NetworkError error)
{
    return error >= QNetworkReply::InternalServerError &&
           error <= QNetworkReply::UnknownServerError;
}

} // namespace

TNetworkCall::TNetworkCall(QNetworkAccessManager &manager, QNetworkRequest request,
                           const QByteArray &verb, const QByteArray &body,
                           const TNetworkLimits &limits, QIODevice *sink, QObject *parent)
    : QObject(parent), m_sink(sink), m_limits(limits)
{
    // Our own timers watch the request; Qt's transfer time-out would also cut a slow but
    // steady download.
    request.setTransferTimeout(0);
    // Redirects from https to http are refused.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // At most 10 redirects are followed.
    request.setMaximumRedirectsAllowed(10);
    // The request always goes to the network and is never answered from a cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);

    m_connectTimer = new QTimer(this);
    m_connectTimer->setSingleShot(true);
    m_readTimer = new QTimer(this);
    m_readTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this,
            [this] { stopWith(TNetworkResult::Outcome::TimedOut); });
    connect(m_readTimer, &QTimer::timeout, this,
            [this] { stopWith(TNetworkResult::Outcome::TimedOut); });

    if (verb == "GET")
        m_reply = manager.get(request);
    else if (verb == "HEAD")
        m_reply = manager.head(request);
    else if (verb == "POST")
        m_reply = manager.post(request, body);
    else
        m_reply = manager.sendCustomRequest(request, verb, body);

    connect(m_reply, &QNetworkReply::requestSent, this, &TNetworkCall::heardFromPeer);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &TNetworkCall::heardFromPeer);
    // Only bytes actually sent count as a sign of life; a progress report of 0 bytes leaves the
    // timers alone.
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            heardFromPeer();
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &TNetworkCall::takeData);
    connect(m_reply, &QNetworkReply::finished, this, &TNetworkCall::onFinished);
    // A limit of 0 or below is raised to 1 ms.
    m_connectTimer->start(std::max(m_limits.connectTimeoutMs, 1));
}

TNetworkCall::~TNetworkCall()
{
    if (m_reply) {
        // No signal of the dying request reaches anyone.
        disconnect(m_reply, nullptr, this, nullptr);
        // The reply is aborted and deleted at once after being disconnected, so a destroyed call
        // never emits finished.
        m_reply->abort();
        delete m_reply;
    }
}

void TNetworkCall::heardFromPeer()
{
    if (m_finished)
        return;
    // Each sign of life restarts the read timer, so readTimeoutMs limits the silence between
    // events, not the whole transfer.
    m_connectTimer->stop();
    m_readTimer->start(std::max(m_limits.readTimeoutMs, 1));
}

void TNetworkCall::takeData()
{
    if (!m_reply || m_aborted)
        return;
    heardFromPeer();
    const QByteArray chunk = m_reply->readAll();
    // The cap is checked before the chunk is kept. For example, with 60 MiB received, a 5 MiB
    // chunk and a 64 MiB cap, 65 MiB exceeds the cap, the chunk is dropped and the call stops as
    // TooLarge. Reaching exactly maxBytes is allowed.
    if (m_result.received + chunk.size() > m_limits.maxBytes) {
        stopWith(TNetworkResult::Outcome::TooLarge);
        return;
    }
    m_result.received += chunk.size();
    if (m_sink) {
        // A short write to the sink ends the call as Failed, with the device's error text.
        if (m_sink->write(chunk) != chunk.size()) {
            m_result.error = m_sink->errorString();
            stopWith(TNetworkResult::Outcome::Failed);
            return;
        }
    } else {
        m_result.body.append(chunk);
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // Total is -1 when the peer announced no Content-Length.
    emit progress(m_result.received, length.isValid() ? length.toLongLong() : -1);
}

void TNetworkCall::cancel()
{
    stopWith(TNetworkResult::Outcome::Cancelled);
}

void TNetworkCall::stopWith(TNetworkResult::Outcome outcome)
{
    // Only the first reason counts. Once aborted, finished, or detached from its reply, the call
    // ignores later stops.
    if (m_finished || !m_reply || m_aborted)
        return;
    m_aborted = true;
    m_abortReason = outcome;
    // Emits finished, which ends the call with this reason.
    m_reply->abort();
}

void TNetworkCall::onFinished()
{
    if (m_finished || !m_reply)
        return;
    m_connectTimer->stop();
    m_readTimer->stop();
    // Drains bytes that arrived with the finish. The size cap or a sink failure can still abort
    // here, and the aborted branch below then reports that reason.
    if (!m_aborted)
        takeData();
    m_finished = true;
    QNetworkReply *reply = m_reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status is 0 when no HTTP answer came, for example on a connection failure.
    m_result.httpStatus = status.isValid() ? status.toInt() : 0;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    m_result.contentLength = length.isValid() ? length.toLongLong() : -1;

    const QNetworkReply::NetworkError error = reply->error();
    if (m_aborted) {
        m_result.outcome = m_abortReason;
        if (m_result.error.isEmpty()) {
            // An error text already set, such as the sink's, is kept. Failed adds no text of its
            // own.
            switch (m_abortReason) {
            case TNetworkResult::Outcome::TimedOut:
                m_result.error = QStringLiteral("The server did not answer in time.");
                break;
            case TNetworkResult::Outcome::TooLarge:
                m_result.error =
                    QStringLiteral("The answer is larger than %1 bytes.").arg(m_limits.maxBytes);
                break;
            case TNetworkResult::Outcome::Cancelled:
                m_result.error = QStringLiteral("Cancelled.");
                break;
            default:
                break;
            }
        }
    } else if (error == QNetworkReply::NoError ||
               (m_result.httpStatus > 0 && (isContentError(error) || isServerError(error)))) {
        // An HTTP answer came, whatever its status; a body shorter than announced is none.
        // (Qt unpacks compressed answers, whose announced length is the packed one.)
        const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        const bool plain = encoding.isEmpty() || encoding == "identity";
        // Example: Content-Length 1000 with 800 bytes received on a plain GET gives Failed. A
        // compressed answer skips this check, and so does HEAD, which carries no body. An error
        // status with a whole body, such as 404, ends as Done, and ok() is false.
        if (plain && m_result.contentLength >= 0 && m_result.received != m_result.contentLength &&
            reply->operation() != QNetworkAccessManager::HeadOperation) {
            m_result.outcome = TNetworkResult::Outcome::Failed;
            m_result.error = QStringLiteral("The answer was cut short.");
        } else {
            m_result.outcome = TNetworkResult::Outcome::Done;
        }
    } else {
        m_result.outcome = TNetworkResult::Outcome::Failed;
        m_result.error = reply->errorString();
    }
    // Cleared before the reply is released, so cancel, takeData and the destructor find no reply
    // afterwards. The reply is deleted later because its own finished signal is still being
    // delivered.
    m_reply = nullptr;
    reply->deleteLater();
    emit finished();
}

QNetworkRequest NetworkRequestFor(const QString &address)
{
    QNetworkRequest request{QUrl(address)};
    // The user agent is the program's name followed by QCoreApplication's application version.
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("DORVA5/%1").arg(QCoreApplication::applicationVersion()));
    return request;
}
