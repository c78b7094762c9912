// The record manager's commands that change the tree and its records: membership in
// the dynamic mean values, groups, deleting, moving, dating, versions and the clipboard.
#include "workspace/recordmanager.h"

#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/treeoperations.h"
#include "stats/indexapply.h"
#include "stats/meanrefresh.h"
#include "stats/referencesample.h"
#include "stats/ui/indexdialog.h"
#include "stats/ui/monitoringwindow.h"
#include "stats/ui/multisyncwindow.h"
#include "storage/recordcolumns.h"
#include "widgets/dialogparent.h"
#include "widgets/recordtreemodel.h"
#include "widgets/sharedwindows.h"
#include "workspace/clipboardwindow.h"
#include "workspace/editnotes.h"
#include "workspace/recordmanagerhost.h"
#include "workspace/searchrecordswindow.h"

#include <QAction>
#include <QScopeGuard>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

QString EditorOpenWarning()
{
    return QStringLiteral("One or more of the selected records is currently being edited.\r\n"
                          "Please close all editors before proceeding!");
}

bool TF_RecordManager::selectedRecordsHaveEditors() const
{
    return CheckIfEditorIsOpenedOnSelected();
}

// Membership in the dynamic mean values.

void TF_RecordManager::A_CheckSelectedRecordsExecute(bool check)
{
    // The ticks are saved with the project: only a tick that changes is a change.
    bool changed = false;
    // The loop ends at the first selected node that holds no record, so any selection after it
    // keeps its ticks.
    for (TTreeNode *node : selectedNodes()) {
        TRecord *record = GetNodeObjectAs<TRecord>(node);
        if (!record)
            break;
        // The change is judged before the tick is written. A node that had no box counts as
        // changed even when its old checked value already matched.
        changed = changed || !node->hasCheckBox || node->checked != check;
        node->hasCheckBox = true;
        node->checked = check;
        m_model->refreshNode(node);
        // A member of a mean value can be neither sample nor reference.
        clearRefSamIf(record == m_project->Sample, record == m_project->Reference);
    }
    // projectChanged runs even when no tick changed, but it only marks the project changed when
    // one did.
    TProjectChange change;
    change.markChanged = changed;
    projectChanged(change);
}

// Acts on the first selected node only. On a group it switches the group's mean value on. On a
// mean value record of an unlocked group it switches that mean value off.
void TF_RecordManager::A_MeanvalueExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    TTreeNode *node = selection.isEmpty() ? nullptr : selection.first();
    if (TGroup *group = GetNodeObjectAs<TGroup>(node)) {
        // The new mean value comes unticked: it is no member of the group above yet.
        node->checked = false;
        // The flag is set before the rebuild that projectChanged carries out for this group.
        group->HasMeanValue = true;
        TProjectChange change;
        change.rebuild = {group};
        projectChanged(change);
        // The flag is read again after the rebuild: a false value here means the rebuild could not
        // build the mean and cleared it.
        if (group->HasMeanValue) {
            m_model->refreshNode(node);
        } else {
            // The action is unticked so that the toolbar does not show a mean value that failed.
            action(QStringLiteral("A_Meanvalue"))->setChecked(false);
            Questions().error(
                QStringLiteral(
                    "Error creating mean value for group %1!\r\n\r\nThis usually happens "
                    "if the checked records do not overlap.\r\nTo correct this problem, "
                    "exclude all records that do not overlap or activate the \"Allow "
                    "empty segments\" option in Setup/Statistics main settings!")
                    .arg(group->Name));
        }
        return;
    }
    TRecord *mean = GetNodeObjectAs<TRecord>(node);
    // Anything else, or a mean value whose group is locked, is only repainted and changes nothing.
    if (!mean || !mean->IsMeanValue || !mean->Group || mean->Group->Locked) {
        VST_Records->viewport()->update();
        if (PF)
            PF->UpdateAll();
        return;
    }
    // Only the mean value itself: its members stay sample or reference as they were.
    clearRefSamIf(m_project->Sample == mean, m_project->Reference == mean);
    // The mean value is marked invalid and the group loses its mean before the group is shown as a
    // plain group again.
    mean->ValidMV = false;
    mean->Group->HasMeanValue = false;
    tree().showGroupAs(mean->Group, false);
    node->checked = false;
    m_model->refreshNode(node);
    projectChanged();
}

