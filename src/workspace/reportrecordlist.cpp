#include "workspace/reportrecordlist.h"

#include "model/windowinterfaces.h"
#include "widgets/recordlistlook.h"
#include "widgets/recordlistview.h"
#include "workspace/projectwindow.h"

void CopyActiveTreeColumns(const std::function<TF_Project *()> &activeProject,
                           TRecordListView *list)
{
    const TF_Project *project = activeProject ? activeProject() : nullptr;
    const IRecordManager *manager = project ? project->recordManager() : nullptr;
    if (manager && list)
        CopyTreeColumns(manager->treeView(), list);
}
