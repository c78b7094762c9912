// The record manager with the project's MultiSync window: opening it, what is refused
// while it is open, the notice after a mean value changed and drops from its result list.
#include "test_recordmanager_window_fixture.h"

#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/multisyncwindow.h"
#include "stats/ui/syncwindow.h"

#include <QMimeData>
#include <QTest>
#include <QTreeView>

#include <functional>

#include <gtest/gtest.h>

using namespace recwin;

namespace {

const QString ResetQuestion = QStringLiteral("Reference and sample are reset!\r\nContinue?");

// Opens the MultiSync window in the mode "Check current positions" and compares the
// records where they stand.
TF_Multisync *checkPositions(Window &f, const QList<TRecord *> &records)
{
    if (!f.run("A_CheckCurrentPosition"))
        return nullptr;
    TF_Multisync *ms = f.w.MultiSync;
    ms->setProgress(&f.progress);
    ms->selectRecords(ms->VST_References, records);
    ms->Continue();
    return ms;
}

TXDatePair *pairOf(const TF_Multisync &ms, const TRecord *reference, const TRecord *sample)
{
    for (TXDatePair *p : ms.resultRows()) {
        if (p && !p->IsRoot && p->RObject == reference && p->SObject == sample)
            return p;
    }
    return nullptr;
}

// What dragging these result rows out of the list carries.
std::unique_ptr<QMimeData> dragOfRows(TF_Multisync &ms, const QList<TXDatePair *> &rows)
{
    ms.selectResultRows(rows);
    const QModelIndexList indexes = ms.VST_MultiSync->selectionModel()->selectedIndexes();
    return std::unique_ptr<QMimeData>(ms.VST_MultiSync->model()->mimeData(indexes));
}

void closeAndFree(TF_Multisync *ms)
{
    ms->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(RecordManagerMultiSync, OpeningAsksBeforeGivingUpThePairAndBlocksDeleting)
{
    Environment env;
    Window f;
    TProject *p = f.w.Project();
    f.select({f.node(f.loose)});
    ASSERT_TRUE(f.run("A_Reference"));
    f.select({f.node(f.p1)});
    ASSERT_TRUE(f.run("A_Sample"));
    f.w.Changed = false;

    env.questions.push(TModalResult::No);
    ASSERT_TRUE(f.run("A_MultiSync"));
    EXPECT_EQ(env.questions.asked.last(), ResetQuestion);
    EXPECT_TRUE(f.w.MultiSync.isNull());
    EXPECT_EQ(p->Reference, f.loose);
    EXPECT_EQ(p->Sample, f.p1);

    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.run("A_MS1Ref"));
    ASSERT_FALSE(f.w.MultiSync.isNull());
    EXPECT_EQ(f.w.MultiSync->mode(), 2);
    EXPECT_EQ(p->Reference, nullptr);
    EXPECT_EQ(p->Sample, nullptr);
    EXPECT_TRUE(f.w.Changed);

    // While it is open: no second window and nothing is deleted, by action or key.
    f.select({f.node(f.o1)});
    f.rm->AM_RecManUpdate();
    for (const char *n : {"A_MultiSync", "A_MS1Ref", "A_CheckCurrentPosition", "A_Delete"}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(f.action(n)->isEnabled());
    }
    EXPECT_TRUE(f.action("A_Delete")->isVisible());
    const qsizetype asked = env.questions.asked.size();
    QTest::keyClick(f.rm->VST_Records, Qt::Key_Delete);
    EXPECT_EQ(env.questions.asked.size(), asked);
    EXPECT_EQ(f.node(f.o1)->parent(), f.oak->Node);

    closeAndFree(f.w.MultiSync);
    EXPECT_TRUE(f.w.MultiSync.isNull());
    f.rm->AM_RecManUpdate();
    EXPECT_TRUE(f.action("A_Delete")->isEnabled());
    EXPECT_TRUE(f.action("A_MultiSync")->isEnabled());

    // With neither reference nor sample there is nothing to ask.
    ASSERT_TRUE(f.run("A_CheckCurrentPosition"));
    EXPECT_EQ(env.questions.asked.size(), asked);
    ASSERT_FALSE(f.w.MultiSync.isNull());
    EXPECT_EQ(f.w.MultiSync->mode(), 3);
}

// MultiSync moves records pair by pair: the Sync window and the group mean-value check
// close, so that neither shows results of positions that no longer hold.
TEST(RecordManagerMultiSync, OpeningClosesTheSyncAndGroupCheckWindows)
{
    Environment env;
    TF_CGMV cgmv;
    env.shared.all.append(&cgmv);
    Window f;
    f.w.Sync->show();
    cgmv.show();
    cgmv.SetGroup(&f.w, f.oak);
    ASSERT_TRUE(f.run("A_CheckCurrentPosition"));
    ASSERT_FALSE(f.w.MultiSync.isNull());
    EXPECT_FALSE(f.w.Sync->isVisible());
    EXPECT_FALSE(cgmv.isVisible());
    closeAndFree(f.w.MultiSync);
}

TEST(RecordManagerMultiSync, TickingAMemberTellsTheOpenWindowWhereTheMeanNowEnds)
{
    Environment env;
    Window f;
    f.buildMean(f.oak, {f.o3}); // o3 ends in 1924
    TRecord *mean = f.oak->MeanValue.get();
    const int before = mean->DData()->Date();
    TF_Multisync *ms = checkPositions(f, {mean, f.p1, f.loose});
    ASSERT_NE(ms, nullptr);
    TXDatePair *withMean = pairOf(*ms, mean, f.p1);
    ASSERT_NE(withMean, nullptr);
    EXPECT_EQ(withMean->ROriginalDate, before);

    // o2 ends in 1939: the mean grows, and the window compares it from there.
    TRecordTreeModel *m = f.rm->model();
    ASSERT_TRUE(m->setData(m->indexOf(f.node(f.o2), 1), Qt::Checked, Qt::CheckStateRole));
    ASSERT_NE(mean->DData()->Date(), before);
    EXPECT_EQ(withMean->ROriginalDate, mean->DData()->Date());

    // A record under the project holds no mean value: nothing to tell.
    TXDatePair *loosePair = pairOf(*ms, f.p1, f.loose);
    ASSERT_NE(loosePair, nullptr);
    withMean->ROriginalDate = -1;
    ASSERT_TRUE(m->setData(m->indexOf(f.node(f.loose), 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(withMean->ROriginalDate, -1);
}

// A record shown in several result rows shows its tick in all of them at once, wherever
// it was ticked: in one of its rows (as Space does), in the record tree, or by the command.
TEST(RecordManagerMultiSync, EveryRowOfARecordShowsItsTick)
{
    struct Case
    {
        const char *name;
        std::function<void(Window &, TF_Multisync &)> tick; // ticks `loose`
    };
    const Case cases[] = {
        {"its box in one result row",
         [](Window &f, TF_Multisync &ms) {
             const QModelIndex row = ms.rowOf(pairOf(ms, f.o1, f.loose));
             ASSERT_TRUE(row.isValid());
             QAbstractItemModel *m = ms.VST_MultiSync->model();
             const QModelIndex box = row.siblingAtColumn(1);
             ASSERT_TRUE(m->setData(box, Qt::Checked, Qt::CheckStateRole));
         }},
        {"its box in the record tree",
         [](Window &f, TF_Multisync &) {
             TRecordTreeModel *m = f.rm->model();
             ASSERT_TRUE(m->setData(m->indexOf(f.node(f.loose), 1), Qt::Checked,
                                    Qt::CheckStateRole));
         }},
        {"Check selected records",
         [](Window &f, TF_Multisync &) {
             f.select({f.node(f.loose)});
             f.rm->A_CheckSelectedRecordsExecute(true);
         }},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        Environment env;
        Window f;
        // Pairs (o1, p1), (o1, loose), (p1, loose): loose is the sample of two rows.
        TF_Multisync *ms = checkPositions(f, {f.o1, f.p1, f.loose});
        ASSERT_NE(ms, nullptr);
        const QList<TXDatePair *> rowsOfLoose{pairOf(*ms, f.o1, f.loose),
                                              pairOf(*ms, f.p1, f.loose)};
        cs.tick(f, *ms);
        ASSERT_TRUE(f.node(f.loose)->checked);
        for (const TXDatePair *pair : rowsOfLoose) {
            const QModelIndex row = ms->rowOf(pair);
            ASSERT_TRUE(row.isValid());
            const QModelIndex box = row.siblingAtColumn(1);
            EXPECT_EQ(box.data(Qt::CheckStateRole).toInt(), Qt::Checked)
                << "row of " << pair->RObject->Keycode.toStdString();
        }
        // The rows of the other records keep theirs.
        const QModelIndex other = ms->rowOf(pairOf(*ms, f.o1, f.p1)).siblingAtColumn(1);
        EXPECT_EQ(other.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        closeAndFree(ms);
    }
}

TEST(RecordManagerMultiSync, ResultRowsDroppedOnAGroupMoveTheirSamplesThere)
{
    Environment env;
    Window f;
    TF_Multisync *ms = checkPositions(f, {f.o1, f.p1, f.loose});
    ASSERT_NE(ms, nullptr);
    TXDatePair *toP1 = pairOf(*ms, f.o1, f.p1);
    TXDatePair *toLoose = pairOf(*ms, f.o1, f.loose);
    TXDatePair *p1Loose = pairOf(*ms, f.p1, f.loose);
    ASSERT_TRUE(toP1 && toLoose && p1Loose);
    // The positions found (here planted) lie elsewhere than the records.
    toP1->SyncResult.Position = 1700;
    toP1->SyncResult.valid = true;
    toLoose->SyncResult.Position = 1750;
    toLoose->SyncResult.valid = true;

    auto data = dragOfRows(*ms, {toP1, toLoose});
    ASSERT_NE(data, nullptr);
    TRecordTreeModel *m = f.rm->model();
    // Onto a plain record: refused, as for nodes of the tree.
    EXPECT_FALSE(
        m->canDropMimeData(data.get(), Qt::CopyAction, -1, 0, m->indexOf(f.node(f.o2), 0)));
    ASSERT_TRUE(m->canDropMimeData(data.get(), Qt::CopyAction, -1, 0, m->indexOf(f.oak->Node, 0)));
    ASSERT_TRUE(m->dropMimeData(data.get(), Qt::CopyAction, -1, 0, m->indexOf(f.oak->Node, 0)));

    EXPECT_EQ(f.node(f.p1)->parent(), f.oak->Node);
    EXPECT_EQ(f.node(f.loose)->parent(), f.oak->Node);
    EXPECT_EQ(f.p1->DData()->Date(), 1700);
    EXPECT_EQ(f.loose->DData()->Date(), 1750);
    // The dropped rows leave the list; the others stay.
    EXPECT_FALSE(ms->rowOf(toP1).isValid());
    EXPECT_FALSE(ms->rowOf(toLoose).isValid());
    EXPECT_TRUE(ms->rowOf(p1Loose).isValid());

    // Rows of another project's window, or of a window that has closed, are not taken.
    Window other;
    TF_Multisync *foreign = checkPositions(other, {other.o1, other.p1});
    ASSERT_NE(foreign, nullptr);
    auto foreignData = dragOfRows(*foreign, {pairOf(*foreign, other.o1, other.p1)});
    EXPECT_FALSE(f.rm->VST_RecordsDragOver(foreignData.get(), f.pine->Node));
    auto stale = dragOfRows(*ms, {p1Loose});
    closeAndFree(ms);
    EXPECT_FALSE(f.rm->VST_RecordsDragOver(stale.get(), f.pine->Node));
}

TEST(RecordManagerMultiSync, FullRefreshRepaintsTheResultList)
{
    Environment env;
    Window f;
    f.w.resize(900, 600);
    f.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w));
    TF_Multisync *ms = checkPositions(f, {f.o1, f.p1});
    ASSERT_NE(ms, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ms));

    // Counts the paints of the result list.
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    ms->VST_MultiSync->viewport()->installEventFilter(&counter);
    // Until the window has settled (a window wider than the test screen is narrowed onto it
    // after it shows): a pass of the event loop that paints nothing.
    for (int pass = 0; pass < 20; ++pass) {
        counter.paints = 0;
        QCoreApplication::processEvents();
        if (counter.paints == 0)
            break;
    }
    ASSERT_EQ(counter.paints, 0);
    f.w.UpdateAll();
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
}

// The dates and colours the MultiSync window gives records are saved with the project: the
// change path marks it.
TEST(RecordManagerMultiSync, DatesAndColoursFromTheResultsMarkTheProject)
{
    Environment env;
    Window f;
    f.buildMean(f.oak, {f.o1, f.o2});
    TF_Multisync *ms = checkPositions(f, {f.o1, f.loose});
    ASSERT_NE(ms, nullptr);
    TXDatePair *pair = pairOf(*ms, f.o1, f.loose);
    ASSERT_NE(pair, nullptr);
    // The position found (planted) for the pair's sample; the reference, o1, stays at its date.
    pair->SyncResult.Position = 1830;
    pair->SyncResult.valid = true;
    f.w.Changed = false;
    ms->selectResultRows({pair});
    ms->SetMultisyncDates();
    EXPECT_EQ(f.loose->DData()->Date(), 1830);
    EXPECT_TRUE(f.w.Changed);

    f.w.Changed = false;
    ms->selectResultRows({pair});
    ms->SetColors(0x00FF00);
    EXPECT_EQ(f.loose->Color, 0x00FF00);
    EXPECT_TRUE(f.w.Changed);

    closeAndFree(ms);
}
