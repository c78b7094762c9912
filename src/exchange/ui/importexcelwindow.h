#pragma once

#include "exchange/ui/folderimportwindow.h"

class IProgress;
class QLabel;
class QPushButton;
class TExcelFile;

// The spreadsheet import window: a folder tree on the left, the selected workbook on the
// right, one tab per worksheet, where rows get their roles (key code, species, location,
// end year, ignore). Import makes a record of every column of the shown worksheet that
// holds a value and adds them to the project window that was active when the window was
// shown.
class TF_ImportExcel : public TFolderImportWindow
{
    Q_OBJECT
public:
    explicit TF_ImportExcel(QWidget *parent = nullptr);
    ~TF_ImportExcel() override;

    TExcelFile *ExcelFile = nullptr;
    QLabel *L_Problems = nullptr;
    QPushButton *BB_Import = nullptr;
    QPushButton *B_Ok = nullptr;

    void setProgress(IProgress *progress) { m_progress = progress; }

    // Reads the selected workbook unless it is the one shown.
    void VETChange();
    // Adds the records of the shown worksheet's columns to the project window; returns
    // how many were added.
    int Import(IProjectWindow *target);

protected:
    void folderSelectionChanged() override { VETChange(); }
    // The rows of the roles ("ExcelImport_HeaderFields0" to "4").
    void readOptions(TExtRegistry &store) override;
    void writeOptions(TExtRegistry &store) override;

private:
    void updateButtons();

    IProgress *m_progress = nullptr;
    bool m_importing = false;
};
