#pragma once

#include "exchange/exchangesettings.h"
#include "exchange/ui/rowicons.h"

#include <QModelIndex>
#include <QSet>
#include <QSize>
#include <QWidget>

#include <functional>

class IProgress;
class QComboBox;
class QLabel;
class QMenu;

class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TExtRegistry;
class TFolderTreeModel;
class TFolderTreeView;
class IProjectWindow;
class TRecord;
struct TRecordImportResult;

// What the ring-width import windows share: a folder tree with a file-type filter, a
// preview of the records in the selected files with a check box each, and the import of
// the checked records into a project window under its record tree's insertion point,
// asking what to do with key codes the project already holds.
class TImportWindow : public QWidget
{
    Q_OBJECT
public:
    ~TImportWindow() override;

    TFolderTreeView *VET = nullptr;
    QComboBox *FCB_Mask = nullptr;
    QTreeWidget *VSTP = nullptr;
    QLabel *L_Content = nullptr;
    // Why files of the selection gave no records (hidden while every file was read).
    QLabel *L_Problems = nullptr;
    QPushButton *BB_Import = nullptr;
    QPushButton *B_Close = nullptr;
    QMenu *PM_Content = nullptr;

    // The project window the import buttons and double clicks import into (the main
    // window's active one).
    void setTargetSource(std::function<IProjectWindow *()> source);
    // The progress shown while files are read and records imported (the shared progress
    // window when none is set).
    void setProgress(IProgress *progress) { m_progress = progress; }

    // Selects these files or folders in the folder tree, as the user would.
    void selectPaths(const QStringList &paths);
    // The path the folder tree points at (its current item), empty when none.
    QString selectedPath() const;
    // Reads the preview from the files selected in the folder tree. Asked for while the
    // window's own read or import runs, it reads once that has ended.
    void VETChange();
    // A read or an import of this window is running (the progress window lets events run
    // meanwhile; nothing may start another).
    bool busy() const { return m_busy; }
    // Imports the checked preview records into the project window; returns how many
    // were added. Nothing happens without a window.
    int Import(IProjectWindow *target);

    // The records of the preview, in row order.
    const TRecordList &previewRecords() const { return m_preview; }
    void PM_SelectAllClick();
    void PM_SelectNoneClick();
    void PM_InvertSelectionClick();
    void repaintPreview();

protected:
    struct TImportTraits
    {
        TImportTraits(QString caption, QString prefix, QString dirWidthName, QString filter,
                      QString headerKey, QString progressTitle, QString progressFormat)
            : caption(std::move(caption)), prefix(std::move(prefix)),
              dirWidthName(std::move(dirWidthName)), filter(std::move(filter)),
              headerKey(std::move(headerKey)), progressTitle(std::move(progressTitle)),
              progressFormat(std::move(progressFormat))
        {
        }
        QString caption;
        QString prefix;
        QString dirWidthName;
        // "Label|mask;mask|Label|mask"
        QString filter;
        QString headerKey;      // "Import_FH"
        QString progressTitle;  // first line while importing
        QString progressFormat; // count line, %1 the count
        // A heading above the folder tree and the preview (empty: none).
        QString title;
        // The content label, %1 the number of rows.
        QString contentFormat = QStringLiteral(" Content: %1 records found");
        // Rows with check boxes (only the checked ones are imported); without them the
        // window imports what it shows.
        bool checkBoxes = true;
        // Afterwards the whole project window is brought up to date, not only its panes.
        bool updateAllAfterImport = false;
        // The size the window first shows at (a window with more options is wider).
        QSize defaultSize{640, 480};
        // The window opens with the filter's first entry whatever was stored; else with the
        // entry it was closed with.
        bool startWithFirstFilter = false;
        // Opened on the file last selected, the window selects it and reads it at once;
        // else it only opens the folder tree there and reads nothing until the user selects.
        bool readLastFileOnOpen = false;
        // Every record imported counts at once as one the project holds: a later record of
        // the same import with its key code asks the duplicate question.
        bool keycodesGrowDuringImport = false;
    };
    TImportWindow(const TImportTraits &traits, QWidget *parent);