void TF_RecordManager::A_RefreshMeanvalueExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    TTreeNode *node = selection.isEmpty() ? nullptr : selection.first();
    // Built again whatever it holds; the project counts as changed only when the mean
    // comes out different.
    TProjectChange change = TProjectChange::notSaved();
    // Both a group and its unlocked mean value rebuild that group. Any other node leaves the
    // change without a rebuild, so projectChanged only refreshes.
    if (TGroup *group = GetNodeObjectAs<TGroup>(node))
        change.rebuild = {group};
    else if (const TRecord *r = GetNodeObjectAs<TRecord>(node);
             r && r->IsMeanValue && r->Group && !r->Group->Locked)
        change.rebuild = {r->Group};
    projectChanged(change);
}

// Turns the first selected mean value into an independent record placed just below it in the same
// parent.
void TF_RecordManager::A_ConvertMVExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    TTreeNode *node = selection.isEmpty() ? nullptr : selection.first();
    const TRecord *mean = GetNodeObjectAs<TRecord>(node);
    // A node without a parent gives no place to insert the copy beside it, so nothing happens.
    if (!mean || !mean->IsMeanValue || !node->parent())
        return;
    // The copy keeps the mean's data but drops every link to the group, its members, the tree node
    // and an editor, so that it stands alone.
    auto copy = std::make_unique<TRecord>();
    AssignRecord(mean, copy.get());
    copy->IsMeanValue = false;
    copy->Group = nullptr;
    copy->MemberList.clear();
    copy->Node = nullptr;
    copy->Editor = nullptr;
    // A converted mean is a series of its own, not a second copy of the same one.
    copy->GUID = NewGUIDString();
    RecalcStatistics(copy.get());
    TTreeNode *parent = node->parent();
    // The target row is just after the mean; for a mean at row 2 the copy goes to row 3.
    const int row = node->row() + 1;
    m_model->beginTreeChange();
    // AddItem decides where the record lands. It is moved to the row beside the mean only when it
    // landed under the same parent.
    TTreeNode *added = tree().AddItem(parent, std::move(copy));
    if (added && added->parent() == parent)
        tree().insertNode(parent, tree().takeNode(added), row);
    m_model->endTreeChange();
    refreshTree();
    UpdateNodes();
    selectNodes({added}, true);
    projectChanged();
}

// Flips the lock of the group behind each selected mean value. Unlocking expands its node and may
// make the group current; locking collapses it. node->expanded is kept in step with the view.
void TF_RecordManager::A_LockExecute()
{
    bool changed = false;
    for (TTreeNode *node : selectedNodes()) {
        const TRecord *mean = GetNodeObjectAs<TRecord>(node);
        if (!mean || !mean->IsMeanValue || !mean->Group)
            continue;
        TGroup *group = mean->Group;
        const QModelIndex index = m_model->indexOf(node, 0);
        if (group->Locked) {
            group->Locked = false;
            node->expanded = true;
            VST_Records->expand(index);
            // The unlocked group becomes the current one only when the AutoCurrentGroup setting is
            // on and there is a project window.
            if (Globals().Settings.AutoCurrentGroup) {
                if (PF)
                    PF->setCurrentGroup(group);
            }
        } else {
            group->Locked = true;
            node->expanded = false;
            VST_Records->collapse(index);
        }
        changed = true;
    }
    // The lock is saved with the project.
    if (changed)
        projectChanged();
}

// Creates the mean value of the first selected group and then runs the lock command.
void TF_RecordManager::A_PackAndGoExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    TGroup *group = selection.isEmpty() ? nullptr : GetNodeObjectAs<TGroup>(selection.first());
    if (!group)
        return;
    // A_MeanvalueExecute works on the same first selected node, here the group, and leaves
    // HasMeanValue false when it fails.
    A_MeanvalueExecute();
    if (!group->HasMeanValue) {
        Questions().information(
            QStringLiteral("Group does not contain any records ticked as mean value members!"));
        return;
    }
    A_LockExecute();
}

// Structure.

void TF_RecordManager::A_CreateGroupExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    // With no selection the new group goes under the root.
    TTreeNode *parent = selection.isEmpty() ? tree().root() : selection.first();
    // A plain record cannot hold a group, so the group goes into the record's parent. A mean value
    // record is kept as the parent.
    if (const TRecord *r = GetNodeObjectAs<TRecord>(parent); r && !r->IsMeanValue)
        parent = parent->parent() ? parent->parent() : tree().root();
    m_model->beginTreeChange();
    TTreeNode *node = CreateGroupNode(tree(), parent);
    m_model->endTreeChange();
    UpdateNodes();
    refreshTree();
    if (node)
        selectNodes({node}, true);
    projectChanged();
    if (!node)
        return;
    // Edit mode is switched on just long enough for EditNode to open the name editor in the key
    // code column; the user's setting is then put back.
    const bool wasEditing = SB_Edit->isChecked();
    SB_Edit->setChecked(true);
    EditNode(node, RecordColumn::Object);
    SB_Edit->setChecked(wasEditing);
}

