/*
 * Builds the ring dialog's form and moves one ring's values between a TRingValues and its
 * controls. The opener calls setValues before showing it and reads values() after accept, so
 * nothing is written back while the dialog is open. "Mean value" and "MR" only fill the ring
 * width; the user can still change it before pressing Ok.
 */
#include "workspace/editringdialog.h"

#include "model/dendrodata.h"
#include "widgets/windowhelpers.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

TF_EditRing::TF_EditRing(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_EditRing"));
    setWindowTitle(QStringLiteral("Insert Ring"));
    auto *form = new QFormLayout(this);
    FE_RingWidth = new QDoubleSpinBox(this);
    FE_RingWidth->setObjectName(QStringLiteral("FE_RingWidth"));
    FE_RingWidth->setDecimals(2);
    // The wide range keeps stored values from being clamped. Two decimals mean a width is rounded
    // when set, so 1.234 comes back from values() as 1.23.
    FE_RingWidth->setRange(-1e6, 1e6);
    SB_Meanvalue = new QToolButton(this);
    SB_Meanvalue->setObjectName(QStringLiteral("SB_Meanvalue"));
    SB_Meanvalue->setText(QStringLiteral("Mean value"));
    SB_MissingRingValue = new QToolButton(this);
    SB_MissingRingValue->setObjectName(QStringLiteral("SB_MissingRingValue"));
    SB_MissingRingValue->setText(QStringLiteral("MR"));
    auto *widthRow = new QHBoxLayout;
    widthRow->addWidget(FE_RingWidth, 1);
    widthRow->addWidget(SB_Meanvalue);
    widthRow->addWidget(SB_MissingRingValue);
    form->addRow(QStringLiteral("Ring width"), widthRow);
    E_RingInfo = new QLineEdit(this);
    E_RingInfo->setObjectName(QStringLiteral("E_RingInfo"));
    form->addRow(QStringLiteral("Ring info"), E_RingInfo);
    FE_Latewood = new QDoubleSpinBox(this);
    FE_Latewood->setObjectName(QStringLiteral("FE_Latewood"));
    // One decimal: a latewood of 12.34 comes back as 12.3.
    FE_Latewood->setDecimals(1);
    FE_Latewood->setRange(-1e6, 1e6);
    form->addRow(QStringLiteral("Latewood"), FE_Latewood);
    FE_Replication = new QSpinBox(this);
    FE_Replication->setObjectName(QStringLiteral("FE_Replication"));
    FE_Replication->setRange(-1000000, 1000000);
    form->addRow(QStringLiteral("Replication"), FE_Replication);
    FE_Ascending = new QSpinBox(this);
    FE_Ascending->setObjectName(QStringLiteral("FE_Ascending"));
    FE_Ascending->setRange(-1000000, 1000000);
    form->addRow(QStringLiteral("Ascending"), FE_Ascending);
    const TDialogButtons buttons = MakeDialogButtons(
        this, QStringLiteral("&Ok"), QStringLiteral("&Cancel"), QStringLiteral("B_Ok"));
    B_Ok = buttons.ok;
    B_Cancel = buttons.cancel;
    form->addRow(buttons.row);
    // Ok only accepts; reading the values is left to the opener, so a cancelled dialog changes
    // nothing.
    connect(B_Ok, &QPushButton::clicked, this, &QDialog::accept);
    // Enter in the ring width takes the ring: the spin box leaves it to the default button.
    connect(SB_Meanvalue, &QToolButton::clicked, this,
            [this] { FE_RingWidth->setValue(Meanvalue); });
    // Meanvalue is read at the click, not at construction, so the opener may set it any time
    // before the dialog is used.
    connect(SB_MissingRingValue, &QToolButton::clicked, this,
            [this] { FE_RingWidth->setValue(MissingRingValue); });
}

void TF_EditRing::setValues(const TRingValues &ring)
{
    // Each control takes the value as given, within its range and rounding, before values() can
    // read it back.
    FE_RingWidth->setValue(ring.ringWidth);
    FE_Latewood->setValue(ring.latewood);
    FE_Replication->setValue(ring.replication);
    FE_Ascending->setValue(ring.ascending);
    E_RingInfo->setText(ring.info);
}

TRingValues TF_EditRing::values() const
{
    TRingValues ring;
    ring.ringWidth = FE_RingWidth->value();
    ring.latewood = FE_Latewood->value();
    ring.replication = FE_Replication->value();
    ring.ascending = FE_Ascending->value();
    ring.info = E_RingInfo->text();
    return ring;
}

void TF_EditRing::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // On every show the width takes the keyboard with its text selected, so the first keystroke
    // replaces the old value.
    FE_RingWidth->setFocus();
    FE_RingWidth->selectAll();
}
