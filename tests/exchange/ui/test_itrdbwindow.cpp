// The data-bank window: folder listings and imports of ring-width and chronology files from
// a local HTTP server and a local FTP server (python3-pyftpdlib), downloads into the data
// folder's "Temporary files" under cleaned-up names, and downloads cut short.
#include "eventwait.h"
#include "exchangeuitestutil.h"
#include "localftpserver.h"
#include "localhttpserver.h"
#include "testsupport.h"

#include "exchange/ui/databankbrowser.h"
#include "exchange/ui/importitrdbwindow.h"
#include "exchange/ui/importtellervowindow.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "storage/extregistry.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalFtpServer;
using testsupport::LocalHttpServer;
using testsupport::waitUntil;

// Lets gtest print QString values in failed expectations as quoted text instead of as raw objects.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Reads a file from the "tucson" folder of the reference data. If the file cannot be opened, the
// EXPECT records a failure and readAll on the unopened file yields an empty array, so the test
// goes on with no data.
QByteArray referenceTucson(const QString &name)
{
    QFile f(QDir(testsupport::referenceDataDir()).filePath(QStringLiteral("tucson/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Three series whose every line came with a doubled line end, as some servers send them.
QByteArray doubledThreeSeries()
{
    QByteArray bytes = referenceTucson(QStringLiteral("dfio-ThreeSeries.rwl"));
    // Each line end gets two carriage returns in front of it, so "abc\n" becomes "abc\r\r\n". The
    // import must undo this, as the check on the saved copy below shows.
    bytes.replace("\n", "\r\r\n");
    return bytes;
}

// Every test builds its own window, its own temporary data folder and its own target project.
// Members are destroyed in reverse order, so the window goes before the project and the folder it
// used.
struct ItrdbFixture
{
    ItrdbFixture()
    {
        // Globals are reset first so that settings left by an earlier test cannot leak in.
        // DataFolderPath then points at the temporary folder, where downloads land under
        // "Temporary files".
        Globals().reset();
        Globals().DataFolderPath = data.path();
        // The lambda reads withProject each time it is called, so a test can drop the target
        // halfway through by clearing the flag.
        window.setTargetSource(
            [this]() -> IProjectWindow * { return withProject ? &target : nullptr; });
        // The window starts with an empty files folder; each test sets its own address before
        // showing the window.
        window.setFilesFolder(QString());
    }

    // This is the folder every downloaded file must land in, whatever name its address carries.
    QString temporary() const { return data.filePath(QStringLiteral("Temporary files")); }
    // Key codes come in the order allRecords returns them, which the HTTP test compares against a
    // fixed list.
    QStringList keycodes() const
    {
        QStringList out;
        for (const TRecord *r : target.Project()->Tree().allRecords())
            out.append(r->Keycode);
        return out;
    }
    void waitIdle()
    {
        // Waits up to 60 s for the window's network work to end. A timeout is recorded as a
        // failure, but the test goes on.
        EXPECT_TRUE(waitUntil([this] { return !window.busy(); }, 60000));
    }

    QTemporaryDir data;
    exchangeui::Answers answers;
    TF_Project target{1};
    bool withProject = true;
    TF_ImportITRDB window;
};

} // namespace

TEST(ItrdbWindow, FoldersAreListedAndFilesImportedOverHttp)
{
    ItrdbFixture f;
    // The handler captures mode by reference, so changing it later alters every response sent
    // after that.
    HttpResponse::Mode mode = HttpResponse::Mode::Normal;
    // The listing holds a parent link, one folder, two data files and a PDF. Only the folder and
    // the two data files are expected in the list.
    LocalHttpServer server([&](const HttpRequest &r) {
        HttpResponse response;
        response.mode = mode;
        if (r.path == "/paleo/")
            response.body = R"(<html><a href="../">up</a><a href="europe/">europe/</a>
                <a href="three.rwl">three.rwl</a><a href="boston.crn">boston.crn</a>
                <a href="readme.pdf">readme</a></html>)";
        else if (r.path == "/paleo/europe/")
            response.body = R"(<a href="x.rwl">x.rwl</a>)";
        else if (r.path.endsWith("three.rwl"))
            response.body = doubledThreeSeries();
        else if (r.path.endsWith(".crn"))
            response.body = referenceTucson(QStringLiteral("dfio-Tucson3.crn"));
        else
            response.status = 404;
        return response;
    });
    f.window.setFilesFolder(server.address() + QStringLiteral("/paleo/"));
    f.window.show();
    ASSERT_TRUE(waitUntil([&] { return f.window.LV_Files->topLevelItemCount() == 3; }));
    f.waitIdle();
    QStringList names;
    for (int i = 0; i < f.window.LV_Files->topLevelItemCount(); ++i)
        names.append(f.window.LV_Files->topLevelItem(i)->text(0));
    // The folder comes first, then the files by name: boston.crn before three.rwl.
    EXPECT_EQ(names, QStringList({QStringLiteral("europe/"), QStringLiteral("boston.crn"),
                                  QStringLiteral("three.rwl")}));
    EXPECT_FALSE(f.window.TP->isVisible());

    // Into a folder and up again.
    emit f.window.LV_Files->itemActivated(f.window.LV_Files->topLevelItem(0), 0);
    // Activating the first entry ("europe/") opens that folder, which lists a single file.
    ASSERT_TRUE(waitUntil([&] { return f.window.LV_Files->topLevelItemCount() == 1; }));
    f.waitIdle();
    EXPECT_EQ(f.window.folder().path(), QStringLiteral("/paleo/europe/"));
    // Going up returns to /paleo/, whose three entries come back.
    f.window.B_FolderUp->click();
    ASSERT_TRUE(waitUntil([&] { return f.window.LV_Files->topLevelItemCount() == 3; }));
    f.waitIdle();

    // A folder that is not there is said in the folder line, without a box; the list stays.
    f.window.listFolder(QUrl(server.address() + QStringLiteral("/paleo/missing/")));
    f.waitIdle();
    // A 404 shows up only in the folder label. No question is asked, and the previous listing and
    // folder are kept.
    EXPECT_TRUE(f.window.L_Folder->text().startsWith(QStringLiteral("Error retrieving ")));
    EXPECT_TRUE(f.answers.questions.asked.isEmpty());
    EXPECT_EQ(f.window.LV_Files->topLevelItemCount(), 3);
    EXPECT_EQ(f.window.folder().path(), QStringLiteral("/paleo/"));

    // A ring-width file: downloaded, its doubled line ends repaired, every series imported.
    f.window.LV_Files->topLevelItem(2)->setSelected(true);
    // Entry 2 is three.rwl, per the order checked above.
    f.window.B_ImportFile->click();
    f.waitIdle();
    // A single message reports the count of imported series.
    EXPECT_EQ(f.answers.questions.asked, QStringList({QStringLiteral("3 records imported.")}));
    EXPECT_EQ(f.keycodes(), QStringList({QStringLiteral("538132"), QStringLiteral("538141"),
                                         QStringLiteral("538142")}));
    const QString link = server.address() + QStringLiteral("/paleo/three.rwl");
    for (const TRecord *r : f.target.Project()->Tree().allRecords()) {
        // Each record is marked as an ITRDB Tucson import, keeps the address it came from and has
        // a GUID.
        EXPECT_TRUE(r->Header.contains(QStringLiteral("Import_Tucson=ITRDB")));
        EXPECT_EQ(r->ImportLink, link);
        EXPECT_FALSE(r->GUID.isEmpty());
    }
    // The file is saved in Temporary files under its own name.
    EXPECT_EQ(f.window.TempFilename, f.temporary() + QStringLiteral("/three.rwl"));
    QFile saved(f.window.TempFilename);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved copy holds no doubled carriage returns, so the line ends were repaired before
    // saving.
    EXPECT_FALSE(saved.readAll().contains("\r\r"));

    // A chronology by its address.
    f.answers.questions.asked.clear();
    // Importing by typed address works the same way as picking from the list. The crn file brings
    // one chronology, which ends up last in the tree.
    f.window.E_Address->setText(server.address() + QStringLiteral("/paleo/boston.crn"));
    f.window.B_ImportAddress->click();
    f.waitIdle();
    EXPECT_EQ(f.answers.questions.asked, QStringList({QStringLiteral("1 records imported.")}));
    EXPECT_TRUE(f.target.Project()->Tree().allRecords().last()->IsChrono);

    // Cut short: the error, nothing imported, no file.
    f.answers.questions.asked.clear();
    // From here on the server breaks off its responses.
    mode = HttpResponse::Mode::CutShort;
    const int before = int(f.target.Project()->Tree().allRecords().size());
    // The encoded "..%2F..%2F" tries to climb out of the folder. The checks below still find the
    // temporary name inside Temporary files.
    f.window.openAddress(server.address() + QStringLiteral("/paleo/other/..%2F..%2Fcut.rwl"));
    f.waitIdle();
    ASSERT_EQ(f.answers.questions.asked.size(), 1);
    EXPECT_TRUE(f.answers.questions.asked[0].startsWith(QStringLiteral("Error retrieving ")));
    EXPECT_TRUE(f.answers.questions.asked[0].contains(QStringLiteral("Please check your internet "
                                                                     "and firewall settings!")));
    // The HTTP error text must not carry the FTP hint about port 21 (see the FTP test).
    EXPECT_FALSE(f.answers.questions.asked[0].contains(QStringLiteral("port 21")));
    EXPECT_EQ(int(f.target.Project()->Tree().allRecords().size()), before);
    // The partial download is not left behind on disk.
    EXPECT_FALSE(QFileInfo::exists(f.window.TempFilename));
    EXPECT_EQ(QFileInfo(f.window.TempFilename).absolutePath(), f.temporary());

    // Other kinds of file are never fetched. (The network layer may still send the cut-short
    // request once more on its own, so the requests are told apart by their path.)
    f.answers.questions.asked.clear();
    f.window.openAddress(server.address() + QStringLiteral("/paleo/readme.pdf"));
    // A PDF is refused at once, with no waiting, by a single message.
    EXPECT_EQ(f.answers.questions.asked.size(), 1);
    // The predicate is always false, so this only runs the event loop for 100 ms, giving any stray
    // request time to reach the server.
    waitUntil([] { return false; }, 100);
    for (const HttpRequest &request : server.requests)
        EXPECT_FALSE(request.path.contains("readme.pdf")) << request.path.toStdString();

    // Without a project nothing is imported.
    f.answers.questions.asked.clear();
    mode = HttpResponse::Mode::Normal;
    // With no project the target source returns nullptr, so the download ends in "Import failed".
    // The record count is still read from target, which still exists.
    f.withProject = false;
    f.window.openAddress(link);
    f.waitIdle();
    EXPECT_EQ(f.answers.questions.asked, QStringList({QStringLiteral("Import failed")}));
    EXPECT_EQ(int(f.target.Project()->Tree().allRecords().size()), before);
}

TEST(ItrdbWindow, FilesComeOverFtpIntoTemporaryFiles)
{
    ItrdbFixture f;
    QTemporaryDir served;
    // The served tree holds pub/treering/three.rwl and a copy one level up at pub/up.rwl, which
    // the climbing address below reaches.
    ASSERT_TRUE(QDir().mkpath(served.filePath(QStringLiteral("pub/treering"))));
    QFile file(served.filePath(QStringLiteral("pub/treering/three.rwl")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(doubledThreeSeries());
    file.close();
    QFile::copy(file.fileName(), served.filePath(QStringLiteral("pub/up.rwl")));
    LocalFtpServer server(served.path());
    // Without pyftpdlib the server does not start and the test stops here with a hint.
    ASSERT_TRUE(server.running()) << "python3-pyftpdlib is needed (scripts/install-deps)";

    f.window.setFilesFolder(server.address() + QStringLiteral("/pub/treering/"));
    f.window.show();
    // The FTP listing may take longer than HTTP, hence the 60 s limit.
    ASSERT_TRUE(waitUntil([&] { return f.window.LV_Files->topLevelItemCount() == 1; }, 60000));
    f.waitIdle();
    // Activating a file, unlike a folder, imports it straight away.
    emit f.window.LV_Files->itemActivated(f.window.LV_Files->topLevelItem(0), 0);
    f.waitIdle();
    EXPECT_EQ(f.answers.questions.asked, QStringList({QStringLiteral("3 records imported.")}));
    EXPECT_EQ(f.keycodes().size(), 3);

    // A name that climbs out of its folder lands in Temporary files all the same.
    f.answers.questions.asked.clear();
    // "..%2Fup.rwl" decodes to "../up.rwl" and fetches pub/up.rwl. The local copy still lands in
    // Temporary files, and no file appears in the data folder's root.
    f.window.openAddress(server.address() + QStringLiteral("/pub/treering/..%2Fup.rwl"));
    f.waitIdle();
    EXPECT_EQ(f.answers.questions.asked, QStringList({QStringLiteral("3 records imported.")}));
    EXPECT_EQ(QFileInfo(f.window.TempFilename).absolutePath(), f.temporary());
    EXPECT_EQ(QDir(f.data.path()).entryList(QDir::Files), QStringList());

    f.answers.questions.asked.clear();
    f.window.openAddress(server.address() + QStringLiteral("/pub/missing.rwl"));
    f.waitIdle();
    ASSERT_EQ(f.answers.questions.asked.size(), 1);
    // An FTP failure names TCP port 21. The six key codes (3 + 3) show that the failure added
    // nothing.
    EXPECT_TRUE(f.answers.questions.asked[0].contains(QStringLiteral("TCP port 21")));
    EXPECT_EQ(f.keycodes().size(), 6);
}

TEST(ItrdbWindow, MenuActionsWaitForAProjectAndOpenANewWindowEachTime)
{
    Globals().reset();
    // Nothing listens there: the Tellervo window's login fails at once, on this machine.
    Globals().Settings.TellervoHost = QStringLiteral("http://127.0.0.1:9/tellervo/");
    Globals().Settings.ITRDBFilesURL = QString();
    exchangeui::Answers answers;
    TF_DORVAMain main;
    // Keeps the main window from loading stored settings when shown.
    main.LoadSettingsOnShow = false;
    auto *menu = main.findChild<QMenu *>(QStringLiteral("MI_Import"));
    auto *itrdb = main.findChild<QAction *>(QStringLiteral("A_ITRDB"));
    auto *tellervo = main.findChild<QAction *>(QStringLiteral("A_ImportTellervo"));
    ASSERT_TRUE(menu && itrdb && tellervo);
    // The actions' enabled state is computed when the menu is about to show. Without a project
    // window both stay disabled.
    emit menu->aboutToShow();
    EXPECT_FALSE(itrdb->isEnabled());
    EXPECT_FALSE(tellervo->isEnabled());
    main.NewProjectWindow();
    emit menu->aboutToShow();
    EXPECT_TRUE(itrdb->isEnabled());
    EXPECT_TRUE(tellervo->isEnabled());

    itrdb->trigger();
    // Each trigger opens another ITRDB window rather than raising the first one.
    itrdb->trigger();
    EXPECT_EQ(main.findChildren<TF_ImportITRDB *>().size(), 2);
    tellervo->trigger();
    ASSERT_EQ(main.findChildren<TF_ImportTellervo *>().size(), 1);
    TF_ImportTellervo *window = main.findChildren<TF_ImportTellervo *>().first();
    EXPECT_TRUE(window->isModal());
    // The Tellervo window reports its failed connection as a question, then stops being busy.
    ASSERT_TRUE(waitUntil([&] { return !answers.questions.asked.isEmpty() && !window->busy(); }));
    EXPECT_TRUE(answers.questions.asked[0].startsWith(QStringLiteral("Error connecting")));
    window->close();
    for (TF_ImportITRDB *w : main.findChildren<TF_ImportITRDB *>())
        w->close();
    // The closed windows are deleted later. Flushing deferred deletes here removes them from the
    // main window's children before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.findChildren<TF_ImportTellervo *>().isEmpty());
    EXPECT_TRUE(main.findChildren<TF_ImportITRDB *>().isEmpty());
}

namespace {

// Stands in for the web browser pane: its pages go on loading.
class LoadingPage : public TDatabankBrowser
{
public:
    using TDatabankBrowser::TDatabankBrowser;
    // Navigation only signals that loading began and never finishes, and isLoading always answers
    // true, so the window acts as if a page is loading for good.
    void navigate(const QUrl &) override { emit loadStarted(); }
    void back() override {}
    void stop() override {}
    void reload() override {}
    bool isLoading() const override { return true; }
    QUrl url() const override { return {}; }
};

} // namespace

// At its default size (640 x 480), with the browser pane above it and a page loading, the
// file list shows six whole rows of a folder.
TEST(ItrdbWindow, TheFileListShowsSixWholeRowsUnderTheBrowserAtTheDefaultSize)
{
    QTemporaryDir data;
    Globals().reset();
    Globals().DataFolderPath = data.path();
    {
        TExtRegistry store;
        store.OpenKey(QString(), true);
        // Removing the stored position and size keys makes the window open at its default size,
        // which is checked below.
        for (const char *name : {"ITRDB_X1", "ITRDB_Y1", "ITRDB_X2", "ITRDB_Y2"})
            store.DeleteValue(QLatin1String(name));
        store.Flush();
    }
    // The factory is swapped so the window builds a LoadingPage as its browser. The scope guard
    // resets it when the test leaves, even through a failed ASSERT.
    DatabankBrowserMaker() = [](QWidget *parent) { return new LoadingPage(parent); };
    const auto noBrowser = qScopeGuard([] { DatabankBrowserMaker() = nullptr; });
    TF_ImportITRDB window;
    ASSERT_TRUE(window.Browser);
    // The address is never fetched, since LoadingPage::navigate only emits loadStarted.
    window.setSearchPage(QStringLiteral("http://127.0.0.1:9/search"));
    window.setFilesFolder(QString());
    // Thirty rows are more than fit, so the viewport is full and its height limits how many show.
    for (int i = 0; i < 30; ++i) {
        auto *row = new QTreeWidgetItem(window.LV_Files);
        row->setText(0, QStringLiteral("site%1.rwl").arg(i));
        row->setText(1, QStringLiteral("12.50 Kb"));
        row->setIcon(0, window.style()->standardIcon(QStyle::SP_FileIcon));
    }
    window.show();
    ASSERT_EQ(window.size(), QSize(640, 480));
    ASSERT_TRUE(waitUntil([&] { return window.TP->isVisible(); })) << "the page loads";
    QApplication::processEvents();
    // The row height is taken from the first row's on-screen rectangle.
    const int rowHeight = window.LV_Files->visualItemRect(window.LV_Files->topLevelItem(0)).height();
    ASSERT_GT(rowHeight, 0);
    // Integer division counts whole rows only. For example, a 150 px viewport with 24 px rows
    // gives 6, and 140 px gives 5, which fails.
    EXPECT_GE(window.LV_Files->viewport()->height() / rowHeight, 6)
        << "a list of " << window.LV_Files->viewport()->height() << " px, rows of " << rowHeight;
    // The browser pane must not be squeezed below its own minimum height to make room for the
    // list.
    EXPECT_GE(window.Browser->height(), window.Browser->minimumHeight());
    window.close();
}
