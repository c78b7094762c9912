#include "exchange/ui/exportplacement.h"

#include "widgets/besiderecordtree.h"
#include "widgets/windowbounds.h"

void ReadExportWindowBounds(QWidget *window, TExtRegistry &store, const QString &prefix,
                            IProjectWindow *project)
{
    ReadWindowBoundsBesideTree(window, store, TWindowBoundsNames::prefixed(prefix), project);
}
