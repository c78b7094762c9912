#include "workspace/projectdatamanager.h"

#include "model/group.h"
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The record tree shows these nodes selected, and nothing else.
void selectOnly(TRecordTree &tree, const QList<TTreeNode *> &nodes)
{
    tree.root()->selected = nodes.contains(tree.root());
    tree.forEachNode([&nodes](TTreeNode *node) {
        node->selected = nodes.contains(node);
        return true;
    });
}

} // namespace

TF_ProcComm::TF_ProcComm(IProjectWindow *projectWindow, QWidget *parent)
    : QDialog(parent), PF(projectWindow)
{
    setObjectName(QStringLiteral("F_ProcComm"));
    setWindowTitle(QStringLiteral("Manage project data"));
    resize(900, 600);
    A_CreateGroup = new QAction(QStringLiteral("Create group"), this);
    A_CreateGroup->setObjectName(QStringLiteral("A_CreateGroup"));
    connect(A_CreateGroup, &QAction::triggered, this, &TF_ProcComm::A_CreateGroupExecute);
    m_model1 = new TRecordTreeModel(PF->Project(), this);
    m_model2 = new TRecordTreeModel(PF->Project(), this);
    VST1 = makeView("VST1", m_model1);
    VST2 = makeView("VST2", m_model2);
    RB_InsertFirst = new QRadioButton(QStringLiteral("Insert data first"), this);
    RB_InsertFirst->setObjectName(QStringLiteral("RB_InsertFirst"));
    RB_InsertLast = new QRadioButton(QStringLiteral("Insert data last"), this);
    RB_InsertLast->setObjectName(QStringLiteral("RB_InsertLast"));
    RB_InsertFirst->setChecked(true);
    B_Ok = new QPushButton(QStringLiteral("&Ok"), this);
    B_Ok->setObjectName(QStringLiteral("B_Ok"));
    connect(B_Ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *trees = new QHBoxLayout;
    trees->addWidget(VST1, 1);
    auto *middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("P_Mid"));
    middle->setFixedWidth(12);
    trees->addWidget(middle);
    trees->addWidget(VST2, 1);
    // "Ok" stands in the middle of the window, over the whole row, the insert choice at
    // its left.
    auto *insert = new QHBoxLayout;
    insert->setContentsMargins(0, 0, 0, 0);
    insert->addWidget(RB_InsertFirst);
    insert->addWidget(RB_InsertLast);
    insert->addStretch(1);
    auto *options = new QGridLayout;
    options->addLayout(insert, 0, 0);
    options->addWidget(B_Ok, 0, 0, Qt::AlignHCenter);
    // Never so narrow that "Ok" would stand on the choice.
    setMinimumWidth(2 * (insert->sizeHint().width() + options->spacing()) +
                    B_Ok->sizeHint().width() + 40);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Drag and drop records or groups"), this));
    layout->addLayout(trees, 1);
    layout->addLayout(options);
    FillVST();
}

TF_ProcComm::~TF_ProcComm() = default;

QTreeView *TF_ProcComm::makeView(const char *name, TRecordTreeModel *model)
{
    auto *view = new QTreeView(this);
    view->setObjectName(QLatin1String(name));
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDragDropOverwriteMode(true);
    view->setDropIndicatorShown(true);
    for (int c = 0; c < model->columnCount(); ++c)
        view->setColumnHidden(c, c > RecordColumn::Length);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addAction(A_CreateGroup);
    model->setDropHandlers(
        [this](const QMimeData *data, TTreeNode *target) { return VST1DragOver(data, target); },
        [this](const QMimeData *data, TTreeNode *target) { return VST1DragDrop(data, target); });
    return view;
}

