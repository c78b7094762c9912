// The data-bank window's embedded web browser on pages of a local HTTP server: clicks on
// ring-width and chronology links import the files instead of leaving the page, pop-up
// windows open in the browser, Back and Refresh act on the pages, other downloads are
// refused, a page that never answers can be stopped, and a click while an import runs
// starts nothing.
#include "../exchangeuitestutil.h"
#include "eventwait.h"
#include "localhttpserver.h"
#include "testsupport.h"

#include "exchange/ui/databankweb/databankwebbrowser.h"
#include "exchange/ui/importitrdbwindow.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recordtree.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include <unistd.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;
using testsupport::waitUntil;

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Settled before the application object exists. The browser engine's sandbox refuses to
// run as root, which is how the tests run here; users keep it.
[[maybe_unused]] const bool browserReady = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    InstallDatabankWebBrowser();
    return true;
}();

QByteArray referenceTucson(const QString &name)
{
    QFile f(QDir(testsupport::referenceDataDir()).filePath(QStringLiteral("tucson/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

HttpResponse html(const QByteArray &body)
{
    HttpResponse r;
    r.body = "<html><body>" + body + "</body></html>";
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    return r;
}

// Answers from its script; while the box of a message is open it runs a step of the test.
struct AskerWithBoxOpen : TScriptedQuestions
{
    std::function<void()> whileOpen;

    void information(const QString &message) override
    {
        TScriptedQuestions::information(message);
        if (const auto step = std::exchange(whileOpen, nullptr))
            step();
    }
};

struct BrowserFixture : ::testing::Test
{
    QTemporaryDir data;
    exchangeui::Answers answers;
    AskerWithBoxOpen asker;
    TF_Project target{1};
    std::unique_ptr<TF_ImportITRDB> window;
    TDatabankWebBrowser *web = nullptr;
    int pagesLoaded = 0;
    int dataLinks = 0;

    LocalHttpServer server{[this](const HttpRequest &r) { return answer(r); }};
    HttpResponse::Mode dataMode = HttpResponse::Mode::Normal;

    void SetUp() override
    {
        Globals().reset();
        Globals().DataFolderPath = data.path();
        SetQuestions(&asker);
        ASSERT_TRUE(server.listening());
    }
    void TearDown() override
    {
        window.reset();
        SetQuestions(nullptr);
    }

    HttpResponse answer(const HttpRequest &r)
    {
        if (r.path == "/search")
            return html(R"(<a id="rwl" href="/data/three.rwl">three</a>
                <a id="crn" target="_blank" href="/data/boston.crn">boston</a>
                <a id="popup" target="_blank" href="/page2">more</a>
                <a id="zip" href="/data/all.zip">everything</a>)");
        if (r.path == "/page2")
            return html(R"(<p id="second">second page</p>)");
        HttpResponse response;
        if (r.path == "/slow") {
            response.mode = HttpResponse::Mode::Silent;
        } else if (r.path == "/data/three.rwl") {
            response.mode = dataMode;
            response.body = referenceTucson(QStringLiteral("dfio-ThreeSeries.rwl"));
            response.body.replace("\n", "\r\r\n");
        } else if (r.path == "/data/boston.crn") {
            response.body = referenceTucson(QStringLiteral("dfio-Tucson3.crn"));
        } else if (r.path == "/data/all.zip") {
            response.body = "PK\x03\x04 not really a zip";
            response.headers.append(
                qMakePair(QByteArray("Content-Type"), QByteArray("application/zip")));
            response.headers.append(qMakePair(QByteArray("Content-Disposition"),
                                              QByteArray("attachment; filename=all.zip")));
        } else {
            response.status = 404;
        }
        return response;
    }

    int requestsFor(const QByteArray &path) const
    {
        int n = 0;
        for (const HttpRequest &r : server.requests)
            n += r.path == path ? 1 : 0;
        return n;
    }

    void open(const QString &page)
    {
        window = std::make_unique<TF_ImportITRDB>();
        window->setTargetSource([this]() -> IProjectWindow * { return &target; });
        window->setSearchPage(server.address() + page);
        window->setFilesFolder(QString());
        web = qobject_cast<TDatabankWebBrowser *>(window->Browser);
        ASSERT_TRUE(web);
        QObject::connect(web, &TDatabankBrowser::loadFinished,
                         [this](bool ok) { pagesLoaded += ok ? 1 : 0; });
        QObject::connect(web, &TDatabankBrowser::dataFileLinked, [this] { ++dataLinks; });
        window->resize(900, 700);
        window->show();
    }

    bool loaded(int count)
    {
        return waitUntil([&] { return pagesLoaded >= count; }, 60000);
    }
    bool idle()
    {
        return waitUntil([&] { return !window->busy(); }, 60000);
    }

    // A real click of the mouse on the element of the page.
    void click(const QString &id)
    {
        auto centre = std::make_shared<QVariant>();
        web->Browser->page()->runJavaScript(
            QStringLiteral(
                "(function(){var r=document.getElementById('%1')"
                ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                .arg(id),
            [centre](const QVariant &v) { *centre = v; });
        ASSERT_TRUE(waitUntil([&] { return centre->isValid(); }));
        const QVariantList xy = centre->toList();
        ASSERT_EQ(xy.size(), 2) << id.toStdString();
        ASSERT_TRUE(web->Browser->focusProxy());
        QTest::mouseClick(web->Browser->focusProxy(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(xy[0].toInt(), xy[1].toInt()));
    }

    QStringList keycodes() const
    {
        QStringList out;
        for (const TRecord *r : target.Project()->Tree().allRecords())
            out.append(r->Keycode);
        return out;
    }
};

TEST_F(BrowserFixture, DataLinksImportTheirFilesAndPopUpsOpenInTheBrowser)
{
    open(QStringLiteral("/search"));
    ASSERT_TRUE(loaded(1));
    EXPECT_EQ(web->url().path(), QStringLiteral("/search"));
    EXPECT_FALSE(window->TP->isVisible());

    // A ring-width link: downloaded, its doubled line ends mended, every series imported;
    // the page stays.
    click(QStringLiteral("rwl"));
    ASSERT_TRUE(waitUntil([&] { return !asker.asked.isEmpty(); }, 60000));
    ASSERT_TRUE(idle());
    EXPECT_EQ(asker.asked, QStringList({QStringLiteral("3 records imported.")}));
    EXPECT_EQ(keycodes(), QStringList({QStringLiteral("538132"), QStringLiteral("538141"),
                                       QStringLiteral("538142")}));
    const QString link = server.address() + QStringLiteral("/data/three.rwl");
    for (const TRecord *r : target.Project()->Tree().allRecords()) {
        EXPECT_EQ(r->ImportLink, link);
        EXPECT_TRUE(r->Header.contains(QStringLiteral("Import_Tucson=ITRDB")));
    }
    QFile saved(window->TempFilename);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains("\r\r"));
    EXPECT_EQ(web->url().path(), QStringLiteral("/search"));

    // A chronology link that opens a new window: imported the same way, no window opens.
    asker.asked.clear();
    click(QStringLiteral("crn"));
    ASSERT_TRUE(waitUntil([&] { return !asker.asked.isEmpty(); }, 60000));
    ASSERT_TRUE(idle());
    EXPECT_EQ(asker.asked, QStringList({QStringLiteral("1 records imported.")}));
    EXPECT_TRUE(target.Project()->Tree().allRecords().last()->IsChrono);
    EXPECT_EQ(web->url().path(), QStringLiteral("/search"));

    // A download of any other kind is refused and said; nothing is kept.
    asker.asked.clear();
    click(QStringLiteral("zip"));
    ASSERT_TRUE(waitUntil([&] { return !asker.asked.isEmpty(); }, 60000));
    EXPECT_TRUE(asker.asked[0].contains(QStringLiteral("is no ring-width (.rwl) or chronology")));
    EXPECT_TRUE(asker.asked[0].contains(QStringLiteral("all.zip")));
    EXPECT_EQ(QDir(data.filePath(QStringLiteral("Temporary files")))
                  .entryList({QStringLiteral("*.zip")}, QDir::Files),
              QStringList());
    EXPECT_EQ(keycodes().size(), 4);

    // Another page in a new window opens in the browser; Back returns, Refresh reloads.
    click(QStringLiteral("popup"));
    ASSERT_TRUE(waitUntil([&] { return web->url().path() == QStringLiteral("/page2"); }, 60000));
    ASSERT_TRUE(loaded(2));
    window->SB_Back->click();
    ASSERT_TRUE(waitUntil([&] { return web->url().path() == QStringLiteral("/search"); }, 60000));
    ASSERT_TRUE(loaded(3));
    const int searches = requestsFor("/search");
    window->SB_Refresh->click();
    ASSERT_TRUE(waitUntil([&] { return requestsFor("/search") > searches; }, 60000));
    ASSERT_TRUE(loaded(4));
}

TEST_F(BrowserFixture, APageThatNeverAnswersShowsLoadingAndCanBeStopped)
{
    open(QStringLiteral("/slow"));
    ASSERT_TRUE(waitUntil([&] { return requestsFor("/slow") == 1; }, 60000));
    ASSERT_TRUE(waitUntil([&] { return window->TP->isVisible(); }));
    EXPECT_EQ(window->L_Loading->text(), TF_ImportITRDB::loadingText());
    EXPECT_TRUE(web->isLoading());
    window->SB_Abort->click();
    ASSERT_TRUE(waitUntil([&] { return !window->TP->isVisible(); }, 60000));
    EXPECT_FALSE(web->isLoading());
    EXPECT_TRUE(asker.asked.isEmpty());

    // The window is usable again: the search page button loads the page it names.
    window->setSearchPage(server.address() + QStringLiteral("/page2"));
    window->SB_Home->click();
    ASSERT_TRUE(waitUntil([&] { return web->url().path() == QStringLiteral("/page2"); }, 60000));
    ASSERT_TRUE(loaded(1));
}

TEST_F(BrowserFixture, AClickWhileAnImportRunsStartsNothing)
{
    open(QStringLiteral("/search"));
    ASSERT_TRUE(loaded(1));
    // While the import's message is open (its events run), a chronology link is clicked.
    asker.whileOpen = [this] {
        const int before = dataLinks;
        click(QStringLiteral("crn"));
        EXPECT_TRUE(waitUntil([&] { return dataLinks > before; }, 60000));
    };
    click(QStringLiteral("rwl"));
    ASSERT_TRUE(waitUntil([&] { return !asker.asked.isEmpty() && !asker.whileOpen; }, 60000));
    ASSERT_TRUE(idle());
    EXPECT_EQ(requestsFor("/data/boston.crn"), 0);
    EXPECT_EQ(asker.asked, QStringList({QStringLiteral("3 records imported.")}));
    EXPECT_EQ(keycodes().size(), 3);

    // Afterwards the same click imports.
    click(QStringLiteral("crn"));
    ASSERT_TRUE(waitUntil([&] { return asker.asked.size() == 2; }, 60000));
    ASSERT_TRUE(idle());
    EXPECT_EQ(keycodes().size(), 4);
}

} // namespace

namespace {

// As root with the sandbox on, the browser engine would end the whole program: the window
// goes without its browser pane instead.
TEST(DatabankBrowserMaker, AsRootWithTheSandboxOnTheWindowHasNoBrowserAndTheProgramGoesOn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a run as root shows it";
    Globals().reset();
    const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const auto restore = qScopeGuard([&saved] { qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved); });
    EXPECT_FALSE(DatabankBrowserCanRun());
    TF_ImportITRDB window;
    EXPECT_EQ(window.Browser, nullptr);
    EXPECT_TRUE(window.SB_Back->isHidden());
    EXPECT_TRUE(window.SB_Refresh->isHidden());
    EXPECT_FALSE(window.SB_Home->isHidden());
}

} // namespace
