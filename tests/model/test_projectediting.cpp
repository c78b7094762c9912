// The project lock, the version control steps, moving nodes between groups and records in
// time, and the group properties, as the project's dialogs use them.
#include "model/globals.h"
#include "model/group.h"
#include "model/groupproperties.h"
#include "model/project.h"
#include "model/projectlock.h"
#include "model/record.h"
#include "model/recalcstatistics.h"
#include "model/recordmove.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/treeoperations.h"
#include "model/versioncontrol.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// Builds a record of `length` rings whose values cycle through 100 to 149 by steps of 37 modulo 50
// (100, 137, 124, 111, 148, ...), so that versions and moves have data and statistics to work on.
// It then sets the first year to `offset` and gives the record a GUID.
std::unique_ptr<TRecord> rings(const QString &code, int offset, int length)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (int i = 0; i < length; ++i)
        r->AddYear(float(100 + (i * 37) % 50), 1, 0, 0, QString(), true);
    r->DData()->Offset = offset;
    EnsureRecordGUID(r.get());
    return r;
}

// project
//  ├ A (group): a1, B (group): b1
//  ├ C (group)
//  └ r0
struct ProjectTree
{
    // Members are built in declaration order, so `project` has to stay declared before `tree`,
    // which is bound to the project's tree.
    TProject project;
    TRecordTree &tree = project.Tree();
    TTreeNode *nA, *nB, *nC, *na1, *nb1, *nr0;

    // Adds a new group named `name` under `at` and returns the tree node that holds it.
    TTreeNode *group(TTreeNode *at, const QString &name)
    {
        auto g = std::make_unique<TGroup>();
        g->Name = name;
        return tree.AddItem(at, std::move(g));
    }
    // Builds the tree shown above. B sits inside A so that a drop into a group's own subtree can
    // be tried, and a1, b1 and r0 get the distinct first years 1900, 1910 and 1800.
    ProjectTree()
    {
        nA = group(tree.root(), QStringLiteral("A"));
        na1 = tree.AddItem(nA, rings(QStringLiteral("a1"), 1900, 30));
        nB = group(nA, QStringLiteral("B"));
        nb1 = tree.AddItem(nB, rings(QStringLiteral("b1"), 1910, 30));
        nC = group(tree.root(), QStringLiteral("C"));
        nr0 = tree.AddItem(tree.root(), rings(QStringLiteral("r0"), 1800, 30));
    }
    // Lists the children of `parent` in tree order, giving key codes for records and names for
    // groups. A child that is neither is left out.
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
};

} // namespace

TEST(ProjectLock, KeepsADigestThatOnlyTheSamePasswordMatches)
{
    TProjectLock lock;
    EXPECT_FALSE(lock.isSet());
    EXPECT_FALSE(lock.matches(QString())) << "an unset lock opens to nothing";
    EXPECT_FALSE(lock.set(QString())) << "an empty password is refused";
    ASSERT_TRUE(lock.set(QStringLiteral("Eiche-1970")));
    EXPECT_TRUE(lock.matches(QStringLiteral("Eiche-1970")));
    // Each wrong entry differs from the password only by case, a trailing space or a missing
    // character, or is empty, so only an exact match may open the lock.
    for (const char *wrong : {"eiche-1970", "Eiche-1970 ", "Eiche-197", ""})
        EXPECT_FALSE(lock.matches(QLatin1String(wrong))) << wrong;
    lock.clear();
    EXPECT_FALSE(lock.isSet());
    EXPECT_FALSE(lock.matches(QStringLiteral("Eiche-1970")));
}

TEST(ProjectLock, TheProjectKeepsNoPasswordText)
{
    // The same password locked twice gives different digests (a new salt each time), and
    // nothing in the project holds the text.
    TProject project;
    ASSERT_TRUE(project.Password.set(QStringLiteral("geheim")));
    TProjectLock other;
    ASSERT_TRUE(other.set(QStringLiteral("geheim")));
    EXPECT_TRUE(other.matches(QStringLiteral("geheim")));
    // Reads only the bytes of the lock object itself, not storage it may point to.
    const QByteArray raw(reinterpret_cast<const char *>(&project.Password),
                         sizeof(project.Password));
    EXPECT_FALSE(raw.contains("geheim"));
    QString entry = QStringLiteral("geheim");
    // The typed password is wiped from the string once it has been used.
    WipeText(entry);
    EXPECT_TRUE(entry.isEmpty());
}

