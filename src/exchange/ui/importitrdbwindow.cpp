/*
 * Builds the data bank import tool window: an optional embedded browser above the file list of one
 * data bank folder, then a loading panel and the import options. Addresses that are typed, dropped
 * or linked from the browser are classified. Data files are downloaded to the temporary-files
 * folder and imported; folders are listed into the file list. Every network read goes through
 * fetch, which keeps one TFileFetch in m_fetch and shows the loading panel and busy cursor while
 * it runs. When the fetch ends, fetch calls the caller's handler and starts the next queued
 * download. Settings and the first page and folder load on the first show and are saved on close.
 */
#include "exchange/ui/importitrdbwindow.h"

#include "base/messagelog.h"
#include "base/questions.h"
#include "exchange/filefetch.h"
#include "exchange/formaterror.h"
#include "exchange/recordimport.h"
#include "exchange/ui/databankbrowser.h"
#include "exchange/ui/exchangeglobals.h"
#include "exchange/ui/importintowindow.h"
#include "model/globals.h"
#include "model/record.h"
#include "model/windowinterfaces.h"
#include "storage/datafolder.h"
#include "storage/extregistry.h"
#include "storage/utilities.h"
#include "widgets/altletters.h"
#include "widgets/dialogparent.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSizePolicy>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// ITRDB_X1 holds the top and ITRDB_Y1 the left, as they always have.
TWindowBoundsNames itrdbBoundsNames()
{
    return {QStringLiteral("ITRDB_Y1"), QStringLiteral("ITRDB_X1"), QStringLiteral("ITRDB_X2"),
            QStringLiteral("ITRDB_Y2")};
}

// What a row of the file list stands for.
constexpr int DatabankUrlRole = Qt::UserRole + 1;
// Both roles sit on column 0 of each row: listFolder sets them, and openRow and importSelected
// read them.
constexpr int DatabankFolderRole = Qt::UserRole + 2;

// A folder listing or a Tucson file is small; anything much larger is refused.
constexpr qint64 DatabankListingMaxBytes = 16LL * 1024 * 1024;
// A listing may be up to 16 × 1024 × 1024 = 16,777,216 bytes and a file four times that; the
// limits go to each fetch.
constexpr qint64 DatabankFileMaxBytes = 64LL * 1024 * 1024;

// The whole rows of a folder the file list shows under the browser at first.
constexpr int DatabankListRows = 6;

// The height of a row of the file list: a name beside its file or folder icon.
int fileRowHeight(const QTreeWidget *list)
{
    // The height is measured the way the style sizes a one-line item with an icon, so the list's
    // starting height fits whole rows.
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.text = QStringLiteral("Xy");
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    const int icon = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    // A list with no icon size of its own uses the style's small icon size, which is the size its
    // rows draw.
    option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(icon, icon);
    // An empty content size asks the style for the size of the whole item, margins included.
    return list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list).height();
}

QPushButton *databankButton(QWidget *parent, const char *name, const QString &caption,
                            const QString &tip = QString())
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    return button;
}

} // namespace

