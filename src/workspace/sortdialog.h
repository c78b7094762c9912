#pragma once

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class TF_RecordManager;

// "Sort": sorts a project's record tree by one criterion, or rebuilds the order of groups,
// mean values, locked groups and records (the order is dragged into place in a list).
class TF_Sort : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Sort(TF_RecordManager *recordManager, QWidget *parent = nullptr);

    TF_RecordManager *RecMan = nullptr;
    // The record-tree column sorted by.
    int SortCriteria = 1;

    QComboBox *CB_SortCriteria = nullptr;
    QRadioButton *RB_Ascending = nullptr;
    QRadioButton *RB_Descending = nullptr;
    QListWidget *LB_Rebuild = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QRadioButton *RB_All = nullptr;
    QRadioButton *RB_ActiveGroup = nullptr;
    QPushButton *B_Sort = nullptr;
    QPushButton *B_Cancel = nullptr;

    void FormShow();
    void B_SortClick();
    void BitBtn1Click();
    // Moves the rebuild entry at `from` to the place of `to` and stores the new order.
    void moveRebuildEntry(int from, int to);
    // The rebuild order the list shows ("ABCD" and its permutations).
    QString rebuildStructure() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void CB_SortCriteriaChange(int item);
    void fillRebuildList(const QString &structure);
    void sortTree(int column, bool ascending);
};
