#include "shell/projectsubwindow.h"

#include "widgets/toolwindowkeys.h"

bool TProjectSubWindow::focusNextPrevChild(bool next)
{
    if (leave && TabLeaves(this, next) && leave(next))
        return true;
    return QMdiSubWindow::focusNextPrevChild(next);
}
