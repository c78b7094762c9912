#pragma once

#include "stats/statreport.h"

#include <QWidget>

#include <functional>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TF_Project;
class TRecordListActions;
class TRecordListView;

// The descriptive statistics report: a tab-separated table of the statistics of records
// dragged in from the record trees, one line per record under a header, with the columns
// the user ticks. The text can be edited and is saved as a text file.
class TF_StatReport : public QWidget
{
    Q_OBJECT
public:
    explicit TF_StatReport(QWidget *parent = nullptr);

    void setActiveProjectSource(std::function<TF_Project *()> source);

    // The report anew from the list and the ticked columns (edits are dropped).
    void FillList();
    TStatReportColumns checkedColumns() const;
    // Asks for the file and writes the text; true when written.
    bool Save();
    QString lastDirectory() const { return m_lastDirectory; }

    TRecordListView *VST_Records = nullptr;
    TRecordListActions *listActions = nullptr;
    QListWidget *CLB_Cols = nullptr;
    QPlainTextEdit *M_StatReport = nullptr;
    QPushButton *B_Save = nullptr;
    QPushButton *B_Close = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setTabStops();

    std::function<TF_Project *()> m_activeProject;
    QString m_lastDirectory;
    bool m_settingsRead = false;
    bool m_filling = false;
};
