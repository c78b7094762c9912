#pragma once

#include <QList>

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

// The groups whose dynamic mean values hold one of the records (a record whose node is
// checked counts in the group above it), without those that lie above another of them:
// refreshing a group also refreshes every group above it.
QList<TGroup *> GroupsHoldingRecords(const TRecordTree &tree, const QList<TRecord *> &records);