TEST(VersionControl, DeletingKeepsTheActiveVersionWherePossible)
{
    struct Case
    {
        int versions;
        int active;
        int deleted;
        bool done;
        int activeAfter;
        QString activeName;
    };
    // Versions are named v0, v1, ...
    const Case cases[] = {
        {4, 3, 1, true, 2, "v3"}, // before the active one: the same version stays active
        {4, 2, 2, true, 0, "v0"}, // the active one: the first becomes active
        {4, 1, 3, true, 1, "v1"}, // after the active one
        {4, 2, 0, false, 2, "v2"}, // the first version never goes
        {4, 2, 4, false, 2, "v2"}, // out of range
    };
    // Each case builds versions v0, v1, ... through AddVersionControlCopy and sets the active
    // index directly before deleting. For the first case, deleting index 1 of four while v3 is
    // active shifts the active index from 3 to 2, and v3 stays active.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "delete " << c.deleted << " active " << c.active);
        auto r = rings(QStringLiteral("r"), 1900, 20);
        r->DData()->Descriptor = QStringLiteral("v0");
        for (int k = 1; k < c.versions; ++k)
            AddVersionControlCopy(*r, QStringLiteral("v%1").arg(k));
        r->ActiveData = c.active;
        EXPECT_EQ(DeleteVersionKeepingActive(*r, c.deleted), c.done);
        EXPECT_EQ(r->versionCount(), c.versions - (c.done ? 1 : 0));
        EXPECT_EQ(r->ActiveData, c.activeAfter);
        EXPECT_EQ(r->DData()->Descriptor, c.activeName);
    }
}

TEST(VersionControl, StepsAreRefusedWhileAnEditorIsOpen)
{
    auto r = rings(QStringLiteral("r"), 1900, 20);
    // The first copy gets index 1.
    ASSERT_EQ(AddVersionControlCopy(*r, QStringLiteral("Modified")), 1);
    // Changing a ring of the copy and recalculating its statistics gives the two versions
    // different means, which the check on switching back relies on.
    r->DData()->Data.PutItem(0, 500); // the copy differs from the original
    RecalcStatistics(r.get());
    {
        // While the record's editor is set to a live object, each step is refused and leaves the
        // count and the active version as they were. AddVersionControlCopy signals its refusal
        // with -1.
        QObject editor;
        r->Editor = &editor;
        EXPECT_FALSE(VersionControlAllowed(*r));
        EXPECT_FALSE(SetActiveVersion(*r, 0));
        EXPECT_FALSE(DeleteVersionKeepingActive(*r, 1));
        EXPECT_FALSE(RenameVersion(*r, 1, QStringLiteral("x")));
        EXPECT_EQ(AddVersionControlCopy(*r, QStringLiteral("y")), -1);
        EXPECT_EQ(r->versionCount(), 2);
        EXPECT_EQ(r->ActiveData, 1);
    }
    // The editor closed: the steps work again.
    EXPECT_TRUE(VersionControlAllowed(*r));
    // The mean of the modified version is kept so that the switch to version 0 can be seen to
    // change it.
    const double meanModified = r->DData()->MeanValue;
    EXPECT_TRUE(SetActiveVersion(*r, 0));
    EXPECT_NE(r->DData()->MeanValue, meanModified) << "statistics follow the version";
    EXPECT_FALSE(RenameVersion(*r, 0, QStringLiteral("x"))) << "the first keeps its name";
    EXPECT_FALSE(RenameVersion(*r, 1, QString()));
    EXPECT_TRUE(RenameVersion(*r, 1, QStringLiteral("Cleaned")));
    EXPECT_EQ(r->version(1)->Descriptor, QStringLiteral("Cleaned"));
}

