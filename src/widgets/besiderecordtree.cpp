#include "widgets/besiderecordtree.h"

#include "model/windowinterfaces.h"
#include "storage/extregistry.h"
#include "widgets/windowbounds.h"

#include <QRegion>
#include <QTreeView>

bool PlaceBesideRecordTree(QWidget *window, const IProjectWindow *project)
{
    const IRecordManager *manager = project ? project->recordManager() : nullptr;
    const QTreeView *tree = manager ? manager->treeView() : nullptr;
    if (!tree || !tree->isVisible())
        return false;
    // The part of the tree the user sees: a project window may be partly hidden.
    const QRect shown = tree->visibleRegion().boundingRect();
    if (shown.isEmpty())
        return false;
    PlaceBeside(window, QRect(tree->mapToGlobal(shown.topLeft()), shown.size()));
    return true;
}

void ReadWindowBoundsBesideTree(QWidget *window, TExtRegistry &store, const QString &prefix,
                                const IProjectWindow *project, QSize defaultSize)
{
    const TWindowBoundsNames names = TWindowBoundsNames::prefixed(prefix);
    const bool kept = store.ValueExists(names.left) && store.ValueExists(names.top);
    ReadWindowBounds(window, store, names, defaultSize);
    if (!kept)
        PlaceBesideRecordTree(window, project);
}
