#include "widgets/recordtreemodeldelegate.h"

#include "model/wincolor.h"
#include "storage/recordcolumns.h"
#include "widgets/recordtreemodel.h"

#include <QPainter>

void TRecordColourBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != RecordColumn::Colour)
        return;
    const auto *model = qobject_cast<const TRecordTreeModel *>(index.model());
    if (!model)
        return;
    int color = -1;
    const QRect box = RecordTreeColourBox(model->nodeOf(index), option.rect, &color);
    if (box.isEmpty())
        return;
    painter->save();
    painter->setPen(Qt::black);
    painter->setBrush(wincolor::toQColor(color));
    // The frame is drawn on the box's edge pixels, as a frame rectangle is.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->restore();
}
