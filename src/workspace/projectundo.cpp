#include "workspace/projectundo.h"

#include "base/questions.h"
#include "model/group.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "stats/referencesample.h"
#include "stats/ui/monitoringwindow.h"
#include "widgets/recordtreemodel.h"
#include "widgets/sharedwindows.h"
#include "workspace/clipboardwindow.h"
#include "workspace/editnotes.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "workspace/searchrecordswindow.h"

void KeepUndo(TF_Project &window)
{
    if (window.Undo)
        window.Undo->CopyAll(window.Project());
}

bool CanUndo(const TF_Project &window)
{
    return window.Undo && window.Undo->ClipboardHasData();
}

bool UndoProject(TF_Project &window)
{
    TF_RecordManager *recMan = window.RecMan;
    if (!CanUndo(window) || !recMan)
        return false;
    if (window.HasOpenEditors && window.HasOpenEditors()) {
        Questions().warning(QStringLiteral("Please close all editor windows before proceeding!"));
        return false;
    }
    TProject *project = window.Project();
    // The windows that hold records of the present tree let go of them first.
    if (project->Sample) {
        window.syncClearSample();
        ClearProjectSample(*project, window, false);
    }
    if (project->Reference) {
        window.syncClearReference();
        ClearProjectReference(*project, window);
    }
    if (auto *notes = SharedWindow<TF_EditNotes>(QStringLiteral("F_EditNotes")))
        notes->EditObject(nullptr, nullptr);

    recMan->model()->beginTreeChange();
    window.ClearProject();
    window.Undo->Paste(project, nullptr, true);
    recMan->model()->endTreeChange();
    recMan->UpdateNodes();
    recMan->refreshTree();
    // The buffer keeps the groups without their mean values: they are built anew, as after
    // loading a project, but the tree keeps the ticks, tick boxes and expansion it came
    // back with.
    recMan->RefreshMeanvaluesKeepingNodes(true);
    recMan->selectNodes({project->Tree().root()}, true);
    if (auto *notes = SharedWindow<TF_EditNotes>(QStringLiteral("F_EditNotes")))
        notes->EditObject(&window);
    window.announceTreeChange();
    if (TF_SearchRecords *search = ExistingSearchRecordsWindow(); search && search->isVisible())
        search->UpdateResultList();
    if (TF_Monitoring *monitor = ExistingMonitoringWindow())
        monitor->ProjectChanged(&window);
    window.projectChanged();
    return true;
}
