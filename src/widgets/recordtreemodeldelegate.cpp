#include "widgets/recordtreemodeldelegate.h"

#include "model/wincolor.h"
#include "storage/recordcolumns.h"
#include "widgets/recordlistmodel.h"
#include "widgets/recordtreemodel.h"

#include <QPainter>

TRecordColourBoxDelegate::TRecordColourBoxDelegate(QObject *parent)
    : TRecordColourBoxDelegate(RecordColumn::Colour, {}, parent)
{
}

TRecordColourBoxDelegate::TRecordColourBoxDelegate(int colourColumn, NodeOfIndex nodeOf,
                                                   QObject *parent)
    : QStyledItemDelegate(parent), m_column(colourColumn), m_nodeOf(std::move(nodeOf))
{
}

void TRecordColourBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const TTreeNode *node = nullptr;
    if (m_nodeOf) {
        if (index.column() == m_column)
            node = m_nodeOf(index);
    } else if (const auto *tree = qobject_cast<const TRecordTreeModel *>(index.model())) {
        if (index.column() == m_column)
            node = tree->nodeOf(index);
    } else if (const auto *list = qobject_cast<const TRecordListModel *>(index.model())) {
        if (list->schemeColumn(index.column()) == RecordColumn::Colour)
            node = list->nodeAt(index.row());
    }
    if (!node)
        return;
    int color = -1;
    const QRect box = RecordTreeColourBox(node, option.rect, &color);
    if (box.isEmpty())
        return;
    painter->save();
    painter->setPen(Qt::black);
    painter->setBrush(wincolor::toQColor(color));
    // The frame is drawn on the box's edge pixels, as a frame rectangle is.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->restore();
}
