/*
 * Tests the group and tree model: a new group's defaults and its mean record, how key codes are
 * chosen, how the mean kind follows the default setting, copying group properties, and that a
 * project lists groups and records without deleting them. Free tests also cover LightenColor, the
 * TStopUhr stopwatch with clocks the test controls, tree node binding, and resetting Globals. The
 * fixture resets Globals around each test, so settings and colors changed by one test do not reach
 * the next.
 */
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/stopuhr.h"
#include "model/treenode.h"
#include "model/wincolor.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>

class GroupTest : public ::testing::Test
{
protected:
    // Globals() is shared process-wide state, and MeanKindFromSetting changes DefaultMeanvalueType
    // in it.
    void SetUp() override { Globals().reset(); }
    void TearDown() override { Globals().reset(); }
};

TEST_F(GroupTest, NewGroupOwnsAMeanValueRecord)
{
    TGroup g;
    ASSERT_TRUE(g.MeanValue);
    EXPECT_TRUE(g.MeanValue->IsMeanValue);
    EXPECT_EQ(g.MeanValue->Group, &g);
    EXPECT_FALSE(g.MeanValue->GUID.isEmpty());
    EXPECT_TRUE(g.MeanValue->Keycode.isEmpty());
    EXPECT_TRUE(g.Visible);
    EXPECT_TRUE(g.Expanded);
    EXPECT_TRUE(g.UseWaldkante);
    EXPECT_FALSE(g.HasMeanValue);
    // A new group takes the first program color.
    EXPECT_EQ(g.Color, Globals().ProgramColors[0]);
    // The mean record's own flags stay off; the group carries the kind.
    EXPECT_FALSE(g.MeanValue->IsChrono);
    EXPECT_FALSE(g.MeanValue->IsMedian);
}

TEST_F(GroupTest, MakeKeycode)
{
    TGroup g;
    g.Name = QStringLiteral("G1");
    // Without MVKeycode the group's name is the key code; once MVKeycode is set it wins and is
    // also written to the mean record.
    EXPECT_EQ(g.MakeKeycode(), QStringLiteral("G1"));
    g.MVKeycode = QStringLiteral("M1");
    EXPECT_EQ(g.MakeKeycode(), QStringLiteral("M1"));
    EXPECT_EQ(g.MeanValue->Keycode, QStringLiteral("M1"));
}

TEST_F(GroupTest, MeanKindFromSetting)
{
    struct Case
    {
        int setting;
        bool chrono;
        bool median;
    };
    // Setting 1 gives a plain mean, 2 a chronology and 3 a median; the out-of-range values 0 and 7
    // fall back to a plain mean.
    for (const Case c : {Case{1, false, false}, Case{2, true, false}, Case{3, false, true},
                         Case{0, false, false}, Case{7, false, false}}) {
        Globals().Settings.DefaultMeanvalueType = c.setting;
        TGroup g;
        EXPECT_EQ(g.IsChrono, c.chrono) << c.setting;
        EXPECT_EQ(g.IsMedian, c.median) << c.setting;
    }
}

TEST_F(GroupTest, CopyGroupPropertiesLeavesTreeAndMean)
{
    TGroup a;
    a.Name = QStringLiteral("Oaks");
    a.Info = {QStringLiteral("line")};
    a.Color = 42;
    a.Locked = true;
    a.MeanValue->Keycode = QStringLiteral("mean");
    TTreeNode node;
    TGroup b;
    b.Node = &node;
    // Descriptive fields are copied, but the target's tree node is cleared and its mean record
    // keeps its own key code.
    CopyGroupProperties(&a, &b);
    EXPECT_EQ(b.Name, a.Name);
    EXPECT_EQ(b.Info, a.Info);
    EXPECT_EQ(b.Color, 42);
    EXPECT_TRUE(b.Locked);
    EXPECT_EQ(b.Node, nullptr);
    EXPECT_TRUE(b.MeanValue->Keycode.isEmpty());
}

namespace {

// A record and a group that tell when they go.
template <typename T> struct Watched : T
{
    // The flag must outlive the object, because the destructor writes through the pointer.
    explicit Watched(bool *gone) : m_gone(gone) {}
    ~Watched() override { *m_gone = true; }
    bool *m_gone;
};

} // namespace

TEST_F(GroupTest, ProjectIndexesButDoesNotOwn)
{
    bool groupGone = false;
    bool recordGone = false;
    auto group = std::make_unique<Watched<TGroup>>(&groupGone);
    auto record = std::make_unique<Watched<TRecord>>(&recordGone);
    {
        TProject p;
        EXPECT_FALSE(p.Saved);
        EXPECT_FALSE(p.Creator.isEmpty());
        // The project gets only raw pointers, and the unique_ptrs keep ownership.
        p.GroupList.append(group.get());
        p.RecordList.append(record.get());
    }
    // Both outlive the project: they belong to its window.
    EXPECT_FALSE(groupGone);
    EXPECT_FALSE(recordGone);
    // Only these resets delete the objects and set the flags.
    group.reset();
    record.reset();
    EXPECT_TRUE(groupGone);
    EXPECT_TRUE(recordGone);
}

