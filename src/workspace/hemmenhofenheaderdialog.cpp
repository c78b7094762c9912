#include "workspace/hemmenhofenheaderdialog.h"

#include "model/headerediting.h"
#include "model/record.h"
#include "widgets/windowhelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TF_EditHemmenhofenHeader::TF_EditHemmenhofenHeader(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_EditHemmenhofenHeader"));
    setWindowTitle(QStringLiteral("Edit Hemmenhofen header"));
    auto *form = new QFormLayout(this);
    const auto edit = [this, form](QLineEdit *&field, const char *name, const char *caption,
                                   int length) {
        field = new QLineEdit(this);
        field->setObjectName(QLatin1String(name));
        field->setMaxLength(length);
        form->addRow(QLatin1String(caption), field);
    };
    edit(E_DC, "E_DC", "DC-Nummer", 6);
    edit(E_LabCode, "E_LabCode", "Labor Code", 10);
    edit(E_Holznummer, "E_Holznummer", "Holznummer", 12);
    edit(E_Holzart, "E_Holzart", "Holzart", 4);
    CB_Mark = new QCheckBox(this);
    CB_Mark->setObjectName(QStringLiteral("CB_Mark"));
    form->addRow(QStringLiteral("Mark"), CB_Mark);
    FE_Splint = new QSpinBox(this);
    FE_Splint->setObjectName(QStringLiteral("FE_Splint"));
    FE_Splint->setRange(0, 999);
    form->addRow(QStringLiteral("Splint"), FE_Splint);
    edit(E_Waldkante, "E_Waldkante", "Waldkante", 4);
    edit(E_Keycode, "E_Keycode", "DORVA Keycode", 6);
    form->addRow(QString(), new QLabel(QStringLiteral("(leave blank for generic keycode)"), this));
    const TDialogButtons buttons = MakeDialogButtons(
        this, QStringLiteral("&Ok"), QStringLiteral("&Cancel"), QStringLiteral("B_Ok"));
    B_Ok = buttons.ok;
    B_Cancel = buttons.cancel;
    form->addRow(buttons.row);
    connect(B_Ok, &QPushButton::clicked, this, &TF_EditHemmenhofenHeader::B_OkClick);
}

void TF_EditHemmenhofenHeader::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!EditRecord)
        return;
    const THemmenhofenHeader h = ReadHemmenhofenHeader(*EditRecord);
    E_Keycode->setText(h.keycode);
    E_DC->setText(h.dc);
    E_LabCode->setText(h.labCode);
    E_Holznummer->setText(h.holznummer);
    E_Holzart->setText(h.holzart);
    CB_Mark->setChecked(h.mark);
    FE_Splint->setValue(h.splint);
    E_Waldkante->setText(h.waldkante);
    E_DC->setFocus();
}

void TF_EditHemmenhofenHeader::B_OkClick()
{
    if (EditRecord) {
        THemmenhofenHeader h;
        h.dc = E_DC->text();
        h.labCode = E_LabCode->text();
        h.holznummer = E_Holznummer->text();
        h.holzart = E_Holzart->text();
        h.mark = CB_Mark->isChecked();
        h.splint = FE_Splint->value();
        h.waldkante = E_Waldkante->text();
        WriteHemmenhofenHeader(*EditRecord, h);
    }
    accept();
}
