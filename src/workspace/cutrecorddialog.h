#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TF_Project;
class TRecord;
struct TCutRequest;

// "Cut Record": cuts a record's active version at the left, the right or both ends. While
// the user chooses, the record's valid-ring markers show the cut points in the graphs;
// "Cancel" puts the markers back as they were.
class TF_CutRecord : public QDialog
{
    Q_OBJECT
public:
    TF_CutRecord(TF_Project *project, TRecord *record, QWidget *parent = nullptr);

    QCheckBox *CB_Left = nullptr;
    QSpinBox *SE_Left = nullptr;
    QLabel *L_LYear = nullptr;
    QCheckBox *CB_KeepLeft = nullptr;
    QCheckBox *CB_Right = nullptr;
    QSpinBox *SE_Right = nullptr;
    QLabel *L_RYear = nullptr;
    QCheckBox *CB_KeepRight = nullptr;
    QCheckBox *CB_VersionCopy = nullptr;
    QPushButton *B_Cut = nullptr;
    QPushButton *B_Cancel = nullptr;

    // "Cut": cuts, adds the kept sections after the record and closes; nothing while the
    // choice would cut no ring ("Cut" is disabled then).
    void B_CutClick();

protected:
    void reject() override;

private:
    void FormShow();
    void markersChanged();
    void showYears();
    int length() const;
    // The cut the controls ask for.
    TCutRequest cutRequest() const;
    // "Cut" is offered while the choice takes rings off the series.
    void enableCut();

    QPointer<TF_Project> PF;
    TRecord *EditRecord = nullptr;
    int OldActiveData = 0;
    int OldLeft = 0;
    int OldRight = 0;
    bool OldUseMarker = false;
    bool IsUpdating = false;
};
