/*
 * Lays out the "Create record" form in one form layout: a key code field, spin boxes for length,
 * end year and ring values, a fixed-or-random choice and an edit-after check box. The entries are
 * handed back as a TNewRecordData. Create is connected to accept, and data() reads whatever the
 * fields hold at the moment it is called.
 */
#include "shell/createrecorddialog.h"

#include "widgets/windowhelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

QSpinBox *createRecordSpin(QWidget *parent, const char *name, int low, int high, int value)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    // The range is set before the value, so a start value such as 100 is not cut down by
    // QSpinBox's default range of 0 to 99.
    spin->setRange(low, high);
    spin->setValue(value);
    return spin;
}

} // namespace

TF_CreateRecord::TF_CreateRecord(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_CreateRecord"));
    setWindowTitle(QStringLiteral("Create record"));
    auto *form = new QFormLayout(this);
    E_Keycode = new QLineEdit(this);
    E_Keycode->setObjectName(QStringLiteral("E_Keycode"));
    form->addRow(QStringLiteral("Keycode"), E_Keycode);
    SE_Length = createRecordSpin(this, "SE_Length", 0, 10000, 100);
    form->addRow(QStringLiteral("Length"), SE_Length);
    SE_Date = createRecordSpin(this, "SE_Date", -100000, 100000, 0);
    form->addRow(QStringLiteral("Date"), SE_Date);
    RB_FixedNumber = new QRadioButton(QStringLiteral("Fixed value"), this);
    RB_FixedNumber->setObjectName(QStringLiteral("RB_FixedNumber"));
    // Fixed values are the preset choice. Both radio buttons have this dialog as parent, so Qt
    // lets only one of them be checked.
    RB_FixedNumber->setChecked(true);
    form->addRow(RB_FixedNumber);
    SE_Value = createRecordSpin(this, "SE_Value", 0, 10000, 100);
    form->addRow(QStringLiteral("Value"), SE_Value);
    RB_RandomNumber = new QRadioButton(QStringLiteral("Random values"), this);
    RB_RandomNumber->setObjectName(QStringLiteral("RB_RandomNumber"));
    form->addRow(RB_RandomNumber);
    SE_MinValue = createRecordSpin(this, "SE_MinValue", 0, 10000, 10);
    form->addRow(QStringLiteral("Min value"), SE_MinValue);
    SE_MaxValue = createRecordSpin(this, "SE_MaxValue", 0, 10000, 100);
    form->addRow(QStringLiteral("Max value"), SE_MaxValue);
    CB_EditAfter = new QCheckBox(QStringLiteral("Edit after creation"), this);
    CB_EditAfter->setObjectName(QStringLiteral("CB_EditAfter"));
    CB_EditAfter->setChecked(true);
    form->addRow(CB_EditAfter);
    const TDialogButtons buttons = MakeDialogButtons(
        this, QStringLiteral("Create"), QStringLiteral("Cancel"), QStringLiteral("B_Create"));
    B_Create = buttons.ok;
    B_Cancel = buttons.cancel;
    form->addRow(buttons.row);
    connect(B_Create, &QPushButton::clicked, this, &QDialog::accept);
}

void TF_CreateRecord::showEvent(QShowEvent *event)
{
    // This runs on every showing of the dialog, so the key code field has the focus each time.
    QDialog::showEvent(event);
    E_Keycode->setFocus();
}

TNewRecordData TF_CreateRecord::data() const
{
    TNewRecordData d;
    d.keycode = E_Keycode->text();
    d.length = SE_Length->value();
    d.date = SE_Date->value();
    // The fixed value, the minimum and the maximum are always read; `random` tells which of them
    // applies.
    d.random = RB_RandomNumber->isChecked();
    d.value = SE_Value->value();
    d.minValue = SE_MinValue->value();
    d.maxValue = SE_MaxValue->value();
    return d;
}