TEST(LightenColorTest, Table)
{
    struct Case
    {
        int color;
        int percent;
        int expected;
    };
    const int c = wincolor::rgb(10, 100, 200);
    const Case cases[] = {
        {c, 100, c},
        {c, 0, wincolor::White},
        {wincolor::White, 50, wincolor::White}, // no channel passes 255
        {wincolor::Black, 60, wincolor::rgb(102, 102, 102)},
        // 50% of 255 = 127.5 rounds to the even 128, and 50% of 1 = 0.5 to the even 0.
        {wincolor::rgb(1, 3, 0), 50, wincolor::rgb(128, 130, 128)},
    };
    // On failure the message shows the color in hex and the percent in decimal.
    for (const Case &k : cases)
        EXPECT_EQ(LightenColor(k.color, k.percent), k.expected)
            << std::hex << k.color << " " << std::dec << k.percent;
}

TEST(StopUhrTest, TickCountAndText)
{
    qint64 ticks = 1000;
    TStopUhr::Clocks clocks = TStopUhr::systemClocks();
    // Only the tick clock is replaced, with a lambda over the local counter, so the test moves
    // time by hand.
    clocks.tickCount = [&ticks] { return ticks; };
    TStopUhr watch(clocks);
    watch.SetMeasureMethode(TStopUhrMethode::su_TickCount);
    watch.Start();
    ticks += 1500;
    watch.Stop();
    EXPECT_EQ(watch.StoppedTime(), 1500);
    // The text groups thousands with a comma and ends in " ms".
    EXPECT_EQ(watch.StoppedTimeStr(), QStringLiteral("1,500 ms"));
}

TEST(StopUhrTest, PerformanceAndDateTime)
{
    qint64 counter = 0;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 500));
    TStopUhr::Clocks clocks;
    clocks.now = [&now] { return now; };
    clocks.tickCount = [] { return qint64(0); };
    clocks.performanceCounter = [&counter] { return counter; };
    // At 10000 counts a second, 25000 counts give 2.5 s, which is 2500 ms.
    clocks.performanceFrequency = [] { return qint64(10000); };
    TStopUhr watch(clocks);
    watch.SetMeasureMethode(TStopUhrMethode::su_Performance);
    watch.Start();
    counter = 25000;
    watch.Stop();
    EXPECT_EQ(watch.StoppedTime(), 2500);

    // Over midnight, the whole days count too.
    watch.SetMeasureMethode(TStopUhrMethode::su_DateTime);
    watch.Start();
    // One whole day of 86400000 ms plus 1000 ms must give 86401000, not just the 1000 ms of the
    // time of day.
    now = now.addMSecs(86400000LL + 1000);
    watch.Stop();
    EXPECT_EQ(watch.StoppedTime(), 86401000);
    // The method in use is the one the watch was started with.
    watch.SetMeasureMethode(TStopUhrMethode::su_TickCount);
    now = now.addMSecs(10);
    watch.Stop();
    EXPECT_EQ(watch.StoppedTime(), 86401010);
}

TEST(TreeNodes, ObjectBinding)
{
    TTreeNode root;
    EXPECT_EQ(GetNodeObject(&root), nullptr);
    EXPECT_EQ(GetNodeObject(nullptr), nullptr);
    TRecord r;
    TTreeNode *child = root.addChild();
    SetNodeObject(child, &r);
    EXPECT_EQ(GetNodeObject(child), &r);
    EXPECT_EQ(GetNodeObjectAs<TRecord>(child), &r);
    EXPECT_EQ(GetNodeObjectAs<TGroup>(child), nullptr);
    // Inserting at index 0 moves the first child to row 1.
    TTreeNode *second = root.addChild(0);
    EXPECT_EQ(second->row(), 0);
    EXPECT_EQ(child->row(), 1);
    // Taking row 1 removes the first child, detaches it from its parent and leaves one child.
    auto taken = root.takeChild(1);
    EXPECT_EQ(taken->parent(), nullptr);
    EXPECT_EQ(root.childCount(), 1);
    // An index out of range throws EListError rather than giving null.
    EXPECT_THROW(root.child(3), EListError);
}

TEST_F(GroupTest, ResetRestoresStartState)
{
    // Several globals are changed first, so the test shows that reset() undoes each change.
    Globals().ProgramColors[1] = 5;
    Globals().Settings.UseYearZero = true;
    Globals().SpeciesCatalog.push_back(std::make_unique<TSpecies>());
    Globals().reset();
    EXPECT_EQ(Globals().ProgramColors[1], wincolor::rgb(255, 0, 0));
    EXPECT_EQ(Globals().ProgramColors[10], wincolor::rgb(240, 240, 240));
    EXPECT_FALSE(Globals().Settings.UseYearZero);
    EXPECT_TRUE(Globals().SpeciesCatalog.empty());
    EXPECT_EQ(Globals().ChronologyIndexScale, 100);
    EXPECT_EQ(Globals().AdditionalColumnNames.size(), 6);
}
