#include "workspace/reportrecordlist.h"

#include "widgets/recordlistlook.h"
#include "widgets/recordlistview.h"
#include "workspace/projectwindow.h"

void CopyActiveTreeColumns(const std::function<TF_Project *()> &activeProject,
                           TRecordListView *list)
{
    if (list)
        CopyTreeColumns(activeProject ? activeProject() : nullptr, list);
}
