#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/treeoperations.h"
#include "storage/recordclipboard.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TRecord> series(const QString &code)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    EnsureRecordGUID(r.get());
    for (int i = 0; i < 5; ++i)
        r->AddYear(float(100 + i), 1, 0, 0, QString(), false);
    r->DData()->Offset = 1900;
    return r;
}

// project: G (shown through its mean) with a, b (checked) and c; r0 at the root.
struct Fixture
{
    TProject project;
    TRecordTree &tree = project.Tree();
    TGroup *G = nullptr;
    TTreeNode *a = nullptr, *b = nullptr, *c = nullptr, *r0 = nullptr;
    Fixture()
    {
        Globals().reset();
        auto g = std::make_unique<TGroup>();
        g->Name = QStringLiteral("G");
        TTreeNode *gn = tree.AddItem(tree.root(), std::move(g));
        G = GetNodeObjectAs<TGroup>(gn);
        a = tree.AddItem(gn, series(QStringLiteral("a")));
        b = tree.AddItem(gn, series(QStringLiteral("b")));
        c = tree.AddItem(gn, series(QStringLiteral("c")));
        a->checked = b->checked = true;
        tree.showGroupAs(G, true);
        r0 = tree.AddItem(tree.root(), series(QStringLiteral("r0")));
    }
};

QStringList rootCodes(const TRecordTree &tree)
{
    QStringList out;
    for (const auto &n : tree.root()->children()) {
        if (auto *r = GetNodeObjectAs<TRecord>(n.get()))
            out.append(r->IsMeanValue ? QStringLiteral("[") + r->Group->Name + "]" : r->Keycode);
        else if (auto *g = GetNodeObjectAs<TGroup>(n.get()))
            out.append(QStringLiteral("(") + g->Name + ")");
    }
    return out;
}

// The identifiers that more than one series or group of a project hold (empty ones left out).
QStringList repeatedIdentifiers(const TRecordTree &tree)
{
    QStringList out;
    const auto add = [&out](const QString &guid) {
        if (!guid.isEmpty())
            out.append(guid);
    };
    tree.forEachNode([&add](TTreeNode *n) {
        if (const TGroup *g = GroupOfNode(n)) {
            add(g->GUID);
            add(g->MeanValue->GUID);
        } else if (const auto *r = GetNodeObjectAs<TRecord>(n)) {
            add(r->GUID);
        }
        return true;
    });
    QStringList repeated;
    for (const QString &guid : std::as_const(out)) {
        if (out.count(guid) > 1 && !repeated.contains(guid))
            repeated.append(guid);
    }
    return repeated;
}

} // namespace

TEST(RecordClipboardTest, CopiedMeanValueListsTheCheckedCopies)
{
    Fixture f;
    TRecordClipboard clip;
    clip.Copy(&f.project, {f.G->Node});
    ASSERT_TRUE(clip.HasData());
    const TTreeNode *copy = clip.root()->child(0);
    auto *mean = GetNodeObjectAs<TRecord>(copy);
    ASSERT_TRUE(mean && mean->IsMeanValue);
    EXPECT_NE(mean->Group, f.G);
    ASSERT_EQ(mean->MemberList.size(), 2);
    EXPECT_EQ(mean->MemberList[0]->Keycode, QStringLiteral("a"));
    EXPECT_EQ(mean->MemberList[1]->Keycode, QStringLiteral("b"));
    EXPECT_NE(mean->MemberList[0], GetNodeObjectAs<TRecord>(f.a)); // copies, not originals
    EXPECT_EQ(copy->childCount(), 3);
}

