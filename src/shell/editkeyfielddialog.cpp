#include "shell/editkeyfielddialog.h"

#include "base/questions.h"
#include "model/catalogs.h"
#include "widgets/windowhelpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TF_EditKeyfield::TF_EditKeyfield(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_EditKeyfield"));
    setWindowTitle(QStringLiteral("Edit keyfield"));
    auto *form = new QFormLayout(this);
    E_PropertyName = new QLineEdit(this);
    E_PropertyName->setObjectName(QStringLiteral("E_PropertyName"));
    form->addRow(QStringLiteral("Property name"), E_PropertyName);
    CB_PropertyType = new QComboBox(this);
    CB_PropertyType->setObjectName(QStringLiteral("CB_PropertyType"));
    CB_PropertyType->addItems(KeyFieldTypeNames());
    CB_PropertyType->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Type"), CB_PropertyType);
    const TDialogButtons buttons = MakeDialogButtons(
        this, QStringLiteral("&Ok"), QStringLiteral("&Cancel"), QStringLiteral("B_Ok"));
    B_Ok = buttons.ok;
    B_Ok->setEnabled(false);
    B_Cancel = buttons.cancel;
    form->addRow(buttons.row);
    connect(CB_PropertyType, &QComboBox::currentIndexChanged, this,
            [this](int index) { B_Ok->setEnabled(index >= 0); });
    connect(B_Ok, &QPushButton::clicked, this, &TF_EditKeyfield::B_OkClick);
}

void TF_EditKeyfield::setKeyfield(const QString &name, int type)
{
    E_PropertyName->setText(name);
    CB_PropertyType->setCurrentIndex(type >= 1 && type <= 3 ? type - 1 : -1);
}

QString TF_EditKeyfield::propertyName() const
{
    return E_PropertyName->text().trimmed();
}

int TF_EditKeyfield::propertyType() const
{
    return CB_PropertyType->currentIndex() + 1;
}

void TF_EditKeyfield::B_OkClick()
{
    if (propertyType() < 1)
        return;
    const QString name = propertyName();
    if (name.isEmpty()) {
        Questions().warning(QStringLiteral("Please enter a property name!"));
        E_PropertyName->setFocus();
        return;
    }
    if (name.contains(QLatin1Char('='))) {
        Questions().warning(QStringLiteral("A property name must not contain \"=\"!"));
        E_PropertyName->setFocus();
        return;
    }
    accept();
}
