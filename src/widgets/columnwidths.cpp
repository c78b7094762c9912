#include "widgets/columnwidths.h"

#include "storage/extregistry.h"

#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace {

// What the view's own fit gives: the rows it shows (in their delegate's size) and the
// caption.
int contentWidth(const QTreeView *view, int column)
{
    const QAbstractItemView *items = view;
    return std::max(items->sizeHintForColumn(column), view->header()->sectionSizeHint(column));
}

} // namespace

void FitColumnsToContents(QTreeView *view, const QList<int> &keep, int maxWidth)
{
    QHeaderView *header = view->header();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c) || keep.contains(c))
            continue;
        header->resizeSection(c, std::min(contentWidth(view, c), maxWidth));
    }
}

void WidenColumnsToContents(QTreeView *view, const QList<int> &keep, int maxWidth)
{
    QHeaderView *header = view->header();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c) || keep.contains(c))
            continue;
        const int wanted = std::min(contentWidth(view, c), maxWidth);
        if (header->sectionSize(c) < wanted)
            header->resizeSection(c, wanted);
    }
}

bool ReadColumnWidths(QTreeView *view, TExtRegistry &store, const QString &prefix)
{
    bool any = false;
    for (int c = 0; c < view->header()->count(); ++c) {
        const QString name = prefix + QString::number(c);
        if (!store.ValueExists(name))
            continue;
        any = true;
        const int width = store.ReadInteger(name, view->columnWidth(c));
        // A damaged or empty width leaves the column as it is.
        if (width > 0 && width <= 4000)
            view->setColumnWidth(c, width);
    }
    return any;
}

void WriteColumnWidths(const QTreeView *view, TExtRegistry &store, const QString &prefix)
{
    for (int c = 0; c < view->header()->count(); ++c)
        store.WriteInteger(prefix + QString::number(c), view->columnWidth(c));
}
