#include "workspace/sortdialog.h"

#include "base/questions.h"
#include "model/globals.h"
#include "storage/recordcolumns.h"
#include "storage/recordtreesort.h"
#include "widgets/recordtreemodel.h"
#include "widgets/recordtreemodelicons.h"
#include "workspace/recordmanager.h"
#include "workspace/recordmanagerhost.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The record-list picture of an entry: group, mean value, locked group, record.
int rebuildEntryImage(QChar letter)
{
    switch (letter.toLatin1()) {
    case 'A':
        return 1;
    case 'B':
        return 5;
    case 'C':
        return 9;
    default:
        return 0;
    }
}

QString rebuildEntryText(QChar letter)
{
    switch (letter.toLatin1()) {
    case 'A':
        return QStringLiteral("Groups");
    case 'B':
        return QStringLiteral("Mean values");
    case 'C':
        return QStringLiteral("Locked groups");
    default:
        return QStringLiteral("Records");
    }
}

} // namespace

TF_Sort::TF_Sort(TF_RecordManager *recordManager, QWidget *parent)
    : QDialog(parent), RecMan(recordManager)
{
    setObjectName(QStringLiteral("F_Sort"));
    setWindowTitle(QStringLiteral("Sort"));
    CB_SortCriteria = new QComboBox(this);
    CB_SortCriteria->setObjectName(QStringLiteral("CB_SortCriteria"));
    for (int i = 0; i < SortCriterionCount(); ++i)
        CB_SortCriteria->addItem(SortCriterionText(i));
    RB_Ascending = new QRadioButton(QStringLiteral("Ascending"));
    RB_Ascending->setObjectName(QStringLiteral("RB_Ascending"));
    RB_Descending = new QRadioButton(QStringLiteral("Descending"));
    RB_Descending->setObjectName(QStringLiteral("RB_Descending"));
    auto *sortBox = new QGroupBox(QStringLiteral("Sort records by"), this);
    auto *sortLayout = new QVBoxLayout(sortBox);
    sortLayout->addWidget(CB_SortCriteria);
    sortLayout->addWidget(RB_Ascending);
    sortLayout->addWidget(RB_Descending);

    LB_Rebuild = new QListWidget(this);
    LB_Rebuild->setObjectName(QStringLiteral("LB_Rebuild"));
    LB_Rebuild->setDragDropMode(QAbstractItemView::InternalMove);
    LB_Rebuild->setDefaultDropAction(Qt::MoveAction);
    BitBtn1 = new QPushButton(QStringLiteral("Rebuild"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto *rebuildBox = new QGroupBox(QStringLiteral("Rebuild group/project structure"), this);
    auto *rebuildLayout = new QVBoxLayout(rebuildBox);
    rebuildLayout->addWidget(new QLabel(QStringLiteral("Sequence (drag to change)")));
    rebuildLayout->addWidget(LB_Rebuild);
    rebuildLayout->addWidget(BitBtn1);

    RB_All = new QRadioButton(QStringLiteral("Everything"));
    RB_All->setObjectName(QStringLiteral("RB_All"));
    RB_ActiveGroup = new QRadioButton(QStringLiteral("Active group only"));
    RB_ActiveGroup->setObjectName(QStringLiteral("RB_ActiveGroup"));
    auto *scopeBox = new QGroupBox(QStringLiteral("Scope"), this);
    auto *scopeLayout = new QVBoxLayout(scopeBox);
    scopeLayout->addWidget(RB_All);
    scopeLayout->addWidget(RB_ActiveGroup);

    B_Sort = new QPushButton(QStringLiteral("&Sort"), this);
    B_Sort->setObjectName(QStringLiteral("B_Sort"));
    B_Cancel = new QPushButton(QStringLiteral("Close"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(B_Sort);
    buttons->addWidget(B_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sortBox);
    layout->addWidget(rebuildBox);
    layout->addWidget(scopeBox);
    layout->addLayout(buttons);

    connect(CB_SortCriteria, &QComboBox::activated, this, &TF_Sort::CB_SortCriteriaChange);
    connect(B_Sort, &QPushButton::clicked, this, &TF_Sort::B_SortClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Sort::BitBtn1Click);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A drag inside the list changes the order: it is stored at once.
    connect(LB_Rebuild->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        Globals().Settings.RebuildProjectStructure = rebuildStructure();
    });
    FormShow();
}

void TF_Sort::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TF_Sort::FormShow()
{
    const TGlobalSettings &s = Globals().Settings;
    const int item = s.LastSortCriteria < 0 || s.LastSortCriteria >= SortCriterionCount()
                         ? 0
                         : s.LastSortCriteria;
    CB_SortCriteria->setCurrentIndex(item);
    SortCriteria = SortCriterionColumn(item);
    RB_Ascending->setChecked(s.LastSortAscending);
    RB_Descending->setChecked(!s.LastSortAscending);
    RB_All->setChecked(s.LastSortAllGroups);
    RB_ActiveGroup->setChecked(!s.LastSortAllGroups);
    fillRebuildList(s.RebuildProjectStructure);
}

void TF_Sort::CB_SortCriteriaChange(int item)
{
    SortCriteria = SortCriterionColumn(item);
    Globals().Settings.LastSortCriteria = item;
}

void TF_Sort::fillRebuildList(const QString &structure)
{
    LB_Rebuild->clear();
    for (const QChar letter : structure) {
        auto *item = new QListWidgetItem(
            TRecordTreeIcons::recordsIcon(rebuildEntryImage(letter)), rebuildEntryText(letter),
            LB_Rebuild);
        item->setData(Qt::UserRole, QString(letter));
    }
}

QString TF_Sort::rebuildStructure() const
{
    QString structure;
    for (int i = 0; i < LB_Rebuild->count(); ++i)
        structure += LB_Rebuild->item(i)->data(Qt::UserRole).toString();
    return structure;
}

void TF_Sort::moveRebuildEntry(int from, int to)
{
    const QString structure = MoveRebuildEntry(rebuildStructure(), from, to);
    fillRebuildList(structure);
    Globals().Settings.RebuildProjectStructure = structure;
}

void TF_Sort::sortTree(int column, bool ascending)
{
    if (!RecMan)
        return;
    RecMan->clearSortColumn();
    RecMan->repaintTree();
    RecMan->SortTree(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder,
                     RB_ActiveGroup->isChecked());
    RecMan->projectChanged();
}

void TF_Sort::B_SortClick()
{
    sortTree(SortCriteria, RB_Ascending->isChecked());
}

void TF_Sort::BitBtn1Click()
{
    if (!Questions().confirm(QStringLiteral("This will sort your data in the selected sequence.") +
                             QStringLiteral("\r\n") + QStringLiteral("Continue?")))
        return;
    Globals().Settings.RebuildProjectStructure = rebuildStructure();
    sortTree(RecordColumn::LockState, true);
}

void TF_Sort::done(int result)
{
    TGlobalSettings &s = Globals().Settings;
    s.LastSortAscending = RB_Ascending->isChecked();
    s.LastSortAllGroups = RB_All->isChecked();
    s.RebuildProjectStructure = rebuildStructure();
    QDialog::done(result);
}
