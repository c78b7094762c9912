#pragma once

class IProgress;
class TGroup;
class TRecordTree;

// Rebuilding the dynamic mean values of a project's groups from the checked records
// below each group's node.

// Rebuilds the group's mean value, then its parent's, and so on up to the top. A group
// whose checked members give no mean loses it: its node shows the group again, without a
// check box. Returns false for a null group.
bool RefreshMeanvalue(TRecordTree &tree, TGroup *group, IProgress *progress = nullptr);

// Rebuilds the group's sub-groups first (depth first), then the group itself; used once
// after a project is read. Nodes of groups with a mean show the mean value with a check
// box in the group's Checked state, expanded unless the group is locked.
void RefreshMeanvalueTopDown(TRecordTree &tree, TGroup *group, IProgress *progress = nullptr);
