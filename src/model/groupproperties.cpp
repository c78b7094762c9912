/*
 * Moves the properties the group editor shows between a group and a TGroupProperties value,
 * keeping the kind of mean on a group's mean record the same as on the group. It also lists the
 * records a group holds in the record tree, looking under the mean value's node when the group has
 * one.
 */
#include "model/groupproperties.h"

#include "model/group.h"
#include "model/owncolor.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/treenode.h"

namespace {

// Both the group's flags and its mean record's flags are set, so the next mean build and the
// record agree on the kind; a group without a record only gets its own flags.
void setGroupMeanKind(TGroup &group, bool isChrono, bool isMedian)
{
    group.IsChrono = isChrono;
    group.IsMedian = isMedian;
    if (group.MeanValue) {
        group.MeanValue->IsChrono = isChrono;
        group.MeanValue->IsMedian = isMedian;
    }
}

void applySharedGroupProperties(TGroup &group, const TGroupProperties &p)
{
    group.Color = StoredOwnColor(p.color);
    group.Quality = p.quality;
    group.Visible = p.visible;
    group.MeanInfo = p.meanInfo;
    setGroupMeanKind(group, p.isChrono, p.isMedian);
}

const TTreeNode *groupRecordsNode(const TRecordTree &tree, const TGroup *group)
{
    if (!group)
        return nullptr;
    // A group flagged with a mean value whose record has no node in the tree falls back to the
    // group's own node.
    if (group->HasMeanValue && group->MeanValue) {
        if (const TTreeNode *node = tree.GetNode(group->MeanValue.get()))
            return node;
    }
    return tree.GetNode(group);
}

} // namespace

TGroupProperties GroupPropertiesOf(const TGroup &group)
{
    TGroupProperties p;
    p.name = group.Name;
    p.color = PickerStartColor(group.Color);
    p.quality = group.Quality;
    p.visible = group.Visible;
    p.isChrono = group.IsChrono;
    p.isMedian = group.IsMedian;
    p.useWaldkante = group.UseWaldkante;
    p.meanInfo = group.MeanInfo;
    return p;
}

void RenameGroup(TGroup &group, const QString &name)
{
    // Both tests compare with the old name, so they must run before Name is overwritten: renaming
    // group "A" to "B" turns a mean key code "A" into "B", while a key code "X" stays.
    if (group.MeanValue && group.MeanValue->Keycode == group.Name)
        group.MeanValue->Keycode = name;
    // The stored key code would give the mean value the old name back at its next build.
    if (!group.MVKeycode.isEmpty() && group.MVKeycode == group.Name)
        group.MVKeycode = name;
    group.Name = name;
}

void ApplyGroupProperties(TGroup &group, const TGroupProperties &p)
{
    RenameGroup(group, p.name);
    applySharedGroupProperties(group, p);
    group.UseWaldkante = p.useWaldkante;
    if (p.notes)
        group.Notes = *p.notes;
}

void ApplyGroupPropertiesToMany(const QList<TGroup *> &groups, const TGroupProperties &p)
{
    for (TGroup *group : groups) {
        if (group)
            applySharedGroupProperties(*group, p);
    }
}

int ListGroupRecords(const TRecordTree &tree, const TGroup *group, QList<TRecord *> *list,
                     QList<bool> *checkedStates)
{
    const TTreeNode *node = groupRecordsNode(tree, group);
    if (!node || !list)
        return -1;
    // Children that are not records are skipped for both lists, so checkedStates stays
    // index-aligned with list. The list is appended to, not cleared, and the returned count
    // includes anything it already held.
    for (const auto &child : node->children()) {
        if (TRecord *r = GetNodeObjectAs<TRecord>(child.get())) {
            list->append(r);
            if (checkedStates)
                checkedStates->append(child->checked);
        }
    }
    return int(list->size());
}

int CountGroupRecords(const TRecordTree &tree, const TGroup *group, int *checked)
{
    QList<TRecord *> records;
    QList<bool> states;
    const int count = ListGroupRecords(tree, group, &records, &states);
    if (checked)
        *checked = int(states.count(true));
    // A missing node gives -1 from ListGroupRecords, reported here as 0 records with 0 checked.
    return count < 0 ? 0 : count;
}