TEST(RecordClipboardTest, PasteIntoTheSameProjectPrefixesAndRenewsIdentifiers)
{
    Fixture f;
    TRecordClipboard clip;
    const QString oldGuid = GetNodeObjectAs<TRecord>(f.r0)->GUID;
    clip.Copy(&f.project, {f.r0});

    // Not while another project is active: nothing happens, the copy stays.
    auto none = clip.Paste(&f.project, f.r0, false);
    EXPECT_FALSE(none.pasted);
    EXPECT_TRUE(clip.HasData());

    auto pasted = clip.Paste(&f.project, f.r0, true);
    ASSERT_TRUE(pasted.pasted);
    EXPECT_EQ(rootCodes(f.tree), (QStringList{"[G]", "r0", "Copy of r0"}));
    auto *copy = GetNodeObjectAs<TRecord>(pasted.pastedNodes.first());
    EXPECT_NE(copy->GUID, oldGuid);
    EXPECT_EQ(copy->Node, pasted.pastedNodes.first());
    EXPECT_TRUE(pasted.pastedNodes.first()->selected);
    EXPECT_FALSE(f.r0->selected);
    // Pasted means emptied: a second paste does nothing.
    EXPECT_FALSE(clip.HasData());
    EXPECT_FALSE(clip.Paste(&f.project, f.r0, true).pasted);
    EXPECT_EQ(f.tree.CountRecords(), 6);
}

TEST(RecordClipboardTest, PasteBesideARecordRefreshesItsGroup)
{
    Fixture f;
    TProject other;
    TRecordClipboard clip;
    clip.Copy(&f.project, {f.G->Node, f.r0});
    // Into another project: no prefix by default, identifiers kept.
    auto onRoot = clip.Paste(&other, nullptr, false);
    ASSERT_TRUE(onRoot.pasted);
    EXPECT_EQ(onRoot.groupToRefresh, nullptr);
    EXPECT_EQ(rootCodes(other.Tree()), (QStringList{"[G]", "r0"}));
    EXPECT_EQ(GetNodeObjectAs<TRecord>(other.Tree().root()->child(1))->GUID,
              GetNodeObjectAs<TRecord>(f.r0)->GUID);

    clip.Copy(&f.project, {f.r0});
    auto beside = clip.Paste(&other, other.Tree().root()->child(0)->child(1), true);
    ASSERT_TRUE(beside.pasted);
    TTreeNode *groupNode = other.Tree().root()->child(0);
    EXPECT_EQ(beside.groupToRefresh, GetNodeObjectAs<TRecord>(groupNode)->Group);
    EXPECT_EQ(GetNodeObjectAs<TRecord>(groupNode->child(2))->Keycode, QStringLiteral("r0"));

    // Onto a group node: the copies go first inside it.
    clip.Copy(&f.project, {f.r0});
    auto inside = clip.Paste(&other, groupNode, true);
    EXPECT_EQ(inside.groupToRefresh, GetNodeObjectAs<TRecord>(groupNode)->Group);
    EXPECT_EQ(groupNode->child(0), inside.pastedNodes.first());
}

TEST(RecordClipboardTest, UndoBufferCopiesTheWholeProject)
{
    Fixture f;
    TRecordClipboard undo(TRecordClipboard::Mode::Undo);
    EXPECT_TRUE(undo.SuffixWithin().isEmpty());
    undo.CopyAll(&f.project);
    EXPECT_EQ(undo.root()->childCount(), 2);
    // An unlocked group comes back as the group itself.
    EXPECT_NE(GetNodeObjectAs<TGroup>(undo.root()->child(0)), nullptr);
    f.tree.ClearProject();
    auto result = undo.Paste(&f.project, nullptr, true);
    ASSERT_TRUE(result.pasted);
    EXPECT_EQ(rootCodes(f.tree), (QStringList{"(G)", "r0"}));
    EXPECT_EQ(f.tree.CountRecords(), 4);
}

TEST(RecordClipboardTest, ClearFreesTheCopies)
{
    Fixture f;
    TRecordClipboard clip;
    clip.Copy(&f.project, {f.a, f.b});
    EXPECT_EQ(clip.root()->childCount(), 2);
    clip.Clear(true);
    EXPECT_FALSE(clip.HasData());
}

