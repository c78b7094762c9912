#pragma once

#include <QDialog>

#include <functional>

class IProjectWindow;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TRecord;

// "Version control": the data versions of one record, to make one active, delete one, add
// a copy of the active one or rename one. Shown modally for the record it was filled with.
class TF_VersionControl : public QDialog
{
    Q_OBJECT
public:
    explicit TF_VersionControl(QWidget *parent = nullptr);

    IProjectWindow *PF = nullptr;
    QTreeWidget *VST_Version = nullptr;
    QPushButton *BB_SetData = nullptr;
    QPushButton *BB_DeleteData = nullptr;
    QToolButton *SB_VersionListAdd = nullptr;

    void FillVersionControl(TRecord *record);
    TRecord *record() const { return m_record; }
    // Selects the node at a tree position (0 the record, k + 1 version k).
    void selectPosition(int position);
    void BB_SetDataClick();
    void BB_DeleteDataClick();
    void SB_VersionListAddClick();

    // Asks for the name of a new version (starting from "Modified"); tests answer it.
    std::function<QString(bool *ok)> AskVersionName;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void VST_VersionChange();
    void VST_VersionNewText(QTreeWidgetItem *item, int column);
    int selectedPosition() const;
    // The record changed: statistics, its group's mean value and the drawing follow.
    void recordChanged();
    TRecord *m_record = nullptr;
    bool m_filling = false;
};
