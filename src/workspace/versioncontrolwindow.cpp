#include "workspace/versioncontrolwindow.h"

#include "base/questions.h"
#include "model/dendrodata.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/versioncontrol.h"
#include "model/windowinterfaces.h"
#include "widgets/dialogparent.h"
#include "widgets/recordlistlook.h"
#include "widgets/recordtreemodelicons.h"
#include "workspace/createversiondialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The version list: a version's date and length come from its data, so only its name is
// edited in place; an edit asked for on another cell of the row (F2, a double click) opens
// the name.
class TVersionTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        return QTreeWidget::edit(index.column() == 0 ? index : index.siblingAtColumn(0), trigger,
                                 event);
    }
};

} // namespace

TF_VersionControl::TF_VersionControl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_VersionControl"));
    setWindowTitle(QStringLiteral("Version control"));
    resize(420, 300);
    VST_Version = new TVersionTree(this);
    VST_Version->setObjectName(QStringLiteral("VST_Version"));
    VST_Version->setHeaderLabels(
        {QStringLiteral("Version"), QStringLiteral("Date"), QStringLiteral("Len")});
    VST_Version->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    VST_Version->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed);
    BB_SetData = new QPushButton(QStringLiteral("&Set"), this);
    BB_SetData->setObjectName(QStringLiteral("BB_SetData"));
    BB_DeleteData = new QPushButton(QStringLiteral("&Delete"), this);
    BB_DeleteData->setObjectName(QStringLiteral("BB_DeleteData"));
    SB_VersionListAdd = new QToolButton(this);
    SB_VersionListAdd->setObjectName(QStringLiteral("SB_VersionListAdd"));
    SB_VersionListAdd->setText(QStringLiteral("Add"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SB_VersionListAdd);
    buttons->addStretch(1);
    buttons->addWidget(BB_SetData);
    buttons->addWidget(BB_DeleteData);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(VST_Version, 1);
    layout->addLayout(buttons);
    connect(VST_Version, &QTreeWidget::itemSelectionChanged, this,
            &TF_VersionControl::VST_VersionChange);
    connect(VST_Version, &QTreeWidget::itemChanged, this, &TF_VersionControl::VST_VersionNewText);
    connect(BB_SetData, &QPushButton::clicked, this, &TF_VersionControl::BB_SetDataClick);
    connect(BB_DeleteData, &QPushButton::clicked, this, &TF_VersionControl::BB_DeleteDataClick);
    connect(SB_VersionListAdd, &QToolButton::clicked, this,
            &TF_VersionControl::SB_VersionListAddClick);
    AskVersionName = [this](bool *ok) {
        TF_CreateVersionRecord dialog(DialogParent(this));
        dialog.E_Keycode->setText(QStringLiteral("Modified"));
        PrepareDialog(&dialog);
        *ok = dialog.exec() == QDialog::Accepted;
        return dialog.E_Keycode->text();
    };
}

void TF_VersionControl::showEvent(QShowEvent *event)
{
    ApplyRecordListSelectionColors(VST_Version);
    QDialog::showEvent(event);
    VST_VersionChange();
}

void TF_VersionControl::FillVersionControl(TRecord *record)
{
    m_record = record;
    m_filling = true;
    VST_Version->clear();
    if (record) {
        auto *top = new QTreeWidgetItem(VST_Version, {record->Keycode});
        top->setIcon(0, TRecordTreeIcons::recordsIcon(
                            !record->IsMeanValue ? 0 : record->IsChrono ? 7 : 5));
        for (int k = 0; k < record->versionCount(); ++k) {
            const TDendroData *v = record->version(k);
            auto *item = new QTreeWidgetItem(
                top, {v->Descriptor, QString::number(v->Date()), QString::number(v->length())});
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            if (v->Dated)
                item->setIcon(1, TRecordTreeIcons::recordsIcon(31));
            // Only versions after the first can be renamed.
            if (k > 0)
                item->setFlags(item->flags() | Qt::ItemIsEditable);
            if (k == record->ActiveData) {
                QFont bold = item->font(0);
                bold.setBold(true);
                item->setFont(0, bold);
            }
        }
        VST_Version->expandAll();
    }
    m_filling = false;
    VST_VersionChange();
}

int TF_VersionControl::selectedPosition() const
{
    const QList<QTreeWidgetItem *> items = VST_Version->selectedItems();
    if (items.isEmpty())
        return -1;
    QTreeWidgetItem *item = items.first();
    return item->parent() ? item->parent()->indexOfChild(item) + 1 : 0;
}

void TF_VersionControl::selectPosition(int position)
{
    QTreeWidgetItem *top = VST_Version->topLevelItem(0);
    if (!top)
        return;
    QTreeWidgetItem *item = position <= 0 ? top : top->child(position - 1);
    if (item)
        VST_Version->setCurrentItem(item);
}

void TF_VersionControl::VST_VersionChange()
{
    const int position = selectedPosition();
    const bool version = m_record && position > 0;
    BB_SetData->setEnabled(version && position - 1 != m_record->ActiveData);
    BB_DeleteData->setEnabled(version && position > 1);
}

void TF_VersionControl::VST_VersionNewText(QTreeWidgetItem *item, int column)
{
    if (m_filling || !m_record || column != 0 || !item->parent())
        return;
    const int index = item->parent()->indexOfChild(item);
    if (!RenameVersion(*m_record, index, item->text(0))) {
        // Refused (the first version, an empty name): the old name stays.
        m_filling = true;
        item->setText(0, m_record->version(index)->Descriptor);
        m_filling = false;
        return;
    }
    if (PF)
        PF->projectChanged();
}

void TF_VersionControl::recordChanged()
{
    if (!PF || !m_record)
        return;
    TProjectChange change;
    change.showProgress = false;
    PF->projectChanged(change);
}

void TF_VersionControl::BB_SetDataClick()
{
    const int position = selectedPosition();
    if (!m_record || position < 1 || !SetActiveVersion(*m_record, position - 1))
        return;
    recordChanged();
    FillVersionControl(m_record);
    selectPosition(position);
}

void TF_VersionControl::BB_DeleteDataClick()
{
    const int position = selectedPosition();
    if (!m_record || position < 2)
        return;
    const TDialogCaller caller(this);
    if (!Questions().confirm(QStringLiteral("Delete this version?")))
        return;
    if (!DeleteVersionKeepingActive(*m_record, position - 1))
        return;
    FillVersionControl(m_record);
    recordChanged();
}

void TF_VersionControl::SB_VersionListAddClick()
{
    if (!m_record)
        return;
    bool ok = false;
    const QString name = AskVersionName(&ok);
    if (!ok || name.isEmpty())
        return;
    if (AddVersionControlCopy(*m_record, name) < 0)
        return;
    FillVersionControl(m_record);
    recordChanged();
}
