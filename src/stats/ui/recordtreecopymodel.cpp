/*
 * Keeps a private copy of the project's record tree for display. `copyTree` clones the nodes under
 * `tree().root()` into `m_root`, with each copy pointing at the same object, and records the
 * objects then in the tree in `m_live`. `followSource` ties that set to the source model's resets:
 * when a reset starts, the set is cleared so no row reads its object; when it ends, the set is
 * rebuilt and rows whose objects have gone are removed. `takeRows` is the one removal path, used
 * both for dead rows and for `removeObject`.
 */
#include "stats/ui/recordtreecopymodel.h"

#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"

#include <QTreeView>

namespace {

// Recursively appends a copy of each child of `from` to `to`, in order, keeping its object and
// check-box state. With `withoutMembers`, a node that has a check box and is checked is skipped,
// and so is everything below it, because the recursion never reaches it.
void copyChildren(TTreeNode *to, const TTreeNode *from, bool withoutMembers)
{
    for (const auto &child : from->children()) {
        if (withoutMembers && child->hasCheckBox && child->checked)
            continue;
        TTreeNode *copy = to->addChild();
        SetNodeObject(copy, GetNodeObject(child.get()));
        copy->hasCheckBox = child->hasCheckBox;
        copy->checked = child->checked;
        copyChildren(copy, child.get(), withoutMembers);
    }
}

// Depth-first pre-order walk: each row is visited before its children, so a parent's index always
// comes before its descendants' indexes in the visit order.
void visitRows(const TRecordTreeCopyModel &model, const QModelIndex &parent,
               const std::function<void(const QModelIndex &)> &visit)
{
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex index = model.index(r, 0, parent);
        visit(index);
        visitRows(model, index, visit);
    }
}

} // namespace

TRecordTreeCopyModel::TRecordTreeCopyModel(TProject *project, QObject *parent)
    : TRecordTreeModel(project, parent)
{
}

TRecordTreeCopyModel::~TRecordTreeCopyModel() = default;

void TRecordTreeCopyModel::copyTree(bool withoutMembers)
{
    // The reset brackets the replacement of `m_root`, so views drop their indexes into the old
    // nodes before the assignment frees them.
    beginResetModel();
    m_root = std::make_unique<TTreeNode>();
    const TTreeNode *source = tree().root();
    SetNodeObject(m_root.get(), GetNodeObject(source));
    copyChildren(m_root.get(), source, withoutMembers);
    // The live set is taken right after the copy, so every row just created counts as alive.
    takeLiveObjects();
    endResetModel();
}

void TRecordTreeCopyModel::takeLiveObjects()
{
    // Pointers only: nothing is read from an object that may have gone.
    m_live.clear();
    // The root's object is inserted on its own, next to the objects of the nodes that
    // `forEachNode` visits.
    m_live.insert(GetNodeObject(tree().root()));
    tree().forEachNode([this](TTreeNode *n) {
        m_live.insert(GetNodeObject(n));
        return true;
    });
}

bool TRecordTreeCopyModel::alive(const TTreeNode *node) const
{
    // A null node is never alive. While `m_live` is empty (between the start and end of a source
    // reset) no node is alive, so `data` returns nothing and `recordAt` returns null.
    return node && m_live.contains(GetNodeObject(node));
}

void TRecordTreeCopyModel::followSource(QAbstractItemModel *source)
{
    // Only this object's connections to the previous source are cut, so at most one pair of reset
    // handlers is active. `m_source` is a `QPointer`, so a source that has been destroyed reads as
    // null and is skipped.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (!source)
        return;
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Until the change ends every object may be gone: the rows show nothing meanwhile.
        m_live.clear();
    });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        takeLiveObjects();
        dropDeadRows();
    });
}