void TF_RecordManager::clearRefSamIn(TTreeNode *top)
{
    // Nodes are brought up to date first, so that each record's Node link reflects the current
    // tree.
    UpdateNodes();
    const auto inside = [this, top](const TRecord *r) {
        // A record without a Node link is looked up in the tree. A record found in neither is
        // treated as outside.
        const TTreeNode *node = r ? (r->Node ? r->Node : GetNode(r)) : nullptr;
        return node && IsWithin(node, top);
    };
    clearRefSamIf(inside(m_project->Sample), inside(m_project->Reference));
}

void TF_RecordManager::clearRefSamIf(bool sample, bool reference)
{
    IProjectWindow *pw = projectWindow();
    // With a project window, the sample or reference is first cleared through it so its views let
    // go. The project's pointer is set to null either way.
    if (sample && m_project->Sample) {
        if (pw) {
            pw->syncClearSample();
            ClearProjectSample(*m_project, *pw, false);
        }
        m_project->Sample = nullptr;
    }
    if (reference && m_project->Reference) {
        if (pw) {
            pw->syncClearReference();
            ClearProjectReference(*m_project, *pw);
        }
        m_project->Reference = nullptr;
    }
}

void TF_RecordManager::keepUndo()
{
    // Without a project window no undo step is kept.
    if (IProjectWindow *window = projectWindow())
        window->keepUndo();
}

void TF_RecordManager::A_DeleteExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    if (selection.isEmpty())
        return;
    // The guards run from cheapest to costliest: empty selection, open missing ring editor, then
    // the user's confirmation.
    if (missingRingEditorShown()) {
        Questions().error(QStringLiteral("Please close the Missing ring editor before deleting data!"));
        return;
    }
    if (!Questions().confirm(QStringLiteral("Delete selected records/groups?")))
        return;
    DeleteNodesNow(selection);
}

// The user's delete: it keeps an undo step, shows progress and marks the project changed.
void TF_RecordManager::DeleteNodesNow(const QList<TTreeNode *> &selection)
{
    deleteNodes(selection, true);
}

// The program's own removal: no undo step, no progress of its own, and the project is not marked
// changed.
void TF_RecordManager::TakeOutNodes(const QList<TTreeNode *> &nodes)
{
    deleteNodes(nodes, false);
}

void TF_RecordManager::deleteNodes(const QList<TTreeNode *> &selection, bool byUser)
{
    // The guard runs on every way out, including the early returns for an empty plan and for an
    // open editor, so views and notes are refreshed in each case.
    const auto finish = qScopeGuard([this, byUser] {
        // After the user's delete the notes editor lets go, also when nothing was deleted
        // after all; a take-out of the program's own lets it go only of what went.
        if (TF_EditNotes *notes = SharedWindow<TF_EditNotes>(QStringLiteral("F_EditNotes"))) {
            if (byUser)
                notes->EditObject(nullptr, nullptr);
            else
                notes->checkBinding();
        }
        AM_RecManUpdate();
        // A take-out of the program's own leaves the project as the user last had it.
        TProjectChange change;
        change.markChanged = byUser;
        projectChanged(change);
        if (byUser)
            VST_Records->clearSelection();
    });
    // The plan decides which nodes go; plan.doomed holds the tops of the subtrees to delete.
    const TNodeDeletion plan = PlanNodeDeletion(tree(), selection);
    if (plan.doomed.isEmpty())
        return;
    // If any record to be deleted has an editor open, nothing is deleted.
    if (plan.editorOpen) {
        Questions().warning(EditorOpenWarning());
        return;
    }
    // Only the user's own delete is a step to take back: undoing an addition of the
    // program's would replace that step by one that brings the addition back.
    if (byUser)
        keepUndo();
    // Sample and reference are cleared before deleting, so the project never points at a record
    // that is gone.
    for (TTreeNode *top : plan.doomed)
        clearRefSamIn(top);
    // The project window must not keep a group that goes.
    if (PF) {
        // The current group is reset if it lies inside any subtree that goes.
        for (TTreeNode *top : plan.doomed) {
            TGroup *current = PF->currentGroup();
            if (current && current->Node && IsWithin(current->Node, top))
                PF->setCurrentGroup(nullptr);
        }
    }
    // The program's own take-out is over at once and shows no progress of its own.
    TSilentProgress quiet;
    // The matching endTreeChange is passed to DeleteNodes inside its closing callback rather than
    // called here.
    m_model->beginTreeChange();
    DeleteNodes(tree(), plan, byUser ? ProgressOrShared(m_progress) : quiet, [this] {
        m_model->endTreeChange();
        if (PF)
            PF->UpdateAll();
    });
    refreshTree();
    // The search results and watched pairs drop what went.
    if (TF_SearchRecords *search = ExistingSearchRecordsWindow(); search && search->isVisible())
        search->UpdateResultList();
    if (TF_Monitoring *monitor = ExistingMonitoringWindow())
        monitor->ProjectChanged(dynamic_cast<QObject *>(PF));
}

