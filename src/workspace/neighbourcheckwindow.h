#pragma once

#include "stats/gridreport.h"
#include "workspace/recordlink.h"

#include <QWidget>

#include <functional>
#include <vector>

class QGroupBox;
class TRecordListBox;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class TF_Project;
class TGridThresholdsPanel;
class TRecordListActions;
class TRecordListView;

// The neighbour check: each record of a list compared with the one after it, so that
// reading down the rows of an ordered list shows where a sequence loses its agreement.
// The rows name the originals by link only: an original deleted meanwhile drops out of
// what a row can select.
class TF_CheckNeighbour : public QWidget
{
    Q_OBJECT
public:
    explicit TF_CheckNeighbour(QWidget *parent = nullptr);

    void setActiveProjectSource(std::function<TF_Project *()> source);

    // The rows anew, after every change of the list, a sort or a statistic switched.
    void RefreshNeighbours();
    const std::vector<TGridResult> &results() const { return m_results; }
    // A row selected: the pair in the record trees; a row double-clicked: the pair as
    // reference and sample.
    void selectRow(int row);
    void activateRow(int row);

    TRecordListView *VST_Records = nullptr;
    TRecordListActions *listActions = nullptr;
    TRecordListBox *CP_Records = nullptr;
    TGridThresholdsPanel *P_Thresholds = nullptr;
    QTreeView *VST = nullptr;
    QPushButton *B_Close = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QStandardItemModel *m_model = nullptr;
    std::vector<TGridResult> m_results;
    std::vector<TRecordLink> m_links;
    std::function<TF_Project *()> m_activeProject;
    bool m_settingsRead = false;
};
