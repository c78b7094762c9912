#pragma once

#include "storage/recordcolumns.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>

#include <functional>

class TGroup;
class TProject;
class TRecordTree;
class TTreeNode;
class QMimeData;

// The item model of a project's record tree: one row per tree node (the project node is
// the only top-level row), the 34 columns of the shared column scheme. The nodes stay in
// the core tree; the model only looks at them, so that the tree's order is the one the
// project file and the drawing see. A node's check box lives in column 1.
class TRecordTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // Carries the node of an index for views and delegates.
    static constexpr int NodeRole = Qt::UserRole + 1;
    static constexpr int CheckBoxColumn = RecordColumn::Object;

    explicit TRecordTreeModel(TProject *project, QObject *parent = nullptr);
    ~TRecordTreeModel() override;

    // Drags of records out of a record tree carry this type: the model's run-wide number
    // and the serials of the dragged nodes, never pointers.
    static QString recordsMimeType();
    // Number of this model among the record trees of the run.
    quint64 treeId() const { return m_treeId; }

    // What a drag of records still names when it is dropped: the model it came from (null
    // when that window has gone) and the dragged nodes still in its tree, in tree order.
    struct TDraggedNodes
    {
        QPointer<TRecordTreeModel> model;
        QList<TTreeNode *> nodes;
    };
    static bool carriesRecords(const QMimeData *data);
    static TDraggedNodes resolveDraggedNodes(const QMimeData *data);
    // The model a drag of record nodes comes from, without resolving its nodes.
    static TRecordTreeModel *sourceModel(const QMimeData *data);

    TProject *project() const { return m_project; }
    TRecordTree &tree() const;
    // The node of the model's one top-level row: the tree's project node, or the root of a
    // copy of the tree that a model of its own shows.
    virtual TTreeNode *shownRoot() const;

    // The group the icons and the sort treat as the current one.
    void setCurrentGroupSource(std::function<const TGroup *()> source);
    // While the group-mean check sorts its list through this tree: its group, whose
    // children alone are sorted (null: none).
    void setCheckWindowGroup(const TGroup *group) { m_checkWindowGroup = group; }
    // Asked before a check box changes; false refuses the change.
    void setCheckGate(std::function<bool(TTreeNode *)> gate);
    // Drops onto the tree: `accept` says whether a drop onto a node (null: no node) is
    // taken, `drop` carries it out. Without them nothing is dropped.
    void setDropHandlers(std::function<bool(const QMimeData *, TTreeNode *)> accept,
                         std::function<bool(const QMimeData *, TTreeNode *)> drop);
    // Further kinds of drags (besides record nodes) that the drop handlers look at.
    void setExtraDropTypes(const QStringList &types) { m_extraDropTypes = types; }

    // The hint of a cell (empty: none).
    void setHintSource(std::function<QString(const TTreeNode *, int)> source);

    // Around changes that take nodes out of the tree or free them: views forget every
    // index first.
    void beginTreeChange();
    void endTreeChange();

    TTreeNode *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const TTreeNode *node, int column = 0) const;

    // After nodes were added, taken out or moved in the core tree.
    void refresh();
    // After a node's object or state changed (a group shown through its mean value now).
    void refreshNode(const TTreeNode *node);
    // The node and every node above it.
    void refreshUpward(const TTreeNode *node);

    // Sorts the children of every node by a column, in the core tree itself. With
    // allGroups false the settings decide which siblings take part (only the current
    // group's by default); the others keep their order.
    void sortByColumn(int column, Qt::SortOrder order, bool allGroups = false);

    TRecordColumnContext columnContext() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // The captions of the columns (15 to 20 from the additional column names).
    static QString columnCaption(int column);
    // Years and counts stand right-aligned.
    static bool isRightAligned(int column);

signals:
    // A check box was changed by the user (through setData).
    void nodeChecked(TTreeNode *node);

private:
    TProject *m_project;
    std::function<const TGroup *()> m_currentGroup;
    const TGroup *m_checkWindowGroup = nullptr;
    std::function<bool(TTreeNode *)> m_checkGate;
    std::function<bool(const QMimeData *, TTreeNode *)> m_acceptDrop;
    std::function<bool(const QMimeData *, TTreeNode *)> m_drop;
    std::function<QString(const TTreeNode *, int)> m_hint;
    TTreeNode *dropTarget(int row, const QModelIndex &parent) const;
    QVariant cellLook(const TTreeNode *node, int column, int role) const;
    quint64 m_treeId = 0;
    QStringList m_extraDropTypes;
};
