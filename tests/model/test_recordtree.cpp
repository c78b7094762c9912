/*
 * Tests the record tree that a project owns. Each test builds a fresh Fixture, whose constructor
 * fills a fixed tree through AddItem and keeps raw pointers to the groups and records that the
 * tree now owns. The tests cover where AddItem places nodes, how groups are found, insertion
 * points, and selection through a locked mean-value group. They also cover visibility, keycode,
 * GUID and signature lookups, search-replace, checked members, and taking nodes out and clearing
 * the project. Several tests switch group B to show its mean value with showGroupAs before
 * checking behaviour.
 */
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"

#include <gtest/gtest.h>

namespace {

// Gives the record a GUID so that GUID and signature lookups can find it; AddItem takes ownership.
std::unique_ptr<TRecord> makeRecord(const QString &keycode)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = keycode;
    EnsureRecordGUID(r.get());
    return r;
}

std::unique_ptr<TGroup> makeGroup(const QString &name)
{
    auto g = std::make_unique<TGroup>();
    g->Name = name;
    return g;
}

// project
//  ├ A (group)
//  │  ├ a1
//  │  ├ B (group)
//  │  │  └ b1
//  │  └ a2
//  └ r0
struct Fixture
{
    // The project must stay declared before tree, because members are initialised in declaration
    // order and tree binds to project.Tree().
    TProject project;
    TRecordTree &tree = project.Tree();
    // These only observe objects owned by the tree and dangle once a node is taken out and freed
    // or the project is cleared.
    TGroup *A = nullptr;
    TGroup *B = nullptr;
    TRecord *a1 = nullptr;
    TRecord *a2 = nullptr;
    TRecord *b1 = nullptr;
    TRecord *r0 = nullptr;

    Fixture()
    {
        TTreeNode *nA = tree.AddItem(tree.root(), makeGroup(QStringLiteral("A")));
        A = GetNodeObjectAs<TGroup>(nA);
        TTreeNode *n1 = tree.AddItem(nA, makeRecord(QStringLiteral("a1")));
        a1 = GetNodeObjectAs<TRecord>(n1);
        // Given the record node n1, AddItem puts B in A as the sibling after a1, so B is child 1
        // of A.
        TTreeNode *nB = tree.AddItem(n1, makeGroup(QStringLiteral("B"))); // beside a1
        B = GetNodeObjectAs<TGroup>(nB);
        b1 = GetNodeObjectAs<TRecord>(tree.AddItem(nB, makeRecord(QStringLiteral("b1"))));
        // Added beside a1 after B already exists, a2 ends up at child 2, after B.
        a2 = GetNodeObjectAs<TRecord>(tree.AddItem(n1, makeRecord(QStringLiteral("a2"))));
        // A null target puts r0 directly under the root, as the first test checks.
        r0 = GetNodeObjectAs<TRecord>(tree.AddItem(nullptr, makeRecord(QStringLiteral("r0"))));
    }
};

QStringList keycodes(const QList<TRecord *> &records)
{
    QStringList out;
    for (const TRecord *r : records)
        out.append(r->Keycode);
    return out;
}

} // namespace

TEST(RecordTree, AddItemPlacesInsideOrBeside)
{
    Fixture f;
    // The root node carries the project itself, and the project's Node points back at it.
    EXPECT_EQ(GetNodeObject(f.tree.root()), &f.project);
    EXPECT_EQ(f.project.Node, f.tree.root());
    ASSERT_EQ(f.A->Node->childCount(), 3);
    EXPECT_EQ(GetNodeObject(f.A->Node->child(0)), f.a1);
    EXPECT_EQ(GetNodeObject(f.A->Node->child(1)), f.B);
    EXPECT_EQ(GetNodeObject(f.A->Node->child(2)), f.a2);
    EXPECT_EQ(f.r0->Node->parent(), f.tree.root());
    // New record nodes get a checkbox that starts unchecked.
    EXPECT_TRUE(f.a1->Node->hasCheckBox);
    EXPECT_FALSE(f.a1->Node->checked);
    EXPECT_EQ(f.tree.CountRecords(), 4);
    // allRecords walks in tree order and goes down into groups, so b1 comes between a1 and a2.
    EXPECT_EQ(keycodes(f.tree.allRecords()),
              (QStringList{"a1", "b1", "a2", "r0"}));

    // Through a mean-value node a new record goes into that group.
    f.tree.showGroupAs(f.B, true);
    // Unlike a record node, a group node shown through its mean value takes the new record as its
    // own child.
    TTreeNode *n = f.tree.AddItem(f.B->Node, makeRecord(QStringLiteral("b2")));
    EXPECT_EQ(n->parent(), f.B->Node);
}

