/*
 * Tests the functions behind the record tree's columns: cell texts, three-way node comparison for
 * sorting, icons, the colour box and the year span. Each call gets a TRecordColumnContext holding
 * the project, its tree and display settings such as the project structure string and whether the
 * project row shows its file name. The fixture builds a project named "New Project 1" and adds
 * records with a chosen start year and ring count. sortedBy sorts a node list with
 * RecordTreeCompareNodes and reads back each node's Object text, so results can be compared as key
 * codes.
 */
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "storage/recordcolumns.h"

#include <gtest/gtest.h>

namespace {

// Every ring gets the value 100; Offset is set after the rings are added and is the start year the
// Start column shows.
std::unique_ptr<TRecord> makeRecord(const QString &keycode, int start, int rings)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = keycode;
    for (int i = 0; i < rings; ++i)
        r->AddYear(100, 1, 0, 0, QString(), false);
    r->DData()->Offset = start;
    return r;
}

struct Fixture
{
    TProject project;
    TRecordTree &tree = project.Tree();
    TRecordColumnContext ctx;
    Fixture()
    {
        ctx.project = &project;
        ctx.tree = &tree;
        project.Name = QStringLiteral("New Project 1");
    }
    // Defaults give 10 rings from 1800, so the record ends in 1809.
    TTreeNode *add(TTreeNode *at, const QString &code, int start = 1800, int rings = 10)
    {
        return tree.AddItem(at, makeRecord(code, start, rings));
    }
};

// A stable sort keeps nodes that compare equal in their input order, which the expected Start
// orders depend on; the three-way result becomes a less-than test, reversed for descending.
QStringList sortedBy(const Fixture &f, QList<TTreeNode *> nodes, int column, bool descending)
{
    std::stable_sort(nodes.begin(), nodes.end(), [&](TTreeNode *a, TTreeNode *b) {
        const int c = RecordTreeCompareNodes(f.ctx, a, b, column);
        return descending ? c > 0 : c < 0;
    });
    QStringList out;
    for (TTreeNode *n : nodes)
        out.append(RecordTreeGetText(f.ctx, n, RecordColumn::Object));
    return out;
}

} // namespace

TEST(RecordColumns, TextsOfTheMainColumns)
{
    Globals().reset();
    Fixture f;
    TTreeNode *n = f.add(f.tree.root(), QStringLiteral("OAK1"), 1701, 300);
    TRecord *r = GetNodeObjectAs<TRecord>(n);
    r->Location = QStringLiteral("Hill");
    r->DData()->MeanValue = 123.45f;
    r->DData()->AutoCorr = 0.6789f;
    r->DData()->MinVal = 0.0f;
    EXPECT_EQ(RecordTreeGetText(f.ctx, n, RecordColumn::Object), QStringLiteral("OAK1"));
    // 300 rings from 1701 end in 1701 + 300 - 1 = 2000, the text of the Date column.
    EXPECT_EQ(RecordTreeGetText(f.ctx, n, RecordColumn::Date), QStringLiteral("2000"));
    EXPECT_EQ(RecordTreeGetText(f.ctx, n, RecordColumn::Start), QStringLiteral("1701"));
    EXPECT_EQ(RecordTreeGetText(f.ctx, n, RecordColumn::Length), QStringLiteral("300"));
    EXPECT_EQ(RecordTreeGetText(f.ctx, n, RecordColumn::Location), QStringLiteral("Hill"));
    EXPECT_EQ(RecordTreeGetText(f.ctx, n, RecordColumn::Mean), QStringLiteral("123.0"));
    // Auto-correlation is shown to two decimals: 0.6789 gives "0.68".
    EXPECT_EQ(RecordTreeGetText(f.ctx, n, RecordColumn::AutoCorr), QStringLiteral("0.68"));
    EXPECT_EQ(RecordTreeGetText(f.ctx, n, RecordColumn::MinVal), QStringLiteral("0.0"));
    EXPECT_EQ(RecordTreeGetText(f.ctx, n, RecordColumn::Version),
              QStringLiteral("Original data"));
    // Statistics of the cross-dating only for checked members of a group with a mean.
    r->SyncResult.valid = true;
    r->SyncResult.TTBP = 4.567f;
    EXPECT_TRUE(RecordTreeGetText(f.ctx, n, RecordColumn::TBP).isEmpty());

    EXPECT_EQ(RecordTreeGetText(f.ctx, f.tree.root(), RecordColumn::Object),
              QStringLiteral("New Project 1"));
    // With displayProjectFilename set, the project row shows the file name without its directory:
    // "/data/site.d4p" gives "site.d4p".
    f.project.Filename = QStringLiteral("/data/site.d4p");
    f.ctx.displayProjectFilename = true;
    EXPECT_EQ(RecordTreeGetText(f.ctx, f.tree.root(), RecordColumn::Object),
              QStringLiteral("site.d4p"));
    EXPECT_TRUE(RecordTreeGetText(f.ctx, f.tree.root(), RecordColumn::Location).isEmpty());

    // The first additional column's name picks the header key, matched here across case ("Dated"
    // finds "DATED"); the second additional column has no name, so its cell stays empty.
    Globals().AdditionalColumnNames[0] = QStringLiteral("Dated");
    SetHeaderValue(r->Header, QStringLiteral("DATED"), QStringLiteral("yes"));
    EXPECT_EQ(RecordTreeGetText(f.ctx, n, RecordColumn::FirstHeaderColumn), QStringLiteral("yes"));
    EXPECT_TRUE(RecordTreeGetText(f.ctx, n, RecordColumn::FirstHeaderColumn + 1).isEmpty());
    // Resetting again keeps the changed column name from reaching later tests.
    Globals().reset();
}

