/*
 * Checks for a newer build in two asynchronous steps. start() sends a HEAD for the version file;
 * on success headDone() sends a GET; getDone() parses the body with ParseUpdateInfo and compares
 * the builds. At most one TNetworkCall is held, in m_call, and each step takes it out, schedules
 * its deletion and starts the next step. Each result path leads to end(), errors by way of fail(),
 * which stores the outcome and emits finished. The free functions build and check the addresses
 * and parse the XML.
 */
#include "exchange/updatecheck.h"

#include "base/messagelog.h"
#include "exchange/networkcall.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// A version file is a few lines; anything larger is no version file.
constexpr qint64 VersionFileMaxBytes = 1024 * 1024;

// Spaces around the value are allowed; a missing or non-numeric value gives 0. For example " 12 "
// gives 12 and "12a" gives 0.
int updateNumber(const QXmlStreamAttributes &a, const char *name)
{
    bool ok = false;
    const int n = a.value(QLatin1String(name)).toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// For example, the reason "timeout" becomes "UPDATE FAILED - timeout".
QString updateFailedLine(const QString &why)
{
    return QStringLiteral("UPDATE FAILED") + QStringLiteral(" - ") + why;
}

} // namespace

int ParseUpdateInfo(const QByteArray &bytes, TUpdateInfo &info)
{
    // Clearing first means that a failure before any product matches leaves nothing from an
    // earlier parse.
    info = TUpdateInfo();
    QXmlStreamReader xml(QString::fromUtf8(bytes));
    while (!xml.atEnd()) {
        // Scans the tokens before the first element. A DTD found there rejects the whole document.
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return -1;
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    // The first start element must be VersionInfo. Any other root, or an XML error before it,
    // fails.
    if (xml.hasError() || !xml.isStartElement() || xml.name() != QLatin1String("VersionInfo"))
        return -1;
    // Walks only the root's direct children. The attributes are copied before skipCurrentElement
    // moves past the child's content, so nested elements are ignored.
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes a = xml.attributes();
        xml.skipCurrentElement();
        // Children for other products are skipped, and the first child that names this product
        // wins.
        if (a.value(QLatin1String("ProductName")) != UpdateProductName())
            continue;
        // An error found while skipping this child rejects the entry instead of accepting
        // attributes from a broken document.
        if (xml.hasError())
            break;
        info.ProductName = a.value(QLatin1String("ProductName")).toString();
        info.MainVersion = updateNumber(a, "MainVersion");
        info.SubVersion = updateNumber(a, "SubVersion");
        info.Build = updateNumber(a, "Build");
        info.UpdatePath = a.value(QLatin1String("Filepath")).toString().trimmed();
        info.InfoPath = a.value(QLatin1String("Productinfo")).toString().trimmed();
        return 0;
    }
    // Reached when no child matches or when the reader stopped on an error.
    info = TUpdateInfo();
    return -1;
}

QString VersionFileAddress(const QString &server)
{
    // Trailing slashes are removed, so "X/" and "X//" both give "X/downloads/VersionInfo.xml".
    QString base = server.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/downloads/VersionInfo.xml");
}

