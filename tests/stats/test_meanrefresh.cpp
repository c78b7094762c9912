#include "base/messagelog.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "stats/meanrefresh.h"

#include <gtest/gtest.h>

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

} // namespace

TEST(MeanRefresh, NestedGroupRefreshesUpward)
{
    Globals().reset();
    TProject p;
    TRecordTree &t = p.Tree();
    TTreeNode *top = t.AddItem(t.root(), group(QStringLiteral("Top")));
    TTreeNode *mid = t.AddItem(top, group(QStringLiteral("Mid")));
    TTreeNode *low = t.AddItem(mid, group(QStringLiteral("Low")));
    TTreeNode *a = t.AddItem(low, series(QStringLiteral("a"), 1000, {100, 120, 140}));
    TTreeNode *b = t.AddItem(low, series(QStringLiteral("b"), 1001, {200, 220, 240}));
    a->checked = true;
    b->checked = true;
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
    // Mid's only child is Low's mean, not yet checked: no mean for Mid or Top.
    EXPECT_FALSE(gMid->HasMeanValue);
    EXPECT_FALSE(gTop->HasMeanValue);
    EXPECT_FALSE(mid->hasCheckBox);

    // Checking Low's mean makes it a member of Mid, and Mid's mean one of Top once checked.
    low->checked = true;
    RefreshMeanvalue(t, gLow);
    EXPECT_TRUE(gMid->HasMeanValue);
    mid->checked = true;
    RefreshMeanvalue(t, gLow); // two deep: parent and grandparent follow
    EXPECT_TRUE(gTop->HasMeanValue);
    EXPECT_EQ(gTop->MeanValue->DData()->length(), 4);
    EXPECT_FALSE(RefreshMeanvalue(t, nullptr));
}

TEST(MeanRefresh, GroupWithoutMembersLosesItsMean)
{
    Globals().reset();
    Globals().Settings.ExtendedLog = true;
    QStringList log;
    SetLogHandler([&log](TLogType, const QString &text) { log.append(text); });
    TProject p;
    TRecordTree &t = p.Tree();
    TTreeNode *g = t.AddItem(t.root(), group(QStringLiteral("G")));
    TTreeNode *a = t.AddItem(g, series(QStringLiteral("a"), 1000, {100, 120}));
    a->checked = true;
    TGroup *grp = GetNodeObjectAs<TGroup>(g);
    RefreshMeanvalue(t, grp);
    ASSERT_TRUE(grp->HasMeanValue);
    EXPECT_EQ(log.value(0), QStringLiteral("Refreshing Mean value G"));
    grp->MeanValue->SyncResult.valid = true;

    a->checked = false;
    RefreshMeanvalue(t, grp);
    EXPECT_FALSE(grp->HasMeanValue);
    EXPECT_EQ(GetNodeObject(g), grp);
    EXPECT_FALSE(g->hasCheckBox);
    EXPECT_FALSE(grp->MeanValue->SyncResult.valid);
    SetLogHandler(nullptr);
    Globals().reset();
}

TEST(MeanRefresh, TopDownBuildsInnerGroupsFirst)
{
    Globals().reset();
    TProject p;
    TRecordTree &t = p.Tree();
    TTreeNode *outer = t.AddItem(t.root(), group(QStringLiteral("Outer")));
    TTreeNode *inner = t.AddItem(outer, group(QStringLiteral("Inner")));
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
