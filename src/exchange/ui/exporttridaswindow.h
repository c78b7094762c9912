#pragma once

#include "exchange/tridaswriter.h"

#include <QWidget>

#include <functional>

class IProgress;
class IProjectWindow;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class TRecordListActions;
class TRecordListView;

// The TRiDaS export window, three pages without tabs: the records dragged in for the
// export; the project and laboratory fields of the document; the document's XML text,
// which may be edited before it is saved as a UTF-8 file.
class TF_ExportTridas : public QWidget
{
    Q_OBJECT
public:
    explicit TF_ExportTridas(QWidget *parent = nullptr);
    ~TF_ExportTridas() override;

    QStackedWidget *Pages = nullptr;
    QWidget *TS1 = nullptr;
    QWidget *TS2 = nullptr;
    QWidget *TS3 = nullptr;

    TRecordListView *VST_Records = nullptr;
    QCheckBox *CB_ExportDynMeanContent = nullptr;
    QAction *A_SelectAll = nullptr;
    QAction *A_Delete = nullptr;
    QAction *A_FindRecords = nullptr;
    QPushButton *BB1_N = nullptr;

    QLineEdit *LE_P_Title = nullptr;
    QLineEdit *LE_P_Comment = nullptr;
    QComboBox *CB_P_Type = nullptr;
    QLineEdit *LE_P_Description = nullptr;
    QPlainTextEdit *M_P_File = nullptr;
    QComboBox *CB_P_Category = nullptr;
    QLineEdit *LE_P_Invesigator = nullptr;
    QLineEdit *LE_P_Period = nullptr;
    QLineEdit *LE_P_Labname = nullptr;
    QLineEdit *LE_P_LabAcronym = nullptr;
    QLineEdit *LE_P_Address1 = nullptr;
    QLineEdit *LE_P_Address2 = nullptr;
    QLineEdit *LE_P_City = nullptr;
    QLineEdit *LE_P_State = nullptr;
    QLineEdit *LE_P_PostCode = nullptr;
    QLineEdit *LE_P_Country = nullptr;
    QPushButton *BB2_P = nullptr;
    QPushButton *BB2_N = nullptr;

    QPlainTextEdit *M_File = nullptr;
    QPushButton *BB3_P = nullptr;
    QPushButton *BB_Save = nullptr;
    QPushButton *B_Cancel = nullptr;

    // The main window's active project window, for "Find records".
    void setProjectSource(std::function<IProjectWindow *()> source);
    // The progress shown while the document is built (the shared window when none is set).
    void setProgress(IProgress *progress) { m_progress = progress; }

    // The fields of the second page.
    TTridasProjectFields projectFields() const;
    // Builds the document from the list and the fields into the text box and shows it.
    void BuildDocument();
    // Asks for a file and writes the text box to it; true when a file was written.
    bool Save();
    QString lastFolder() const { return m_lastPath; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildRecordsPage();
    QWidget *buildFieldsPage();
    QWidget *buildTextPage();
    void updateActions();
    void readSettings();
    void writeSettings();

    QString m_lastPath;
    TRecordListActions *m_listActions = nullptr;
    std::function<IProjectWindow *()> m_projectSource;
    IProgress *m_progress = nullptr;
    bool m_settingsRead = false;
};