bool IsTrustedUpdateAddress(const QString &address)
{
    // A relative or malformed address has no host and fails here.
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

bool IsWebPageAddress(const QString &address)
{
    const QUrl url(address);
    // Needs the same host as the update address, but accepts plain http for any host.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

TUpdateCheck::TUpdateCheck(QObject *parent) : QObject(parent)
{
    // The manager is a child of this object, so it lives as long as the check does.
    m_network = new QNetworkAccessManager(this);
}

TUpdateCheck::~TUpdateCheck()
{
    delete m_call.data();
}

void TUpdateCheck::setInstalled(int major, int minor, int build)
{
    m_major = major;
    m_minor = minor;
    m_build = build;
}

void TUpdateCheck::setTimeouts(int connectMs, int readMs)
{
    m_connectMs = connectMs;
    m_readMs = readMs;
}

void TUpdateCheck::start()
{
    // Deleting a call that is still running disconnects it, so its late reply cannot reach
    // headDone or getDone. The outcome is reset for the new run.
    delete m_call.data();
    m_available = false;
    m_info = TUpdateInfo();
    emit stateLine(QStringLiteral("Contacting QUILMET update server"));
    // Checked before any request is sent. An address that is not accepted ends the check at once
    // with the failure lines.
    if (!IsTrustedUpdateAddress(m_address)) {
        fail(updateFailedLine(QStringLiteral("The update server's address must begin with "
                                             "https://")));
        return;
    }
    TNetworkLimits limits;
    limits.connectTimeoutMs = m_connectMs;
    limits.readTimeoutMs = m_readMs;
    limits.maxBytes = VersionFileMaxBytes;
    // The HEAD only probes that the file can be reached; no body is used from it.
    m_call = new TNetworkCall(*m_network, NetworkRequestFor(m_address), "HEAD", QByteArray(),
                              limits, nullptr, this);
    connect(m_call, &TNetworkCall::finished, this, &TUpdateCheck::headDone);
}

void TUpdateCheck::cancel()
{
    if (m_call)
        m_call->cancel();
}

void TUpdateCheck::headDone()
{
    // Taking the call out of m_call first makes busy() false during the reports below. deleteLater
    // keeps the result readable until control returns to the event loop.
    TNetworkCall *call = m_call;
    m_call = nullptr;
    call->deleteLater();
    const TNetworkResult &r = call->result();
    if (r.outcome != TNetworkResult::Outcome::Done) {
        // A cancel is reported in the state lines but is not logged as an error.
        if (r.outcome != TNetworkResult::Outcome::Cancelled)
            AddLogEntry(TLogType::Error, QStringLiteral("Update check: ") + r.error);
        fail(updateFailedLine(r.error));
        return;
    }
    // Any status other than 200 stops the check. For example, 404 gives "UPDATE FAILED - HTTP
    // error 404".
    if (r.httpStatus != 200) {
        fail(updateFailedLine(QStringLiteral("HTTP error") + QLatin1Char(' ') +
                              QString::number(r.httpStatus)));
        return;
    }
    emit stateLine(QStringLiteral("OK"));
    emit stateLine(QStringLiteral("Retrieving update information"));
    TNetworkLimits limits;
    limits.connectTimeoutMs = m_connectMs;
    limits.readTimeoutMs = m_readMs;
    limits.maxBytes = VersionFileMaxBytes;
    m_call = new TNetworkCall(*m_network, NetworkRequestFor(m_address), "GET", QByteArray(), limits,
                              nullptr, this);
    connect(m_call, &TNetworkCall::finished, this, &TUpdateCheck::getDone);
}

void TUpdateCheck::getDone()
{
    TNetworkCall *call = m_call;
    m_call = nullptr;
    call->deleteLater();
    const TNetworkResult &r = call->result();
    // An error is logged only when the transfer itself did not complete. The state list shows just
    // "FAILED" in every case.
    if (!r.ok()) {
        if (r.outcome != TNetworkResult::Outcome::Done &&
            r.outcome != TNetworkResult::Outcome::Cancelled)
            AddLogEntry(TLogType::Error, QStringLiteral("Update check: ") + r.error);
        fail(QStringLiteral("FAILED"));
        return;
    }
    // A version file without an entry for this product also fails here, and m_info stays empty.
    if (ParseUpdateInfo(r.body, m_info) != 0) {
        fail(QStringLiteral("FAILED"));
        return;
    }
    emit stateLine(QStringLiteral("OK"));
    emit stateLine(
        QStringLiteral("Installed Version:     %1.%2.%3").arg(m_major).arg(m_minor).arg(m_build));
    emit stateLine(QStringLiteral("Latest online Version: %1.%2.%3")
                       .arg(m_info.MainVersion)
                       .arg(m_info.SubVersion)
                       .arg(m_info.Build));
    // Only the builds count.
    if (m_build >= m_info.Build) {
        // For example, installed 5.1.300 against online 6.0.250 counts as up to date, because 300
        // ≥ 250.
        emit stateLine(QStringLiteral("The installed version is up to date!"));
        end(false);
        return;
    }
    emit stateLine(QStringLiteral("There is an update available for this product."));
    // The hint is added only when the info address is an http(s) page with a host. The update is
    // reported either way.
    if (IsWebPageAddress(m_info.InfoPath))
        emit stateLine(QStringLiteral("Please click Info to read about it and where to get it."));
    end(true);
}

void TUpdateCheck::fail(const QString &line)
{
    // Each failure ends with the reason, a blank line and the closing line, then finished(false).
    emit stateLine(line);
    emit stateLine(QString());
    emit stateLine(QStringLiteral("Update process cancelled."));
    end(false);
}

void TUpdateCheck::end(bool available)
{
    // Stored before the signal, so a slot connected to finished already sees a matching
    // IsUpdateAvailable().
    m_available = available;
    emit finished(available);
}
