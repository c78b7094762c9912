#pragma once

#include <QStyledItemDelegate>

class TRingTableModel;

// Paints the ring table's boundaries over the cells: a red line where the valid-ring range
// begins and ends, and a red line with a small "▼" at the top of the first sapwood ring.
class TRingTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TRingTableDelegate(TRingTableModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    TRingTableModel *m_model;
};
