#pragma once

#include <QStyledItemDelegate>

#include <functional>

class TTreeNode;

// Paints the colour box of a record or group in the colour column of record trees (over a
// TRecordTreeModel) and record lists (over a TRecordListModel); every other cell is
// painted as usual. Lists of another model name the column and how a row finds its node.
class TRecordColourBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using NodeOfIndex = std::function<const TTreeNode *(const QModelIndex &)>;

    explicit TRecordColourBoxDelegate(QObject *parent = nullptr);
    TRecordColourBoxDelegate(int colourColumn, NodeOfIndex nodeOf, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    int m_column;
    NodeOfIndex m_nodeOf;
};
