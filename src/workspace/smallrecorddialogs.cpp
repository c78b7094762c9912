#include "workspace/smallrecorddialogs.h"

#include "widgets/recordtreemodelicons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TF_MoveRecords::TF_MoveRecords(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_MoveRecords"));
    setWindowTitle(QStringLiteral("Move records by"));
    SE_Move = new QSpinBox(this);
    SE_Move->setObjectName(QStringLiteral("SE_Move"));
    SE_Move->setRange(-10000, 10000);
    SE_Move->setValue(0);
    B_Move = new QPushButton(QStringLiteral("&Move"), this);
    B_Move->setObjectName(QStringLiteral("B_Move"));
    // Enter in the number confirms: the dialog clicks its default button.
    B_Move->setDefault(true);
    B_Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    auto *row = new QHBoxLayout;
    row->addWidget(SE_Move);
    row->addWidget(new QLabel(QStringLiteral("years"), this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(B_Move);
    buttons->addWidget(B_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Move selected records"), this));
    layout->addLayout(row);
    layout->addLayout(buttons);
    connect(B_Move, &QPushButton::clicked, this, &QDialog::accept);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_MoveRecords::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SE_Move->setFocus();
    SE_Move->selectAll();
}

TF_SetQualityFlag::TF_SetQualityFlag(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SetQualityFlag"));
    setWindowTitle(QStringLiteral("Set Quality flag"));
    CB_Quality = new QComboBox(this);
    CB_Quality->setObjectName(QStringLiteral("CB_Quality"));
    FillQualityFlagCombo(CB_Quality);
    B_Ok = new QPushButton(QStringLiteral("&Set"), this);
    B_Ok->setObjectName(QStringLiteral("B_Ok"));
    B_Ok->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Quality Marker"), this));
    layout->addWidget(CB_Quality);
    layout->addWidget(B_Ok);
    connect(B_Ok, &QPushButton::clicked, this, &QDialog::accept);
}
