#include "colourpicking.h"
#include "groupwindows_fixture.h"

#include "base/questions.h"
#include "stats/groupcheck.h"
#include "storage/recordcolumns.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using groupwin::Fixture;

namespace {

QStringList listedCodes(const TF_CGMV &cgmv)
{
    QStringList codes;
    for (const TRecord *r : cgmv.listedRecords())
        codes << r->Keycode;
    return codes;
}

} // namespace

// Every member rated against the mean of the others; the misdated one is rated poor, the
// others good, and the group's mean value carries the averages.
TEST(GroupCheckWindow, RatesTheMembersOfTheBoundGroup)
{
    Fixture f(8, 200, 3);
    f.cgmv.show();
    f.cgmv.SetGroup(f.w.get(), f.group);
    f.cgmv.waitForRating();
    EXPECT_EQ(f.cgmv.windowTitle(), QStringLiteral("Check group mean value [G]"));
    EXPECT_FALSE(f.cgmv.P_Warning1->isVisible());
    EXPECT_EQ(f.cgmv.listedRecords(), f.members);
    EXPECT_LE(f.cgmv.maxConcurrentWorkers(), 3);
    const std::vector<TMemberCheck> want =
        RunGroupCheck(f.members, TGroupCheckSettings::current(), 1);
    for (int i = 0; i < f.members.size(); ++i) {
        const TSyncResult &r = f.members[i]->SyncResult;
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(r.TTBP, want[size_t(i)].TTBP);
        EXPECT_EQ(r.Quality, i == 3 ? 2 : 0) << "member " << i;
    }
    const TGroupAverages avg = AverageMemberChecks(want);
    EXPECT_EQ(f.group->MeanValue->SyncResult.TTBP, avg.MVBP);
    // The record tree shows the results of the members.
    EXPECT_FALSE(
        RecordTreeGetText(TRecordColumnContext::fromSettings(f.w->Project(), &f.tree(), nullptr),
                          f.node(f.members[0]), RecordColumn::TBP)
            .isEmpty());

    // The memo keeps the last result as "Old" above the current one.
    const QStringList memo = f.cgmv.M_OldResults->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(memo.size(), 2);
    EXPECT_TRUE(memo[1].startsWith(QStringLiteral("      Avg.  TBP=")));
    f.cgmv.Update(true, true);
    f.cgmv.waitForRating();
    const QStringList again = f.cgmv.M_OldResults->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(again.size(), 2);
    EXPECT_TRUE(again[0].startsWith(QStringLiteral("   Old")));
    EXPECT_EQ(again[0].mid(6), memo[1].mid(6));
    EXPECT_TRUE(again[1].startsWith(QStringLiteral("      Avg.")));
}

TEST(GroupCheckWindow, WarnsWithoutAGroupOrMeanAndWhenLocked)
{
    Fixture f(3, 60);
    f.cgmv.show();
    f.cgmv.SetGroup(f.w.get(), nullptr);
    EXPECT_TRUE(f.cgmv.P_Warning1->isVisible());
    EXPECT_EQ(f.cgmv.L_Warning->text(), QStringLiteral("No group selected"));
    EXPECT_TRUE(f.cgmv.listedRecords().isEmpty());

    f.group->Locked = true;
    f.cgmv.SetGroup(f.w.get(), f.group);
    f.cgmv.waitForRating();
    EXPECT_EQ(f.cgmv.L_Warning->text(), QStringLiteral("Group is locked!"));
    f.group->Locked = false;

    f.group->HasMeanValue = false;
    f.cgmv.Update(true, true);
    EXPECT_EQ(f.cgmv.L_Warning->text(), QStringLiteral("Group has no mean value!"));
    EXPECT_TRUE(f.cgmv.listedRecords().isEmpty());
    EXPECT_FALSE(f.cgmv.RatingActive());
}