    // Whether a file (upper-cased name) passes the filter entry `mask`.
    virtual bool fileShown(const QString &upperName, int filterIndex) const = 0;
    // Reads the selected existing files (last selected first) into the preview list; what
    // could not be read, and why (file and line), goes to problems.
    virtual void readFiles(const QStringList &paths, TRecordList &preview, IProgress &progress,
                           QStringList &problems) = 0;
    // Captions of the preview columns after the check-box column.
    virtual QStringList previewColumns() const = 0;
    virtual QStringList previewTexts(const TRecord &record) const = 0;
    // A copy about to be imported, after the preview record was copied into it.
    virtual void prepareImport(const TRecord & /*source*/, TRecord & /*copy*/) {}
    // The header line that names where an imported record comes from.
    virtual QString importHeaderLine(const TRecord &source, const QString &path) const;
    // Adds the records to the project window and shows them there; by default copies of
    // the checked rows. targetAlive tells whether the window is still there after events
    // ran (a dialog, say).
    virtual TRecordImportResult importRecords(IProjectWindow &target, const QString &path,
                                              const std::function<bool()> &targetAlive);
    // Whether an import needs a file selected in the folder tree.
    virtual bool importNeedsFile() const { return true; }
    // The window's own settings besides the shared ones.
    virtual void readOptions(TExtRegistry & /*store*/) {}
    virtual void writeOptions(TExtRegistry & /*store*/) {}
    // Puts a widget where the preview list is, for a window that shows its files another
    // way; the list and its labels go.
    void replacePreview(QWidget *widget);
    TRecordList &previewList() { return m_preview; }
    // Of the files read on a selection, the one the tree points at (for the windows that
    // read one file).
    QString oneFileOf(const QStringList &paths) const;
    // The usual preview columns (key code, rings, end year, species, location) and their
    // texts.
    static QStringList recordColumns();
    static QStringList recordTexts(const TRecord &record);
    const TImportTraits &traits() const { return m_traits; }
    // The rows again from the preview list, checked.
    void fillPreview();
    // Extra controls go here (below the preview).
    QWidget *optionsPanel() const { return m_options; }
    // A notice about what the preview shows goes right under it.
    void addUnderPreview(QWidget *widget);
    IProjectWindow *previewProject() const;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    IProgress &progressSink();

private:
    // The folder tree's selection changed, or a folder holding a file read was listed
    // again: the preview is read again only when the selected files, or the files
    // themselves, are not what was read.
    void folderSelectionChanged();
    void scheduleSelectionCheck();
    void afterWork();
    // The selected existing files, the last selected first.
    QStringList selectedFiles() const;
    // What tells the files read apart from others and from their later selves.
    QStringList fileStamps(const QStringList &paths) const;
    void updateContent();
    // The key codes the project window to import into already holds.
    QSet<QString> targetKeycodes() const;
    // A row's texts and picture from its record; whether a text changed.
    bool showRecord(QTreeWidgetItem *item, const QSet<QString> &taken);
    void sizePreviewColumns();
    void readSettings();
    void writeSettings();
    void browseTo(const QString &path);
    QModelIndexList selectedFolderItems() const;

    TImportTraits m_traits;
    TFolderTreeModel *m_folders = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_options = nullptr;
    TRecordList m_preview;
    QString m_lastPath;
    std::function<IProjectWindow *()> m_target;
    IProgress *m_progress = nullptr;
    bool m_settingsRead = false;
    // The folder panel's width is none the user kept: it fits the opened folder.
    bool m_fitFolderPanel = false;
    bool m_busy = false;
    // Asked for during the window's work: look at the selection again when it ends.
    bool m_checkAgain = false;
    bool m_checkQueued = false;
    QStringList m_readStamps;
    TRowIcons m_icons{this};
};
