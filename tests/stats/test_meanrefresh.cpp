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
