#pragma once

#include "exchange/exchangesettings.h"
#include "exchange/tellervoprotocol.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class TNetworkCall;
struct TNetworkResult;

// Where and as whom the client talks to the web service.
struct TTellervoConnection
{
    // The service's address; "index.php" after it is posted to.
    QString host;
    QString user;
    QString password;
    bool proxyAuthentication = false;
    QString proxyServer;
    int proxyPort = 80;
    QString proxyUser;
    QString proxyPassword;
    int connectTimeoutMs = 2000;
    int readTimeoutMs = 2000;
};

// The connection as the program's settings have it now (the passwords from where the
// program keeps its secrets).
TTellervoConnection TellervoConnectionFromSettings();

// How a call of the client ended.
struct TTellervoReply
{
    enum class Outcome {
        Ok,        // the service did it
        Refused,   // the service answered with another status than "OK"
        Failed,    // no usable answer (no connection, time-out, garbage)
        Cancelled, // cancel() ended it
    };
    Outcome outcome = Outcome::Failed;
    // For anything but Ok: what to tell the user (never holds the password).
    QString text;
    TTellervoResponse response;

    bool ok() const { return outcome == Outcome::Ok; }
};

// The client of a Tellervo web service: it logs in with the service's nonce exchange and a
// fresh client nonce each time, lists the top-level objects, an object's series and the
// vocabularies, reads one series as a record, and creates or updates objects. Requests are
// XML documents posted as the form field "xmlrequest"; the cookie the login sets goes with
// every later request. Every call is asynchronous: it returns at once, and its `done` runs
// on this thread once the answer is in (never before the call returns). One call runs at a
// time (a call made meanwhile fails); cancel() ends it. https addresses get Qt's
// certificate checks; plain http is used only where the address says so.
class TTellervoClient : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const TTellervoReply &)>;

    explicit TTellervoClient(QObject *parent = nullptr);
    ~TTellervoClient() override;

    void TellervoSetConnection(const TTellervoConnection &connection);
    const TTellervoConnection &connection() const { return m_connection; }
    // The address requests are posted to.
    QString serviceAddress() const;

    // Success is Ok; otherwise the reply's text says why, as
    // "Connection timeout - Check adress and proxy settings, then retry!" when the service
    // does not answer at all.
    void TellervoLogin(Done done);
    void TellervoSearchObjects(Done done);
    void TellervoSearchElements(const QString &objectId, Done done);
    void TellervoSearchSeries(const QString &objectId, Done done);
    void TellervoReadVocabularies(Done done);
    void TellervoSaveObject(const TTellervoObject &object, bool create, Done done);
    // A series as a new record; null when the reply is not Ok or the series cannot become a
    // record (the reply's text then says why).
    void
    TellervoReadSeries(const QString &seriesId, const TExchangeSettings &settings,
                       std::function<void(const TTellervoReply &, std::unique_ptr<TRecord>)> done);

    bool busy() const;
    void cancel();

    // The text of a login against a service that does not answer.
    static QString connectionTimeoutText();

private:
    void send(const QByteArray &verb, const QByteArray &request,
              std::function<void(const TNetworkResult &)> next);
    void post(const QByteArray &request, Done done);
    void loginWithNonce(const TTellervoResponse &nonce, Done done);
    static TTellervoReply failureReply(const TNetworkResult &result);

    QNetworkAccessManager *m_network = nullptr;
    TTellervoConnection m_connection;
    QPointer<TNetworkCall> m_call;
};
