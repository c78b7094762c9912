#pragma once

#include "exchange/ui/qrvfilewindow.h"

class IProgress;
class QListWidget;
class QPushButton;
class TRichTextEditor;

// "Import QRV measuring files": imports the companion program's measuring files and the
// checked paths of its project files into the active project window.
class TF_ImportQRV : public TQRVFileWindow
{
    Q_OBJECT
public:
    explicit TF_ImportQRV(QWidget *parent = nullptr);

    TRichTextEditor *RTFEditor = nullptr;
    QListWidget *CLB_Paths = nullptr;
    QCheckBox *CB_ImportNotes = nullptr;
    QPushButton *BB_Import = nullptr;
    QPushButton *B_Cancel = nullptr;

    void setProgress(IProgress *progress) { m_progress = progress; }
    // Opens the import of a whole folder tree (the window closes first).
    std::function<void(const QString &folder)> OpenMultiImport;

    // Imports the selected files; a selected folder offers the import of the whole tree.
    // Returns how many records were added.
    int Import();

protected:
    void clearExamination() override;
    void showPaths(const TQRV4Project &project) override;
    void showNotes(const QString &notes) override;
    void readOptions(TExtRegistry &store) override;
    void writeOptions(TExtRegistry &store) override;

private:
    void updateImportButton();

    IProgress *m_progress = nullptr;
};
