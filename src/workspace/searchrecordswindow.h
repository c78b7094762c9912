#pragma once

#include "storage/recordsearch.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QDialog;
class QTreeView;
class TSearchResultModel;
class TTreeNode;
class TF_Project;

// "Find records": finds the records of one project that meet a set of criteria and lists
// them; from the list the user recolours, hides, edits or renames the found records. The
// list holds the records' node ids: a record deleted meanwhile drops out of it.
class TF_SearchRecords : public QWidget
{
    Q_OBJECT
public:
    explicit TF_SearchRecords(QWidget *parent = nullptr);
    ~TF_SearchRecords() override;

    // The project window searched (set by the opener before showing).
    void setProjectWindow(TF_Project *project);
    TF_Project *projectWindow() const { return PF.data(); }

    // The criteria as the controls show them.
    TRecordSearchCriteria criteria() const;
    // "Search": runs the search; the number of new results.
    int Search();
    // Lists the results again, dropping records that are gone.
    void UpdateResultList();
    // The records of the result list (in its order) that still exist.
    QList<TRecord *> results();
    // Replaces in every record of the result list.
    void SearchReplace(const QString &fieldName, const QString &oldString,
                       const QString &newString, bool caseSensitive, bool selectedOnly,
                       bool oldStringDontCare);
    // "Search and replace header values" over the result list: the dialog, then the replace.
    void A_SearchReplaceExecute();
    // "Reset criteria".
    void ResetCriteria();
    // "Apply Index function": the index dialog for every result (a mean value's members).
    void A_ApplyIndexExecute();
    // How the window shows its modal dialogs; tests replace it and answer them.
    std::function<int(QDialog *dialog)> ExecDialog;

    QCheckBox *CB_Records = nullptr;
    QCheckBox *CB_Meanvalues = nullptr;
    QRadioButton *RB_CurrentGroup = nullptr;
    QRadioButton *RB_Entireproject = nullptr;
    QCheckBox *CB_CaseSensitive = nullptr;
    QCheckBox *CB_ClearSelection = nullptr;
    QComboBox *CB_Combine = nullptr;
    QCheckBox *CB_Keycode = nullptr;
    QLineEdit *E_Keycode = nullptr;
    QCheckBox *CB_Location = nullptr;
    QLineEdit *E_Location = nullptr;
    QCheckBox *CB_Species = nullptr;
    QLineEdit *E_Species = nullptr;
    QCheckBox *CB_Notes = nullptr;
    QLineEdit *E_Notes = nullptr;
    QCheckBox *CB_Checked = nullptr;
    QCheckBox *CB_Unchecked = nullptr;
    QCheckBox *CB_Color = nullptr;
    QComboBox *OCB_Color = nullptr;
    QCheckBox *CB_Index = nullptr;
    QComboBox *CB_IndexList = nullptr;
    QCheckBox *CB_MultipleVersions = nullptr;
    QCheckBox *CB_MissingRings = nullptr;
    QGroupBox *CGB_Length = nullptr;
    QComboBox *CB_LengthRel = nullptr;
    QSpinBox *FE_Length = nullptr;
    QGroupBox *CGB_Date = nullptr;
    QComboBox *CB_DateRel = nullptr;
    QSpinBox *FE_Pos = nullptr;
    QPushButton *B_Search = nullptr;
    QPushButton *B_Reset = nullptr;
    QLabel *P_result = nullptr;
    // The result list: the record tree's columns and font; its rows can be dragged to every
    // window that takes records from a record tree.
    QTreeView *VST = nullptr;
    TSearchResultModel *resultModel() const { return m_model; }
    QMenu *PM_Results = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCriteria();
    // "Color =": the default colour and every colour the settings and the project hold.
    void fillColours();
    void buildResults();
    void fillList();
    void chooseResult();
    void updateMenu();
    void setColorOfResults();
    void setVisibilityOfResults(bool visible);
    void editHeader();
    // The record tree's columns as that tree shows them now: shown, width and place.
    void copyRecordTreeColumns();
    // The records of the selected rows that still stand in the tree, in row order.
    QList<TRecord *> selectedRecords() const;
    // The tree node of a row, null when it has gone.
    TTreeNode *nodeOfRow(int row) const;
    void copySelected();
    void projectChanged();

    QPointer<TF_Project> PF;
    TRecordSearchResults m_results;
    TSearchResultModel *m_model = nullptr;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
};

// The record search window of this run: the shared one, or (runs that build none, as tests)
// one made on first use.
TF_SearchRecords *SearchRecordsWindow();
// The same without making one: null when there is none yet.
TF_SearchRecords *ExistingSearchRecordsWindow();
// Shows the record search window on a project window (nothing without one).
void OpenSearchRecords(TF_Project *project);