void TRecordTreeCopyModel::takeRows(const QList<QPersistentModelIndex> &rows)
{
    // The last first: a row below another that goes is gone with it.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const QModelIndex index = rows[i];
        TTreeNode *node = nodeOf(index);
        // Rows whose node is null, or whose node has no parent, are skipped, so the root node is
        // never taken out.
        if (!node || !node->parent())
            continue;
        // The begin/end pair around `takeChild` keeps attached views and the other persistent
        // indexes in step with the removal.
        beginRemoveRows(index.parent(), index.row(), index.row());
        node->parent()->takeChild(index.row());
        endRemoveRows();
    }
}

void TRecordTreeCopyModel::dropDeadRows()
{
    QList<QPersistentModelIndex> dead;
    // Dead rows are gathered first and removed afterwards. Removing them while `visitRows` walks
    // the tree would shift the rows it is iterating over. The persistent indexes follow the shifts
    // caused by earlier removals.
    forEachRow([&](const QModelIndex &index) {
        if (!alive(nodeOf(index)))
            dead.append(index);
    });
    takeRows(dead);
    // The rows that stay show their objects again.
    forEachRow([this](const QModelIndex &index) {
        // Every remaining row is signalled across all record columns, because between the two
        // reset signals `data` returned nothing for them.
        emit dataChanged(index, index.siblingAtColumn(RecordColumn::Count - 1));
    });
    if (m_root)
        emit dataChanged(index(0, 0), index(0, RecordColumn::Count - 1));
}

TRecord *TRecordTreeCopyModel::recordAt(const QModelIndex &index) const
{
    const TTreeNode *node = nodeOf(index);
    // An object is dereferenced only for nodes still in the live set.
    return alive(node) ? GetNodeObjectAs<TRecord>(node) : nullptr;
}

void TRecordTreeCopyModel::forEachRow(const std::function<void(const QModelIndex &)> &visit,
                                      const QModelIndex &under) const
{
    visitRows(*this, under, visit);
}

void TRecordTreeCopyModel::removeObject(const TObject *object)
{
    if (!object)
        return;
    QList<QPersistentModelIndex> doomed;
    forEachRow([&](const QModelIndex &index) {
        if (GetNodeObject(nodeOf(index)) == object)
            doomed.append(index);
    });
    takeRows(doomed);
    // Once the object is out of `m_live`, `alive` reports false for any row still showing it.
    m_live.remove(object);
}

bool TRecordTreeCopyModel::expandable(const QModelIndex &index) const
{
    const TRecord *r = recordAt(index);
    // A row stays closed only when its record is a mean value whose group exists and is locked.
    // Rows without a record, including dead ones, may be opened.
    return !(r && r->IsMeanValue && r->Group && r->Group->Locked);
}

void TRecordTreeCopyModel::expandInView(QTreeView *view) const
{
    forEachRow([&](const QModelIndex &index) {
        if (expandable(index))
            view->expand(index);
    });
}

void TRecordTreeCopyModel::keepClosedInView(QTreeView *view) const
{
    connect(view, &QTreeView::expanded, this, [this, view](const QModelIndex &index) {
        // Only this model's indexes are tested, because the view may be showing another model by
        // the time the signal fires.
        if (index.model() == this && !expandable(index))
            view->collapse(index);
    });
}

QVariant TRecordTreeCopyModel::data(const QModelIndex &index, int role) const
{
    if (!alive(nodeOf(index)))
        return {};
    return TRecordTreeModel::data(index, role);
}

Qt::ItemFlags TRecordTreeCopyModel::flags(const QModelIndex &index) const
{
    // No editable, checkable or drag flags are given, so check boxes only show and rows cannot be
    // moved.
    if (!nodeOf(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TRecordTreeCopyModel::sort(int column, Qt::SortOrder order)
{
    // The comparison reads the objects: not while a change of the tree may have freed some.
    if (m_live.isEmpty())
        return;
    // The choice of the sort among the current group's records alone is the record tree's.
    sortByColumn(column, order, true);
}