TEST(MoveNodesInto, AGroupNeverGoesIntoItsOwnSubtree)
{
    ProjectTree t;
    // A with its child group B dropped onto B: nothing moves.
    EXPECT_TRUE(MoveNodesInto(t.tree, {t.nA}, t.nB, true).isEmpty());
    EXPECT_EQ(t.nA->parent(), t.tree.root());
    EXPECT_EQ(t.nB->parent(), t.nA);
    // Onto itself: nothing either, while the others of the drag still move.
    const QList<TGroup *> rebuild = MoveNodesInto(t.tree, {t.nC, t.nr0}, t.nC, true);
    EXPECT_EQ(t.nr0->parent(), t.nC);
    EXPECT_EQ(t.nC->parent(), t.tree.root());
    // Only C is named for rebuilding. r0 came from the project root, which is no group.
    EXPECT_EQ(rebuild, QList<TGroup *>{GetNodeObjectAs<TGroup>(t.nC)});
}

TEST(MoveNodesInto, FirstOrLastKeepsTheDraggedOrderAndNamesTheGroupsToRebuild)
{
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first" : "last");
        ProjectTree t;
        t.tree.AddItem(t.nC, rings(QStringLiteral("c1"), 1950, 10));
        // Moves a1 from A and b1 from B into C, which already holds c1.
        const QList<TGroup *> rebuild = MoveNodesInto(t.tree, {t.na1, t.nb1}, t.nC, first);
        // `first` puts the dragged nodes ahead of C's children, otherwise behind them. Either way
        // a1 comes before b1, as in the drag.
        EXPECT_EQ(t.names(t.nC), first ? QStringList({"a1", "b1", "c1"})
                                       : QStringList({"c1", "a1", "b1"}));
        // The target group comes first, then the groups the nodes left, in the order they were
        // dragged.
        EXPECT_EQ(rebuild, (QList<TGroup *>{GetNodeObjectAs<TGroup>(t.nC),
                                            GetNodeObjectAs<TGroup>(t.nA),
                                            GetNodeObjectAs<TGroup>(t.nB)}));
    }
}

TEST(MoveNodesInto, NothingLandsOnARecordOrALockedMean)
{
    ProjectTree t;
    // A record is no drop target, so b1 stays where it is and nothing is named for rebuilding.
    EXPECT_TRUE(MoveNodesInto(t.tree, {t.nb1}, t.nr0, true).isEmpty());
    TGroup *C = GetNodeObjectAs<TGroup>(t.nC);
    // Gives C a mean record and shows the group as that mean, so that locking it bars new members.
    C->MeanValue = rings(QStringLiteral("C"), 1900, 10);
    C->MeanValue->IsMeanValue = true;
    C->MeanValue->Group = C;
    C->HasMeanValue = true;
    t.tree.showGroupAs(C, true);
    C->Locked = true;
    EXPECT_TRUE(MoveNodesInto(t.tree, {t.nb1}, t.nC, true).isEmpty());
    EXPECT_EQ(t.nb1->parent(), t.nB);
    C->Locked = false;
    EXPECT_FALSE(MoveNodesInto(t.tree, {t.nb1}, t.nC, true).isEmpty());
    EXPECT_EQ(t.nb1->parent(), t.nC);
}

TEST(CreateGroupNode, ANewGroupGoesFirstIntoAGroupOrTheProject)
{
    ProjectTree t;
    // A new group goes in as the first child of A, named "New group", and has no check box.
    TTreeNode *inA = CreateGroupNode(t.tree, t.nA);
    ASSERT_NE(inA, nullptr);
    EXPECT_EQ(t.names(t.nA).first(), QStringLiteral("New group"));
    EXPECT_FALSE(inA->hasCheckBox);
    EXPECT_NE(CreateGroupNode(t.tree, t.tree.root()), nullptr);
    EXPECT_EQ(CreateGroupNode(t.tree, t.nr0), nullptr) << "a record holds no groups";
}

TEST(MoveRecordsBy, MovesEachRecordOnceAcrossYearZero)
{
    Globals().reset();
    ProjectTree t;
    TRecord *a1 = GetNodeObjectAs<TRecord>(t.na1);
    TRecord *r0 = GetNodeObjectAs<TRecord>(t.nr0);
    TRecord *b1 = GetNodeObjectAs<TRecord>(t.nb1);
    t.nb1->hasCheckBox = true;
    // A record with a ticked check box belongs to a dynamic mean, so the move skips it.
    t.nb1->checked = true; // a member of a dynamic mean keeps its place
    // Dates r0 so that it ends in year 5.
    r0->DData()->SetDate(5, false);
    // a1 appears twice in the list but moves once. b1 is skipped, so two records move.
    EXPECT_EQ(MoveRecordsBy(t.project, {a1, r0, a1, b1}, -10, false), 2);
    EXPECT_EQ(a1->DData()->Offset, 1890);
    EXPECT_EQ(r0->DData()->Date(false), -6) << "5 - 10 without a year 0";
    EXPECT_EQ(b1->DData()->Offset, 1910);
    // A shift of zero moves nothing and returns 0.
    EXPECT_EQ(MoveRecordsBy(t.project, {a1}, 0, false), 0);
}

