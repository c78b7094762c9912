#include "stats/ui/syncresultdelegate.h"

#include "model/globals.h"
#include "model/wincolor.h"

#include <QPainter>

TSyncResultDelegate::TSyncResultDelegate(bool firstList, QObject *parent)
    : QStyledItemDelegate(parent), m_firstList(firstList)
{
}

void TSyncResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const TGlobalSettings &s = Globals().Settings;
    const int row = index.data(ResultRowRole).isValid() ? index.data(ResultRowRole).toInt() : -1;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (row >= 0 && row % 2 == 0 && !selected)
        painter->fillRect(option.rect, QColor(238, 255, 238));
    const QVariant fraction = index.data(BarFractionRole);
    if (m_firstList && s.TestHighLighting && fraction.isValid() && !selected) {
        const double f = std::clamp(fraction.toDouble(), 0.0, 1.0);
        QRect bar = option.rect.adjusted(1, 2, -1, -2);
        bar.setWidth(int(bar.width() * f));
        painter->fillRect(bar, QColor(255, 233, 187));
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (selected && m_firstList)
        opt.palette.setColor(QPalette::HighlightedText,
                             wincolor::toQColor(s.VSTSelectionFontColor));
    if (highlighted(index, selected)) {
        const QColor highlight = wincolor::toQColor(s.VSTHighlightColor);
        opt.font.setBold(true);
        opt.palette.setColor(QPalette::Text, highlight);
        if (m_firstList || index.column() == QualityColumn)
            opt.palette.setColor(QPalette::HighlightedText, highlight);
    }
    // The background is ours; the style draws the text (and the selection).
    opt.backgroundBrush = Qt::NoBrush;
    QStyledItemDelegate::paint(painter, opt, index);
}

bool TSyncResultDelegate::highlighted(const QModelIndex &index, bool selected) const
{
    if (!index.data(PassesRole).toBool())
        return false;
    // The marks of a position that several tests find best, whatever the colouring of the
    // values; the values only when the results are coloured, in the second list only in
    // rows not selected.
    if (!m_firstList && index.column() == QualityColumn)
        return true;
    return Globals().Settings.ColorSyncResult && (m_firstList || !selected);
}

QSize TSyncResultDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    if (!highlighted(index, false))
        return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem bold = option;
    bold.font.setBold(true);
    bold.fontMetrics = QFontMetrics(bold.font);
    return QStyledItemDelegate::sizeHint(bold, index);
}
