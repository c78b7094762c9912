#pragma once

#include "widgets/recordtreemodel.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QTreeView;
class TObject;
class TRecord;

// A copy of a project's record tree for choosing records (MultiSync): its own nodes, in an
// order of its own, showing the tree's records and groups with the record tree's 34
// columns, texts, icons and check boxes. Nothing here changes the project: check boxes
// only show, rows do not drag, and sorting reorders the copy alone.
//
// The copy holds plain pointers to the tree's objects. It follows the item model of the
// project's tree, which is reset around every change that frees nodes: from the start of
// such a change it reads none of its objects, and at its end it lets go of the rows whose
// objects have left the tree.
class TRecordTreeCopyModel : public TRecordTreeModel
{
    Q_OBJECT
public:
    explicit TRecordTreeCopyModel(TProject *project, QObject *parent = nullptr);
    ~TRecordTreeCopyModel() override;

    // Copies the project's tree anew; members of a dynamic mean value (checked nodes) are
    // left out with `withoutMembers`.
    void copyTree(bool withoutMembers);
    // The item model of the project's tree (null: none to follow).
    void followSource(QAbstractItemModel *source);
    TRecord *recordAt(const QModelIndex &index) const;
    // Visits the first-column index of every row below `under` (of all rows when it is
    // invalid) in tree order.
    void forEachRow(const std::function<void(const QModelIndex &)> &visit,
                    const QModelIndex &under = {}) const;
    // Takes every row showing the object out of the copy (with what hangs below it).
    void removeObject(const TObject *object);
    // The mean value of a locked group stays closed, as in the record tree.
    bool expandable(const QModelIndex &index) const;
    // Opens every row of the view that may be opened.
    void expandInView(QTreeView *view) const;
    // Closes again what the user opens of the rows that may not be opened.
    void keepClosedInView(QTreeView *view) const;

    TTreeNode *shownRoot() const override { return m_root.get(); }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Sorts the siblings of every level by a record-tree column (all groups alike).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // The node's object is still one of the tree's.
    bool alive(const TTreeNode *node) const;
    void takeLiveObjects();
    void dropDeadRows();
    // Takes the rows (in tree order) out of the copy.
    void takeRows(const QList<QPersistentModelIndex> &rows);

    std::unique_ptr<TTreeNode> m_root;
    QSet<const TObject *> m_live;
    QPointer<QAbstractItemModel> m_source;
};
