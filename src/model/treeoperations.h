#pragma once

#include <QList>

#include <functional>

class IProgress;
class TGroup;
class TRecordTree;
class TTreeNode;

// Operations on a project's record tree that the record manager and the other windows of
// a project share. They change the tree only; the caller tells its views before and after
// and rebuilds the mean values named in the results.

// True when `node` is `ancestor` or lies below it.
bool IsWithin(const TTreeNode *node, const TTreeNode *ancestor);

// What deleting a selection will take away.
struct TNodeDeletion
{
    QList<TTreeNode *> doomed; // the outermost selected nodes; the project node never
    QList<int> objectCounts;   // groups and records at and below each doomed node
    int groups = 0;            // groups and mean values in all
    int records = 0;
    bool editorOpen = false;   // a record that would go has an open editor: nothing may go
    TGroup *holder = nullptr;  // the group that held the first node: its mean is rebuilt
};
TNodeDeletion PlanNodeDeletion(const TRecordTree &tree, const QList<TTreeNode *> &selection);

// Takes the planned nodes out of the tree, calls `taken` (the views let go of them), then
// frees them with every group and record below, stepping the progress by objects freed.
void DeleteNodes(TRecordTree &tree, const TNodeDeletion &plan, IProgress &progress,
                 const std::function<void()> &taken = {});

// Moves a node (with everything below it) into a group's node or the project node, at
// `row` (-1: last). Refused (false) for the project node, a target that is no group or
// lies inside the node itself, or nodes of another tree.
bool MoveNodeInto(TRecordTree &tree, TTreeNode *node, TTreeNode *target, int row = -1);

// Moves the outermost of the nodes into the group, each to its top; returns
// the groups they left, whose mean values must be rebuilt (with the target's).
QList<TGroup *> MoveNodesToGroup(TRecordTree &tree, const QList<TTreeNode *> &nodes,
                                 TGroup *group);
