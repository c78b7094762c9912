#include "widgets/selectgroup.h"

#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/treenode.h"
#include "model/treeoperations.h"
#include "model/windowinterfaces.h"
#include "storage/extregistry.h"
#include "widgets/recordtreemodel.h"
#include "widgets/windowbounds.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Keeps the project node, groups without a mean value and the mean values of unlocked
// groups: the places records can be moved to.
class TGroupTargetFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Only a list to choose from: no check boxes, no drags.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::CheckStateRole)
            return {};
        return QSortFilterProxyModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return QSortFilterProxyModel::flags(index) &
               ~(Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
                 Qt::ItemIsEditable);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *model = static_cast<const TRecordTreeModel *>(sourceModel());
        const TTreeNode *node = model->nodeOf(model->index(row, 0, parent));
        if (!node)
            return false;
        if (node == model->tree().root())
            return true;
        if (const TGroup *g = GetNodeObjectAs<TGroup>(node))
            return !(g->HasMeanValue && g->Locked);
        const TRecord *r = GetNodeObjectAs<TRecord>(node);
        return r && r->IsMeanValue && r->Group && !r->Group->Locked;
    }
};

} // namespace

TF_SelGroup::TF_SelGroup(IProjectWindow *projectWindow, QWidget *parent)
    : QDialog(parent), PF(projectWindow)
{
    setObjectName(QStringLiteral("F_SelGroup"));
    setWindowTitle(QStringLiteral("Select group"));
    resize(360, 420);
    VST1 = new QTreeView(this);
    VST1->setObjectName(QStringLiteral("VST1"));
    VST1->setSelectionMode(QAbstractItemView::SingleSelection);
    VST1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VST1->setContextMenuPolicy(Qt::ActionsContextMenu);
    VST1->header()->setContextMenuPolicy(Qt::ActionsContextMenu);
    PM_CreateGroup = new QAction(QStringLiteral("Create group"), this);
    PM_CreateGroup->setObjectName(QStringLiteral("PM_CreateGroup"));
    VST1->addAction(PM_CreateGroup);
    VST1->header()->addAction(PM_CreateGroup);
    B_Move = new QPushButton(QStringLiteral("Move"), this);
    B_Move->setObjectName(QStringLiteral("B_Move"));
    B_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    CB_Confirm = new QCheckBox(QStringLiteral("Confirm"), this);
    CB_Confirm->setObjectName(QStringLiteral("CB_Confirm"));
    CB_Confirm->setChecked(true);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CB_Confirm);
    bottom->addStretch(1);
    bottom->addWidget(B_Move);
    bottom->addSpacing(60);
    bottom->addWidget(B_Cancel);
    bottom->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(VST1, 1);
    layout->addLayout(bottom);

    if (PF && PF->Project()) {
        m_model = new TRecordTreeModel(PF->Project(), this);
        m_filter = new TGroupTargetFilter(this);
        m_filter->setSourceModel(m_model);
        VST1->setModel(m_filter);
        for (int c = 0; c < m_model->columnCount(); ++c)
            VST1->setColumnHidden(c, c != RecordColumn::Object);
        connect(VST1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &TF_SelGroup::VST1Change);
    }
    connect(B_Move, &QPushButton::clicked, this, &TF_SelGroup::B_MoveClick);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(VST1, &QTreeView::doubleClicked, this, &TF_SelGroup::B_MoveClick);
    connect(PM_CreateGroup, &QAction::triggered, this, &TF_SelGroup::PM_CreateGroupClick);
    FillTree();
}

TF_SelGroup::~TF_SelGroup() = default;

void TF_SelGroup::showEvent(QShowEvent *event)
{
    if (!m_settingsRead) {
        m_settingsRead = true;
        TExtRegistry store;
        store.OpenKey(QString(), true);
        ReadWindowBounds(this, store, QStringLiteral("SelGroup"));
        CB_Confirm->setChecked(store.ReadBool(QStringLiteral("SelGroup_Confirm"), true));
        store.CloseKey();
    }
    FillTree();
    QDialog::showEvent(event);
}

void TF_SelGroup::done(int result)
{
    WriteToRegistry();
    QDialog::done(result);
}

void TF_SelGroup::WriteToRegistry()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    if (m_settingsRead)
        WriteWindowBounds(this, store, QStringLiteral("SelGroup"));
    store.WriteBool(QStringLiteral("SelGroup_Confirm"), CB_Confirm->isChecked());
    store.CloseKey();
}

void TF_SelGroup::FillTree()
{
    if (!m_model)
        return;
    m_model->refresh();
    m_filter->invalidate();
    VST1->expandAll();
    VST1->selectionModel()->clearSelection();
    VST1Change();
}

TTreeNode *TF_SelGroup::nodeAt(int row, TTreeNode *parent) const
{
    if (!m_model)
        return nullptr;
    const QModelIndex parentIndex =
        parent ? m_filter->mapFromSource(m_model->indexOf(parent, 0)) : QModelIndex();
    return m_model->nodeOf(m_filter->mapToSource(m_filter->index(row, 0, parentIndex)));
}

void TF_SelGroup::selectNode(TTreeNode *node)
{
    if (!m_model)
        return;
    const QModelIndex index = m_filter->mapFromSource(m_model->indexOf(node, RecordColumn::Object));
    VST1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    VST1->scrollTo(index);
}

TTreeNode *TF_SelGroup::selectedNode() const
{
    if (!m_model)
        return nullptr;
    const QModelIndexList rows = VST1->selectionModel()->selectedRows(RecordColumn::Object);
    return rows.isEmpty() ? nullptr : m_model->nodeOf(m_filter->mapToSource(rows.first()));
}

void TF_SelGroup::VST1Change()
{
    B_Move->setEnabled(selectedNode() != nullptr);
}

void TF_SelGroup::B_MoveClick()
{
    TTreeNode *node = selectedNode();
    if (!node)
        return;
    // The project node stands for no group.
    TGroup *group = GroupOfNode(node);
    if (!group)
        return;
    SelectedGroup = group;
    accept();
}

void TF_SelGroup::PM_CreateGroupClick()
{
    TTreeNode *node = selectedNode();
    if (!PF || !node || !GetNodeObjectAs<TGroup>(node))
        return;
    TRecordTree &tree = PF->Project()->Tree();
    m_model->beginTreeChange();
    TTreeNode *created = CreateGroupNode(tree, node);
    m_model->endTreeChange();
    if (IRecordManager *manager = PF->recordManager())
        manager->refreshTree();
    PF->markChanged();
    FillTree();
    if (created)
        selectNode(created);
}