// No project ever holds one GUID twice: copies pasted into another project keep their
// identifiers only while that project holds none of them.
TEST(RecordClipboardTest, NoPasteLeavesOneGuidTwiceInAProject)
{
    Fixture a;
    a.G->GUID = NewGUIDString();
    const QString r0Guid = GetNodeObjectAs<TRecord>(a.r0)->GUID;
    TProject b;
    TRecordClipboard clip;
    // The same copies pasted twice into B, the second time beside the first ones.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        clip.Copy(&a.project, {a.G->Node, a.r0});
        ASSERT_TRUE(clip.Paste(&b, i == 0 ? nullptr : b.Tree().root()->child(1), true).pasted);
        EXPECT_EQ(repeatedIdentifiers(b.Tree()), QStringList());
    }
    EXPECT_EQ(b.Tree().CountRecords(), 10);
    // The first copies are the same series as in A: they keep its identifiers.
    EXPECT_EQ(GetNodeObjectAs<TRecord>(b.Tree().root()->child(1))->GUID, r0Guid);
    EXPECT_NE(GetNodeObjectAs<TRecord>(b.Tree().root()->child(3))->GUID, r0Guid);

    // Copied from B back into A, where the series came from.
    QList<const TTreeNode *> all;
    for (const auto &n : b.Tree().root()->children())
        all.append(n.get());
    clip.Copy(&b, all);
    ASSERT_TRUE(clip.Paste(&a.project, nullptr, true).pasted);
    EXPECT_EQ(repeatedIdentifiers(a.tree), QStringList());
    EXPECT_EQ(a.tree.GetRecordByGUID(r0Guid), GetNodeObjectAs<TRecord>(a.r0));
}

