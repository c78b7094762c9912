#include "stats/meanrefresh.h"

#include "base/messagelog.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/treenode.h"
#include "stats/meanvalue.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// Chains the bytes of a list into a running fingerprint.
template <typename List>
size_t chainList(const List &list, size_t seed)
{
    const auto &v = list.values();
    return qHashBits(v.data(), v.size() * sizeof(v[0]), seed);
}

size_t chainVersion(const TDendroData *v, bool withInfo, size_t seed)
{
    seed = qHashMulti(seed, v->Offset, v->FirstValidRing(), v->LastValidRing(), v->Dated,
                      v->length());
    seed = chainList(v->Data, seed);
    seed = chainList(v->Members, seed);
    seed = chainList(v->Ascending, seed);
    seed = chainList(v->LateWood, seed);
    if (withInfo)
        seed = qHashRange(v->Info.begin(), v->Info.end(), seed);
    return seed;
}

} // namespace

quint64 MeanValueSignature(const TRecordTree &tree, const TGroup *group)
{
    if (!group || !group->MeanValue)
        return 0;
    const TMeanValueSettings settings = CurrentMeanValueSettings();
    const TRecord *mean = group->MeanValue.get();
    size_t seed = qHashMulti(0x5eedu, group->HasMeanValue, group->IsChrono, group->MeanInfo,
                             group->UseWaldkante, group->IsMedian, settings.AllowSparseMV,
                             settings.WeiserMinimalReplication);
    for (const TRecord *member : tree.CheckedMembers(group)) {
        seed = qHashMulti(seed, quintptr(member), member->Waldkante);
        seed = chainVersion(member->DData(), group->MeanInfo, seed);
    }
    // What the last build gave: a mean changed by anything but a build is built again.
    const TDendroData *built = mean->version(0);
    seed = chainVersion(built, group->MeanInfo, seed);
    seed = chainList(built->Minimum, seed);
    seed = chainList(built->Maximum, seed);
    seed = chainList(built->Weiser, seed);
    seed = qHashMulti(seed, mean->Waldkante, mean->IsChrono, mean->MemberList.size());
    for (const TRecord *m : mean->MemberList)
        seed = qHashMulti(seed, quintptr(m));
    // 0 stands for "never built".
    return quint64(seed) == 0 ? 1 : quint64(seed);
}

namespace {

// Builds the mean from the checked members; true when the group has a mean afterwards.
// Only a group that has a mean value gets it rebuilt: one the user switched off (or one
// saved without a mean) stays without, whatever its records' check boxes say.
bool rebuild(TRecordTree &tree, TGroup *group, IProgress *progress)
{
    if (!group->HasMeanValue)
        return false;
    const QList<TRecord *> members = tree.CheckedMembers(group);
    bool anyDated = false;
    for (const TRecord *m : members)
        anyDated = anyDated || m->DData()->Dated;

    TRecord *mean = group->MeanValue.get();
    // The group says what kind of mean it keeps; a project read from its file or a new
    // group with the median as the default kind has told only the group.
    mean->IsMedian = group->IsMedian;
    if (Globals().Settings.ExtendedLog)
        AddLogEntry(TLogType::Notice, QStringLiteral("Refreshing Mean value ") + group->Name);
    const int built = BuildMeanValue(members, mean, group->IsChrono, progress, group->MeanInfo);
    if (built > 0) {
        // The dynamic mean is version 0, whichever version is shown.
        group->HasMeanValue = mean->version(0)->length() > 0;
        mean->version(0)->Dated = anyDated;
    } else {
        group->HasMeanValue = false;
    }
    group->MeanSignature = group->HasMeanValue ? MeanValueSignature(tree, group) : 0;
    return group->HasMeanValue;
}

void resetResult(TGroup *group)
{
    TSyncResult &r = group->MeanValue->SyncResult;
    r.TTBP = 0;
    r.TTHO = 0;
    r.GL = 0;
    r.GLSig = 0;
    r.valid = false;
}

} // namespace

bool RefreshMeanvalue(TRecordTree &tree, TGroup *group, IProgress *progress)
{
    // Walk upward: each group after the one below it has changed.
    bool any = false;
    while (group) {
        any = true;
        TGroup *parent = tree.GetGroup(group); // brings the nodes' links up to date
        const bool hasMean = rebuild(tree, group, progress);
        if (!hasMean)
            tree.showGroupAs(group, false);
        else if (group->Node && GetNodeObject(group->Node) == group)
            tree.showGroupAs(group, true);
        group->MeanValue->Keycode = group->MakeKeycode();
        resetResult(group);
        group->MeanValue->ValidMV = group->HasMeanValue;
        group = parent != group ? parent : nullptr;
    }
    return any;
}