TF_ImportITRDB::TF_ImportITRDB(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setObjectName(QStringLiteral("F_ImportITRDB"));
    setWindowTitle(QStringLiteral("Import records from the ITRDB"));
    setMinimumSize(640, 480);
    setAcceptDrops(true);
    // One network manager, owned by the window, serves every fetch of this window.
    m_network = new QNetworkAccessManager(this);
    // The search page and the starting folder are taken from the settings once, here.
    m_searchPage = Globals().Settings.ITRDBURL;
    m_filesFolder = Globals().Settings.ITRDBFilesURL;

    auto *layout = new QVBoxLayout(this);
    // The browser exists only if a maker is registered. Without one, the window works from the
    // address field and the file list, and Search page opens the system web browser.
    if (DatabankBrowserMaker())
        Browser = DatabankBrowserMaker()(this);
    if (Browser)
        Browser->setObjectName(QStringLiteral("Browser"));
    auto *addressRow = new QHBoxLayout;
    SB_Back = databankButton(this, "SB_Back", QStringLiteral("&Back"),
                             QStringLiteral("The page before this one"));
    SB_Abort = databankButton(this, "SB_Abort", QStringLiteral("S&top"),
                              QStringLiteral("Stops loading the page and the download"));
    SB_Refresh = databankButton(this, "SB_Refresh", QStringLiteral("&Refresh"),
                                QStringLiteral("Loads the page again"));
    SB_Home = databankButton(this, "SB_Home", QStringLiteral("Search &page"),
                             Browser ? QStringLiteral("The data bank's search page")
                                     : QStringLiteral("Opens the data bank's search page in "
                                                      "your web browser"));
    // Without a browser pane there are no pages to go back on or reload.
    SB_Back->setVisible(Browser != nullptr);
    SB_Refresh->setVisible(Browser != nullptr);
    E_Address = new QLineEdit(this);
    E_Address->setObjectName(QStringLiteral("E_Address"));
    E_Address->setPlaceholderText(QStringLiteral("Address of a .rwl or .crn file, or of a folder "
                                                 "of the data bank"));
    B_ImportAddress = databankButton(this, "B_ImportAddress", QStringLiteral("&Go"),
                                     QStringLiteral("Imports the file, or lists the folder, of "
                                                    "this address"));
    for (QPushButton *b : {SB_Back, SB_Abort, SB_Refresh, SB_Home})
        addressRow->addWidget(b);
    addressRow->addWidget(E_Address, 1);
    addressRow->addWidget(B_ImportAddress);
    layout->addLayout(addressRow);

    auto *files = new QWidget(this);
    auto *filesLayout = new QVBoxLayout(files);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    auto *folderRow = new QHBoxLayout;
    B_FolderUp = databankButton(files, "B_FolderUp", QStringLiteral("&Up"),
                                QStringLiteral("The folder above this one"));
    B_FolderRefresh = databankButton(files, "B_FolderRefresh", QStringLiteral("Refresh &list"),
                                     QStringLiteral("Lists the folder again"));
    L_Folder = new QLabel(files);
    L_Folder->setObjectName(QStringLiteral("L_Folder"));
    L_Folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long addresses and error texts wrap instead of widening the window.
    L_Folder->setWordWrap(true);
    // An ignored horizontal policy keeps the label from asking for more width than the row gives
    // it.
    L_Folder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    folderRow->addWidget(B_FolderUp);
    folderRow->addWidget(B_FolderRefresh);
    folderRow->addWidget(L_Folder, 1);
    filesLayout->addLayout(folderRow);

    LV_Files = new QTreeWidget(files);
    LV_Files->setObjectName(QStringLiteral("LV_Files"));
    LV_Files->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    LV_Files->setRootIsDecorated(false);
    LV_Files->setUniformRowHeights(true);
    // Several files can be selected and are then imported one after another through the queue.
    LV_Files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LV_Files->header()->resizeSection(0, 360);
    filesLayout->addWidget(LV_Files, 1);
    if (Browser) {
        // The pages take most of the room; the file list stays below them.
        m_browserSplit = new QSplitter(Qt::Vertical, this);
        m_browserSplit->setObjectName(QStringLiteral("S_Browser"));
        // Neither pane can be dragged shut.
        m_browserSplit->setChildrenCollapsible(false);
        m_browserSplit->addWidget(Browser);
        m_browserSplit->addWidget(files);
        // What the window gains or loses, the loading panel too, is the browser's: the list
        // keeps its rows (splitBrowserAndList).
        m_browserSplit->setStretchFactor(0, 1);
        m_browserSplit->setStretchFactor(1, 0);
        // A browser hints no size of its own: without this it would start closed.
        Browser->setMinimumHeight(160);
        layout->addWidget(m_browserSplit, 1);
    } else {
        layout->addWidget(files, 1);
    }

    TP = new QWidget(this);
    TP->setObjectName(QStringLiteral("TP"));
    auto *loading = new QHBoxLayout(TP);
    loading->setContentsMargins(0, 0, 0, 0);
    L_Loading = new QLabel(loadingText(), TP);
    L_Loading->setObjectName(QStringLiteral("L_Loading"));
    PB = new QProgressBar(TP);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setRange(0, 100);
    loading->addWidget(L_Loading, 1);
    loading->addWidget(PB, 1);
    layout->addWidget(TP);
    // Hidden until a download or a page load runs; updateLoadingPanel decides.
    TP->hide();

    auto *options = new QGridLayout;
    CB_UseHeader = new QCheckBox(QStringLiteral("Use &Header"), this);
    CB_UseHeader->setObjectName(QStringLiteral("CB_UseHeader"));
    CB_UseHeader->setChecked(true);
    CB_ForceChrono = new QCheckBox(QStringLiteral("&Force Chrono"), this);
    CB_ForceChrono->setObjectName(QStringLiteral("CB_ForceChrono"));
    CB_ForceChrono->setToolTip(QStringLiteral("Enable this option if automatic chrono detection "
                                              "fails and one CRN file is imported as many "
                                              "chunks "));
    CB_BCSeries = new QCheckBox(QStringLiteral("BC &Series"), this);
    CB_BCSeries->setObjectName(QStringLiteral("CB_BCSeries"));
    CB_BCSeries->setToolTip(QStringLiteral("Use on series that are dated BC (only 5 keycode "
                                           "chars, date offset is 5 characters)"));
    SE_IgnoreHeaderLines = new QSpinBox(this);
    SE_IgnoreHeaderLines->setObjectName(QStringLiteral("SE_IgnoreHeaderLines"));
    SE_IgnoreHeaderLines->setRange(0, 10);
    // By default three lines are skipped; at most ten can be.
    SE_IgnoreHeaderLines->setValue(3);
    auto *lines = new QLabel(QStringLiteral("Li&nes"), this);
    lines->setBuddy(SE_IgnoreHeaderLines);
    B_ImportFile = databankButton(this, "B_ImportFile", QStringLiteral("&Import"),
                                  QStringLiteral("Imports the selected files"));
    B_Cancel = databankButton(this, "B_Cancel", QStringLiteral("&Close"));
    options->addWidget(CB_UseHeader, 0, 0);
    options->addWidget(SE_IgnoreHeaderLines, 0, 1);
    options->addWidget(lines, 0, 2);
    options->addWidget(CB_ForceChrono, 0, 3);
    options->addWidget(CB_BCSeries, 0, 4);
    options->setColumnStretch(5, 1);
    options->addWidget(B_ImportFile, 0, 6);
    options->addWidget(B_Cancel, 0, 7);
    layout->addLayout(options);

    for (QPushButton *b : {SB_Home, SB_Back, SB_Refresh, SB_Abort})
        connect(b, &QPushButton::clicked, this, [this, b] { SB_BackClick(b); });
    connect(B_FolderUp, &QPushButton::clicked, this, [this] {
        if (m_folder.isValid() && m_folder.path().size() > 1)
            listFolder(m_folder.resolved(QUrl(QStringLiteral(".."))));
    });
    connect(B_FolderRefresh, &QPushButton::clicked, this, [this] {
        if (m_folder.isValid())
            listFolder(m_folder);
    });
    if (Browser) {
        // A click while a download or an import runs starts nothing.
        connect(Browser, &TDatabankBrowser::dataFileLinked, this, &TF_ImportITRDB::download);
        connect(Browser, &TDatabankBrowser::folderLinked, this, &TF_ImportITRDB::listFolder);
        connect(Browser, &TDatabankBrowser::linkRefused, this, &TF_ImportITRDB::linkRefused);
        connect(Browser, &TDatabankBrowser::loadStarted, this, [this] { pageLoading(true); });
        connect(Browser, &TDatabankBrowser::loadFinished, this, [this] { pageLoading(false); });
        // While a download is shown, the bar follows its bytes, and page progress is dropped.
        connect(Browser, &TDatabankBrowser::loadProgress, this, [this](int percent) {
            if (!m_fetchShown)
                PB->setValue(std::clamp(percent, 0, 100));
        });
    }
    connect(B_ImportAddress, &QPushButton::clicked, this,
            [this] { openAddress(E_Address->text()); });
    connect(E_Address, &QLineEdit::returnPressed, this, [this] { openAddress(E_Address->text()); });
    // Activation, a double click or Enter, lists a folder row or downloads a file row.
    connect(LV_Files, &QTreeWidget::itemActivated, this, &TF_ImportITRDB::openRow);
    connect(B_ImportFile, &QPushButton::clicked, this, &TF_ImportITRDB::importSelected);
    connect(B_Cancel, &QPushButton::clicked, this, &QWidget::close);
    resize(640, 480);
}

