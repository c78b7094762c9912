#include "workspace/ringtabledelegate.h"

#include "model/dendrodata.h"
#include "workspace/ringtablemodel.h"

#include <QPainter>

TRingTableDelegate::TRingTableDelegate(TRingTableModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

void TRingTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const TDendroData *d = m_model->version();
    if (!d)
        return;
    const int row = index.row();
    const QRect r = option.rect;
    painter->save();
    painter->setPen(QPen(Qt::red, 1));
    if (d->UseMarker && d->FirstValidRing() > 0 && row == d->FirstValidRing())
        painter->drawLine(r.topLeft(), r.topRight());
    if (d->UseMarker && d->LastValidRing() > 0 && row == d->LastValidRing())
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (row == m_model->firstSapwoodRing()) {
        painter->drawLine(r.topLeft(), r.topRight());
        if (index.column() == 0) {
            QFont font = painter->font();
            font.setPointSize(6);
            painter->setFont(font);
            painter->drawText(r.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                              QStringLiteral("\u25bc"));
        }
    }
    painter->restore();
}