TEST(RecordColumns, CheckedMemberStatistics)
{
    Fixture f;
    TTreeNode *gn = f.tree.AddItem(f.tree.root(), std::make_unique<TGroup>());
    TGroup *g = GetNodeObjectAs<TGroup>(gn);
    // A group with a mean and a checked member is what lets the sync statistics show, unlike the
    // ungrouped record of the previous test.
    g->HasMeanValue = true;
    TTreeNode *n = f.add(gn, QStringLiteral("m"));
    TRecord *r = GetNodeObjectAs<TRecord>(n);
    n->checked = true;
    r->SyncResult.valid = true;
    r->SyncResult.TTBP = 4.567f;
    r->SyncResult.TTHO = -1.2f;
    r->SyncResult.GL = 67.54f;
    EXPECT_EQ(RecordTreeGetText(f.ctx, n, RecordColumn::TBP), QStringLiteral("4.57"));
    // A negative THO is expected as "0.00"; GL is shown to one decimal, 67.54 giving "67.5".
    EXPECT_EQ(RecordTreeGetText(f.ctx, n, RecordColumn::THO), QStringLiteral("0.00"));
    EXPECT_EQ(RecordTreeGetText(f.ctx, n, RecordColumn::GL), QStringLiteral("67.5"));
    r->SyncResult.Quality = 3;
    EXPECT_EQ(RecordTreeGetImageIndex(f.ctx, n, RecordColumn::SyncQuality).index, 27);
}

TEST(RecordColumns, SortingIsConsistentBothWays)
{
    Fixture f;
    // Added under nullptr; the comparisons only need the nodes, not their place.
    QList<TTreeNode *> nodes{f.add(nullptr, QStringLiteral("c"), 1800),
                             f.add(nullptr, QStringLiteral("a"), 1700),
                             f.add(nullptr, QStringLiteral("b"), 1800),
                             f.add(nullptr, QStringLiteral("B"), 1750)};
    // 'B' is code unit 0x42 and sorts before every lowercase letter.
    EXPECT_EQ(sortedBy(f, nodes, RecordColumn::Object, false),
              (QStringList{"B", "a", "b", "c"})); // code-unit order
    // Start years: a 1700, B 1750, then c and b at 1800 in input order, kept there because the
    // sort is stable.
    EXPECT_EQ(sortedBy(f, nodes, RecordColumn::Start, false),
              (QStringList{"a", "B", "c", "b"}));
    EXPECT_EQ(sortedBy(f, nodes, RecordColumn::Start, true),
              (QStringList{"c", "b", "B", "a"})); // equal years stay together
    // For every pair, including a node with itself, swapping the arguments must negate the GUID
    // comparison, so a node always compares equal to itself.
    for (TTreeNode *a : nodes) {
        for (TTreeNode *b : nodes) {
            EXPECT_EQ(RecordTreeCompareNodes(f.ctx, a, b, RecordColumn::GUID),
                      -RecordTreeCompareNodes(f.ctx, b, a, RecordColumn::GUID));
        }
    }
}

TEST(RecordColumns, NodeKindOrderFollowsTheStructureSetting)
{
    Fixture f;
    TTreeNode *gn = f.tree.AddItem(f.tree.root(), std::make_unique<TGroup>());
    TGroup *g = GetNodeObjectAs<TGroup>(gn);
    g->Name = QStringLiteral("G");
    TTreeNode *mn = f.tree.AddItem(f.tree.root(), std::make_unique<TGroup>());
    TGroup *withMean = GetNodeObjectAs<TGroup>(mn);
    withMean->MeanValue->Keycode = QStringLiteral("M");
    // Shown as its mean, the group's Object text is its mean's key code "M".
    f.tree.showGroupAs(withMean, true);
    TTreeNode *rn = f.add(nullptr, QStringLiteral("R"));
    QList<TTreeNode *> nodes{gn, mn, rn};
    EXPECT_EQ(sortedBy(f, nodes, RecordColumn::LockState, false),
              (QStringList{"G", "M", "R"}));
    // Reversing the structure string reverses the kind order of group, mean and record.
    f.ctx.rebuildProjectStructure = QStringLiteral("DCBA");
    EXPECT_EQ(sortedBy(f, nodes, RecordColumn::LockState, false),
              (QStringList{"R", "M", "G"}));
    // The test expects a checked record to rank one above an unchecked one (10 to 11) and a locked
    // mean at 20; a structure string lacking a letter the node needs gives 0.
    EXPECT_EQ(NodeKindOrder(rn, QStringLiteral("DCBA")), 10);
    rn->checked = true;
    EXPECT_EQ(NodeKindOrder(rn, QStringLiteral("DCBA")), 11);
    withMean->Locked = true;
    EXPECT_EQ(NodeKindOrder(mn, QStringLiteral("DCBA")), 20);
    EXPECT_EQ(NodeKindOrder(mn, QStringLiteral("ABD")), 0); // missing letter
}

