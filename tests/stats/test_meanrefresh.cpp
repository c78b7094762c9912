#include "base/messagelog.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "stats/meanrefresh.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::unique_ptr<TRecord> series(const QString &code, int offset, std::initializer_list<double> v)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (double x : v)
        r->AddYear(float(x), 1, 0, 0, QString(), false);
    r->DData()->Offset = offset;
    return r;
}

std::unique_ptr<TGroup> group(const QString &name)
{
    auto g = std::make_unique<TGroup>();
    g->Name = name;
    return g;
}

// The system message log's entries while the extended log is on.
struct ExtendedLog
{
    QStringList lines;
    ExtendedLog()
    {
        Globals().reset();
        Globals().Settings.ExtendedLog = true;
        SetLogHandler([this](TLogType, const QString &text) { lines.append(text); });
    }
    ~ExtendedLog()
    {
        SetLogHandler(nullptr);
        Globals().reset();
    }
};

std::unique_ptr<TGroup> groupWithMean(const QString &name)
{
    auto g = group(name);
    g->HasMeanValue = true;
    return g;
}

} // namespace

TEST(MeanRefresh, NestedGroupRefreshesUpward)
{
    Globals().reset();
    TProject p;
    TRecordTree &t = p.Tree();
    TTreeNode *top = t.AddItem(t.root(), groupWithMean(QStringLiteral("Top")));
    TTreeNode *mid = t.AddItem(top, groupWithMean(QStringLiteral("Mid")));
    TTreeNode *low = t.AddItem(mid, groupWithMean(QStringLiteral("Low")));
    t.AddItem(low, series(QStringLiteral("a"), 1000, {100, 120, 140}))->checked = true;
    t.AddItem(low, series(QStringLiteral("b"), 1001, {200, 220, 240}))->checked = true;
    low->checked = true; // Low's mean counts in Mid's, Mid's in Top's
    mid->checked = true;
    TGroup *gTop = GetNodeObjectAs<TGroup>(top);
    TGroup *gMid = GetNodeObjectAs<TGroup>(mid);
    TGroup *gLow = GetNodeObjectAs<TGroup>(low);

    RefreshMeanvalue(t, gLow);
    ASSERT_TRUE(gLow->HasMeanValue);
    EXPECT_EQ(GetNodeObject(low), gLow->MeanValue.get()); // shown through the mean now
    EXPECT_TRUE(low->hasCheckBox);
    EXPECT_EQ(gLow->MeanValue->DData()->length(), 4);
    EXPECT_EQ(gLow->MeanValue->Keycode, QStringLiteral("Low"));
    EXPECT_TRUE(gLow->MeanValue->ValidMV);
    ASSERT_TRUE(gMid->HasMeanValue);
    ASSERT_TRUE(gTop->HasMeanValue);
    EXPECT_EQ(gTop->MeanValue->DData()->length(), 4);

    // A later record in the lowest group reaches the grandparent's mean.
    t.AddItem(low, series(QStringLiteral("c"), 1003, {150, 160}))->checked = true;
    RefreshMeanvalue(t, gLow);
    EXPECT_EQ(gMid->MeanValue->DData()->length(), 5);
    EXPECT_EQ(gTop->MeanValue->DData()->length(), 5);
    EXPECT_FALSE(RefreshMeanvalue(t, nullptr));
}

