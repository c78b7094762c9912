#pragma once

#include "storage/recordcolumns.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TRecord;
class TRecordTree;
class TTreeNode;

// A list of records of a project's record tree (the group-mean check's members, the
// missing-ring editor's records): rows that copy nodes of the tree (each row shows the
// same record and the node's check box), with the 34 columns of the record tree and its
// shared texts, icons and order. The rows are copies, so the list never holds a node of
// the tree; it must be emptied before the tree frees records (the windows do that when
// the tree's model is reset), and `liveRecords` finds which rows still stand.
class TRecordNodeRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TRecordNodeRowsModel(QObject *parent = nullptr);
    ~TRecordNodeRowsModel() override;

    // The context of the tree the rows come from (project, tree, current group).
    void setContextSource(std::function<TRecordColumnContext()> source);
    // Asked before a row's check box changes (row, new state); false refuses it.
    void setCheckHandler(std::function<bool(int, bool)> handler);

    void clear();
    // Rows copied from the nodes, in their order.
    void setRows(const QList<const TTreeNode *> &nodes);
    int count() const { return int(m_rows.size()); }
    TRecord *recordAt(int row) const;
    // The serial of the tree node a row copies.
    std::uint64_t sourceSerial(int row) const;
    void setChecked(int row, bool checked);
    // Texts of a row as the record tree shows them.
    QString cellText(int row, int column) const;
    // The first two rows on backgrounds of their own (the group-mean check).
    void setHighlightFirstRows(bool on) { m_highlightFirstRows = on; }
    // Orders the rows by a column of the record tree, stably.
    void sortRows(int column, Qt::SortOrder order);
    // The records of the rows whose node still stands in the tree with the same record,
    // in row order.
    QList<TRecord *> liveRecords(const TRecordTree &tree) const;
    // Follows the item model of the tree the rows come from (null: none): before it is
    // reset (nodes may be freed then) the rows let go of their records; afterwards they
    // come back for the nodes that still stand, or `rebuild` makes them anew.
    void followTree(QAbstractItemModel *treeModel, std::function<const TRecordTree *()> tree,
                    std::function<void()> rebuild = {});

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        std::unique_ptr<TTreeNode> node; // shows the record; owns nothing
        std::uint64_t source = 0;
    };
    TRecordColumnContext context() const;

    std::function<TRecordColumnContext()> m_context;
    std::function<bool(int, bool)> m_check;
    std::unique_ptr<TTreeNode> m_root;
    std::vector<Row> m_rows;
    bool m_highlightFirstRows = false;
    QPointer<QAbstractItemModel> m_treeModel;
    std::vector<std::uint64_t> m_detached; // rows between a reset's start and end
};

// Draws the grey line along the top of the third row (the first two rows stand out on
// their own backgrounds) over the usual cells.
class TGroupCheckRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
