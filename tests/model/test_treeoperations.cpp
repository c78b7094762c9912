// Deleting and moving nodes of a record tree, as the record manager and MultiSync do.
#include "base/progress.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/treeoperations.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// project
//  ├ A (group)
//  │  ├ a1
//  │  ├ B (group)
//  │  │  └ b1
//  │  └ a2
//  └ r0
struct SampleTree
{
    TProject project;
    TRecordTree &tree = project.Tree();
    // Node pointers are kept so that tests can hand exact nodes to the operations.
    TTreeNode *nA = nullptr, *nB = nullptr, *n1 = nullptr, *n2 = nullptr, *nb1 = nullptr,
              *n0 = nullptr;
    // A progress object that DeleteNodes reports to.
    TSilentProgress progress;

    // Unlike the record-tree fixture, this helper also lists the record in project.RecordList, so
    // that deletion tests can check the list is cleaned.
    TTreeNode *addRecord(TTreeNode *at, const QString &keycode)
    {
        auto r = std::make_unique<TRecord>();
        r->Keycode = keycode;
        EnsureRecordGUID(r.get());
        // The raw pointer is taken before the unique_ptr moves into the tree, which then owns the
        // record.
        project.RecordList.append(r.get());
        return tree.AddItem(at, std::move(r));
    }
    TTreeNode *addGroup(TTreeNode *at, const QString &name)
    {
        auto g = std::make_unique<TGroup>();
        g->Name = name;
        // Groups are listed in project.GroupList for the same reason.
        project.GroupList.append(g.get());
        return tree.AddItem(at, std::move(g));
    }
    SampleTree()
    {
        nA = addGroup(tree.root(), QStringLiteral("A"));
        n1 = addRecord(nA, QStringLiteral("a1"));
        nB = addGroup(n1, QStringLiteral("B"));
        nb1 = addRecord(nB, QStringLiteral("b1"));
        n2 = addRecord(n1, QStringLiteral("a2"));
        n0 = addRecord(nullptr, QStringLiteral("r0"));
    }
    QStringList keycodes() const
    {
        QStringList out;
        for (TRecord *r : tree.allRecords())
            out.append(r->Keycode);
        return out;
    }
};

// Joining the gtest base with SampleTree lets TEST_F bodies use tree and the nodes directly.
struct TreeOps : ::testing::Test, SampleTree
{
};

} // namespace

TEST_F(TreeOps, DeletionPlanCountsWhatGoesAndNamesTheHolder)
{
    // b1 lies inside B: only B is doomed, with b1 counted below it.
    const TNodeDeletion plan = PlanNodeDeletion(tree, {nB, nb1, n0});
    // nb1 is dropped because it lies inside nB, leaving only the outermost nodes in the order
    // given.
    ASSERT_EQ(plan.doomed, (QList<TTreeNode *>{nB, n0}));
    // The counts are per doomed node: B plus b1 make 2 and r0 makes 1, which gives 1 group and 2
    // records in all.
    EXPECT_EQ(plan.objectCounts, (QList<int>{2, 1}));
    EXPECT_EQ(plan.groups, 1);
    EXPECT_EQ(plan.records, 2);
    // The test expects the holder to be A, the group that holds nB.
    EXPECT_EQ(plan.holder, GetNodeObjectAs<TGroup>(nA));
    EXPECT_FALSE(plan.editorOpen);
    // The project node never goes.
    EXPECT_TRUE(PlanNodeDeletion(tree, {tree.root(), n0}).doomed.isEmpty());
}

TEST_F(TreeOps, DeleteFreesTheSubtreeAndLeavesNothingInTheProjectLists)
{
    TGroup *B = GetNodeObjectAs<TGroup>(nB);
    TRecord *b1 = GetNodeObjectAs<TRecord>(nb1);
    bool toldInBetween = false;
    // The callback runs after the nodes have left the tree but before they are freed.
    DeleteNodes(tree, PlanNodeDeletion(tree, {nB}), progress, [&] {
        toldInBetween = true;
        EXPECT_EQ(tree.GetNode(b1), nullptr); // out of the tree, not yet freed
    });
    EXPECT_TRUE(toldInBetween);
    EXPECT_EQ(keycodes(), (QStringList{"a1", "a2", "r0"}));
    // Deletion also removes the freed objects from both project lists.
    EXPECT_FALSE(project.RecordList.contains(b1));
    EXPECT_FALSE(project.GroupList.contains(B));
    EXPECT_EQ(project.RecordList.size(), 3);
}

TEST_F(TreeOps, AnOpenEditorKeepsEverything)
{
    QObject editor;
    // An editor open on b1, two levels below A, makes the plan report editorOpen, and DeleteNodes
    // then removes nothing.
    GetNodeObjectAs<TRecord>(nb1)->Editor = &editor;
    const TNodeDeletion plan = PlanNodeDeletion(tree, {nA});
    EXPECT_TRUE(plan.editorOpen);
    DeleteNodes(tree, plan, progress);
    EXPECT_EQ(keycodes(), (QStringList{"a1", "b1", "a2", "r0"}));
}

TEST_F(TreeOps, MovesRefuseCirclesAndNonGroups)
{
    struct Case
    {
        const char *what;
        // Pointers to members let each case name a node field that is read from a fresh tree.
        TTreeNode *SampleTree::*node;
        TTreeNode *SampleTree::*target;
        bool moved;
    };
    const Case cases[] = {
        {"a group into its own child group", &SampleTree::nA, &SampleTree::nB, false},
        {"a group into itself", &SampleTree::nB, &SampleTree::nB, false},
        {"a record onto a record", &SampleTree::n0, &SampleTree::n1, false},
        {"a record into a group", &SampleTree::n0, &SampleTree::nB, true},
        {"a group into the project", &SampleTree::nB, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own tree, so a move that succeeds cannot change later cases.
        SampleTree fresh;
        // A null target stands for the project's root.
        TTreeNode *target = c.target ? fresh.*c.target : fresh.tree.root();
        TTreeNode *node = fresh.*c.node;
        TTreeNode *before = node->parent();
        // Refused moves leave the node under its old parent, and every move keeps all four
        // records.
        EXPECT_EQ(MoveNodeInto(fresh.tree, node, target), c.moved);
        EXPECT_EQ(node->parent(), c.moved ? target : before);
        EXPECT_EQ(fresh.keycodes().size(), 4); // nothing lost either way
    }
}

TEST_F(TreeOps, MovingToAGroupNamesTheGroupsLeft)
{
    TGroup *B = GetNodeObjectAs<TGroup>(nB);
    const QList<TGroup *> left = MoveNodesToGroup(tree, {n1, n2, n0}, B);
    // n1 and n2 left A and n0 left the root, which is not a group, so only A is named.
    EXPECT_EQ(left, (QList<TGroup *>{GetNodeObjectAs<TGroup>(nA)}));
    EXPECT_EQ(n1->parent(), nB);
    EXPECT_EQ(n0->parent(), nB);
    // The target group is expanded after the move.
    EXPECT_TRUE(nB->expanded);
}