TF_ImportITRDB::~TF_ImportITRDB()
{
    if (m_fetch) {
        // Its end would have handed the cursor back.
        QApplication::restoreOverrideCursor();
        delete m_fetch.data();
    }
}

void TF_ImportITRDB::setTargetSource(std::function<IProjectWindow *()> source)
{
    m_target = std::move(source);
}

QString TF_ImportITRDB::temporaryFolder() const
{
    // The data folder from the globals, or the default one when none is set; downloads go to its
    // "Temporary files" subfolder.
    QString data = Globals().DataFolderPath;
    if (data.isEmpty())
        data = GetDataFolder();
    return QDir(data).filePath(QStringLiteral("Temporary files"));
}

void TF_ImportITRDB::SB_BackClick(QPushButton *button)
{
    if (button == SB_Abort) {
        // The queue is emptied before the cancel, so the handler that runs when the fetch ends
        // starts no next download, whether it was a listing or a file.
        m_queue.clear();
        if (m_fetch)
            m_fetch->cancel();
        if (Browser)
            Browser->stop();
    } else if (button == SB_Refresh) {
        if (Browser)
            Browser->reload();
    } else if (button == SB_Home) {
        if (Browser) {
            // With a pane, Search page navigates it. Otherwise the address goes to the system web
            // browser, and a failure is reported in a box.
            Browser->navigate(QUrl::fromUserInput(m_searchPage));
        } else if (!OpenInWebBrowser(m_searchPage)) {
            const TDialogCaller caller(this);
            Questions().error(
                QStringLiteral("The search page %1 could not be opened.").arg(m_searchPage));
        }
    } else if (button == SB_Back) {
        if (Browser)
            Browser->back();
    }
}

