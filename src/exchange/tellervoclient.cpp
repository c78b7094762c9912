/*
 * Talks to a Tellervo web service over HTTP through one QNetworkAccessManager, one call at a time.
 * TellervoSetConnection sets the address, credentials, proxy and timeouts. send starts a
 * TNetworkCall, and post encodes a form and parses the answer into a TTellervoReply. The public
 * Tellervo methods each build a request and pass it to post. Refusals also arrive through the
 * event loop, like every other result. Login chains three calls: a plain GET probe, a nonce
 * request, then the hashed login.
 */
#include "exchange/tellervoclient.h"

#include "exchange/networkcall.h"
#include "model/globals.h"
#include "model/record.h"
#include "storage/secrets.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// A service answer larger than this is refused (the largest real ones, a series with
// thousands of rings, stay far below).
constexpr qint64 TellervoMaxAnswer = 32LL * 1024 * 1024;

bool isWebAddress(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

// Passwords come from the secret store rather than from the plain settings. The port and the
// timeouts use the settings' clamped values.
TTellervoConnection TellervoConnectionFromSettings()
{
    const TGlobalSettings &s = Globals().Settings;
    TTellervoConnection c;
    c.host = s.TellervoHost;
    c.user = s.TellervoUsername;
    c.password = ReadSecret(TSecret::TellervoPassword);
    c.proxyAuthentication = s.TellervoProxyAuthentication;
    c.proxyServer = s.TellervoProxyServer;
    c.proxyPort = s.clampedTellervoProxyPort();
    c.proxyUser = s.TellervoProxyUsername;
    c.proxyPassword = ReadSecret(TSecret::TellervoProxyPassword);
    c.connectTimeoutMs = s.clampedTellervoConnectionTimeout();
    c.readTimeoutMs = s.clampedTellervoReadingTimeout();
    return c;
}

TTellervoClient::TTellervoClient(QObject *parent) : QObject(parent)
{
    m_network = new QNetworkAccessManager(this);
}

TTellervoClient::~TTellervoClient()
{
    // The call in flight goes first, without calling back into a half-destroyed owner.
    delete m_call.data();
}

void TTellervoClient::TellervoSetConnection(const TTellervoConnection &connection)
{
    m_connection = connection;
    // A blank proxy server, even one of spaces, falls back to the application's default proxy.
    // Otherwise an HTTP proxy is used with its port clamped, so 0 becomes 1 and 70000 becomes
    // 65535. Proxy credentials are set only when proxy authentication is on.
    if (connection.proxyServer.trimmed().isEmpty()) {
        m_network->setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    } else {
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, connection.proxyServer.trimmed(),
                            quint16(std::clamp(connection.proxyPort, 1, 65535)));
        if (connection.proxyAuthentication) {
            proxy.setUser(connection.proxyUser);
            proxy.setPassword(connection.proxyPassword);
        }
        m_network->setProxy(proxy);
    }
}