// Unchecked members are listed only with "List all records"; a check box of the list is
// the node's in the record tree, and the mean value follows it.
TEST(GroupCheckWindow, ListsMembersAndMirrorsCheckBoxes)
{
    Fixture f(4, 80);
    f.cgmv.SB_DisplayAllRecords->setChecked(false);
    f.cgmv.show();
    f.cgmv.SetGroup(f.w.get(), f.group);
    f.cgmv.waitForRating();
    ASSERT_EQ(f.cgmv.listedRecords().size(), 4);

    QAbstractItemModel *list = f.cgmv.VST_CGMV->model();
    ASSERT_TRUE(
        list->setData(list->index(1, RecordColumn::Object), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(f.node(f.members[1])->checked);
    EXPECT_EQ(f.group->MeanValue->MemberList.size(), 3);
    f.cgmv.waitForRating();
    EXPECT_EQ(listedCodes(f.cgmv), (QStringList{"M0", "M2", "M3"}));
    f.cgmv.SB_DisplayAllRecords->setChecked(true);
    EXPECT_EQ(listedCodes(f.cgmv), (QStringList{"M0", "M1", "M2", "M3"}));

    // A locked group's boxes do not change.
    f.group->Locked = true;
    f.cgmv.Update(true, false);
    ASSERT_GT(list->rowCount(), 0);
    EXPECT_FALSE(
        list->setData(list->index(0, RecordColumn::Object), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(f.node(f.members[0])->checked);
}

// The record tree's selection binds the window to the selected record's group and selects
// that record in the list; a row picked in the list is selected in the tree.
TEST(GroupCheckWindow, FollowsTheRecordTreeAndBack)
{
    Fixture f(4, 80);
    f.cgmv.show();
    f.w->RecMan->selectNodes({f.node(f.members[2])}, false);
    EXPECT_EQ(f.cgmv.GetGroup(), f.group);
    EXPECT_EQ(f.cgmv.GetProject(), f.w.get());
    const QModelIndexList picked = f.cgmv.VST_CGMV->selectionModel()->selectedRows(1);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first().row(), 2);
    f.cgmv.waitForRating();

    // Two nodes selected: no group.
    f.w->RecMan->selectNodes({f.node(f.members[0]), f.node(f.members[1])}, false);
    EXPECT_EQ(f.cgmv.GetGroup(), nullptr);

    f.w->RecMan->selectNodes({f.node(f.members[0])}, false);
    f.cgmv.waitForRating();
    f.cgmv.VST_CGMV->selectionModel()->select(f.cgmv.VST_CGMV->model()->index(3, 1),
                                              QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    EXPECT_EQ(f.tree().GetSelectedRecords(), QList<TRecord *>{f.members[3]});
    EXPECT_FALSE(f.cgmv.Clicked);
}

// A rating asked for while one runs is made after it, on the data as they are then.
TEST(GroupCheckWindow, ARatingAskedForDuringARunIsQueued)
{
    Fixture f(20, 400);
    f.cgmv.show();
    f.cgmv.SetGroup(f.w.get(), f.group);
    ASSERT_TRUE(f.cgmv.RatingActive());
    // Member 7 changes while the first rating runs; a second is asked for.
    std::vector<double> &v = f.members[7]->DData()->Data.values();
    std::reverse(v.begin(), v.end());
    RecalcStatistics(f.members[7]);
    f.cgmv.Update(true, true);
    f.cgmv.waitForRating();
    const std::vector<TMemberCheck> now =
        RunGroupCheck(f.members, TGroupCheckSettings::current(), 1);
    EXPECT_EQ(f.members[7]->SyncResult.TTBP, now[7].TTBP);
    EXPECT_EQ(f.members[7]->SyncResult.Quality, 2);
}

// Closing while the workers run stops them and waits for them; nothing is stored.
TEST(GroupCheckWindow, ClosingWhileTheWorkersRunWaitsForThem)
{
    Fixture f(60, 1000, -1, 4);
    f.cgmv.show();
    f.cgmv.SetGroup(f.w.get(), f.group);
    ASSERT_TRUE(f.cgmv.RatingActive());
    f.cgmv.close();
    EXPECT_FALSE(f.cgmv.RatingActive());
    for (const TRecord *r : f.members)
        EXPECT_FALSE(r->SyncResult.valid);
    QTest::qWait(50);
    for (const TRecord *r : f.members)
        EXPECT_FALSE(r->SyncResult.valid);
}

// Members deleted while the workers run take no results, and the list lets go of them
// before they are freed.
TEST(GroupCheckWindow, DeletingMembersDuringARunIsSafe)
{
    Fixture f(30, 500);
    f.cgmv.show();
    // (Two selected nodes leave the window without a group: bound afterwards.)
    f.w->RecMan->selectNodes({f.node(f.members[1]), f.node(f.members[2])}, false);
    f.cgmv.SetGroup(f.w.get(), f.group);
    TRecord *survivor = f.members[0];
    f.answers.questions.push(TModalResult::Yes);
    f.w->RecMan->A_DeleteExecute();
    ASSERT_EQ(f.tree().CountRecords(), 28 + 1);
    f.cgmv.waitForRating();
    EXPECT_EQ(f.cgmv.listedRecords().size(), 28);
    EXPECT_TRUE(survivor->SyncResult.valid);
    f.cgmv.repaintList();
    QTest::qWait(10);
}

// Closing the project window leaves the window bound to nothing, with an empty list.
TEST(GroupCheckWindow, LetsGoOfAClosingProject)
{
    Fixture f(4, 80);
    f.cgmv.show();
    f.cgmv.SetGroup(f.w.get(), f.group);
    f.w->Changed = false;
    f.w->close();
    EXPECT_EQ(f.cgmv.GetProject(), nullptr);
    EXPECT_EQ(f.cgmv.GetGroup(), nullptr);
    EXPECT_TRUE(f.cgmv.listedRecords().isEmpty());
    EXPECT_FALSE(f.cgmv.RatingActive());
    f.w.reset();
    f.cgmv.Update(true, true);
    EXPECT_EQ(f.cgmv.L_Warning->text(), QStringLiteral("No group selected"));
}

TEST(GroupCheckWindow, CopiesResultsAndSetsColours)
{
    Fixture f(3, 80);
    f.cgmv.show();
    f.cgmv.SetGroup(f.w.get(), f.group);
    f.cgmv.waitForRating();
    const QStringList lines = f.cgmv.resultsText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    const QStringList cells = lines[0].split(QLatin1Char('\t'));
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells[0], QStringLiteral("M0"));

    f.cgmv.VST_CGMV->selectionModel()->select(f.cgmv.VST_CGMV->model()->index(1, 1),
                                              QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    f.cgmv.SetColors(0x00FF00);
    EXPECT_EQ(f.members[1]->Color, 0x00FF00);
    EXPECT_EQ(f.members[0]->Color, -1);

    // "Set colors" opens the program's colour picker over the window, at the row's colour;
    // closing it changes nothing.
    const auto pick = [&](int colour) {
        const colourpicking::Answer answer = colourpicking::pickWith(
            &f.cgmv, [&] { f.cgmv.A_SetColors->trigger(); }, colour);
        EXPECT_EQ(answer.parent, &f.cgmv);
        return answer.start;
    };
    EXPECT_EQ(pick(0x0000FF), 0x00FF00);
    EXPECT_EQ(f.members[1]->Color, 0x0000FF);
    EXPECT_EQ(pick(TF_SelectColor::NoColorPicked), 0x0000FF);
    EXPECT_EQ(f.members[1]->Color, 0x0000FF);
    EXPECT_EQ(f.members[0]->Color, -1);
}
