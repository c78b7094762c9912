#include "model/treeoperations.h"

#include "base/progress.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/treenode.h"

#include <memory>
#include <vector>

bool IsWithin(const TTreeNode *node, const TTreeNode *ancestor)
{
    for (; node; node = node->parent()) {
        if (node == ancestor)
            return true;
    }
    return false;
}

TNodeDeletion PlanNodeDeletion(const TRecordTree &tree, const QList<TTreeNode *> &selection)
{
    TNodeDeletion plan;
    if (selection.isEmpty() || selection.first() == tree.root())
        return plan;
    for (TTreeNode *top : OutermostNodes(selection)) {
        if (top == tree.root() || !IsWithin(top, tree.root()))
            continue;
        plan.doomed.append(top);
    }
    if (plan.doomed.isEmpty())
        return plan;
    plan.holder = GroupOfNode(plan.doomed.first()->parent());
    for (TTreeNode *top : plan.doomed) {
        const int before = plan.groups + plan.records;
        const auto visit = [&plan](const TTreeNode *node) {
            if (const TRecord *r = GetNodeObjectAs<TRecord>(node)) {
                plan.editorOpen = plan.editorOpen || r->Editor;
                if (r->IsMeanValue)
                    ++plan.groups;
                else
                    ++plan.records;
            } else if (GetNodeObjectAs<TGroup>(node)) {
                ++plan.groups;
            }
        };
        visit(top);
        QList<TTreeNode *> below;
        tree.GetChildList(top, below);
        for (const TTreeNode *n : below)
            visit(n);
        plan.objectCounts.append(plan.groups + plan.records - before);
    }
    return plan;
}

void DeleteNodes(TRecordTree &tree, const TNodeDeletion &plan, IProgress &progress,
                 const std::function<void()> &taken)
{
    if (plan.doomed.isEmpty() || plan.editorOpen)
        return;
    progress.Reset(QStringLiteral("Deleting objects..."), 0,
                   int(plan.doomed.size()) + plan.groups + plan.records);
    std::vector<std::unique_ptr<TTreeNode>> out(size_t(plan.doomed.size()));
    for (qsizetype i = plan.doomed.size() - 1; i >= 0; --i) {
        out[size_t(i)] = tree.takeNode(plan.doomed[i]);
        progress.Step(1);
    }
    if (taken)
        taken();
    // The project's lists only index the tree: nothing freed may stay in them.
    if (TProject *project = tree.project()) {
        for (const std::unique_ptr<TTreeNode> &top : out) {
            QList<TTreeNode *> below;
            tree.GetChildList(top.get(), below);
            below.prepend(top.get());
            for (const TTreeNode *n : below) {
                if (TRecord *r = GetNodeObjectAs<TRecord>(n))
                    project->RecordList.removeAll(r);
                if (TGroup *g = GroupOfNode(n))
                    project->GroupList.removeAll(g);
            }
        }
    }
    // Freeing a node frees its group (with the mean value) or its record, and all below.
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].reset();
        progress.Step(plan.objectCounts.value(qsizetype(i)));
    }
    progress.Finish();
}

bool MoveNodeInto(TRecordTree &tree, TTreeNode *node, TTreeNode *target, int row)
{
    if (!node || !target || node == tree.root() || !node->parent())
        return false;
    if (target != tree.root() && !GroupOfNode(target))
        return false;
    // A group never goes into its own subtree.
    if (IsWithin(target, node))
        return false;
    if (!IsWithin(target, tree.root()) || !IsWithin(node, tree.root()))
        return false;
    tree.insertNode(target, tree.takeNode(node), row);
    return true;
}

QList<TGroup *> MoveNodesToGroup(TRecordTree &tree, const QList<TTreeNode *> &nodes, TGroup *group)
{
    QList<TGroup *> left;
    if (!group || !group->Node)
        return left;
    // They go to the top of the group in the order they came in; one already in the group
    // stays where it is.
    int row = 0;
    for (TTreeNode *node : OutermostNodes(nodes)) {
        TGroup *former = GroupOfNode(node->parent());
        if (node->parent() == group->Node)
            continue;
        if (!MoveNodeInto(tree, node, group->Node, row))
            continue;
        ++row;
        if (former && !left.contains(former))
            left.append(former);
    }
    group->Node->expanded = true;
    return left;
}

TTreeNode *CreateGroupNode(TRecordTree &tree, TTreeNode *parent, const QString &name)
{
    if (!parent || (parent != tree.root() && !GroupOfNode(parent)))
        return nullptr;
    auto group = std::make_unique<TGroup>();
    group->Name = name;
    TTreeNode *node = tree.AddItem(parent, std::move(group));
    if (!node)
        return nullptr;
    node = tree.insertNode(parent, tree.takeNode(node), 0);
    node->hasCheckBox = false;
    parent->expanded = true;
    return node;
}

QList<TGroup *> MoveNodesInto(TRecordTree &tree, const QList<TTreeNode *> &nodes,
                              TTreeNode *target, bool insertFirst)
{
    QList<TGroup *> rebuild;
    if (!target)
        return rebuild;
    if (const TRecord *mean = GetNodeObjectAs<TRecord>(target);
        mean && (!mean->IsMeanValue || (mean->Group && mean->Group->Locked)))
        return rebuild;
    TGroup *targetGroup = GroupOfNode(target);
    if (!targetGroup && target != tree.root())
        return rebuild;
    if (targetGroup)
        rebuild.append(targetGroup);
    bool moved = false;
    // At the top they keep the order they came in.
    int row = 0;
    for (TTreeNode *node : OutermostNodes(nodes)) {
        if (node == target)
            continue;
        TGroup *former = GroupOfNode(node->parent());
        if (!MoveNodeInto(tree, node, target, insertFirst ? row : -1))
            continue;
        ++row;
        moved = true;
        if (former && !rebuild.contains(former))
            rebuild.append(former);
    }
    if (!moved)
        return {};
    target->expanded = true;
    return rebuild;
}