TEST(RecordTree, GroupsOfRecordsAndNesting)
{
    Fixture f;
    EXPECT_EQ(f.tree.GetGroup(f.a1), f.A);
    EXPECT_EQ(f.tree.GetGroup(f.b1), f.B);
    EXPECT_EQ(f.tree.GetGroup(f.r0), nullptr);
    EXPECT_EQ(f.tree.GetGroup(f.B), f.A);
    EXPECT_TRUE(f.tree.RecInGroup(f.b1, f.A, false));
    EXPECT_FALSE(f.tree.RecInGroup(f.r0, f.A, false));
    EXPECT_TRUE(f.tree.GrpInGroup(f.B, f.A, false));
    EXPECT_FALSE(f.tree.GrpInGroup(f.A, f.B, false));
    // GrpInGroup counts a group as lying inside itself, but a null group is inside nothing.
    EXPECT_TRUE(f.tree.GrpInGroup(f.A, f.A, false));
    EXPECT_FALSE(f.tree.GrpInGroup(nullptr, f.A, false));
    // The walk climbs past B to the outermost group, A.
    EXPECT_EQ(f.tree.GetTopMostGroup(f.b1), f.A);
    EXPECT_EQ(f.tree.GetTopMostGroup(f.r0), nullptr);

    // Shown through its mean value, the group is still found as itself.
    f.tree.showGroupAs(f.B, true);
    EXPECT_EQ(f.tree.GetGroup(f.b1), f.B);
    // Group names are matched with case, so "b" finds nothing.
    EXPECT_EQ(f.tree.GroupExists(QStringLiteral("B")), f.B);
    EXPECT_EQ(f.tree.GroupExists(QStringLiteral("b")), nullptr);
}

TEST(RecordTree, InsertionPointAndSelection)
{
    Fixture f;
    // With nothing selected, new items go under the root.
    EXPECT_EQ(f.tree.GetInsertionPoint(), f.tree.root());
    f.b1->Node->selected = true;
    // A selected record gives its group's node, not the record's own node.
    EXPECT_EQ(f.tree.GetInsertionPoint(), f.B->Node);
    f.A->Node->selected = true; // the first selected in tree order wins
    EXPECT_EQ(f.tree.GetInsertionPoint(), f.A->Node);
}

TEST(RecordTree, LockedMeanValueStandsForItsMembers)
{
    Fixture f;
    f.tree.showGroupAs(f.B, true);
    f.B->Locked = true;
    f.B->Node->selected = true;
    f.b1->Node->selected = true;
    f.a2->Node->selected = true;
    f.r0->Node->selected = true;
    // b1 is left out and B's mean-value record takes its place, once only, although both B and b1
    // are selected.
    EXPECT_EQ(keycodes(f.tree.GetSelectedRecords()),
              (QStringList{f.B->MeanValue->Keycode, "a2", "r0"}));

    EXPECT_TRUE(f.tree.NodeIsLocked(f.b1->Node));
    EXPECT_FALSE(f.tree.NodeIsLocked(f.a2->Node));
    // GetUnlockedNode climbs from a locked member up to the locked group's node; the root gives
    // nullptr.
    EXPECT_EQ(f.tree.GetUnlockedNode(f.b1->Node), f.B->Node);
    EXPECT_EQ(f.tree.GetUnlockedNode(f.a2->Node), f.a2->Node);
    EXPECT_EQ(f.tree.GetUnlockedNode(f.tree.root()), nullptr);
}

TEST(RecordTree, VisibilityFollowsTheAncestors)
{
    Fixture f;
    f.B->Visible = false;
    // IsVisible is only recomputed here. Hiding B hides b1 through its ancestor, while a1 beside B
    // stays visible.
    f.tree.UpdateRecordVisibility();
    EXPECT_FALSE(f.b1->IsVisible);
    EXPECT_TRUE(f.a1->IsVisible);
    f.B->Visible = true;
    f.r0->Visible = false;
    f.tree.UpdateRecordVisibility();
    EXPECT_TRUE(f.b1->IsVisible);
    EXPECT_FALSE(f.r0->IsVisible);
}