void TF_ProcComm::showEvent(QShowEvent *event)
{
    // Both views in the record tree's font, with its header height.
    for (QTreeView *view : {VST1, VST2})
        ApplyRecordListLook(view, RecordListLook::FontAndColors);
    if (!m_settingsRead) {
        m_settingsRead = true;
        TExtRegistry store;
        store.OpenKey(QString(), true);
        ReadWindowBounds(this, store, QStringLiteral("ProcComm"));
        const bool first = store.ReadBool(QStringLiteral("ProcComm_InsertFirst"), true);
        RB_InsertFirst->setChecked(first);
        RB_InsertLast->setChecked(!first);
        store.CloseKey();
    }
    QDialog::showEvent(event);
}

void TF_ProcComm::done(int result)
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    if (m_settingsRead)
        WriteWindowBounds(this, store, QStringLiteral("ProcComm"));
    store.WriteBool(QStringLiteral("ProcComm_InsertFirst"), RB_InsertFirst->isChecked());
    store.CloseKey();
    QDialog::done(result);
}

void TF_ProcComm::FillVST()
{
    for (TRecordTreeModel *model : {m_model1, m_model2})
        model->refresh();
    for (QTreeView *view : {VST1, VST2}) {
        view->clearSelection();
        view->expandAll();
    }
}

bool TF_ProcComm::VST1DragOver(const QMimeData *data, TTreeNode *target) const
{
    const TRecordTreeModel *source = TRecordTreeModel::sourceModel(data);
    if (!target || (source != m_model1 && source != m_model2))
        return false;
    if (GetNodeObjectAs<TGroup>(target))
        return true;
    const TRecord *mean = GetNodeObjectAs<TRecord>(target);
    return mean && mean->IsMeanValue;
}

bool TF_ProcComm::VST1DragDrop(const QMimeData *data, TTreeNode *target)
{
    if (!VST1DragOver(data, target))
        return false;
    // Nothing goes into a locked group.
    if (const TRecord *mean = GetNodeObjectAs<TRecord>(target);
        mean && mean->Group && mean->Group->Locked)
        return false;
    const QList<TTreeNode *> dragged = TRecordTreeModel::resolveDraggedNodes(data).nodes;
    TRecordTree &tree = PF->Project()->Tree();
    for (TRecordTreeModel *model : {m_model1, m_model2})
        model->beginTreeChange();
    const QList<TGroup *> rebuild =
        MoveNodesInto(tree, dragged, target, RB_InsertFirst->isChecked());
    // The record tree shows the moved nodes selected, and nothing else.
    QList<TTreeNode *> moved;
    for (TTreeNode *node : OutermostNodes(dragged)) {
        if (node != target && node->parent() == target)
            moved.append(node);
    }
    selectOnly(tree, moved);
    for (TRecordTreeModel *model : {m_model1, m_model2})
        model->endTreeChange();
    IRecordManager *manager = PF->recordManager();
    if (manager)
        manager->refreshTree();
    // The new order is saved with the project, and the means of the groups left and
    // entered follow.
    if (!moved.isEmpty() || !rebuild.isEmpty()) {
        TProjectChange change;
        change.showProgress = false;
        PF->projectChanged(change);
    }
    FillVST();
    return !rebuild.isEmpty();
}

void TF_ProcComm::A_CreateGroupExecute()
{
    QTreeView *view = VST2->hasFocus() ? VST2 : VST1;
    auto *model = static_cast<TRecordTreeModel *>(view->model());
    const QModelIndexList rows = view->selectionModel()->selectedRows(0);
    TTreeNode *node = rows.isEmpty() ? model->tree().root() : model->nodeOf(rows.first());
    if (node && !GroupOfNode(node) && node->parent())
        node = node->parent();
    for (TRecordTreeModel *m : {m_model1, m_model2})
        m->beginTreeChange();
    // As "Create group" of the record tree: the new group is its only selection.
    if (TTreeNode *created = CreateGroupNode(model->tree(), node))
        selectOnly(model->tree(), {created});
    for (TRecordTreeModel *m : {m_model1, m_model2})
        m->endTreeChange();
    if (IRecordManager *manager = PF->recordManager())
        manager->refreshTree();
    FillVST();
    PF->projectChanged();
}
