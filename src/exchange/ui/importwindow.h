#pragma once

#include "exchange/exchangesettings.h"

#include <QModelIndex>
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
    // Reads the preview from the files selected in the folder tree.
    void VETChange();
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
        QString caption;
        QString prefix;
        QString dirWidthName;
        // "Label|mask;mask|Label|mask"
        QString filter;
        QString headerKey;      // "Import_FH"
        QString progressTitle;  // first line while importing
        QString progressFormat; // count line, %1 the count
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
    // Extra controls go here (below the preview).
    QWidget *optionsPanel() const { return m_options; }
    IProjectWindow *previewProject() const;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    IProgress &progressSink();
    void fillPreview();
    void updateContent();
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
    bool m_importing = false;
};
