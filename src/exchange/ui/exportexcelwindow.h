#pragma once

#include "exchange/sheettable.h"

#include <QWidget>

#include <functional>

class IProjectWindow;
class QAction;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QSlider;
class QTableView;
class QTreeWidget;
class TRecordListView;
class TSheetTableModel;

// The spreadsheet export window: records dragged into its list are laid out as a table,
// one column per record with the chosen header fields on top and the ring values below
// (ring by ring, or year by year). Export writes the table as an .xlsx workbook and opens
// it in the spreadsheet program; Save as writes it as tab-separated or comma-separated
// text, as an HTML table, or as a workbook.
class TF_ExportExcel : public QWidget
{
    Q_OBJECT
public:
    explicit TF_ExportExcel(QWidget *parent = nullptr);
    ~TF_ExportExcel() override;

    QGroupBox *CP_Settings = nullptr;
    QGroupBox *CP_Records = nullptr;
    QCheckBox *CB_Integers = nullptr;
    QCheckBox *CB_UseDates = nullptr;
    QCheckBox *CB_HeadersOnly = nullptr;
    QCheckBox *CB_ExportDynMeanContent = nullptr;
    QListWidget *CLB_Header = nullptr;
    QSlider *TB_Zoom = nullptr;
    TRecordListView *VST_Records = nullptr;
    QAction *A_SelectAll = nullptr;
    QAction *A_Delete = nullptr;
    QTableView *VST = nullptr;
    QTreeWidget *VST_Header = nullptr;
    QPushButton *BB_Export = nullptr;
    QPushButton *BB_SaveAs = nullptr;
    QPushButton *B_Close = nullptr;

    // Lays the records of the list out again, in list order.
    void Rebuild();
    // The table Export and Save as write: the header list with "Headers only", else the
    // grid without its column names and row numbers.
    const TSheetTable &table() const { return m_table; }

    // Asks for a workbook file, writes the table and opens it in the spreadsheet program;
    // true when the workbook was written.
    bool Export();
    // Asks for a file and writes the table as its type says; true when it was written.
    bool SaveAs();
    // How a written workbook is opened (the desktop's program for it unless set).
    void setWorkbookOpener(std::function<bool(const QString &path)> opener);
    // The main window's active project window, beside whose record tree the window opens.
    void setProjectSource(std::function<IProjectWindow *()> source);
    QString lastFolder() const { return m_lastPath; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildSettings();
    void applyZoom();
    void fillHeaderList();
    bool writeTable(const QString &path);
    void readSettings();
    void writeSettings();
    void updateActions();

    TSheetTable m_table;
    TSheetTableModel *m_model = nullptr;
    std::function<bool(const QString &)> m_opener;
    std::function<IProjectWindow *()> m_projectSource;
    QString m_lastPath;
    bool m_settingsRead = false;
};
