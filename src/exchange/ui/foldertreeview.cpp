#include "exchange/ui/foldertreeview.h"

#include "exchange/ui/foldertreemodel.h"
#include "widgets/windowbounds.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>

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
    m_typingPause = new QTimer(this);
    m_typingPause->setSingleShot(true);
    connect(m_typingPause, &QTimer::timeout, this, &TFolderTreeView::settleTyping);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFolderTreeView::selectionChangedHere);
}

void TFolderTreeView::keyboardSearch(const QString &search)
{
    m_searching = true;
    QTreeView::keyboardSearch(search);
    m_searching = false;
    m_typingPause->start(QApplication::keyboardInputInterval());
}

void TFolderTreeView::selectionChangedHere()
{
    if (m_searching) {
        m_typedSelection = true;
        return;
    }
    // A click or an arrow key after typing: what it chose is reported now, and the pause
    // has nothing left to report.
    m_typedSelection = false;
    emit selectionSettled();
}

void TFolderTreeView::settleTyping()
{
    m_typingPause->stop();
    if (!m_typedSelection)
        return;
    m_typedSelection = false;
    emit selectionSettled();
}

void TFolderTreeView::browseTo(const QString &path)
{
    // Making it current opens the folders above it, and opening lists them anew: rows that
    // went from them meanwhile move this one, so its place is followed, not kept.
    const QPersistentModelIndex index = m_folders->index(path);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    expand(index);
    // At the top, so that what the folder holds shows below it.
    scrollTo(index, QAbstractItemView::PositionAtTop);
    fitSideways();
}

void TFolderTreeView::fitSideways()
{
    // Sideways only as far as the names of the current folder and its entries need, never
    // past the folder's own level, so that the names of the folders above stay whole where
    // there is room.
    QScrollBar *sideways = horizontalScrollBar();
    sideways->setValue(0);
    const QModelIndex folder = currentIndex().siblingAtColumn(0);
    if (!folder.isValid())
        return;
    const int end = currentFolderNamesEnd();
    const int level = visualRect(folder).left() - indentation();
    const int shift = std::min(end - viewport()->width(), level);
    if (shift > 0)
        sideways->setValue(shift);
}

int TFolderTreeView::nameEnd(const QModelIndex &index) const
{
    return visualRect(index).left() + sizeHintForIndex(index).width();
}

int TFolderTreeView::currentFolderNamesEnd() const
{
    const QModelIndex folder = currentIndex().siblingAtColumn(0);
    if (!folder.isValid())
        return 0;
    int end = nameEnd(folder);
    if (isExpanded(folder)) {
        // A folder of thousands of files is judged by its first rows.
        const int rows = std::min(m_folders->rowCount(folder), 500);
        for (int r = 0; r < rows; ++r)
            end = std::max(end, nameEnd(m_folders->index(r, 0, folder)));
    }
    return end;
}

int TFolderTreeView::widthForCurrentFolder() const
{
    if (!currentIndex().isValid())
        return 0;
    const int end = currentFolderNamesEnd();
    const int scrollBar =
        verticalScrollBar()->isVisible() ? 0 : verticalScrollBar()->sizeHint().width();
    return end + width() - viewport()->width() + scrollBar;
}

void TFolderTreeView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QScrollBar *sideways = horizontalScrollBar();
    const int kept = sideways->value();
    QTreeView::scrollTo(index, hint);
    sideways->setValue(kept);
    if (!index.isValid())
        return;
    const QModelIndex name = index.siblingAtColumn(0);
    const int start = visualRect(name).left();
    // The name's end in sight, and its start before that when both do not fit.
    int shift = std::max(0, nameEnd(name) - viewport()->width());
    if (start - shift < 0)
        shift = start;
    sideways->setValue(sideways->value() + shift);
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

void FitFolderPanel(QSplitter *splitter, TFolderTreeView *tree)
{
    const QList<int> sizes = splitter->sizes();
    if (sizes.size() < 2)
        return;
    // Measured unscrolled; the tree finds its place sideways again once it has its new width
    // (a window being shown gets it only after its show event).
    tree->horizontalScrollBar()->setValue(0);
    const auto refit = qScopeGuard([tree] {
        tree->fitSideways();
        QTimer::singleShot(0, tree, [tree] { tree->fitSideways(); });
    });
    const int wanted = sizes[0] + tree->widthForCurrentFolder() - tree->width();
    if (wanted <= sizes[0])
        return;
    // Where the other pane cannot give the room, the window grows, as far as its screen lets it.
    const QWidget *rest = splitter->widget(1);
    const int restMinimum = std::max(rest->minimumSizeHint().width(), rest->minimumWidth());
    const int missing = wanted + restMinimum - (sizes[0] + sizes[1]);
    QWidget *window = splitter->window();
    if (missing > 0 && window->screen()) {
        const int room =
            window->screen()->availableGeometry().width() - window->frameGeometry().width();
        if (const int grow = std::min(missing, room); grow > 0) {
            window->resize(window->width() + grow, window->height());
            ClampWindowToScreen(window);
        }
    }
    const QList<int> now = splitter->sizes();
    const int total = now.value(0) + now.value(1);
    const int first = std::min(wanted, total / 2);
    if (first > now.value(0))
        splitter->setSizes({first, total - first});
}