void TF_ImportITRDB::linkRefused(const QUrl &url)
{
    const TDialogCaller caller(this);
    Questions().warning(QStringLiteral("%1\r\nis no ring-width (.rwl) or chronology (.crn) file. "
                                       "Only those are downloaded from the data bank.")
                            .arg(url.toDisplayString()));
}

void TF_ImportITRDB::openAddress(const QString &address)
{
    // fromUserInput turns text such as "host/data/x.rwl" into a full URL, adding a scheme.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    // Only the two link kinds act; any other address falls through to the warning below.
    switch (ClassifyDatabankLink(url)) {
    case TDatabankLink::DataFile:
        download(url);
        return;
    case TDatabankLink::Folder:
        listFolder(url);
        return;
    case TDatabankLink::Other:
        break;
    }
    const TDialogCaller caller(this);
    Questions().warning(QStringLiteral("%1\r\nnames no ring-width (.rwl) or chronology (.crn) "
                                       "file and no folder of the data bank.")
                            .arg(address.trimmed()));
}

void TF_ImportITRDB::showLoading(bool on)
{
    // Set before updateLoadingPanel, which reads it together with m_pageLoading.
    m_fetchShown = on;
    updateLoadingPanel();
    L_Loading->setText(loadingText());
    PB->setValue(0);
    // The cursor is set once when a fetch starts and restored once when it ends, so the override
    // cursor stack stays balanced.
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
    // Buttons that would start another fetch stay disabled while one runs.
    B_ImportAddress->setEnabled(!on);
    B_ImportFile->setEnabled(!on);
    B_FolderUp->setEnabled(!on);
    B_FolderRefresh->setEnabled(!on);
}

