#pragma once

#include "storage/extregistry.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>
#include <functional>

// The cells of a list whose text does not fit: the text, in the font it is drawn in, is
// wider than the room the style leaves for it in its column (check box, icon, indentation
// and margins taken off), so the list cuts it with an ellipsis. Each entry names the
// column and the text. `bold` tells the cells drawn in bold. A text of several lines fits
// when its widest line does.
inline QStringList cutCells(const QTreeView *view,
                            const std::function<bool(const QModelIndex &)> &bold = {})
{
    QStringList cut;
    const QAbstractItemModel *model = view->model();
    QStyle *style = view->style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int iconSide = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    const std::function<void(const QModelIndex &)> visit = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            for (int c = 0; c < model->columnCount(parent); ++c) {
                if (view->isColumnHidden(c))
                    continue;
                const QModelIndex index = model->index(r, c, parent);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                QStyleOptionViewItem opt;
                opt.initFrom(view);
                opt.widget = view;
                opt.index = index;
                opt.rect = view->visualRect(index);
                opt.font = view->font();
                if (bold && bold(index))
                    opt.font.setBold(true);
                opt.fontMetrics = QFontMetrics(opt.font);
                opt.text = text;
                opt.features |= QStyleOptionViewItem::HasDisplay;
                if (index.data(Qt::DecorationRole).isValid()) {
                    opt.features |= QStyleOptionViewItem::HasDecoration;
                    opt.decorationSize =
                        view->iconSize().isValid() ? view->iconSize() : QSize(iconSide, iconSide);
                }
                if (index.data(Qt::CheckStateRole).isValid())
                    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
                const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
                // A text of several lines is as wide as its widest line.
                int width = 0;
                for (const QString &line : text.split(QLatin1Char('\n')))
                    width = std::max(width, opt.fontMetrics.horizontalAdvance(line));
                if (width > room.width() - 2 * margin)
                    cut.append(QStringLiteral("column %1: \"%2\"").arg(c).arg(text));
            }
            const QModelIndex first = model->index(r, 0, parent);
            if (model->hasChildren(first))
                visit(first);
        }
    };
    visit(QModelIndex());
    // The captions too.
    const QHeaderView *header = view->header();
    for (int c = 0; c < header->count(); ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal).toString().trimmed();
        if (header->isSectionHidden(c) || caption.isEmpty())
            continue;
        if (header->sectionSize(c) < header->sectionSizeHint(c))
            cut.append(QStringLiteral("caption %1: \"%2\"").arg(c).arg(caption));
    }
    return cut;
}

// Sets the column widths the lists keep under the given value names, as an earlier window
// left them: none (width 0), or `width` for each of the first `columns` columns.
inline void setKeptColumnWidths(const QStringList &prefixes, int width = 0, int columns = 0)
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    for (const QString &name : store.GetValueNames())
        for (const QString &prefix : prefixes)
            if (name.startsWith(prefix))
                store.DeleteValue(name);
    for (const QString &prefix : prefixes)
        for (int c = 0; width > 0 && c < columns; ++c)
            store.WriteInteger(prefix + QString::number(c), width);
    store.Flush();
}