QString TTellervoClient::serviceAddress() const
{
    QString host = m_connection.host.trimmed();
    if (!host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    return host + QStringLiteral("index.php");
}

QString TTellervoClient::connectionTimeoutText()
{
    return QStringLiteral("Connection timeout - Check adress and proxy settings, then retry!");
}

bool TTellervoClient::busy() const
{
    return !m_call.isNull();
}

void TTellervoClient::cancel()
{
    if (m_call)
        m_call->cancel();
}

void TTellervoClient::send(const QByteArray &verb, const QByteArray &request,
                           std::function<void(const TNetworkResult &)> next)
{
    QString refusal;
    // A running call is checked before the address, so its refusal text wins.
    if (m_call)
        refusal = QStringLiteral("Another request to the web service is still running.");
    else if (!isWebAddress(serviceAddress()))
        refusal = QStringLiteral("The web service's address must begin with http:// or https://.");
    if (!refusal.isEmpty()) {
        // Answered later, like every other call.
        QTimer::singleShot(0, this, [next, refusal] {
            TNetworkResult result;
            result.outcome = TNetworkResult::Outcome::Failed;
            result.error = refusal;
            next(result);
        });
        return;
    }
    QNetworkRequest http = NetworkRequestFor(serviceAddress());
    QByteArray body;
    // Only POST carries a body; the GET used as a probe sends the bare address.
    if (verb == "POST") {
        http.setHeader(QNetworkRequest::ContentTypeHeader,
                       QStringLiteral("application/x-www-form-urlencoded"));
        body = TellervoFormBody(request);
    }
    TNetworkLimits limits;
    limits.connectTimeoutMs = m_connection.connectTimeoutMs;
    limits.readTimeoutMs = m_connection.readTimeoutMs;
    limits.maxBytes = TellervoMaxAnswer;
    // The answer is capped at TellervoMaxAnswer bytes and limited by the connection's two
    // timeouts.
    auto *call = new TNetworkCall(*m_network, http, verb, body, limits, nullptr, this);
    m_call = call;
    connect(call, &TNetworkCall::finished, this, [this, call, next] {
        const TNetworkResult result = call->result();
        // m_call is cleared before next runs, so next may start another call at once, which the
        // login chain relies on. deleteLater is used because the call is still emitting its
        // signal.
        if (m_call == call)
            m_call = nullptr;
        call->deleteLater();
        next(result);
    });
}

TTellervoReply TTellervoClient::failureReply(const TNetworkResult &result)
{
    TTellervoReply reply;
    // An HTTP exchange that completed but was not ok is reported by its status code. Any other
    // failure keeps the network error text.
    if (result.outcome == TNetworkResult::Outcome::Cancelled) {
        reply.outcome = TTellervoReply::Outcome::Cancelled;
        reply.text = QStringLiteral("Cancelled.");
    } else if (result.outcome == TNetworkResult::Outcome::Done) {
        reply.text =
            QStringLiteral("The web service answered with HTTP status %1.").arg(result.httpStatus);
    } else {
        reply.text = result.error;
    }
    return reply;
}

void TTellervoClient::post(const QByteArray &request, Done done)
{
    send("POST", request, [done](const TNetworkResult &result) {
        if (!result.ok()) {
            done(failureReply(result));
            return;
        }
        TTellervoReply reply;
        QString error;
        // An unreadable body gives Failed, and an answer the service marked as not ok gives
        // Refused. Anything else gives Ok.
        if (!ParseTellervoResponse(result.body, reply.response, &error)) {
            reply.outcome = TTellervoReply::Outcome::Failed;
            reply.text = error;
        } else if (!reply.response.ok()) {
            reply.outcome = TTellervoReply::Outcome::Refused;
            reply.text = reply.response.failureText();
        } else {
            reply.outcome = TTellervoReply::Outcome::Ok;
        }
        done(reply);
    });
}

void TTellervoClient::TellervoLogin(Done done)
{
    // First a plain look whether the service answers at all.
    send("GET", QByteArray(), [this, done](const TNetworkResult &probe) {
        if (probe.outcome == TNetworkResult::Outcome::Cancelled) {
            done(failureReply(probe));
            return;
        }
        // Every probe failure except a cancel is reported as the connection timeout text, whatever
        // its real cause.
        if (!probe.ok()) {
            TTellervoReply reply;
            reply.text = connectionTimeoutText();
            done(reply);
            return;
        }
        post(TellervoNonceRequest(), [this, done](const TTellervoReply &nonce) {
            // A Refused nonce answer is passed on, so that loginWithNonce can report the service's
            // own failure text.
            if (nonce.outcome == TTellervoReply::Outcome::Cancelled ||
                nonce.outcome == TTellervoReply::Outcome::Failed) {
                done(nonce);
                return;
            }
            loginWithNonce(nonce.response, done);
        });
    });
}

void TTellervoClient::loginWithNonce(const TTellervoResponse &nonce, Done done)
{
    // Without a nonce no hash can be formed. The reply is then Refused and carries the service's
    // failure text when the service marked the answer not ok.
    if (nonce.nonce.isEmpty()) {
        TTellervoReply reply;
        reply.outcome = TTellervoReply::Outcome::Refused;
        reply.text = nonce.ok() ? QStringLiteral("The web service sent no login nonce.")
                                : nonce.failureText();
        reply.response = nonce;
        done(reply);
        return;
    }
    // The hash combines the user, the password, the server's nonce and a fresh client nonce, and
    // nonceSeq is sent back with it. The password itself is not among the request's arguments.
    const QString clientNonce = NewTellervoClientNonce();
    const QString hash =
        TellervoLoginHash(m_connection.user, m_connection.password, nonce.nonce, clientNonce);
    post(TellervoLoginRequest(m_connection.user, clientNonce, nonce.nonce, hash, nonce.nonceSeq),
         done);
}

// Each of these wraps one request builder and leaves parsing and the outcome to post.
void TTellervoClient::TellervoSearchObjects(Done done)
{
    post(TellervoSearchObjectsRequest(), std::move(done));
}

void TTellervoClient::TellervoSearchElements(const QString &objectId, Done done)
{
    post(TellervoSearchElementsRequest(objectId), std::move(done));
}

void TTellervoClient::TellervoSearchSeries(const QString &objectId, Done done)
{
    post(TellervoSearchSeriesRequest(objectId), std::move(done));
}

void TTellervoClient::TellervoReadVocabularies(Done done)
{
    post(TellervoDictionariesRequest(), std::move(done));
}

void TTellervoClient::TellervoSaveObject(const TTellervoObject &object, bool create, Done done)
{
    post(TellervoSaveObjectRequest(object, create), std::move(done));
}

void TTellervoClient::TellervoReadSeries(
    const QString &seriesId, const TExchangeSettings &settings,
    std::function<void(const TTellervoReply &, std::unique_ptr<TRecord>)> done)
{
    post(TellervoReadSeriesRequest(seriesId), [settings, done](const TTellervoReply &reply) {
        // Failures and refusals reach done unchanged, with no record.
        if (!reply.ok()) {
            done(reply, nullptr);
            return;
        }
        QString problem;
        std::unique_ptr<TRecord> record = TellervoSeriesRecord(reply.response, settings, &problem);
        // A reply that converts to no record becomes Failed with the problem text from the
        // conversion, keeping the parsed response.
        if (!record) {
            TTellervoReply refused = reply;
            refused.outcome = TTellervoReply::Outcome::Failed;
            refused.text = problem;
            done(refused, nullptr);
            return;
        }
        done(reply, std::move(record));
    });
}