bool TF_RecordManager::moveNodeInto(TTreeNode *node, TTreeNode *target)
{
    return MoveNodeInto(tree(), node, target, 0);
}

void TF_RecordManager::MoveToGroup(TGroup *group)
{
    // Groups not in the tree are refused, since the move and the scroll both need the group's
    // node.
    if (!group || !group->Node)
        return;
    // The undo step is kept before the tree changes, so undo restores the old places.
    keepUndo();
    m_model->beginTreeChange();
    const QList<TGroup *> left = MoveNodesToGroup(tree(), selectedNodes(), group);
    m_model->endTreeChange();
    UpdateNodes();
    refreshTree();
    projectChanged();
    // Scrolls so the target group shows after the move.
    VST_Records->scrollTo(m_model->indexOf(group->Node, 0));
}

// Records.

void TF_RecordManager::A_DateExecute()
{
    if (!Questions().confirm(QStringLiteral("Switch date flag for selected records?")))
        return;
    for (TTreeNode *node : selectedNodes()) {
        TRecord *r = GetNodeObjectAs<TRecord>(node);
        if (!r)
            continue;
        TDendroData *d = r->DData();
        // The current date is stored as the original before the dated flag flips.
        d->OriginalDate = d->Date();
        d->Dated = !d->Dated;
    }
    projectChanged();
}

void TF_RecordManager::A_ApplyLastFilterExecute()
{
    // The last filter's settings are copied field by field into a run. The run is applied as a
    // plain run, not a reset.
    const TFilterSetting &last = Globals().LastFilterSetting;
    TIndexRun run;
    run.Index = last.FilterIndex;
    run.s1 = last.s1;
    run.s2 = last.s2;
    run.b1 = last.b1;
    run.Weights = last.Weigth;
    run.Permanently = last.permanently;
    runIndexFunction(run, false);
}

void TF_RecordManager::A_ResetIndexFunctionExecute()
{
    // A default run with reset set: the selected records' index functions are reset.
    runIndexFunction(TIndexRun{}, true);
}

// Returns the records to work on, or an empty list to stop. That happens when no record is
// selected, when any of them has an editor open, or when the user declines to reset differing
// functions.
QList<TRecord *> TF_RecordManager::indexEditList(bool reset, bool *sameFunction)
{
    const QList<TRecord *> records = IndexEditList(tree().GetSelectedRecords());
    if (records.isEmpty())
        return {};
    const bool edited = std::any_of(records.begin(), records.end(),
                                    [](const TRecord *r) { return r->Editor != nullptr; });
    if (edited || selectedRecordsHaveEditors()) {
        Questions().warning(EditorOpenWarning());
        return {};
    }
    // A reset is treated as one common function. Otherwise a result of -1 from
    // GetCommonIndexFunction counts as differing, which asks the user before going on.
    const bool same = reset || GetCommonIndexFunction(records) != -1;
    if (sameFunction)
        *sameFunction = same;
    if (!same && !Questions().confirm(QStringLiteral("The selected records have different index "
                                                     "functions!\r\nReset index functions and "
                                                     "proceed?")))
        return {};
    return records;
}

void TF_RecordManager::A_IndexExecute()
{
    bool same = true;
    const QList<TRecord *> records = indexEditList(false, &same);
    if (records.isEmpty())
        return;
    TF_Index dialog(DialogParent(this));
    dialog.EditList = records;
    dialog.PF = projectWindow();
    // The dialog is told whether the records share one function, as worked out by indexEditList.
    dialog.FilterEquality = same;
    dialog.setProgress(m_progress);
    PrepareDialog(&dialog);
    dialog.exec();
}

void TF_RecordManager::runIndexFunction(const TIndexRun &run, bool reset)
{
    const QList<TRecord *> records = indexEditList(reset, nullptr);
    if (records.isEmpty())
        return;
    if (reset &&
        !Questions().confirm(QStringLiteral("Reset current index function for selected records?")))
        return;
    // Only a permanent run keeps an undo step.
    if (run.Permanently)
        keepUndo();
    DoIndexFunction(records, run, ProgressOrShared(m_progress), Questions());
    projectChanged();
}

