/*
 * Lets the user pick the group that records are moved to. A TRecordTreeModel of the project is
 * shown through TGroupTargetFilter, which hides the rows that cannot take records, strips check
 * boxes and drags, and makes group names editable in place; only the Object column is visible. The
 * selection enables or disables Move. Move or a double click stores SelectedGroup and accepts, and
 * the context action adds a group under the selected one. Window bounds and the Confirm switch are
 * read on the first show and written on every close.
 */
#include "widgets/selectgroup.h"

#include "model/group.h"
#include "model/groupproperties.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/treenode.h"
#include "model/treeoperations.h"
#include "model/windowinterfaces.h"
#include "storage/extregistry.h"
#include "widgets/recordlistlook.h"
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

#include <algorithm>
#include <functional>

namespace {

// Keeps the project node, groups without a mean value and the mean values of unlocked
// groups: the places records can be moved to. A group's name (column 1 of a group or
// mean-value node) can be edited in place.
class TGroupTargetFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Called after a group was renamed here.
    std::function<void(TGroup *)> renamed;

    // Only a list to choose from: no check boxes, no drags.
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Returning nothing for the check role hides the source model's check boxes.
        if (role == Qt::CheckStateRole)
            return {};
        // The in-place editor starts from the group's bare name, whatever the display text of the
        // cell is.
        if (role == Qt::EditRole) {
            const TGroup *g = groupAt(index);
            return g ? QVariant(g->Name) : QVariant();
        }
        return QSortFilterProxyModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Editing is cleared for every cell, then allowed again only for name cells that stand for
        // a group.
        Qt::ItemFlags f = QSortFilterProxyModel::flags(index) &
                          ~(Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled |
                            Qt::ItemIsDropEnabled | Qt::ItemIsEditable);
        if (groupAt(index))
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        TGroup *g = groupAt(index);
        // An empty name is refused and the old name stays.
        if (!g || role != Qt::EditRole || value.toString().isEmpty())
            return false;
        RenameGroup(*g, value.toString());
        const QModelIndex source = mapToSource(index);
        // Emitted on the source model, which the proxy passes on, so the renamed cell redraws.
        emit sourceModel()->dataChanged(source, source);
        if (renamed)
            renamed(g);
        return true;
    }

protected:
    // Rows are judged by their first-column node. A rejected row hides its whole subtree, because
    // recursive filtering is not switched on here. So a group with a locked mean value is hidden
    // with everything below it. An unlocked group shows its mean-value row as a target, and
    // ordinary records never show.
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

