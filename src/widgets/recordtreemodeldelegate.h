#pragma once

#include <QStyledItemDelegate>

// Paints the colour box of a record or group in the colour column of record trees (over a
// TRecordTreeModel) and record lists (over a TRecordListModel); every other cell is
// painted as usual.
class TRecordColourBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
