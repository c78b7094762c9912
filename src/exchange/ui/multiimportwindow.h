#pragma once

#include "exchange/qrvmultiimport.h"

#include <QDialog>

#include <functional>
#include <vector>

class IProgress;
class IProjectWindow;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class TFolderTreeView;

// "Import multiple files": scans a folder tree for the companion program's files, lists
// them as new or as feeding records the project holds, imports the new ones and reads the
// held ones again.
class TF_MultiImport : public QDialog
{
    Q_OBJECT
public:
    explicit TF_MultiImport(QWidget *parent = nullptr);

    QStackedWidget *PC_Pages = nullptr;
    QLabel *L_Header = nullptr;
    QLabel *L_SubHeader = nullptr;
    TFolderTreeView *VET = nullptr;
    QComboBox *CB_FileType = nullptr;
    QCheckBox *CB_Recurse = nullptr;
    QPushButton *B_Continue = nullptr;
    QTreeWidget *VST = nullptr;
    QLabel *L_Found = nullptr;
    QPushButton *B_Back = nullptr;
    QGroupBox *GB_New = nullptr;
    QCheckBox *CB_New = nullptr;
    QCheckBox *CB_PreserveFolderNames = nullptr;
    QGroupBox *GB_Existing = nullptr;
    QCheckBox *CB_Existing = nullptr;
    QCheckBox *CB_KeepIndex = nullptr;
    QCheckBox *CB_KeepVersions = nullptr;
    QPushButton *BB_Import = nullptr;
    QPushButton *B_Cancel = nullptr;

    void setTarget(IProjectWindow *target) { m_target = target; }
    void setProgress(IProgress *progress) { m_progress = progress; }
    // Opened from the single-file import on a folder: QRV3 files, that folder.
    void presetFolder(const QString &folder);

    // "Start search" from the folder selected in the tree (or given).
    void StartSearch(const QString &folder = QString());
    // Imports the selected rows; returns how many records were added or read again.
    int Import();
    void SearchAgain();

    const std::vector<TImportFile> &rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void showPage(int page);
    void addRows(const std::vector<TImportFile> &rows);
    void selectRowsByState();
    void updateFileType();
    void updateImportButton();

    IProjectWindow *m_target = nullptr;
    IProgress *m_progress = nullptr;
    std::vector<TImportFile> m_rows;
    QString m_lastPath;
    QString m_preset;
    bool m_settingsRead = false;
};
