// Sorting a record tree by a column and the rebuild order of the sort dialog.
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "storage/recordcolumns.h"
#include "storage/recordtreesort.h"

#include <gtest/gtest.h>

namespace {

// project
//  ├ G1 (group): long (40 rings), short (10), mid (25)
//  ├ z-loose (20)
//  └ G2 (group): x (30), y (5)
struct SortTree
{
    // The tree reference is bound to the project's tree, which works because project is declared
    // before it and so is constructed first.
    TProject project;
    TRecordTree &tree = project.Tree();
    // The constructor sets these to the group objects of G1 and G2, so tests can reach each
    // group's node through its Node member.
    TGroup *g1 = nullptr;
    TGroup *g2 = nullptr;

    TTreeNode *addGroup(const QString &name)
    {
        auto g = std::make_unique<TGroup>();
        g->Name = name;
        return tree.AddItem(tree.root(), std::move(g));
    }
    // Gives the record `length` years by calling AddYear that many times. The year count is what
    // the Length criterion (item 2) orders by, e.g. short 10 < mid 25 < long 40.
    void add(TTreeNode *at, const QString &code, int length)
    {
        auto r = std::make_unique<TRecord>();
        r->Keycode = code;
        for (int i = 0; i < length; ++i)
            r->AddYear(100, 1, 0, 0, QString(), false);
        tree.AddItem(at, std::move(r));
    }
    SortTree()
    {
        // The root order G1, z-loose, G2 is the baseline that the rebuild and active-group tests
        // compare against.
        TTreeNode *n1 = addGroup(QStringLiteral("G1"));
        g1 = GetNodeObjectAs<TGroup>(n1);
        add(n1, QStringLiteral("long"), 40);
        add(n1, QStringLiteral("short"), 10);
        add(n1, QStringLiteral("mid"), 25);
        add(tree.root(), QStringLiteral("z-loose"), 20);
        TTreeNode *n2 = addGroup(QStringLiteral("G2"));
        g2 = GetNodeObjectAs<TGroup>(n2);
        add(n2, QStringLiteral("x"), 30);
        add(n2, QStringLiteral("y"), 5);
    }
    // Lists direct children only, in tree order: a record by its Keycode and a group by its Name.
    // Children of any other kind are left out.
    QStringList names(const TTreeNode *parent) const
    {
        QStringList out;
        for (const auto &c : parent->children()) {
            if (const TRecord *r = GetNodeObjectAs<TRecord>(c.get()))
                out << r->Keycode;
            else if (const TGroup *g = GetNodeObjectAs<TGroup>(c.get()))
                out << g->Name;
        }
        return out;
    }
    // currentGroup is always G1, so with activeGroupOnly set, G1's children are the only ones that
    // may be reordered.
    TRecordColumnContext context(bool activeGroupOnly) const
    {
        TRecordColumnContext ctx;
        ctx.project = &project;
        ctx.tree = &tree;
        ctx.currentGroup = g1;
        ctx.sortActiveGroupOnly = activeGroupOnly;
        return ctx;
    }
};

} // namespace

TEST(RecordTreeSort, SortsEveryGroupByLengthBothWays)
{
    SortTree t;
    // Ascending by length, G1 becomes 10, 25, 40 and G2 becomes 5, 30.
    SortRecordTree(t.tree.root(), t.context(false), SortCriterionColumn(2), true);
    EXPECT_EQ(t.names(t.g1->Node), (QStringList{"short", "mid", "long"}));
    EXPECT_EQ(t.names(t.g2->Node), (QStringList{"y", "x"}));
    // Passing false instead reverses the order, giving 40, 25, 10 in G1.
    SortRecordTree(t.tree.root(), t.context(false), SortCriterionColumn(2), false);
    EXPECT_EQ(t.names(t.g1->Node), (QStringList{"long", "mid", "short"}));
}

TEST(RecordTreeSort, ActiveGroupOnlyLeavesTheOtherGroupsAlone)
{
    SortTree t;
    // With the active group only, G2 and the root level keep their order, and only G1 is sorted by
    // column 0.
    SortRecordTree(t.tree.root(), t.context(true), SortCriterionColumn(0), true);
    EXPECT_EQ(t.names(t.g1->Node), (QStringList{"long", "mid", "short"}));
    EXPECT_EQ(t.names(t.g2->Node), (QStringList{"x", "y"}));
    EXPECT_EQ(t.names(t.tree.root()), (QStringList{"G1", "z-loose", "G2"}));
}

TEST(RecordTreeSort, RebuildPutsRecordsFirstWhenTheOrderSaysSo)
{
    SortTree t;
    TRecordColumnContext ctx = t.context(false);
    // Moving entry 3 to position 0 brings the last letter to the front and shifts the others
    // right.
    ctx.rebuildProjectStructure = MoveRebuildEntry(QStringLiteral("ABCD"), 3, 0);
    ASSERT_EQ(ctx.rebuildProjectStructure, QStringLiteral("DABC"));
    // The test expects the rebuild order alone to decide the root level here: the loose record
    // goes ahead of both groups, and the groups keep their relative order.
    SortRecordTree(t.tree.root(), ctx, RecordColumn::LockState, true);
    EXPECT_EQ(t.names(t.tree.root()), (QStringList{"z-loose", "G1", "G2"}));
}

TEST(RecordTreeSort, CriteriaAndRebuildEntriesStayInRange)
{
    // Pairs of dialog item and column. Items past the list (11) and negative ones both map to -1.
    const std::pair<int, int> criteria[] = {{0, RecordColumn::Object}, {1, RecordColumn::Check},
                                            {3, RecordColumn::Start},  {4, RecordColumn::Date},
                                            {10, RecordColumn::ImageFile}, {11, -1}, {-1, -1}};
    for (const auto &[item, column] : criteria)
        EXPECT_EQ(SortCriterionColumn(item), column) << item;
    EXPECT_EQ(SortCriterionText(2), QStringLiteral("Length"));
    // Moving 0 to 3 sends the first letter to the end, and moving 1 to 2 swaps neighbours. A
    // source index outside 0..3 returns the string unchanged.
    EXPECT_EQ(MoveRebuildEntry(QStringLiteral("ABCD"), 0, 3), QStringLiteral("BCDA"));
    EXPECT_EQ(MoveRebuildEntry(QStringLiteral("ABCD"), 1, 2), QStringLiteral("ACBD"));
    EXPECT_EQ(MoveRebuildEntry(QStringLiteral("ABCD"), 4, 0), QStringLiteral("ABCD"));
    EXPECT_EQ(MoveRebuildEntry(QStringLiteral("ABCD"), -1, 0), QStringLiteral("ABCD"));
}
