// The record manager's small dialogs: moving records in time and into a group, sorting,
// the version control and the quality flag.
#include "workspace/recordmanager.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordmove.h"
#include "model/recordtree.h"
#include "model/treenode.h"
#include "model/versioncontrol.h"
#include "stats/referencesample.h"
#include "widgets/dialogparent.h"
#include "widgets/selectgroup.h"
#include "widgets/sharedwindows.h"
#include "workspace/recordmanagerhost.h"
#include "workspace/smallrecorddialogs.h"
#include "workspace/sortdialog.h"
#include "workspace/versioncontrolwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTreeView>

// Runs a dialog modally and returns its result. When the ExecDialog hook is set, the hook alone
// decides the result, and PrepareDialog and exec are skipped.
int TF_RecordManager::execDialog(QDialog *dialog)
{
    if (ExecDialog)
        return ExecDialog(dialog);
    PrepareDialog(dialog);
    return dialog->exec();
}

void TF_RecordManager::A_MoveRecordsExecute()
{
    IProjectWindow *pw = projectWindow();
    const QList<TTreeNode *> selection = selectedNodes();
    if (!pw || selection.isEmpty())
        return;
    for (TTreeNode *node : selection) {
        TRecord *r = GetNodeObjectAs<TRecord>(node);
        if (!r)
            continue;
        // Only the first selected record that is the project's sample leads to a question.
        // Declining aborts the whole move before the dialog opens. Accepting clears the sample and
        // ends the scan.
        if (r == m_project->Sample) {
            if (!Questions().confirm(
                    QStringLiteral("Record %1 is currently selected as sample and cannot be "
                                   "moved.\r\nReset sample and continue?")
                        .arg(r->Keycode)))
                return;
            ClearProjectSample(*m_project, *pw, true);
            break;
        }
    }
    TF_MoveRecords dialog(DialogParent(this));
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    // The selection was captured before the dialog ran, so non-record nodes are filtered out again
    // here.
    QList<TRecord *> records;
    for (TTreeNode *node : selection) {
        if (TRecord *r = GetNodeObjectAs<TRecord>(node))
            records.append(r);
    }
    // The spin box's value is the shift handed to MoveRecordsBy, together with the year-zero
    // setting. The tree is then resorted by date so that its order follows the moved records.
    MoveRecordsBy(*m_project, records, dialog.SE_Move->value(), Globals().Settings.UseYearZero);
    resortByDate();
    projectChanged();
}

void TF_RecordManager::A_MoveToGroupExecute()
{
    IProjectWindow *pw = projectWindow();
    if (!pw)
        return;
    TF_SelGroup dialog(pw, DialogParent(this));
    if (execDialog(&dialog) != QDialog::Accepted || !dialog.SelectedGroup)
        return;
    TGroup *group = dialog.SelectedGroup;
    // The dialog's confirm box adds a yes/no question, and anything but Yes cancels. Unticking
    // "Ask again" clears the box and saves it with WriteToRegistry, so later moves go ahead
    // without the question.
    if (dialog.CB_Confirm->isChecked()) {
        const TCheckedAnswer answer = Questions().askYesNoWithCheckBox(
            QStringLiteral("DORVA5"),
            QStringLiteral("Move selected items to group %1?").arg(group->Name),
            QStringLiteral("Ask again"));
        if (answer.result != TModalResult::Yes)
            return;
        if (!answer.checked) {
            dialog.CB_Confirm->setChecked(false);
            dialog.WriteToRegistry();
        }
    }
    MoveToGroup(group);
}

void TF_RecordManager::A_SortExecute()
{
    // The sort dialog works on the manager it is given, so its result is not needed here.
    TF_Sort dialog(this, DialogParent(this));
    execDialog(&dialog);
}

void TF_RecordManager::A_VersionControlExecute()
{
    IProjectWindow *pw = projectWindow();
    const QList<TTreeNode *> selection = selectedNodes();
    // Only the first selected node counts, and it must be a record.
    TRecord *record = selection.isEmpty() ? nullptr : GetNodeObjectAs<TRecord>(selection.first());
    if (!pw || !record)
        return;
    // The editor holds the versions while it is open.
    if (!VersionControlAllowed(*record)) {
        Questions().warning(EditorOpenWarning());
        return;
    }
    // own keeps any window this call has to create, so such a window ends with this method.
    std::unique_ptr<TF_VersionControl> own;
    TF_VersionControl *window =
        SharedWindowOrOwn<TF_VersionControl>(QStringLiteral("F_VersionControl"), this, own);
    window->PF = pw;
    window->FillVersionControl(record);
    execDialog(window);
    // Filling with nullptr after the dialog closes detaches the window from the record before the
    // method returns.
    window->FillVersionControl(nullptr);
    UpdateNodes();
}

void TF_RecordManager::PM_SetQualityFlagExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    if (selection.isEmpty())
        return;
    TF_SetQualityFlag dialog(DialogParent(this));
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    // The combo's index is stored as the quality value, so the first entry gives quality 0. A
    // selected mean-value record passes the flag to its group, and selected groups take it
    // directly.
    const int quality = dialog.CB_Quality->currentIndex();
    for (TTreeNode *node : selection) {
        if (TRecord *r = GetNodeObjectAs<TRecord>(node)) {
            r->Quality = quality;
            if (r->IsMeanValue && r->Group)
                r->Group->Quality = quality;
        } else if (TGroup *g = GetNodeObjectAs<TGroup>(node)) {
            g->Quality = quality;
        }
    }
    projectChanged();
}
