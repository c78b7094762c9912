/*
 * Asks for one descriptor in a single-field form with Ok and Cancel. Ok is enabled only while the
 * field is not empty, and it accepts the dialog; the caller reads E_Keycode.
 */
#include "workspace/createversiondialog.h"

#include "widgets/windowhelpers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TF_CreateVersionRecord::TF_CreateVersionRecord(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_CreateVersionRecord"));
    setWindowTitle(QStringLiteral("Create record version"));
    auto *form = new QFormLayout(this);
    E_Keycode = new QLineEdit(this);
    E_Keycode->setObjectName(QStringLiteral("E_Keycode"));
    form->addRow(QStringLiteral("Descriptor"), E_Keycode);
    const TDialogButtons buttons = MakeDialogButtons(
        this, QStringLiteral("&Ok"), QStringLiteral("&Cancel"), QStringLiteral("B_Ok"));
    B_Ok = buttons.ok;
    // Starts disabled because the field starts empty and textChanged has not fired yet.
    B_Ok->setEnabled(false);
    B_Cancel = buttons.cancel;
    form->addRow(buttons.row);
    connect(E_Keycode, &QLineEdit::textChanged, this,
            [this](const QString &text) { B_Ok->setEnabled(!text.isEmpty()); });
    connect(B_Ok, &QPushButton::clicked, this, &QDialog::accept);
}
