#pragma once

#include "model/newrecord.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Create record": what "Create record with random data" makes — key code, length, end
// year and fixed or random ring values. One window for the whole run; it keeps the last
// entries.
class TF_CreateRecord : public QDialog
{
    Q_OBJECT
public:
    explicit TF_CreateRecord(QWidget *parent = nullptr);

    QLineEdit *E_Keycode = nullptr;
    QSpinBox *SE_Length = nullptr;
    QSpinBox *SE_Date = nullptr;
    QRadioButton *RB_FixedNumber = nullptr;
    QSpinBox *SE_Value = nullptr;
    QRadioButton *RB_RandomNumber = nullptr;
    QSpinBox *SE_MinValue = nullptr;
    QSpinBox *SE_MaxValue = nullptr;
    QCheckBox *CB_EditAfter = nullptr;
    QPushButton *B_Create = nullptr;
    QPushButton *B_Cancel = nullptr;

    TNewRecordData data() const;

protected:
    void showEvent(QShowEvent *event) override;
};
