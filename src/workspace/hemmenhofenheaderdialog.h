#pragma once

#include "model/headerediting.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TRecord;

// The header fields of the Hemmenhofen file format on a record (usually the record
// editor's copy): shown when the dialog opens, written back by "&Ok" where the user changed
// them. The key code is only shown: the record editor builds it from the location and the
// tree number.
class TF_EditHemmenhofenHeader : public QDialog
{
    Q_OBJECT
public:
    explicit TF_EditHemmenhofenHeader(QWidget *parent = nullptr);

    TRecord *EditRecord = nullptr;

    QLineEdit *E_DC = nullptr;
    QLineEdit *E_LabCode = nullptr;
    QLineEdit *E_Holznummer = nullptr;
    QLineEdit *E_Holzart = nullptr;
    QCheckBox *CB_Mark = nullptr;
    QSpinBox *FE_Splint = nullptr;
    QLineEdit *E_Waldkante = nullptr;
    QLineEdit *E_Keycode = nullptr;
    QPushButton *B_Ok = nullptr;
    QPushButton *B_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void B_OkClick();
    // What the fields showed when the dialog opened.
    THemmenhofenHeader m_shown;
};