void TF_RecordManager::A_DeleteAllButOriginalExecute()
{
    if (!Questions().confirm(
            QStringLiteral("Delete all but original versions of selected records?")))
        return;
    keepUndo();
    for (TTreeNode *node : selectedNodes()) {
        // Records with a single version are left alone. The others keep only version 0, which
        // becomes the active one.
        if (TRecord *r = GetNodeObjectAs<TRecord>(node); r && r->versionCount() > 1) {
            r->ActiveData = 0;
            r->DataList.resize(1);
        }
    }
    projectChanged();
}

void TF_RecordManager::A_DeleteAllButActiveExecute()
{
    if (!Questions().confirm(QStringLiteral("Delete inactive versions of selected records?")))
        return;
    keepUndo();
    for (TTreeNode *node : selectedNodes()) {
        TRecord *r = GetNodeObjectAs<TRecord>(node);
        if (!r || r->versionCount() < 2)
            continue;
        // Version 0 is always kept, plus the active version when it is another one. With three
        // versions and version 2 active, versions 0 and 2 are kept and the active index becomes 1.
        // With version 0 active, only version 0 remains.
        const int active = r->ActiveData;
        std::vector<std::unique_ptr<TDendroData>> kept;
        kept.push_back(std::move(r->DataList[0]));
        if (active > 0)
            kept.push_back(std::move(r->DataList[size_t(active)]));
        r->DataList = std::move(kept);
        // The version shown before stays the one shown.
        r->ActiveData = active > 0 ? 1 : 0;
    }
    projectChanged();
}

void TF_RecordManager::A_ResetToOriginalVersionExecute()
{
    if (!Questions().confirm(QStringLiteral("Reset selected records to the original versions?")))
        return;
    for (TTreeNode *node : selectedNodes()) {
        // Only the active index changes; other versions are kept and no undo step is made.
        if (TRecord *r = GetNodeObjectAs<TRecord>(node))
            r->ActiveData = 0;
    }
    projectChanged();
}

void TF_RecordManager::A_VisibleExecute()
{
    for (TTreeNode *node : selectedNodes()) {
        if (TGroup *g = GetNodeObjectAs<TGroup>(node))
            g->Visible = !g->Visible;
        else if (TRecord *r = GetNodeObjectAs<TRecord>(node)) {
            // A mean value stands for its group, so its eye switches the whole group.
            if (r->IsMeanValue && r->Group)
                r->Group->Visible = !r->Group->Visible;
            else
                r->Visible = !r->Visible;
        }
    }
    projectChanged();
}

void TF_RecordManager::A_SetCurrentGroupExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    if (selection.isEmpty())
        return;
    TTreeNode *node = selection.first();
    // When the first selected node is not a group, the group of its parent is used instead. The
    // root has no parent, so it is excluded.
    TGroup *group = GroupOfNode(node);
    if (!group && node != tree().root())
        group = GroupOfNode(node->parent());
    if (group && PF)
        PF->setCurrentGroup(group);
    // The current group is saved with the project.
    projectChanged();
}

// The program's clipboard.

void TF_RecordManager::A_CopyExecute()
{
    TF_Clipboard *clipboard = ProgramClipboard();
    // Nothing is copied while m_editLink is set.
    if (!clipboard || m_editLink)
        return;
    QList<const TTreeNode *> nodes;
    // Only the outermost nodes are copied, so records inside a selected group are not copied a
    // second time. The root itself is never copied.
    for (TTreeNode *node : OutermostNodes(selectedNodes())) {
        if (node != tree().root())
            nodes.append(node);
    }
    if (!nodes.isEmpty())
        clipboard->Copy(m_project, nodes);
}

void TF_RecordManager::A_PasteExecute()
{
    TF_Clipboard *clipboard = ProgramClipboard();
    if (!clipboard || m_editLink || !clipboard->ClipboardHasData())
        return;
    const QList<TTreeNode *> selection = selectedNodes();
    // The last selected node is the paste anchor. The root, or no selection, means no anchor.
    TTreeNode *anchor = selection.isEmpty() ? nullptr : selection.last();
    if (anchor == tree().root())
        anchor = nullptr;
    m_model->beginTreeChange();
    // Copies go back into their own project only while the user works in its window.
    const bool active = !PF || PF->isActiveProjectWindow();
    const TRecordClipboard::PasteResult result =
        clipboard->Paste(m_project, anchor, active);
    m_model->endTreeChange();
    UpdateNodes();
    refreshTree();
    TProjectChange change;
    // The project is marked changed only when something was actually pasted.
    change.markChanged = result.pasted;
    projectChanged(change);
}
