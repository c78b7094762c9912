#pragma once

#include <QDialog>

class IProjectWindow;
class QAction;
class QCheckBox;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;
class TGroup;
class TRecordTreeModel;
class TTreeNode;

// "Select group": the project and the groups of a project window that can take records (a
// group with a locked mean value cannot), to pick a target group or create a new one in a
// group. After OK the caller reads SelectedGroup, and asks its own confirmation while
// CB_Confirm is checked.
class TF_SelGroup : public QDialog
{
    Q_OBJECT
public:
    explicit TF_SelGroup(IProjectWindow *projectWindow, QWidget *parent = nullptr);
    ~TF_SelGroup() override;

    IProjectWindow *PF = nullptr;
    TGroup *SelectedGroup = nullptr;

    QTreeView *VST1 = nullptr;
    QAction *PM_CreateGroup = nullptr;
    QPushButton *B_Move = nullptr;
    QPushButton *B_Cancel = nullptr;
    QCheckBox *CB_Confirm = nullptr;

    // Fills the tree with the groups that can take records again.
    void FillTree();
    // The node shown in a row of the tree.
    TTreeNode *nodeAt(int row, TTreeNode *parent = nullptr) const;
    void selectNode(TTreeNode *node);
    TTreeNode *selectedNode() const;
    void B_MoveClick();
    void PM_CreateGroupClick();
    // Writes the position and the confirmation switch to the settings.
    void WriteToRegistry();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void VST1Change();
    TRecordTreeModel *m_model = nullptr;
    QSortFilterProxyModel *m_filter = nullptr;
    bool m_settingsRead = false;
};