void TF_ImportITRDB::updateLoadingPanel()
{
    // Shown while either a fetch or a page load runs; each side clears only its own flag.
    TP->setVisible(m_fetchShown || m_pageLoading);
}

void TF_ImportITRDB::pageLoading(bool on)
{
    m_pageLoading = on;
    // A running download keeps its text and bar; page loads reset them only when no download is
    // shown.
    if (!m_fetchShown) {
        L_Loading->setText(loadingText());
        PB->setValue(0);
    }
    updateLoadingPanel();
}

void TF_ImportITRDB::listFolder(const QUrl &folder)
{
    if (busy())
        return;
    QUrl url = folder;
    // A folder address gets a final slash, so links in the listing and the ".." of Up resolve
    // inside it: ".../data/asia" becomes ".../data/asia/".
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    // No local path is given here: the listing is read from the result's body.
    fetch(url, QString(), DatabankListingMaxBytes, [this, url](const TNetworkResult &r) {
        if (r.ok()) {
            // The folder is taken over only on success, so a failed listing keeps the old rows and
            // the old folder for Up and Refresh list.
            m_folder = url;
            L_Folder->setText(url.toDisplayString());
            LV_Files->clear();
            for (const TDatabankEntry &e : ParseDatabankListing(r.body, url)) {
                auto *row = new QTreeWidgetItem(LV_Files);
                // Folder names get a trailing slash to stand apart from files; a size is shown
                // only when the listing gave one (size 0 or more).
                row->setText(0, e.folder ? e.name + QLatin1Char('/') : e.name);
                if (e.size >= 0)
                    row->setText(1, FormatByteSize(e.size));
                row->setData(0, DatabankUrlRole, e.url);
                row->setData(0, DatabankFolderRole, e.folder);
                row->setIcon(
                    0, style()->standardIcon(e.folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
            }
        } else if (r.outcome != TNetworkResult::Outcome::Cancelled) {
            // Said in the folder line: a folder that does not answer is no reason for a box
            // (the window lists one as it opens).
            AddLogEntry(TLogType::Error,
                        QStringLiteral("Data bank: %1: %2").arg(url.toDisplayString(), r.error));
            L_Folder->setText(
                QStringLiteral("Error retrieving %1: %2").arg(url.toDisplayString(), r.error));
        }
    });
}

void TF_ImportITRDB::openRow(QTreeWidgetItem *row)
{
    if (!row || busy())
        return;
    const QUrl url = row->data(0, DatabankUrlRole).toUrl();
    // The stored flag, not the name's slash, decides whether the row is a folder.
    if (row->data(0, DatabankFolderRole).toBool())
        listFolder(url);
    else
        download(url);
}

void TF_ImportITRDB::importSelected()
{
    if (busy())
        return;
    // Folder rows in the selection are left out. The first file downloads now, and fetch's end
    // handler takes the rest one by one.
    m_queue.clear();
    for (QTreeWidgetItem *row : LV_Files->selectedItems()) {
        if (!row->data(0, DatabankFolderRole).toBool())
            m_queue.append(row->data(0, DatabankUrlRole).toUrl());
    }
    if (!m_queue.isEmpty())
        download(m_queue.takeFirst());
}

void TF_ImportITRDB::download(const QUrl &url)
{
    if (busy())
        return;
    // Only data files are downloaded; any other address passed here does nothing.
    if (ClassifyDatabankLink(url) != TDatabankLink::DataFile)
        return;
    const QString folder = temporaryFolder();
    QDir().mkpath(folder);
    // The member keeps the path for the handler and for importFile.
    TempFilename = DatabankDownloadPath(folder, url);
    fetch(url, TempFilename, DatabankFileMaxBytes, [this, url](const TNetworkResult &r) {
        if (r.ok()) {
            // A failed line-end conversion is only logged; the file is imported as it is.
            if (!FixLineEndsInFile(TempFilename))
                AddLogEntry(TLogType::Error,
                            QStringLiteral("Data bank: the line ends of %1 were left as they are")
                                .arg(TempFilename));
            importFile(TempFilename, url.toString());
        } else {
            // A failed or stopped download drops the rest of the queue; only a real failure shows
            // a box.
            m_queue.clear();
            if (r.outcome != TNetworkResult::Outcome::Cancelled)
                downloadFailed(url, r);
        }
    });
}

void TF_ImportITRDB::fetch(const QUrl &url, const QString &localPath, qint64 maxBytes,
                           const std::function<void(const TNetworkResult &)> &done)
{
    TNetworkLimits limits;
    limits.maxBytes = maxBytes;
    showLoading(true);
    m_fetch = new TFileFetch(*m_network, url, localPath, limits, this);
    connect(m_fetch, &TFileFetch::progress, this, &TF_ImportITRDB::downloadProgress);
    connect(m_fetch, &TFileFetch::finished, this, [this, done] {
        // m_fetch is cleared before the handler runs, so the next fetch can take its place. The
        // object is deleted later, after this handler returns, so its result can still be read
        // below.
        TFileFetch *fetch = m_fetch;
        m_fetch = nullptr;
        fetch->deleteLater();
        // The loading panel and cursor are released before the handler, whose messages may open a
        // dialog.
        showLoading(false);
        done(fetch->result());
        emit fetchDone();
        // Files picked together come one after the other.
        if (!busy() && !m_queue.isEmpty())
            download(m_queue.takeFirst());
    });
}

void TF_ImportITRDB::downloadProgress(qint64 received, qint64 total)
{
    // An unknown total (0 or less) leaves the bar at 0 and shows "?"; 512 of 2048 bytes gives 25.
    const int percent = total > 0 ? int(received * 100 / total) : 0;
    PB->setValue(std::clamp(percent, 0, 100));
    L_Loading->setText(
        QStringLiteral("%1 of %2 / %3 %")
            .arg(FormatByteSize(received), total > 0 ? FormatByteSize(total) : QStringLiteral("?"))
            .arg(percent));
}

void TF_ImportITRDB::downloadFailed(const QUrl &url, const TNetworkResult &result)
{
    AddLogEntry(TLogType::Error,
                QStringLiteral("Data bank: %1: %2").arg(url.toDisplayString(), result.error));
    QString text = QStringLiteral("Error retrieving %1").arg(url.toDisplayString()) +
                   QStringLiteral("\r\nPlease check your internet and firewall settings!");
    // An ftp address adds a line about the outbound port.
    if (url.scheme().compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0)
        text += QStringLiteral("\r\nMake sure to allow outbound connections for dorva5 on TCP "
                               "port 21!");
    text += QStringLiteral("\r\nSee the DORVA5 manual for details!");
    const TDialogCaller caller(this);
    Questions().error(text);
}

int TF_ImportITRDB::importFile(const QString &path, const QString &link)
{
    // The progress window and the messages let events run: no click may start another
    // download or import meanwhile.
    m_importing = true;
    // The guard clears the flag on every return, the early one included.
    const auto importEnds = qScopeGuard([this] { m_importing = false; });
    const TDialogCaller caller(this);
    // The target is asked for at import time, so the records go to the project window the source
    // gives now.
    IProjectWindow *target = m_target ? m_target() : nullptr;
    if (!target) {
        Questions().information(QStringLiteral("Import failed"));
        return 0;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TDatabankImportOptions options;
    options.useHeader = CB_UseHeader->isChecked();
    options.forceChrono = CB_ForceChrono->isChecked();
    options.bcSeries = CB_BCSeries->isChecked();
    options.ignoreHeaderLines = SE_IgnoreHeaderLines->value();
    TFormatError error;
    const TRecordList records =
        ReadDatabankRecords(path, link, options, CurrentExchangeSettings(), &error);
    // A read error is only logged; whatever records came back are still imported.
    if (error.isError())
        AddLogEntry(TLogType::Error, error.text());
    int imported = 0;
    if (!records.empty()) {
        std::vector<const TRecord *> sources;
        for (const auto &r : records)
            sources.push_back(r.get());
        TRecordImport import;
        import.path = QStringLiteral("ITRDB");
        import.headerKey = QStringLiteral("Import_Tucson");
        import.askDuplicates = false;
        import.progressTitle = QStringLiteral("Importing data...");
        import.progressFormat = QStringLiteral("%1 records imported");
        import.prepare = [link](const TRecord &, TRecord &copy) { copy.ImportLink = link; };
        imported = ImportIntoWindow(*target, sources, import, ProgressOrShared(nullptr)).imported;
    }
    QApplication::restoreOverrideCursor();
    // No target, no records and none accepted all end in the same "Import failed" message.
    if (imported == 0)
        Questions().information(QStringLiteral("Import failed"));
    else
        Questions().information(QStringLiteral("%1 records imported.").arg(imported));
    return imported;
}

void TF_ImportITRDB::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag that carries addresses is accepted; openAddress judges the address only when it is
    // dropped.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TF_ImportITRDB::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    event->acceptProposedAction();
    // Only the first dropped address is used, and it is put in the address field too.
    E_Address->setText(urls.first().toString());
    openAddress(urls.first().toString());
}

void TF_ImportITRDB::readSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    // 640×480 is the size when no bounds are stored.
    ReadWindowBounds(this, store, itrdbBoundsNames(), QSize(640, 480));
    CB_ForceChrono->setChecked(store.ReadBool(QStringLiteral("ITRDB_ForceChrono"), false));
    CB_BCSeries->setChecked(store.ReadBool(QStringLiteral("ITRDB_BCSeries"), false));
    store.CloseKey();
}

void TF_ImportITRDB::writeSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    WriteWindowBounds(this, store, itrdbBoundsNames());
    store.WriteBool(QStringLiteral("ITRDB_ForceChrono"), CB_ForceChrono->isChecked());
    store.WriteBool(QStringLiteral("ITRDB_BCSeries"), CB_BCSeries->isChecked());
    store.CloseKey();
    store.Flush();
}