private:
    // The group a name cell stands for (a mean value stands for its group).
    TGroup *groupAt(const QModelIndex &index) const
    {
        // Only the Object column holds names; other columns and invalid indexes yield null.
        if (!index.isValid() || index.column() != RecordColumn::Object)
            return nullptr;
        const auto *model = static_cast<const TRecordTreeModel *>(sourceModel());
        return GroupOfNode(model->nodeOf(mapToSource(index)));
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
    // A click on the row already selected, or the edit key, starts a rename. Double clicks are
    // left to Move.
    VST1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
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
    // "Move" ends 30 pixels left of the middle of the window, "Cancel" starts 30 pixels right
    // of it: two halves of one width, "Confirm" at the left end of the left one. Both halves
    // keep the wider one's minimum, so the window is never so narrow that they differ.
    auto *leftHalf = new QWidget(this);
    auto *left = new QHBoxLayout(leftHalf);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(CB_Confirm);
    left->addStretch(1);
    left->addWidget(B_Move);
    left->addSpacing(30);
    auto *rightHalf = new QWidget(this);
    auto *right = new QHBoxLayout(rightHalf);
    right->setContentsMargins(0, 0, 0, 0);
    right->addSpacing(30);
    right->addWidget(B_Cancel);
    right->addStretch(1);
    const int half =
        std::max(leftHalf->minimumSizeHint().width(), rightHalf->minimumSizeHint().width());
    leftHalf->setMinimumWidth(half);
    rightHalf->setMinimumWidth(half);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->addWidget(leftHalf, 1);
    bottom->addWidget(rightHalf, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(VST1, 1);
    layout->addLayout(bottom);

    // Without a project window or a project there is no model. The tree stays empty, and the
    // methods that need the model return early.
    if (PF && PF->Project()) {
        m_model = new TRecordTreeModel(PF->Project(), this);
        auto *filter = new TGroupTargetFilter(this);
        // A rename marks the project changed through the project window.
        filter->renamed = [this](TGroup *) { PF->projectChanged(); };
        m_filter = filter;
        m_filter->setSourceModel(m_model);
        VST1->setModel(m_filter);
        for (int c = 0; c < m_model->columnCount(); ++c)
            VST1->setColumnHidden(c, c != RecordColumn::Object);
        // The only column shown draws the branches: indentation, expanders and tree lines
        // (by default they go into the first column, which is hidden here).
        VST1->setTreePosition(RecordColumn::Object);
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
    // Settings are read once, on the first show, so later shows keep the position the user left.
    if (!m_settingsRead) {
        m_settingsRead = true;
        TExtRegistry store;
        store.OpenKey(QString(), true);
        ReadWindowBounds(this, store, QStringLiteral("SelGroup"));
        CB_Confirm->setChecked(store.ReadBool(QStringLiteral("SelGroup_Confirm"), true));
        store.CloseKey();
    }
    // The record tree's font, header height, tree lines and selection colours.
    ApplyRecordListLook(VST1);
    // Refilled on each show, so that groups created, locked or renamed since the last show are
    // current.
    FillTree();
    QDialog::showEvent(event);
}

void TF_SelGroup::done(int result)
{
    // Runs on accept and reject alike, so the Confirm switch is kept however the dialog closes.
    WriteToRegistry();
    QDialog::done(result);
}

void TF_SelGroup::WriteToRegistry()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    // Bounds are written only after they were read, so a dialog that was never shown does not
    // overwrite the stored bounds with its default size.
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
    // invalidate makes the filter run filterAcceptsRow again, since locks may have changed.
    m_filter->invalidate();
    VST1->expandAll();
    // Nothing stays selected after a refill, and VST1Change then disables Move.
    VST1->selectionModel()->clearSelection();
    VST1Change();
}

TTreeNode *TF_SelGroup::nodeAt(int row, TTreeNode *parent) const
{
    if (!m_model)
        return nullptr;
    // row counts rows as the filter shows them. The parent is mapped from the source model into
    // the filter to find them, and the result is mapped back.
    const QModelIndex parentIndex =
        parent ? m_filter->mapFromSource(m_model->indexOf(parent, 0)) : QModelIndex();
    return m_model->nodeOf(m_filter->mapToSource(m_filter->index(row, 0, parentIndex)));
}

void TF_SelGroup::selectNode(TTreeNode *node)
{
    if (!m_model)
        return;
    const QModelIndex index = m_filter->mapFromSource(m_model->indexOf(node, RecordColumn::Object));
    // ClearAndSelect with Rows replaces any earlier selection with the node's whole row and makes
    // that row current.
    VST1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    VST1->scrollTo(index);
}

TTreeNode *TF_SelGroup::selectedNode() const
{
    if (!m_model)
        return nullptr;
    const QModelIndexList rows = VST1->selectionModel()->selectedRows(RecordColumn::Object);
    // The Object cell of the first selected row, mapped back from the filter to the source model
    // for its node.
    return rows.isEmpty() ? nullptr : m_model->nodeOf(m_filter->mapToSource(rows.first()));
}

void TF_SelGroup::VST1Change()
{
    // The project node stands for no group: it cannot be chosen.
    B_Move->setEnabled(GroupOfNode(selectedNode()) != nullptr);
}

void TF_SelGroup::B_MoveClick()
{
    // Also reached by a double click, and a double click on the project node does nothing.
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
    // A group is created only inside a group node. The project node and a mean-value row, whose
    // node is a record, are ignored.
    if (!PF || !node || !GetNodeObjectAs<TGroup>(node))
        return;
    TRecordTree &tree = PF->Project()->Tree();
    m_model->beginTreeChange();
    TTreeNode *created = CreateGroupNode(tree, node);
    m_model->endTreeChange();
    // When the project window has a record manager, its tree is refreshed too.
    if (IRecordManager *manager = PF->recordManager())
        manager->refreshTree();
    PF->projectChanged();
    FillTree();
    // Selected after FillTree, which clears the selection. When nothing was created, the selection
    // stays empty and Move stays disabled.
    if (created)
        selectNode(created);
}
