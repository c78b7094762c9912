#pragma once

#include <QDialog>

class IProjectWindow;
class QAction;
class QMimeData;
class QPushButton;
class QRadioButton;
class QTreeView;
class TRecordTreeModel;
class TTreeNode;

// "Manage project data": two views of a project's record tree side by side. Records and
// groups dragged from one onto a group (or a group's mean value) in the other move there in
// the project's tree; the mean values concerned are rebuilt.
class TF_ProcComm : public QDialog
{
    Q_OBJECT
public:
    explicit TF_ProcComm(IProjectWindow *projectWindow, QWidget *parent = nullptr);
    ~TF_ProcComm() override;

    IProjectWindow *PF = nullptr;
    QTreeView *VST1 = nullptr;
    QTreeView *VST2 = nullptr;
    QRadioButton *RB_InsertFirst = nullptr;
    QRadioButton *RB_InsertLast = nullptr;
    QPushButton *B_Ok = nullptr;
    QAction *A_CreateGroup = nullptr;

    TRecordTreeModel *model1() const { return m_model1; }
    TRecordTreeModel *model2() const { return m_model2; }

    // Shows the project's tree in both views again.
    void FillVST();
    // A drag is taken only from one of the two views, onto a group or a mean value.
    bool VST1DragOver(const QMimeData *data, TTreeNode *target) const;
    bool VST1DragDrop(const QMimeData *data, TTreeNode *target);
    // A new group in the first selected group of the view that has the focus.
    void A_CreateGroupExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QTreeView *makeView(const char *name, TRecordTreeModel *model);
    TRecordTreeModel *m_model1 = nullptr;
    TRecordTreeModel *m_model2 = nullptr;
    bool m_settingsRead = false;
};