// A record copied into another project is the whole record there: its site and where it was
// imported from come along with its names and rings.
TEST(RecordClipboardTest, ARecordPastedIntoAnotherProjectKeepsItsSiteAndImportLink)
{
    Fixture a;
    auto *r0 = GetNodeObjectAs<TRecord>(a.r0);
    r0->Lat = 47.5;
    r0->Lng = 9.25;
    r0->Elevation = 512.5;
    r0->ImportLink = QStringLiteral("https://example.org/data/r0.rwl");
    r0->Visible = false;
    TProject b;
    TRecordClipboard clip;
    clip.Copy(&a.project, {a.r0});
    ASSERT_TRUE(clip.Paste(&b, nullptr, false).pasted);
    const auto *copy = GetNodeObjectAs<TRecord>(b.Tree().root()->child(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, r0);
    EXPECT_DOUBLE_EQ(copy->Lat, 47.5);
    EXPECT_DOUBLE_EQ(copy->Lng, 9.25);
    EXPECT_DOUBLE_EQ(copy->Elevation, 512.5);
    EXPECT_EQ(copy->ImportLink, r0->ImportLink);
    EXPECT_FALSE(copy->Visible);
    EXPECT_EQ(copy->DData()->Data.values(), r0->DData()->Data.values());
}

// A copy of a record measured with the companion program that needs a GUID of its own keeps
// its path's, so it can still be read again from its file and the companion finds it.
TEST(RecordClipboardTest, ACompanionRecordsCopyKeepsItsPathsGuid)
{
    Fixture a;
    auto *r0 = GetNodeObjectAs<TRecord>(a.r0);
    r0->Header = QStringList{QStringLiteral("DAQ=QRV4"), QStringLiteral("ImageFile=/data/s.qrv4"),
                             QStringLiteral("QRV4_Path=Path 1")};
    const QString path = r0->GUID;
    TRecordClipboard clip;

    clip.Copy(&a.project, {a.r0});
    ASSERT_TRUE(clip.Paste(&a.project, nullptr, true).pasted); // within its project
    TProject b;
    for (int i = 0; i < 2; ++i) { // twice into another one
        clip.Copy(&a.project, {a.r0});
        ASSERT_TRUE(clip.Paste(&b, nullptr, true).pasted);
    }
    for (const TProject *p : {&a.project, &b}) {
        QStringList paths;
        p->Tree().forEachNode([&paths](TTreeNode *n) {
            if (auto *r = GetNodeObjectAs<TRecord>(n); r && r->Keycode.contains("r0"))
                paths.append(QRVPathGUID(*r));
            return true;
        });
        EXPECT_EQ(paths, QStringList({path, path}));
        EXPECT_EQ(repeatedIdentifiers(p->Tree()), QStringList());
    }
    // The original keeps its GUID and no key of its own.
    EXPECT_EQ(r0->GUID, path);
    EXPECT_EQ(GetHeaderValue(r0->Header, QRVPathGUIDKey), QString());
}

// Wherever a record is placed, it belongs to the group it hangs under, and is drawn in that
// group's colour at once (not only once the project was saved and read again).
TEST(RecordPlacement, EveryPlacementGivesARecordTheGroupItHangsUnder)
{
    const int red = 0x0000FF;
    const int blue = 0xFF0000;
    struct Case
    {
        const char *how;
        // Places a record; returns it and the colour it is to be drawn in.
        std::function<std::pair<TRecord *, int>(Fixture &, TGroup *blueGroup)> place;
    };
    const Case cases[] = {
        {"added to a group",
         [&](Fixture &f, TGroup *h) {
             TTreeNode *n = f.tree.AddItem(h->Node, series(QStringLiteral("new")));
             return std::pair{GetNodeObjectAs<TRecord>(n), blue};
         }},
        {"moved to a group",
         [&](Fixture &f, TGroup *h) {
             MoveNodesToGroup(f.tree, {f.r0}, h);
             return std::pair{GetNodeObjectAs<TRecord>(f.r0), blue};
         }},
        {"dropped onto a group",
         [&](Fixture &f, TGroup *h) {
             MoveNodesInto(f.tree, {f.a}, h->Node, true);
             return std::pair{GetNodeObjectAs<TRecord>(f.a), blue};
         }},
        {"dropped onto the project",
         [&](Fixture &f, TGroup *) {
             MoveNodesInto(f.tree, {f.a}, f.tree.root(), false);
             return std::pair{GetNodeObjectAs<TRecord>(f.a), 0};
         }},
        {"a group dropped into another, its records along",
         [&](Fixture &f, TGroup *h) {
             MoveNodesInto(f.tree, {f.G->Node}, h->Node, true);
             return std::pair{GetNodeObjectAs<TRecord>(f.b), red};
         }},
        {"pasted into a group",
         [&](Fixture &f, TGroup *h) {
             TRecordClipboard clip;
             clip.Copy(&f.project, {f.r0});
             const auto pasted = clip.Paste(&f.project, h->Node, true);
             return std::pair{GetNodeObjectAs<TRecord>(pasted.pastedNodes.value(0)), blue};
         }},
        {"undone",
         [&](Fixture &f, TGroup *) {
             TRecordClipboard undo(TRecordClipboard::Mode::Undo);
             undo.CopyAll(&f.project);
             f.tree.ClearProject();
             undo.Paste(&f.project, nullptr, true);
             TTreeNode *g = f.tree.root()->child(0);
             return std::pair{GetNodeObjectAs<TRecord>(g->child(1)), red};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        Fixture f;
        f.G->Color = red;
        auto h = std::make_unique<TGroup>();
        h->Color = blue;
        TGroup *blueGroup = h.get();
        f.tree.AddItem(f.tree.root(), std::move(h));
        const auto [record, color] = c.place(f, blueGroup);
        ASSERT_TRUE(record && record->Node);
        EXPECT_EQ(record->Group, GroupOfNode(record->Node->parent()));
        EXPECT_EQ(GetRecordColor(&f.project, record), color);
    }
}
