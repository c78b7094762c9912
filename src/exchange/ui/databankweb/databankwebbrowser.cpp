#include "exchange/ui/databankweb/databankwebbrowser.h"

#include "base/messagelog.h"
#include "exchange/databank.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

// The page the browser shows: data links are taken before it follows them, and a new
// window it asks for is a pop-up page whose address the browser shows instead.
class TDatabankWebBrowser::Page : public QWebEnginePage
{
public:
    Page(QWebEngineProfile *profile, TDatabankWebBrowser *browser)
        : QWebEnginePage(profile, browser->Browser), m_browser(browser)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // A frame of the page that loads a file on its own is left to the download rule.
        if ((isMainFrame || type == NavigationTypeLinkClicked) && m_browser->takeLink(url))
            return false;
        return true;
    }

    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    TDatabankWebBrowser *m_browser;
};

// The hidden page a pop-up window opens in: its first address goes to the browser.
class TDatabankWebBrowser::PopupPage : public QWebEnginePage
{
public:
    PopupPage(QWebEngineProfile *profile, TDatabankWebBrowser *browser)
        : QWebEnginePage(profile, browser), m_browser(browser)
    {
        setObjectName(QStringLiteral("Browser2"));
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // A new window starts blank before its page's script gives it an address.
        if (!isMainFrame || url.isEmpty() || url.scheme() == QLatin1String("about"))
            return true;
        if (!m_browser->takeLink(url))
            m_browser->navigate(url);
        deleteLater();
        return false;
    }

private:
    TDatabankWebBrowser *m_browser;
};

QWebEnginePage *TDatabankWebBrowser::Page::createWindow(WebWindowType)
{
    return new PopupPage(profile(), m_browser);
}

TDatabankWebBrowser::TDatabankWebBrowser(QWidget *parent) : TDatabankBrowser(parent)
{
    // Off the record: no cookies, cache or history of the data bank's pages on disk.
    m_profile = new QWebEngineProfile(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Browser = new QWebEngineView(this);
    Browser->setObjectName(QStringLiteral("BrowserView"));
    Browser->setPage(new Page(m_profile, this));
    layout->addWidget(Browser);

    connect(Browser, &QWebEngineView::loadStarted, this, [this] {
        m_loading = true;
        emit loadStarted();
    });
    connect(Browser, &QWebEngineView::loadProgress, this, &TDatabankBrowser::loadProgress);
    connect(Browser, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_loading = false;
        emit loadFinished(ok);
    });
    // A page's download (a link that answers with a file to save) is not kept; a data file
    // goes the way of its link.
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest *download) {
                const QUrl url = download->url();
                download->cancel();
                if (!takeLink(url))
                    QMetaObject::invokeMethod(
                        this, [this, url] { emit linkRefused(url); }, Qt::QueuedConnection);
            });
}

TDatabankWebBrowser::~TDatabankWebBrowser()
{
    // Pages go before the profile they were made with.
    delete Browser;
    const auto popups = findChildren<QWebEnginePage *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(popups);
}

bool TDatabankWebBrowser::takeLink(const QUrl &url)
{
    const bool ftp = url.scheme().compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0;
    void (TDatabankBrowser::*handOn)(const QUrl &) = nullptr;
    switch (ClassifyDatabankLink(url)) {
    case TDatabankLink::DataFile:
        handOn = &TDatabankBrowser::dataFileLinked;
        break;
    case TDatabankLink::Folder:
        if (ftp)
            handOn = &TDatabankBrowser::folderLinked;
        break;
    case TDatabankLink::Other:
        if (ftp)
            handOn = &TDatabankBrowser::linkRefused;
        break;
    }
    if (!handOn)
        return false;
    // Handed on after the browser's own handler has returned: the window may ask questions.
    QMetaObject::invokeMethod(
        this, [this, handOn, url] { emit(this->*handOn)(url); }, Qt::QueuedConnection);
    return true;
}

void TDatabankWebBrowser::navigate(const QUrl &url)
{
    if (!takeLink(url))
        Browser->load(url);
}

void TDatabankWebBrowser::back()
{
    Browser->back();
}

void TDatabankWebBrowser::stop()
{
    Browser->stop();
}

void TDatabankWebBrowser::reload()
{
    Browser->reload();
}

QUrl TDatabankWebBrowser::url() const
{
    return Browser->url();
}

bool DatabankBrowserCanRun()
{
    if (::geteuid() != 0)
        return true;
    const QString noSandbox = QStringLiteral("--no-sandbox");
    return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
           QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")).contains(noSandbox) ||
           QCoreApplication::arguments().contains(noSandbox);
}

void InstallDatabankWebBrowser()
{
    DatabankBrowserMaker() = [](QWidget *parent) -> TDatabankBrowser * {
        if (!DatabankBrowserCanRun()) {
            AddLogEntry(TLogType::Error,
                        QStringLiteral("Data bank: the embedded web browser does not run as "
                                       "root with its sandbox on; the search page opens in "
                                       "your web browser instead."));
            return nullptr;
        }
        return new TDatabankWebBrowser(parent);
    };
}