TEST(RecordColumns, IconsAndColourBox)
{
    Fixture f;
    TTreeNode *n = f.add(nullptr, QStringLiteral("x"));
    TRecord *r = GetNodeObjectAs<TRecord>(n);
    // No check icon (-1) until the record is the project's Sample; being the Reference as well
    // gives index 3.
    EXPECT_EQ(RecordTreeGetImageIndex(f.ctx, n, RecordColumn::Check).index, -1);
    f.project.Sample = r;
    EXPECT_EQ(RecordTreeGetImageIndex(f.ctx, n, RecordColumn::Check).index, 2);
    f.project.Reference = r;
    EXPECT_EQ(RecordTreeGetImageIndex(f.ctx, n, RecordColumn::Check).index, 3);
    TRecordImage kind = RecordTreeGetImageIndex(f.ctx, n, RecordColumn::Object);
    EXPECT_EQ(kind.list, TRecordImageList::Normal);
    EXPECT_EQ(kind.index, 0);
    // A second version switches the Object icon to the DropDown list; selecting data set 0
    // switches it to DropDownOri.
    r->CreateVersionCopy();
    EXPECT_EQ(RecordTreeGetImageIndex(f.ctx, n, RecordColumn::Object).list,
              TRecordImageList::DropDown);
    r->ActiveData = 0;
    EXPECT_EQ(RecordTreeGetImageIndex(f.ctx, n, RecordColumn::Object).list,
              TRecordImageList::DropDownOri);
    EXPECT_EQ(RecordTreeGetImageIndex(f.ctx, f.tree.root(), RecordColumn::Object).index, 4);
    r->Quality = 2;
    EXPECT_EQ(RecordTreeGetImageIndex(f.ctx, n, RecordColumn::QualityFlag).index, 15);

    int color = 0;
    // With no colour the box is null; with a colour set, a 30 by 20 cell gives QRect(4, 5, 22,
    // 10), an inset of 4 left and right and 5 top and bottom, and the colour is written to the out
    // parameter; the project row never gets a box.
    EXPECT_TRUE(RecordTreeColourBox(n, QRect(0, 0, 30, 20), &color).isNull());
    r->Color = 0x123456;
    EXPECT_EQ(RecordTreeColourBox(n, QRect(0, 0, 30, 20), &color), QRect(4, 5, 22, 10));
    EXPECT_EQ(color, 0x123456);
    EXPECT_TRUE(RecordTreeColourBox(f.tree.root(), QRect(0, 0, 30, 20), &color).isNull());
}

TEST(RecordColumns, ContextFromSettings)
{
    Globals().reset();
    Globals().Settings.RebuildProjectStructure = QStringLiteral("DCBA");
    Globals().Settings.DisplayProjectFilename = false;
    TProject p;
    // fromSettings copies the structure string and the file-name flag from Globals().Settings and
    // keeps the given tree.
    const auto ctx = TRecordColumnContext::fromSettings(&p, &p.Tree(), nullptr);
    EXPECT_EQ(ctx.rebuildProjectStructure, QStringLiteral("DCBA"));
    EXPECT_FALSE(ctx.displayProjectFilename);
    EXPECT_EQ(ctx.tree, &p.Tree());
    Globals().reset();
}

TEST(RecordColumns, YearSpan)
{
    Fixture f;
    // An empty node list reports first 50000 above last -50000 and sets empty.
    const TYearSpan none = GetTreeYearSpan({});
    EXPECT_EQ(none.first, 50000);
    EXPECT_EQ(none.last, -50000);
    EXPECT_TRUE(none.empty);
    const TTreeNode *a = f.add(nullptr, QStringLiteral("a"), 1800, 10);
    const TTreeNode *b = f.add(nullptr, QStringLiteral("b"), 1750, 20);
    // a spans 1800 to 1809 and b 1750 to 1769, so the span is 1750 to 1809; the project node in
    // the list does not change it.
    const TYearSpan span = GetTreeYearSpan({a, b, f.tree.root()});
    EXPECT_EQ(span.first, 1750);
    EXPECT_EQ(span.last, 1809);
    EXPECT_FALSE(span.empty);
}
