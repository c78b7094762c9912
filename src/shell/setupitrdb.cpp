// "Get URL" of the settings dialog's Common page: the current address of the data bank's
// search page, as the maker's page that keeps it says.
#include "shell/setupdialog.h"

#include "base/questions.h"
#include "exchange/networkcall.h"
#include "exchange/updatecheck.h"
#include "model/globals.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QUrl>

namespace {

// The page holds one short line; anything longer is not that page.
constexpr qint64 ItrdbAddressMaxBytes = 4096;

} // namespace

void TF_Setup::BB_GetITRDBClick()
{
    if (m_itrdbCall)
        return;
    const QString page = Globals().Settings.ITRDBURLSource.trimmed();
    if (!IsTrustedUpdateAddress(page)) {
        Questions().error(QStringLiteral("The address of the page that holds the ITRDB URL "
                                         "must begin with https://\r\n") +
                          page);
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    TNetworkLimits limits;
    limits.connectTimeoutMs = 10000;
    limits.readTimeoutMs = 10000;
    limits.maxBytes = ItrdbAddressMaxBytes;
    m_itrdbCall = new TNetworkCall(*m_network, NetworkRequestFor(page), "GET", QByteArray(),
                                   limits, nullptr, this);
    BB_GetITRDB->setEnabled(false);
    connect(m_itrdbCall, &TNetworkCall::finished, this, &TF_Setup::itrdbAddressArrived);
}

void TF_Setup::itrdbAddressArrived()
{
    const TNetworkResult result = m_itrdbCall->result();
    m_itrdbCall->deleteLater();
    m_itrdbCall = nullptr;
    BB_GetITRDB->setEnabled(true);
    if (!result.ok()) {
        Questions().error(result.error.isEmpty()
                              ? QStringLiteral("The server answered with status %1.")
                                    .arg(result.httpStatus)
                              : result.error);
        return;
    }
    const QString address = QString::fromUtf8(result.body).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (address.isEmpty())
        return;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        Questions().error(QStringLiteral("The retrieved ITRDB URL is no https address:\r\n") +
                          address.left(200));
        return;
    }
    if (!Questions().confirm(QStringLiteral("Use retrieved URL\r\n") + address +
                             QStringLiteral("?")))
        return;
    auto *field = findChild<QLineEdit *>(QStringLiteral("E_ITRDB"));
    field->setText(address);
    field->selectAll();
    enableApply();
}
