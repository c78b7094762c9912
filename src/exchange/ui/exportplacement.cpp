#include "exchange/ui/exportplacement.h"

#include "model/windowinterfaces.h"
#include "storage/extregistry.h"
#include "widgets/windowbounds.h"

#include <QRegion>
#include <QTreeView>

void ReadExportWindowBounds(QWidget *window, TExtRegistry &store, const QString &prefix,
                            IProjectWindow *project)
{
    const TWindowBoundsNames names = TWindowBoundsNames::prefixed(prefix);
    const bool kept = store.ValueExists(names.left) && store.ValueExists(names.top);
    ReadWindowBounds(window, store, names);
    if (kept || !project || !project->recordManager())
        return;
    const QTreeView *tree = project->recordManager()->treeView();
    if (!tree || !tree->isVisible())
        return;
    // The part of the tree the user sees: a project window may be partly hidden.
    const QRect shown = tree->visibleRegion().boundingRect();
    if (!shown.isEmpty())
        PlaceBeside(window, QRect(tree->mapToGlobal(shown.topLeft()), shown.size()));
}
