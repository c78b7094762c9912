#include "exchange/ui/foldertreeview.h"

#include "exchange/ui/foldertreemodel.h"

TFolderTreeView::TFolderTreeView(QWidget *parent) : QTreeView(parent)
{
    m_folders = new TFolderTreeModel(this);
    setModel(m_folders);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    connect(this, &QTreeView::expanded, this, &TFolderTreeView::opened);
    connect(this, &QTreeView::collapsed, this, &TFolderTreeView::closed);
}

void TFolderTreeView::browseTo(const QString &path)
{
    const QModelIndex index = m_folders->index(path);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    expand(index);
    // At the top, so that what the folder holds shows below it.
    scrollTo(index, QAbstractItemView::PositionAtTop);
}

void TFolderTreeView::opened(const QModelIndex &folder)
{
    // A folder below a closed one shows nothing and is not watched; opening the folder
    // above shows it again.
    for (QModelIndex p = folder.parent(); p.isValid(); p = p.parent()) {
        if (!isExpanded(p))
            return;
    }
    m_folders->setWatched(folder, true);
    for (const QModelIndex &below : m_folders->listedFolders(folder)) {
        if (below == folder || !isExpanded(below))
            continue;
        bool shown = true;
        for (QModelIndex p = below.parent(); p.isValid() && p != folder && shown; p = p.parent())
            shown = isExpanded(p);
        if (shown)
            m_folders->setWatched(below, true);
    }
}

void TFolderTreeView::closed(const QModelIndex &folder)
{
    for (const QModelIndex &below : m_folders->listedFolders(folder))
        m_folders->setWatched(below, false);
}
