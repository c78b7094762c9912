#include "exchange/ui/foldertreeview.h"

#include "exchange/ui/foldertreemodel.h"

#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QSplitter>

#include <algorithm>

TFolderTreeView::TFolderTreeView(QWidget *parent) : QTreeView(parent)
{
    m_folders = new TFolderTreeModel(this);
    setModel(m_folders);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    // Deep folders scroll sideways rather than lose their names off the right edge.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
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
    // At the top, so that what the folder holds shows below it, and from its own level on.
    scrollTo(index, QAbstractItemView::PositionAtTop);
    const int left = visualRect(index).left() - indentation();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + std::max(0, left));
}

void PlaceFolderPanel(QSplitter *splitter, int storedWidth)
{
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    if (QLayout *layout = splitter->window()->layout())
        layout->activate();
    const int total = std::max(splitter->width() - splitter->handleWidth(), 100);
    const int folders = storedWidth >= 0 ? storedWidth : std::max(200, total / 3);
    const int first = std::clamp(folders, 50, std::max(50, total - 50));
    splitter->setSizes({first, std::max(50, total - first)});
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