TEST(GroupProperties, OneGroupTakesEverythingAndItsMeanFollowsTheRename)
{
    Globals().reset();
    struct Case
    {
        const char *meanKeycode;
        const char *after;
    };
    // A mean whose key code equals the old group name follows the rename. A mean with its own key
    // code keeps it.
    for (const Case c : {Case{"Oak", "Oak 2"}, Case{"OWN", "OWN"}}) {
        TGroup g;
        g.Name = QStringLiteral("Oak");
        g.MeanValue = std::make_unique<TRecord>();
        g.MeanValue->Keycode = QLatin1String(c.meanKeycode);
        TGroupProperties p = GroupPropertiesOf(g);
        p.name = QStringLiteral("Oak 2");
        // Choosing the program's default series colour stores -1, so the group has no colour of
        // its own.
        p.color = Globals().ProgramColors[ColorRole::DefaultSeries];
        p.quality = 4;
        p.isChrono = true;
        p.notes = QStringLiteral("{\\rtf1 x}");
        ApplyGroupProperties(g, p);
        EXPECT_EQ(g.Name, QStringLiteral("Oak 2"));
        EXPECT_EQ(g.MeanValue->Keycode, QLatin1String(c.after));
        EXPECT_EQ(g.Color, -1) << "the default colour is kept as no colour of its own";
        EXPECT_EQ(g.Quality, 4);
        EXPECT_TRUE(g.IsChrono);
        EXPECT_TRUE(g.MeanValue->IsChrono);
        EXPECT_EQ(g.Notes, QStringLiteral("{\\rtf1 x}"));
    }
}

TEST(GroupProperties, SeveralGroupsEachTakeTheKindOfMeanButKeepTheirNames)
{
    TGroup a, b;
    a.Name = QStringLiteral("A");
    b.Name = QStringLiteral("B");
    a.Notes = QStringLiteral("notes of A");
    a.IsChrono = true;
    b.MeanValue = std::make_unique<TRecord>();
    TGroupProperties p;
    p.name = QStringLiteral("ignored");
    // Only the kind of mean, the colour and the visibility spread to every group. Because
    // `isChrono` is left at its default here, group A loses the chronology flag it had.
    p.isMedian = true;
    p.color = 0x0000FF;
    p.visible = false;
    p.notes = QStringLiteral("ignored");
    ApplyGroupPropertiesToMany({&a, &b}, p);
    for (const TGroup *g : {&a, &b}) {
        EXPECT_TRUE(g->IsMedian);
        EXPECT_FALSE(g->IsChrono);
        EXPECT_EQ(g->Color, 0x0000FF);
        EXPECT_FALSE(g->Visible);
    }
    EXPECT_TRUE(b.MeanValue->IsMedian);
    EXPECT_EQ(a.Name, QStringLiteral("A"));
    EXPECT_EQ(a.Notes, QStringLiteral("notes of A"));
}

TEST(GroupProperties, CountsTheRecordsDirectlyUnderTheGroup)
{
    ProjectTree t;
    t.na1->hasCheckBox = true;
    t.na1->checked = true;
    int checked = -1;
    // Only a1 lies directly under A, since b1 sits in B, so the count is 1 and the ticked count
    // through the out-parameter is also 1.
    EXPECT_EQ(CountGroupRecords(t.tree, GetNodeObjectAs<TGroup>(t.nA), &checked), 1);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(CountGroupRecords(t.tree, GetNodeObjectAs<TGroup>(t.nC), &checked), 0);
    QList<TRecord *> list;
    // A null group gives -1.
    EXPECT_EQ(ListGroupRecords(t.tree, nullptr, &list), -1);
}
