// The record manager's editing dialogs: the record editor ("Properties") and the colours.
#include "workspace/recordmanager.h"

#include "model/group.h"
#include "model/owncolor.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "widgets/dialogparent.h"
#include "widgets/selectcolor.h"
#include "workspace/groupeditor.h"
#include "workspace/recordeditor.h"
#include "workspace/recordmanagerhost.h"

#include <QTreeView>

// A project node anywhere in the selection opens only the project editor. Otherwise the selected
// records and groups are collected.
void TF_RecordManager::A_PropertiesExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    QList<TRecord *> records;
    QList<TGroup *> groups;
    for (TTreeNode *node : selection) {
        if (node == tree().root()) {
            if (PF)
                PF->showProjectEditor();
            return;
        }
        if (TRecord *r = GetNodeObjectAs<TRecord>(node))
            records.append(r);
        else if (TGroup *g = GetNodeObjectAs<TGroup>(node))
            groups.append(g);
    }
    IProjectWindow *pw = projectWindow();
    if (!pw)
        return;
    // With no records, the groups go to the group editor, which does nothing for an empty list.
    if (records.isEmpty()) {
        editGroups(groups);
        return;
    }
    // For a single selected record that already has an editor open, that editor is raised instead
    // of opening another.
    if (selection.size() == 1) {
        if (TF_EditRecord *open = TF_EditRecord::EditorOf(records.first())) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    // One record opens a non-modal editor; several records open a modal one. HasEditors is
    // recomputed when an editor is destroyed and again once this method returns.
    TF_EditRecord *editor = TF_EditRecord::Create(pw, records, TF_EditRecord::AllPages, this);
    HasEditors = true;
    connect(editor, &QObject::destroyed, this, [this] { HasEditors = CheckForEditor(); });
    if (records.size() == 1) {
        editor->show();
    } else {
        PrepareDialog(editor);
        editor->exec();
    }
    HasEditors = CheckForEditor();
}

void TF_RecordManager::editGroups(const QList<TGroup *> &groups)
{
    IProjectWindow *pw = projectWindow();
    if (groups.isEmpty() || !pw)
        return;
    TF_EditGroup editor(pw, groups, DialogParent(this));
    // The ShowGroupEditor hook replaces PrepareDialog and exec. The tree and panes are refreshed
    // whatever the result.
    if (ShowGroupEditor)
        ShowGroupEditor(&editor);
    else {
        PrepareDialog(&editor);
        editor.exec();
    }
    refreshTree();
    if (PF)
        PF->UpdateAll();
}

void TF_RecordManager::A_GroupPropertiesExecute()
{
    QList<TGroup *> groups;
    for (TTreeNode *node : selectedNodes()) {
        const TRecord *r = GetNodeObjectAs<TRecord>(node);
        // Each group is collected once, and only through its selected mean-value record.
        if (r && r->IsMeanValue && r->Group && !groups.contains(r->Group))
            groups.append(r->Group);
    }
    editGroups(groups);
}

void TF_RecordManager::A_ColorsExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    // The picker starts from the first selected record's or group's colour, or from -1 when there
    // is none.
    int start = -1;
    for (TTreeNode *node : selection) {
        if (const TRecord *r = GetNodeObjectAs<TRecord>(node)) {
            start = r->Color;
            break;
        }
        if (const TGroup *g = GetNodeObjectAs<TGroup>(node)) {
            start = g->Color;
            break;
        }
    }
    const int picked = PickColor(PickerStartColor(start));
    if (picked == TF_SelectColor::NoColorPicked)
        return;
    // The picked value is converted by StoredOwnColor before it is stored. NoColorPicked leaves
    // everything unchanged.
    const int stored = StoredOwnColor(picked);
    for (TTreeNode *node : selection) {
        if (TRecord *r = GetNodeObjectAs<TRecord>(node)) {
            r->Color = stored;
            // A mean-value record gives its colour to its group as well.
            if (r->IsMeanValue && r->Group)
                r->Group->Color = stored;
        } else if (TGroup *g = GetNodeObjectAs<TGroup>(node)) {
            g->Color = stored;
        }
    }
    projectChanged();
}