TEST(RecordTree, LookupsAndSearchReplace)
{
    Fixture f;
    EXPECT_TRUE(f.tree.KeycodeExists(QStringLiteral("a1")));
    // Keycode and GUID lookups both compare with case.
    EXPECT_FALSE(f.tree.KeycodeExists(QStringLiteral("A1")));
    EXPECT_EQ(f.tree.GetRecordByGUID(f.b1->GUID), f.b1);
    EXPECT_EQ(f.tree.GetRecordByGUID(f.b1->GUID.toLower()), nullptr);
    QStringList codes;
    // The list is filled and its size is returned; with no list the count is 0.
    EXPECT_EQ(f.tree.GetKeycodeList(&codes), 4);
    EXPECT_EQ(f.tree.GetKeycodeList(nullptr), 0);

    SetHeaderValue(f.a1->Header, QStringLiteral("ImageFile"), QStringLiteral("/img/Disc.JPG"));
    // The path matches without regard to case, but the GUID must match exactly.
    EXPECT_EQ(f.tree.FindRecordByQRVSignature(QStringLiteral("/IMG/disc.jpg"), f.a1->GUID), f.a1);
    EXPECT_EQ(f.tree.FindRecordByQRVSignature(QStringLiteral("/img/Disc.JPG"),
                                              f.a1->GUID.toLower()),
              nullptr);
    // A record given a GUID of its own keeps its path's beside it (a path imported twice):
    // the companion program knows the path's, which finds both, and never the record's own.
    SetHeaderValue(f.r0->Header, QStringLiteral("ImageFile"), QStringLiteral("/img/disc.jpg"));
    // The path-GUID header ties r0 to a1's GUID, so a lookup by that GUID finds both records,
    // while r0's own GUID finds none.
    SetHeaderValue(f.r0->Header, QRVPathGUIDKey, f.a1->GUID);
    EXPECT_EQ(f.tree.RecordsByQRVSignature(QStringLiteral("/IMG/DISC.jpg"), f.a1->GUID),
              (QList<TRecord *>{f.a1, f.r0}));
    EXPECT_EQ(f.tree.FindRecordByQRVSignature(QStringLiteral("/img/disc.jpg"), f.r0->GUID),
              nullptr);
    EXPECT_TRUE(
        f.tree.RecordsByQRVSignature(QStringLiteral("/img/disc.jpg"), f.r0->GUID).isEmpty());
    // After this call the same lookup expects r0, so a1's ImageFile no longer matches.
    GetHeaderValue(f.a1->Header, QStringLiteral("ImageFile"), true);
    EXPECT_EQ(f.tree.FindRecordByQRVSignature(QStringLiteral("/img/disc.jpg"), f.a1->GUID), f.r0);

    f.a1->Location = QStringLiteral("Bern Hill");
    SetHeaderValue(f.a1->Header, QStringLiteral("Location"), QStringLiteral("header"));
    // "hill" replaces "Hill" in the record's Location field, while the header entry of the same
    // name stays untouched.
    f.tree.SearchReplace(QStringLiteral("Location"), QStringLiteral("hill"),
                         QStringLiteral("Valley"), false, false, false);
    EXPECT_EQ(f.a1->Location, QStringLiteral("Bern Valley"));
    EXPECT_EQ(GetHeaderValue(f.a1->Header, QStringLiteral("Location")), QStringLiteral("header"));
    // With these flags and no record selected, nothing is written; once a2 is selected, the same
    // call sets its Site header to X.
    f.tree.SearchReplace(QStringLiteral("Site"), QString(), QStringLiteral("X"), true, true, true);
    EXPECT_TRUE(GetHeaderValue(f.a1->Header, QStringLiteral("Site")).isEmpty());
    f.a2->Node->selected = true;
    f.tree.SearchReplace(QStringLiteral("Site"), QString(), QStringLiteral("X"), true, true, true);
    EXPECT_EQ(GetHeaderValue(f.a2->Header, QStringLiteral("Site")), QStringLiteral("X"));
}

TEST(RecordTree, MembersAreTheCheckedChildren)
{
    Fixture f;
    f.a1->Node->checked = true;
    f.B->Node->checked = true; // a group without mean value is never a member
    f.a2->Node->checked = true;
    // Only checked records that are direct children of A count, giving a1 and a2.
    EXPECT_EQ(keycodes(f.tree.CheckedMembers(f.A)), (QStringList{"a1", "a2"}));
    f.tree.showGroupAs(f.B, true);
    f.B->Node->checked = true;
    // Once B shows its mean value and is checked, it counts as the third member, and CountChecked
    // agrees.
    EXPECT_EQ(f.tree.CheckedMembers(f.A).size(), 3);
    EXPECT_EQ(f.tree.CountChecked(f.A->Node), 3);
    f.tree.showGroupAs(f.B, false);
    // Turning the mean value off also takes away B's checkbox.
    EXPECT_FALSE(f.B->Node->hasCheckBox);
}

TEST(RecordTree, TakingAndClearingOwnership)
{
    Fixture f;
    // Sample points into the subtree so that the test can see ClearProject reset it.
    f.project.Sample = f.b1;
    // takeNode hands B, with b1 below it, to the caller, so the tree's record count drops to 3.
    auto taken = f.tree.takeNode(f.B->Node);
    ASSERT_TRUE(taken);
    EXPECT_EQ(f.tree.CountRecords(), 3);
    // The root can never be taken.
    EXPECT_EQ(f.tree.takeNode(f.tree.root()), nullptr);
    f.tree.insertNode(f.r0->Node->parent(), std::move(taken), 0);
    // B now sits at the top level, so it has no group. After UpdateNodes, b1 is still found in B
    // because it moved along with it.
    EXPECT_EQ(f.tree.GetGroup(f.B), nullptr);
    f.tree.UpdateNodes();
    EXPECT_EQ(f.tree.GetGroup(f.b1), f.B);
    // Clearing frees every node below the root and also resets the project's Sample.
    f.tree.ClearProject();
    EXPECT_EQ(f.tree.CountRecords(), 0);
    EXPECT_EQ(f.tree.root()->childCount(), 0);
    EXPECT_EQ(f.project.Sample, nullptr);
}
