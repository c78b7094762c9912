#pragma once

#include "exchange/databank.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class IProjectWindow;
class QCheckBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TDatabankBrowser;
class TFileFetch;
struct TNetworkResult;

// The data-bank window: an embedded web browser on the public tree-ring data bank's search
// pages, and a list of the folders and the ring-width (".rwl") and chronology (".crn")
// files of its file servers (http, https or ftp). A ring-width or chronology file whose
// link is clicked in the browser, chosen in the list or whose address is given is
// downloaded and imported into the active project window through the Tucson readers. A
// download goes into the data folder's "Temporary files" under a cleaned-up name, whole
// or not at all; only ring-width and chronology files are ever fetched, and nothing
// downloaded is opened or run. While a download or its import runs, nothing starts
// another.
class TF_ImportITRDB : public QWidget
{
    Q_OBJECT
public:
    explicit TF_ImportITRDB(QWidget *parent = nullptr);
    ~TF_ImportITRDB() override;

    // The browser pane; none when the program installed no browser (see DatabankBrowserMaker).
    TDatabankBrowser *Browser = nullptr;
    QLineEdit *E_Address = nullptr;
    QPushButton *B_ImportAddress = nullptr;
    QPushButton *SB_Home = nullptr;
    QPushButton *SB_Back = nullptr;
    QPushButton *SB_Refresh = nullptr;
    QPushButton *SB_Abort = nullptr;
    QPushButton *B_FolderUp = nullptr;
    QPushButton *B_FolderRefresh = nullptr;
    QLabel *L_Folder = nullptr;
    QTreeWidget *LV_Files = nullptr;
    QPushButton *B_ImportFile = nullptr;
    QCheckBox *CB_UseHeader = nullptr;
    QCheckBox *CB_ForceChrono = nullptr;
    QCheckBox *CB_BCSeries = nullptr;
    QSpinBox *SE_IgnoreHeaderLines = nullptr;
    QWidget *TP = nullptr;
    QLabel *L_Loading = nullptr;
    QProgressBar *PB = nullptr;
    QPushButton *B_Cancel = nullptr;

    // The local path of the last download.
    QString TempFilename;

    // The project window the records go to (the main window's active one).
    void setTargetSource(std::function<IProjectWindow *()> source);
    // Where the search page and the file list start; the settings' addresses by default.
    void setSearchPage(const QString &address) { m_searchPage = address; }
    void setFilesFolder(const QString &address) { m_filesFolder = address; }

    // What the address field does: a data file is downloaded and imported, a folder listed,
    // anything else refused with a message.
    void openAddress(const QString &address);
    // Lists a folder of the data bank.
    void listFolder(const QUrl &folder);
    // Downloads a data file and imports its records.
    void download(const QUrl &url);
    // Imports a downloaded file (the link goes into each record).
    int importFile(const QString &path, const QString &link);
    // True while a listing, a download or an import runs.
    bool busy() const { return !m_fetch.isNull() || m_importing; }
    QUrl folder() const { return m_folder; }

    static QString loadingText() { return QStringLiteral("Loading...."); }

signals:
    // A listing or a download (with its import) ended.
    void fetchDone();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void SB_BackClick(QPushButton *button);
    void openRow(QTreeWidgetItem *row);
    void importSelected();
    void showLoading(bool on);
    // The loading panel shows while a page loads or a fetch runs.
    void updateLoadingPanel();
    void pageLoading(bool on);
    void linkRefused(const QUrl &url);
    void downloadProgress(qint64 received, qint64 total);
    void downloadFailed(const QUrl &url, const TNetworkResult &result);
    // Fetches into the file (or memory, with no path) with the loading panel shown.
    void fetch(const QUrl &url, const QString &localPath, qint64 maxBytes,
               const std::function<void(const TNetworkResult &)> &done);
    QString temporaryFolder() const;
    void readSettings();
    void writeSettings();
    // The browser pane and the file list share the splitter: the list as high as its
    // header and some whole rows, the browser the rest.
    void splitBrowserAndList();

    QNetworkAccessManager *m_network = nullptr;
    QSplitter *m_browserSplit = nullptr;
    QPointer<TFileFetch> m_fetch;
    std::function<IProjectWindow *()> m_target;
    QString m_searchPage;
    QString m_filesFolder;
    QUrl m_folder;
    // Files picked for import, fetched one after the other.
    QList<QUrl> m_queue;
    bool m_settingsRead = false;
    bool m_importing = false;
    bool m_fetchShown = false;
    bool m_pageLoading = false;
};
