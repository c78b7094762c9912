#pragma once

#include <QList>
#include <QString>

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

// Moves the outermost of the nodes to the top of the group, in the order given; returns
// the groups they left, whose mean values must be rebuilt (with the target's).
QList<TGroup *> MoveNodesToGroup(TRecordTree &tree, const QList<TTreeNode *> &nodes,
                                 TGroup *group);

// A new group "New group" (or `name`) as the first child of a group's node or the project
// node; returns its node, null when `parent` cannot hold groups.
TTreeNode *CreateGroupNode(TRecordTree &tree, TTreeNode *parent,
                           const QString &name = QStringLiteral("New group"));

// Moves nodes (in the order given; a node dragged along with a group above it stays in that
// group) into a group's node or the project node, each to the top (`insertFirst`) or the
// bottom. Nothing moves onto the mean value of a locked group, nor a node into itself or its
// own subtree. Returns the groups whose mean values must be rebuilt: the target's first,
// then the groups the moved nodes left; empty when nothing could move.
QList<TGroup *> MoveNodesInto(TRecordTree &tree, const QList<TTreeNode *> &nodes,
                              TTreeNode *target, bool insertFirst);