// A group without a mean value keeps none, however its records are ticked: the user
// switched it off, it was saved without one, or it only lies above a group that changed.
TEST(MeanRefresh, GroupsWithoutAMeanValueStayWithout)
{
    ExtendedLog log;
    TProject p;
    TRecordTree &t = p.Tree();
    TTreeNode *top = t.AddItem(t.root(), group(QStringLiteral("Top")));
    TTreeNode *low = t.AddItem(top, groupWithMean(QStringLiteral("Low")));
    TTreeNode *off = t.AddItem(t.root(), group(QStringLiteral("Off")));
    t.AddItem(low, series(QStringLiteral("a"), 1000, {100, 120, 140}))->checked = true;
    t.AddItem(off, series(QStringLiteral("b"), 1000, {100, 120, 140}))->checked = true;
    TGroup *gLow = GetNodeObjectAs<TGroup>(low);
    TGroup *gOff = GetNodeObjectAs<TGroup>(off);

    RefreshMeanvalue(t, gOff); // a tick in a group whose mean was switched off
    RefreshMeanvalue(t, gLow); // a sub-group changed below a group without a mean
    low->checked = true;
    RefreshMeanvalue(t, gLow);

    EXPECT_TRUE(gLow->HasMeanValue);
    for (TTreeNode *node : {top, off}) {
        const TGroup *g = GroupOfNode(node);
        SCOPED_TRACE(g->Name.toStdString());
        EXPECT_FALSE(g->HasMeanValue);
        EXPECT_EQ(GetNodeObject(node), g);
        EXPECT_FALSE(node->hasCheckBox);
        EXPECT_EQ(g->MeanValue->DData()->length(), 0);
    }
    EXPECT_FALSE(log.lines.contains(QStringLiteral("Refreshing Mean value Top")));
    EXPECT_FALSE(log.lines.contains(QStringLiteral("Refreshing Mean value Off")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Refreshing Mean value Low")));
}

TEST(MeanRefresh, GroupWithoutMembersLosesItsMean)
{
    ExtendedLog log;
    TProject p;
    TRecordTree &t = p.Tree();
    TTreeNode *g = t.AddItem(t.root(), groupWithMean(QStringLiteral("G")));
    TTreeNode *a = t.AddItem(g, series(QStringLiteral("a"), 1000, {100, 120}));
    a->checked = true;
    TGroup *grp = GetNodeObjectAs<TGroup>(g);
    RefreshMeanvalue(t, grp);
    ASSERT_TRUE(grp->HasMeanValue);
    EXPECT_EQ(log.lines.value(0), QStringLiteral("Refreshing Mean value G"));
    grp->MeanValue->SyncResult.valid = true;

    a->checked = false;
    RefreshMeanvalue(t, grp);
    EXPECT_FALSE(grp->HasMeanValue);
    EXPECT_EQ(GetNodeObject(g), grp);
    EXPECT_FALSE(g->hasCheckBox);
    EXPECT_FALSE(grp->MeanValue->SyncResult.valid);
}

TEST(MeanRefresh, TopDownBuildsInnerGroupsFirst)
{
    Globals().reset();
    TProject p;
    TRecordTree &t = p.Tree();
    TTreeNode *outer = t.AddItem(t.root(), groupWithMean(QStringLiteral("Outer")));
    TTreeNode *inner = t.AddItem(outer, groupWithMean(QStringLiteral("Inner")));
    t.AddItem(inner, series(QStringLiteral("x"), 1500, {50, 60, 70}))->checked = true;
    TGroup *gOuter = GetNodeObjectAs<TGroup>(outer);
    TGroup *gInner = GetNodeObjectAs<TGroup>(inner);
    gInner->Checked = true; // stored as a member of Outer's mean
    gInner->Locked = true;
    inner->checked = false;

    RefreshMeanvalueTopDown(t, gOuter);
    EXPECT_TRUE(gInner->HasMeanValue);
    EXPECT_TRUE(inner->checked); // from the group's stored state
    EXPECT_FALSE(inner->expanded); // locked groups stay closed
    EXPECT_TRUE(gOuter->HasMeanValue);
    EXPECT_EQ(gOuter->MeanValue->DData()->Offset, 1500);
}

// After loading: a group stored without a mean value keeps none, also above one that has.
TEST(MeanRefresh, TopDownLeavesGroupsStoredWithoutAMeanAlone)
{
    Globals().reset();
    TProject p;
    TRecordTree &t = p.Tree();
    TTreeNode *outer = t.AddItem(t.root(), group(QStringLiteral("Outer")));
    TTreeNode *inner = t.AddItem(outer, groupWithMean(QStringLiteral("Inner")));
    t.AddItem(inner, series(QStringLiteral("x"), 1500, {50, 60, 70}))->checked = true;
    t.AddItem(outer, series(QStringLiteral("y"), 1500, {50, 60, 70}))->checked = true;
    TGroup *gOuter = GetNodeObjectAs<TGroup>(outer);
    TGroup *gInner = GetNodeObjectAs<TGroup>(inner);
    gInner->Checked = true;

    RefreshMeanvalueTopDown(t, gOuter);
    EXPECT_TRUE(gInner->HasMeanValue);
    EXPECT_FALSE(gOuter->HasMeanValue);
    EXPECT_EQ(GetNodeObject(outer), gOuter);
    EXPECT_FALSE(outer->hasCheckBox);
}

// After an index function: the lowest groups whose means hold a changed record; groups
// above them follow on the way up, unchecked records hold no mean.
TEST(MeanRefresh, GroupsHoldingChangedRecords)
{
    Globals().reset();
    TProject p;
    TRecordTree &t = p.Tree();
    TTreeNode *top = t.AddItem(t.root(), group(QStringLiteral("Top")));
    TTreeNode *low = t.AddItem(top, group(QStringLiteral("Low")));
    TTreeNode *other = t.AddItem(t.root(), group(QStringLiteral("Other")));
    TTreeNode *a = t.AddItem(low, series(QStringLiteral("a"), 1000, {100, 120}));
    TTreeNode *b = t.AddItem(top, series(QStringLiteral("b"), 1000, {100, 120}));
    TTreeNode *c = t.AddItem(other, series(QStringLiteral("c"), 1000, {100, 120}));
    TTreeNode *d = t.AddItem(other, series(QStringLiteral("d"), 1000, {100, 120}));
    TTreeNode *loose = t.AddItem(t.root(), series(QStringLiteral("e"), 1000, {100, 120}));
    for (TTreeNode *n : {a, b, c, loose})
        n->checked = true;
    const auto rec = [](TTreeNode *n) { return GetNodeObjectAs<TRecord>(n); };
    TGroup *gLow = GetNodeObjectAs<TGroup>(low);
    TGroup *gTop = GetNodeObjectAs<TGroup>(top);
    TGroup *gOther = GetNodeObjectAs<TGroup>(other);

    EXPECT_EQ(GroupsHoldingRecords(t, {rec(a), rec(b), rec(c)}), (QList<TGroup *>{gLow, gOther}));
    EXPECT_EQ(GroupsHoldingRecords(t, {rec(b), rec(c), rec(a)}), (QList<TGroup *>{gOther, gLow}));
    EXPECT_EQ(GroupsHoldingRecords(t, {rec(b)}), QList<TGroup *>{gTop});
    // Unchecked, at the root, or no longer in the tree: no group.
    EXPECT_TRUE(GroupsHoldingRecords(t, {rec(d), rec(loose)}).isEmpty());
    TRecord outside;
    EXPECT_TRUE(GroupsHoldingRecords(t, {&outside}).isEmpty());
}

// After any change, the means that no longer match their members are built again (the
// nested ones first, so that a change deep down reaches the top), and only those: a mean
// built from what it holds already is left as it is, its cross-dating result with it.
TEST(MeanRefresh, FollowRebuildsJustTheMeansThatNoLongerMatch)
{
    Globals().reset();
    TProject p;
    TRecordTree &t = p.Tree();
    TTreeNode *top = t.AddItem(t.root(), groupWithMean(QStringLiteral("Top")));
    TTreeNode *low = t.AddItem(top, groupWithMean(QStringLiteral("Low")));
    TTreeNode *other = t.AddItem(t.root(), groupWithMean(QStringLiteral("Other")));
    TTreeNode *a = t.AddItem(low, series(QStringLiteral("a"), 1000, {100, 120, 140}));
    TTreeNode *b = t.AddItem(low, series(QStringLiteral("b"), 1001, {200, 220, 240}));
    t.AddItem(other, series(QStringLiteral("c"), 1500, {10, 20}))->checked = true;
    a->checked = b->checked = true;
    low->checked = true;
    TGroup *gTop = GetNodeObjectAs<TGroup>(top);
    TGroup *gLow = GetNodeObjectAs<TGroup>(low);
    TGroup *gOther = GetNodeObjectAs<TGroup>(other);

    TMeansFollowed first = FollowMeanValues(t);
    EXPECT_EQ(first.rebuilt, (QList<TGroup *>{gLow, gTop, gOther})) << "inner groups first";
    EXPECT_TRUE(first.meanChanged);
    EXPECT_EQ(gTop->MeanValue->DData()->length(), 4);

    gOther->MeanValue->SyncResult.TTBP = 5.5;
    gOther->MeanValue->SyncResult.valid = true;
    const TMeansFollowed nothing = FollowMeanValues(t);
    EXPECT_TRUE(nothing.rebuilt.isEmpty());
    EXPECT_FALSE(nothing.meanChanged);
    EXPECT_TRUE(gOther->MeanValue->SyncResult.valid) << "a mean left alone keeps its result";

    // A ring of a member deep down: its group and every group above it follow.
    GetNodeObjectAs<TRecord>(a)->DData()->Data.values()[0] = 400;
    const TMeansFollowed ring = FollowMeanValues(t);
    EXPECT_EQ(ring.rebuilt, (QList<TGroup *>{gLow, gTop}));
    EXPECT_DOUBLE_EQ(gTop->MeanValue->DData()->Data.GetItem(0), 400);

    // A tick, a member's valid-ring marker, a group's kind, a setting the build reads: each
    // is something the mean is built from.
    const struct
    {
        const char *what;
        std::function<void()> change;
        QList<TGroup *> rebuilt;
    } cases[] = {
        {"tick", [&] { b->checked = false; }, {gLow, gTop}},
        {"marker", [&] { GetNodeObjectAs<TRecord>(a)->DData()->SetFirstValidRing(1); },
         {gLow, gTop}},
        {"median", [&] { gOther->IsMedian = true; }, {gOther}},
        {"sparse setting", [&] { Globals().Settings.AllowSparseMV = true; },
         {gLow, gTop, gOther}},
        {"a mean changed by hand", [&] { gOther->MeanValue->DData()->Data.values()[0] = 1; },
         {gOther}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(FollowMeanValues(t).rebuilt, c.rebuilt);
        EXPECT_TRUE(FollowMeanValues(t).rebuilt.isEmpty()) << "one follow is enough";
    }
    EXPECT_DOUBLE_EQ(gOther->MeanValue->DData()->Data.GetItem(0), 10);

    // Forced: built again, though nothing changed; the same mean counts as no change.
    const TMeansFollowed forced = FollowMeanValues(t, nullptr, {gOther});
    EXPECT_EQ(forced.rebuilt, QList<TGroup *>{gOther});
    EXPECT_FALSE(forced.meanChanged);
    Globals().reset();
}

// A group whose ticked members come apart loses its mean on the follow, and its node shows
// the group again; the records' Checked follow their ticks.
TEST(MeanRefresh, FollowDropsAMeanWhoseMembersComeApartAndSyncsTicks)
{
    Globals().reset();
    TProject p;
    TRecordTree &t = p.Tree();
    TTreeNode *g = t.AddItem(t.root(), groupWithMean(QStringLiteral("G")));
    TTreeNode *a = t.AddItem(g, series(QStringLiteral("a"), 1000, {100, 120, 140}));
    TTreeNode *b = t.AddItem(g, series(QStringLiteral("b"), 1001, {200, 220, 240}));
    a->checked = b->checked = true;
    TGroup *group = GetNodeObjectAs<TGroup>(g);
    FollowMeanValues(t);
    ASSERT_TRUE(group->HasMeanValue);
    EXPECT_TRUE(t.syncChecked()) << "the ticks were not in the records yet";
    EXPECT_TRUE(GetNodeObjectAs<TRecord>(a)->Checked);
    EXPECT_FALSE(t.syncChecked());

    GetNodeObjectAs<TRecord>(b)->DData()->Offset = 2000;
    const TMeansFollowed apart = FollowMeanValues(t);
    EXPECT_EQ(apart.lost, QList<TGroup *>{group});
    EXPECT_TRUE(apart.meanChanged);
    EXPECT_FALSE(group->HasMeanValue);
    EXPECT_EQ(GetNodeObject(g), group);
    EXPECT_FALSE(g->hasCheckBox);
    EXPECT_TRUE(FollowMeanValues(t).rebuilt.isEmpty()) << "a group without a mean stays so";
}

// A group kept as a median (read from its file, or new with the median as the default kind)
// is built as a median: the group says what kind of mean it keeps.
TEST(MeanRefresh, AGroupKeptAsAMedianIsBuiltAsOne)
{
    Globals().reset();
    TProject p;
    TRecordTree &t = p.Tree();
    TTreeNode *g = t.AddItem(t.root(), groupWithMean(QStringLiteral("G")));
    for (double v : {10.0, 20.0, 60.0})
        t.AddItem(g, series(QStringLiteral("r"), 1000, {v, v}))->checked = true;
    TGroup *group = GetNodeObjectAs<TGroup>(g);
    group->IsMedian = true;
    ASSERT_FALSE(group->MeanValue->IsMedian);
    RefreshMeanvalueTopDown(t, group);
    EXPECT_TRUE(group->MeanValue->IsMedian);
    EXPECT_DOUBLE_EQ(group->MeanValue->DData()->Data.GetItem(0), 20);
    group->IsMedian = false;
    FollowMeanValues(t);
    EXPECT_DOUBLE_EQ(group->MeanValue->DData()->Data.GetItem(0), 30);
}
