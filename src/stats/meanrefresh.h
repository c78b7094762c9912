#pragma once

#include <QList>
#include <QtGlobal>

class IProgress;
class TGroup;
class TRecord;
class TRecordTree;

// Rebuilding the dynamic mean values of a project's groups from the checked records
// below each group's node.

// Rebuilds the group's mean value, then its parent's, and so on up to the top. Only groups
// that have a mean value (HasMeanValue) are built; the others stay without one. A group
// whose checked members give no mean loses it: its node shows the group again, without a
// check box. Returns false for a null group.
bool RefreshMeanvalue(TRecordTree &tree, TGroup *group, IProgress *progress = nullptr);

// Rebuilds the group's sub-groups first (depth first), then the group itself; used once
// after a project is read. As above, only groups that have a mean value are built. Nodes of groups with a mean show the mean value with a check
// box in the group's Checked state, expanded unless the group is locked.
void RefreshMeanvalueTopDown(TRecordTree &tree, TGroup *group, IProgress *progress = nullptr);

// Rebuilds the mean value of every group of a tree that was put back whole (an undo), each
// top-level group top-down as after loading. The tree stays as it came back: every node
// keeps its check box, its tick and its expansion, and a ticked sub-group's mean counts in
// its parent's.
void RefreshMeanvaluesKeepingNodes(TRecordTree &tree, IProgress *progress = nullptr);

// A fingerprint of everything the group's dynamic mean value is built from (the group's
// switches, the settings a build reads, each checked member's active version in order) and
// of the mean's first version as it stands. Two equal fingerprints mean a rebuild would give
// the mean it holds.
quint64 MeanValueSignature(const TRecordTree &tree, const TGroup *group);

// What following a change did to the mean values.
struct TMeansFollowed
{
    // Groups whose mean values were built again, in the order built (sub-groups first).
    QList<TGroup *> rebuilt;
    // Of those, the groups that have no mean value any more (their members leave a gap).
    QList<TGroup *> lost;
    // Some mean value came out different from what it was.
    bool meanChanged = false;
};

// Brings every mean value of the tree in line with what it is built from, after any change
// of the project's data: each group with a mean value whose fingerprint no longer matches
// (or that is named in `force`) is rebuilt, sub-groups before the groups that hold them;
// the others are left as they are. Nodes show their groups as a refresh leaves them (a group
// without a mean value through itself, without a check box).
TMeansFollowed FollowMeanValues(TRecordTree &tree, IProgress *progress = nullptr,
                                const QList<TGroup *> &force = {});

// The groups whose dynamic mean values hold one of the records (a record whose node is
// checked counts in the group above it), without those that lie above another of them:
// refreshing a group also refreshes every group above it.
QList<TGroup *> GroupsHoldingRecords(const TRecordTree &tree, const QList<TRecord *> &records);
