#include "shell/selectkeyfieldsdialog.h"

#include "model/catalogs.h"
#include "model/globals.h"
#include "widgets/windowhelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TF_SelectKeyfields::TF_SelectKeyfields(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SelectKeyfields"));
    setWindowTitle(QStringLiteral("Select additional columns"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Available fields"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Selected fields"), this), 0, 2);
    LB_KeyFieldsAvailable = new QListWidget(this);
    LB_KeyFieldsAvailable->setObjectName(QStringLiteral("LB_KeyFieldsAvailable"));
    LB_KeyFieldsSelected = new QListWidget(this);
    LB_KeyFieldsSelected->setObjectName(QStringLiteral("LB_KeyFieldsSelected"));
    grid->addWidget(LB_KeyFieldsAvailable, 1, 0);
    grid->addWidget(LB_KeyFieldsSelected, 1, 2);
    auto *middle = new QVBoxLayout;
    BB_Add = new QToolButton(this);
    BB_Add->setObjectName(QStringLiteral("BB_Add"));
    BB_Add->setText(QStringLiteral(">>"));
    BB_Remove = new QToolButton(this);
    BB_Remove->setObjectName(QStringLiteral("BB_Remove"));
    BB_Remove->setText(QStringLiteral("<<"));
    middle->addStretch();
    middle->addWidget(BB_Add);
    middle->addWidget(BB_Remove);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("A maximum of 5 key fields can be selected"), this),
                    2, 0, 1, 3);
    const TDialogButtons buttons =
        MakeDialogButtons(this, QStringLiteral("&Ok"), QString(), QStringLiteral("B_Ok"));
    B_Ok = buttons.ok;
    grid->addLayout(buttons.row, 3, 0, 1, 3);
    connect(BB_Add, &QToolButton::clicked, this, &TF_SelectKeyfields::BB_AddClick);
    connect(BB_Remove, &QToolButton::clicked, this, &TF_SelectKeyfields::BB_RemoveClick);
    connect(LB_KeyFieldsAvailable, &QListWidget::itemDoubleClicked, this,
            &TF_SelectKeyfields::BB_AddClick);
    connect(LB_KeyFieldsSelected, &QListWidget::itemDoubleClicked, this,
            &TF_SelectKeyfields::BB_RemoveClick);
    connect(B_Ok, &QPushButton::clicked, this, &TF_SelectKeyfields::B_OkClick);
}

void TF_SelectKeyfields::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LB_KeyFieldsAvailable->clear();
    for (const auto &p : Globals().KeyfieldCatalog)
        LB_KeyFieldsAvailable->addItem(p->Name);
    LB_KeyFieldsSelected->clear();
    for (const QString &name : Globals().AdditionalColumnNames.mid(0, MaximumColumns)) {
        if (!name.isEmpty())
            LB_KeyFieldsSelected->addItem(name);
    }
}

void TF_SelectKeyfields::BB_AddClick()
{
    const QListWidgetItem *chosen = LB_KeyFieldsAvailable->currentItem();
    if (!chosen || LB_KeyFieldsSelected->count() >= MaximumColumns ||
        !LB_KeyFieldsSelected->findItems(chosen->text(), Qt::MatchExactly).isEmpty())
        return;
    LB_KeyFieldsSelected->addItem(chosen->text());
}

void TF_SelectKeyfields::BB_RemoveClick()
{
    delete LB_KeyFieldsSelected->currentItem();
}

void TF_SelectKeyfields::B_OkClick()
{
    QStringList &names = Globals().AdditionalColumnNames;
    while (names.size() < MaximumColumns)
        names.append(QString());
    for (int i = 0; i < MaximumColumns; ++i)
        names[i] =
            i < LB_KeyFieldsSelected->count() ? LB_KeyFieldsSelected->item(i)->text() : QString();
    accept();
}