namespace {

// The tree's structure stays as it is throughout: showGroupAs only changes what a group's
// node shows, and keeps the links it changes.
void refreshTopDown(TRecordTree &tree, TGroup *group, IProgress *progress)
{
    if (group->Node) {
        for (const auto &child : group->Node->children()) {
            if (TGroup *sub = GroupOfNode(child.get()))
                refreshTopDown(tree, sub, progress);
        }
    }
    const bool hasMean = rebuild(tree, group, progress);
    tree.showGroupAs(group, hasMean);
    if (group->Node) {
        if (hasMean) {
            group->Node->checked = group->Checked;
            group->Node->expanded = !group->Locked;
        }
    }
    group->MeanValue->Keycode = group->MakeKeycode();
    resetResult(group);
}

} // namespace

void RefreshMeanvalueTopDown(TRecordTree &tree, TGroup *group, IProgress *progress)
{
    if (!group)
        return;
    tree.UpdateNodes();
    refreshTopDown(tree, group, progress);
    tree.UpdateNodes();
}

void RefreshMeanvaluesKeepingNodes(TRecordTree &tree, IProgress *progress)
{
    struct Marks
    {
        TTreeNode *node;
        bool hasCheckBox, checked, expanded;
    };
    std::vector<Marks> marks;
    tree.forEachNode([&marks](TTreeNode *node) {
        marks.push_back({node, node->hasCheckBox, node->checked, node->expanded});
        // The top-down refresh ticks a group's node by the group's Checked, which is brought
        // up to date only when the project is saved: the node's tick is the true one.
        if (TGroup *group = GroupOfNode(node))
            group->Checked = node->checked;
        return true;
    });
    QList<TGroup *> groups;
    for (const auto &node : tree.root()->children()) {
        if (TGroup *group = GroupOfNode(node.get()))
            groups.append(group);
    }
    for (TGroup *group : std::as_const(groups))
        RefreshMeanvalueTopDown(tree, group, progress);
    for (const Marks &m : marks) {
        m.node->hasCheckBox = m.hasCheckBox;
        m.node->checked = m.checked;
        m.node->expanded = m.expanded;
    }
}

namespace {

// Post-order: a sub-group's mean is a member of its parent's and must stand first.
void followGroup(TRecordTree &tree, TGroup *group, IProgress *progress,
                 const QList<TGroup *> &force, TMeansFollowed &out)
{
    if (group->Node) {
        for (const auto &child : group->Node->children()) {
            if (TGroup *sub = GroupOfNode(child.get()); sub && sub != group)
                followGroup(tree, sub, progress, force, out);
        }
    }
    if (!group->MeanValue)
        return;
    if (!group->HasMeanValue) {
        if (group->Node && GetNodeObject(group->Node) != group)
            tree.showGroupAs(group, false);
        group->MeanSignature = 0;
        return;
    }
    const bool forced = force.contains(group);
    // A group given a mean value but never built (not by a load, an undo or a toggle) waits
    // for its first ticked member rather than lose the mean it is meant to get.
    if (group->MeanSignature == 0 && !forced && tree.CheckedMembers(group).isEmpty())
        return;
    const quint64 before = MeanValueSignature(tree, group);
    if (before == group->MeanSignature && !forced)
        return;
    const bool hasMean = rebuild(tree, group, progress);
    tree.showGroupAs(group, hasMean);
    group->MeanValue->Keycode = group->MakeKeycode();
    resetResult(group);
    group->MeanValue->ValidMV = hasMean;
    out.rebuilt.append(group);
    if (!hasMean)
        out.lost.append(group);
    // The mean's own part of the fingerprint tells whether the build changed it.
    if (!hasMean || group->MeanSignature != before)
        out.meanChanged = true;
}

} // namespace

TMeansFollowed FollowMeanValues(TRecordTree &tree, IProgress *progress,
                                const QList<TGroup *> &force)
{
    TMeansFollowed out;
    tree.UpdateNodes();
    for (const auto &child : tree.root()->children()) {
        if (TGroup *group = GroupOfNode(child.get()))
            followGroup(tree, group, progress, force, out);
    }
    if (!out.rebuilt.isEmpty())
        tree.UpdateNodes();
    return out;
}

QList<TGroup *> GroupsHoldingRecords(const TRecordTree &tree, const QList<TRecord *> &records)
{
    QList<TGroup *> groups;
    for (const TRecord *record : records) {
        const TTreeNode *node = tree.GetNode(record);
        if (!node || !node->hasCheckBox || !node->checked)
            continue;
        TGroup *group = GroupOfNode(node->parent());
        if (group && !groups.contains(group))
            groups.append(group);
    }
    // A group above another one is refreshed on the way up from it.
    QList<TGroup *> lowest;
    for (TGroup *group : std::as_const(groups)) {
        const bool aboveAnother = std::any_of(groups.begin(), groups.end(), [group](TGroup *g) {
            return g != group && g->Node && group->Node && IsBelow(g->Node, group->Node);
        });
        if (!aboveAnother)
            lowest.append(group);
    }
    return lowest;
}