void TF_ImportITRDB::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Data folders, settings and the first loads happen on the first show only; later shows keep
    // the window as it was.
    if (m_settingsRead)
        return;
    m_settingsRead = true;
    EnsureDataFolders(Globals().DataFolderPath.isEmpty() ? GetDataFolder()
                                                         : Globals().DataFolderPath);
    readSettings();
    updateLoadingPanel();
    // Split after the stored bounds are applied, so the panes share the window's real height.
    splitBrowserAndList();
    if (Browser && !m_searchPage.isEmpty())
        Browser->navigate(QUrl::fromUserInput(m_searchPage));
    const QUrl start(m_filesFolder);
    // The starting address is listed only when it names a folder; otherwise the list starts empty.
    if (ClassifyDatabankLink(start) == TDatabankLink::Folder)
        listFolder(start);
}

void TF_ImportITRDB::splitBrowserAndList()
{
    if (!m_browserSplit)
        return;
    // The sizes the window was given a moment ago reach the splitter now.
    layout()->activate();
    QWidget *files = m_browserSplit->widget(1);
    // The list wants its header, six rows and its frame on both sides; the files pane wants that
    // plus the rest of its own hint, which is its folder row.
    const int list = LV_Files->header()->sizeHint().height() +
                     DatabankListRows * fileRowHeight(LV_Files) + 2 * LV_Files->frameWidth();
    const int wanted = files->sizeHint().height() - LV_Files->sizeHint().height() + list;
    const int total = m_browserSplit->height() - m_browserSplit->handleWidth();
    // The browser gets the rest but never less than its minimum. With a total of 600 and 220
    // wanted, the sizes are 380 and 220; with a total of 300, they are 160 and 140.
    const int browser = std::max(Browser->minimumHeight(), total - wanted);
    m_browserSplit->setSizes({browser, std::max(0, total - browser)});
}

void TF_ImportITRDB::closeEvent(QCloseEvent *event)
{
    // The queue is emptied before the cancel, so the finished handler starts no further download.
    m_queue.clear();
    if (m_fetch)
        m_fetch->cancel();
    // Settings are written only if they were read, so a window never shown leaves the stored
    // values alone.
    if (m_settingsRead)
        writeSettings();
    event->accept();
}
