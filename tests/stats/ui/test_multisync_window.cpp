#include "../test_multisync_series.h"
#include "recordtreecolumns.h"
#include "stats/meanrefresh.h"

#include "base/progress.h"
#include "base/questions.h"
#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/wincolor.h"
#include "stats/ui/multisyncwindow.h"
#include "stats/ui/recordtreecopymodel.h"
#include "storage/recordcolumns.h"
#include "stats/ui/syncwindow.h"
#include "storage/extregistry.h"
#include "widgets/dialogparent.h"
#include "widgets/selectcolor.h"
#include "widgets/treelines.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <memory>
#include <random>
#include <semaphore>

#include <gtest/gtest.h>

#include "colourpicking.h"
#include "cuttext.h"
#include "scriptedanswers.h"
#include "signaturepair.h"

namespace {

using multisynctest::signal;

std::unique_ptr<TRecord> record(const std::vector<double> &base, int first, int n, int endYear,
                                const QString &keycode, unsigned seed)
{
    auto r = std::make_unique<TRecord>();
    for (double x : multisynctest::cut(base, first, n, seed))
        r->AddYear(float(x), 1, 0, 0, QString(), false);
    r->DData()->SetDate(endYear);
    r->Keycode = keycode;
    return r;
}

using Answers = testsupport::ScriptedQuestions;

// A project window with three references (noisy copies of one 700-ring signal ending in
// 1990, so they start in 1291) and four samples cut from that signal, put at wrong dates.
struct Fixture
{
    Answers answers;
    std::unique_ptr<TF_Project> w;
    QList<TRecord *> refs;
    QList<TRecord *> sams;
    QList<int> truth; // true end year of each sample
    std::vector<double> base = signal(700, 3);

    explicit Fixture(int samLength = 150)
    {
        Globals().reset();
        Globals().Settings.ThreadMaxCount = 4;
        w = std::make_unique<TF_Project>(1);
        for (int i = 0; i < 3; ++i)
            refs.append(add(record(base, 0, 700, 1990, QStringLiteral("REF%1").arg(i), 10 + i)));
        for (int i = 0; i < 4; ++i) {
            const int first = 50 + 110 * i;
            sams.append(add(
                record(base, first, samLength, 1000 + i, QStringLiteral("SAM%1").arg(i), 20 + i)));
            truth.append(1291 + first + samLength - 1);
        }
    }
    TRecord *add(std::unique_ptr<TRecord> r)
    {
        TRecord *p = r.get();
        w->AddItem(nullptr, std::move(r));
        return p;
    }
    std::unique_ptr<TF_Multisync> open(int mode)
    {
        auto ms = std::make_unique<TF_Multisync>(w.get(), mode);
        ms->setProgress(&progress);
        return ms;
    }
    // One reference against the samples, without thresholds, run to its end.
    std::unique_ptr<TF_Multisync> runAgainstFirstReference(const QList<TRecord *> &samples)
    {
        auto ms = open(TF_Multisync::ManyToOne);
        ms->selectRecords(ms->VST_References, {refs[0]});
        ms->selectRecords(ms->VST_Samples, samples);
        ms->Continue();
        ms->CB_UseThresholds->setChecked(false);
        ms->Continue();
        ms->waitForRun();
        return ms;
    }
    // All references against all samples, without thresholds, run to its end.
    std::unique_ptr<TF_Multisync> runAllPairs()
    {
        auto ms = open(TF_Multisync::ManyToMany);
        ms->selectRecords(ms->VST_References, refs);
        ms->selectRecords(ms->VST_Samples, sams);
        ms->Continue();
        ms->CB_UseThresholds->setChecked(false);
        ms->Continue();
        ms->waitForRun();
        return ms;
    }
    // Every record under a long key code; a shown window runs all references against all
    // samples without thresholds to its end.
    std::unique_ptr<TF_Multisync> runWithLongKeycodes()
    {
        for (TRecord *r : refs + sams)
            r->Keycode = QStringLiteral("CASTELMONTE_") + r->Keycode;
        auto ms = open(TF_Multisync::ManyToMany);
        ms->show();
        ms->selectRecords(ms->VST_References, refs);
        ms->selectRecords(ms->VST_Samples, sams);
        QTest::mouseClick(ms->B_Continue, Qt::LeftButton);
        ms->CB_UseThresholds->setChecked(false);
        QTest::mouseClick(ms->B_Continue, Qt::LeftButton);
        ms->waitForRun();
        return ms;
    }
    // Deletes the records in the record manager, as its Delete action does once confirmed.
    void deleteRecords(const QList<TRecord *> &records)
    {
        QList<TTreeNode *> nodes;
        for (TRecord *r : records)
            nodes.append(w->Project()->Tree().GetNode(r));
        TSilentProgress deleting;
        w->RecMan->setProgress(&deleting);
        w->RecMan->DeleteNodesNow(nodes);
        w->RecMan->setProgress(nullptr);
    }
    TSilentProgress progress;
};

// Holds every run of a window on its worker as pair `index` begins, until released (at
// the latest when the hold goes). The state is shared with the hook, which the window's
// runs keep.
class PairHold
{
public:
    PairHold(TF_Multisync &ms, int index) : m_state(std::make_shared<State>())
    {
        ms.setPairStarting([state = m_state, index](int i) {
            if (i != index)
                return;
            state->held = true;
            state->release.acquire();
        });
    }
    ~PairHold() { release(); }
    PairHold(const PairHold &) = delete;
    PairHold &operator=(const PairHold &) = delete;

    // Waits (processing events) until a worker is held.
    bool reached() const
    {
        return QTest::qWaitFor([this] { return m_state->held.load(); });
    }
    void release()
    {
        if (m_state->held.exchange(false))
            m_state->release.release();
    }

private:
    struct State
    {
        std::binary_semaphore release{0};
        std::atomic<bool> held{false};
    };
    std::shared_ptr<State> m_state;
};

// True when a pair or a result row of the window (a reference's row included, which also
// names the reference's first sample) or a choosing tree's selection names the record.
// Pointers are only compared: the record may be gone.
bool mentions(const TF_Multisync &ms, const TRecord *record)
{
    for (const auto &p : ms.pairs().pairs())
        if (p->RObject == record || p->SObject == record)
            return true;
    for (const TXDatePair *p : ms.resultRows())
        if (p && (p->RObject == record || p->SObject == record))
            return true;
    return ms.selectedRecords(ms.VST_References).contains(record) ||
           ms.selectedRecords(ms.VST_Samples).contains(record);
}

} // namespace

TEST(MultiSyncWindow, ManyToManyFindsThePlantedDatesAndSetsThem)
{
    Fixture f;
    auto ms = f.open(TF_Multisync::ManyToMany);
    ms->show();
    EXPECT_EQ(ms->L_Title->text(),
              QStringLiteral("Synchronize multiple records to multiple references"));
    EXPECT_FALSE(ms->A_Back->isEnabled());
    EXPECT_FALSE(ms->A_Continue->isEnabled());
    ms->selectRecords(ms->VST_References, f.refs);
    EXPECT_FALSE(ms->A_Continue->isEnabled()); // no sample yet
    ms->selectRecords(ms->VST_Samples, f.sams);
    EXPECT_EQ(ms->L_RefCount->text(), QStringLiteral("3 records selected"));
    EXPECT_EQ(ms->L_SamCount->text(), QStringLiteral("4 records selected"));
    ASSERT_TRUE(ms->A_Continue->isEnabled());

    QTest::mouseClick(ms->B_Continue, Qt::LeftButton);
    EXPECT_EQ(ms->PCE->currentWidget(), ms->TS_Thresholds);
    ms->CB_UseThresholds->setChecked(false);
    QTest::mouseClick(ms->B_Continue, Qt::LeftButton);
    EXPECT_EQ(ms->PCE->currentWidget(), ms->TS_MultiSync);
    ms->waitForRun();

    EXPECT_EQ(ms->pairs().size(), 12);
    EXPECT_GE(ms->maxConcurrentWorkers(), 1);
    EXPECT_LE(ms->maxConcurrentWorkers(), 5);
    EXPECT_EQ(ms->B_Continue->text(), QStringLiteral("&Close"));
    // Grouped by reference: three roots, four rows under each, each at its planted date.
    const QList<TXDatePair *> rows = ms->resultRows();
    ASSERT_EQ(rows.size(), 15);
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(rows[r * 5]->IsRoot);
        EXPECT_EQ(rows[r * 5]->RObject, f.refs[r]);
        for (int s = 0; s < 4; ++s) {
            const TXDatePair *p = rows[r * 5 + 1 + s];
            EXPECT_EQ(p->SObject, f.sams[s]);
            ASSERT_TRUE(p->SyncResult.valid);
            EXPECT_EQ(p->SyncResult.Position, f.truth[s]);
            EXPECT_EQ(ms->rowOf(p).siblingAtColumn(2).data().toString(),
                      QString::number(f.truth[s]));
        }
    }
    // The samples still stand where they were.
    EXPECT_EQ(f.sams[0]->DData()->Date(), 1000);

    // The report: one header line, an empty line before each reference, a line per pair.
    const QStringList lines = ms->reportText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2 + 15);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("MultiSync report generated at ")));
    EXPECT_EQ(lines[1], QStringLiteral("Reference\tDate\tSample\tDate\tOverlap\tTBP\tTHO\tGL\t\t"
                                       "GlPtr\tNumPtr\tCC"));
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("REF0\t1990\tSAM0\t%1\t150\t").arg(f.truth[0])))
        << lines[3].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QLatin1Char('\t')));

    // "Set multisync dates" on the rows of the first reference (its root row is skipped).
    ms->selectResultRows(rows.mid(0, 3));
    ASSERT_TRUE(ms->A_SetDate->isEnabled());
    ms->A_SetDate->trigger();
    EXPECT_EQ(f.sams[0]->DData()->Date(), f.truth[0]);
    EXPECT_EQ(f.sams[1]->DData()->Date(), f.truth[1]);
    EXPECT_EQ(f.sams[2]->DData()->Date(), 1002);
    EXPECT_EQ(f.refs[0]->DData()->Date(), 1990);

    // A double-click makes the pair the project's reference and sample, at the found date.
    ms->ShowPair(rows[4]);
    EXPECT_EQ(f.w->Project()->Reference, f.refs[0]);
    EXPECT_EQ(f.w->Project()->Sample, f.sams[3]);
    EXPECT_EQ(f.sams[3]->DData()->Date(), f.truth[3]);

    // Back clears the pairs; Continue on the results page closes.
    QTest::mouseClick(ms->B_Back, Qt::LeftButton);
    EXPECT_EQ(ms->PCE->currentWidget(), ms->TS_Thresholds);
    EXPECT_EQ(ms->pairs().size(), 0);
    EXPECT_TRUE(ms->resultRows().isEmpty());
}

TEST(MultiSyncWindow, AvoidDoublePairings)
{
    for (bool avoid : {false, true}) {
        Fixture f;
        auto ms = f.open(TF_Multisync::ManyToMany);
        const QList<TRecord *> both{f.sams[0], f.sams[1]};
        ms->selectRecords(ms->VST_References, both);
        ms->selectRecords(ms->VST_Samples, both);
        ms->Continue();
        ms->CB_AvoidDouble->setChecked(avoid);
        ms->CB_UseThresholds->setChecked(false);
        ms->Continue();
        ms->waitForRun();
        // Never a record with itself; (A, B) and (B, A) only without the option.
        EXPECT_EQ(ms->pairs().size(), avoid ? 1 : 2);
    }

    // The choice is no stored setting, but holds from window to window for the run.
    Fixture f;
    for (bool avoid : {true, false}) {
        auto ms = f.open(TF_Multisync::ManyToMany);
        EXPECT_EQ(ms->CB_AvoidDouble->isChecked(), !avoid);
        ms->CB_AvoidDouble->setChecked(avoid);
        ms->close();
        EXPECT_EQ(f.open(TF_Multisync::ManyToMany)->CB_AvoidDouble->isChecked(), avoid);
    }
}

TEST(MultiSyncWindow, ASampleFailingEveryThresholdDisappears)
{
    Fixture f;
    TRecord *stranger = f.add(record(signal(200, 99), 0, 150, 1500, QStringLiteral("STRANGER"), 1));
    auto ms = f.open(TF_Multisync::ManyToOne);
    EXPECT_EQ(ms->VST_References->selectionMode(), QAbstractItemView::SingleSelection);
    ms->selectRecords(ms->VST_References, {f.refs[0]});
    ms->selectRecords(ms->VST_Samples, {f.sams[0], stranger, f.sams[1]});
    ms->Continue();
    ms->CB_UseThresholds->setChecked(true);
    ms->CB_TBP->setChecked(true);
    ms->FE_TBP->setValue(6);
    ms->Continue();
    ms->waitForRun();
    const QList<TXDatePair *> rows = ms->resultRows();
    ASSERT_EQ(rows.size(), 3); // the root and the two fitting samples
    EXPECT_TRUE(rows[0]->IsRoot);
    EXPECT_EQ(rows[1]->SObject, f.sams[0]);
    EXPECT_EQ(rows[2]->SObject, f.sams[1]);

    // With an impossible threshold only the reference's empty root row stays.
    ms->Back();
    ms->FE_TBP->setValue(99);
    ms->Continue();
    ms->waitForRun();
    ASSERT_EQ(ms->resultRows().size(), 1);
    EXPECT_TRUE(ms->resultRows()[0]->IsRoot);

    // Closing writes the thresholds back.
    ms->close();
    EXPECT_TRUE(Globals().MultiSyncThresholdSet.ActiveBP);
    EXPECT_DOUBLE_EQ(Globals().MultiSyncThresholdSet.Thres_TTestBP, 99);
    EXPECT_TRUE(Globals().Settings.MulitSyncUseThresholds);
}

TEST(MultiSyncWindow, CheckCurrentPositionsPairsInTreeOrder)
{
    Fixture f;
    // Put SAM0 where it belongs; the others stay off.
    f.sams[0]->DData()->SetDate(f.truth[0]);
    auto ms = f.open(TF_Multisync::CheckPositions);
    EXPECT_TRUE(ms->P_Samples->isHidden());
    ms->selectRecords(ms->VST_References, {f.refs[0], f.sams[0], f.sams[1]});
    ms->Continue();
    EXPECT_EQ(ms->PCE->currentWidget(), ms->TS_MultiSync);
    const QList<TXDatePair *> rows = ms->resultRows();
    // Roots A and B; (A, B), (A, C) under A and (B, C) under B; no row goes.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_TRUE(rows[0]->IsRoot);
    EXPECT_EQ(rows[0]->RObject, f.refs[0]);
    EXPECT_EQ(rows[1]->SObject, f.sams[0]);
    EXPECT_EQ(rows[2]->SObject, f.sams[1]);
    EXPECT_TRUE(rows[3]->IsRoot);
    EXPECT_EQ(rows[3]->RObject, f.sams[0]);
    EXPECT_EQ(rows[4]->SObject, f.sams[1]);
    EXPECT_EQ(rows[1]->SyncResult.Position, f.truth[0]);
    EXPECT_EQ(rows[1]->SyncResult.Overlap, 150);
    EXPECT_GT(rows[1]->SyncResult.TTBP, 8.f);
    EXPECT_EQ(rows[2]->SyncResult.Overlap, 0); // SAM1 lies far before the reference
    EXPECT_EQ(f.sams[0]->DData()->Date(), f.truth[0]);
}

TEST(MultiSyncWindow, BackCloseAndDeletionDuringARun)
{
    Fixture f;
    // At most two workers; every run is held as its third pair begins, so it is still going
    // when the user acts, however fast or busy the machine is.
    Globals().Settings.ThreadMaxCount = 1;
    auto ms = f.open(TF_Multisync::ManyToMany);
    PairHold hold(*ms, 2);
    ms->selectRecords(ms->VST_References, f.refs);
    ms->selectRecords(ms->VST_Samples, f.sams);
    ms->Continue();
    ms->CB_UseThresholds->setChecked(false);
    ms->Continue();
    ASSERT_TRUE(hold.reached());
    ASSERT_TRUE(ms->Calculating());

    // Records deleted mid-run take their pairs and rows along as they go, whether the
    // window is told first or only sees the record tree change: a sample, the first
    // sample of every reference (which each reference's row names) and a reference.
    TRecord *told = f.sams[1];
    ms->DeleteNodeByRecord(told);
    f.deleteRecords({told});
    const QList<TRecord *> gone{f.sams[0], f.refs[1]};
    f.deleteRecords(gone);
    for (const TRecord *r : gone + QList<TRecord *>{told})
        EXPECT_FALSE(mentions(*ms, r));
    EXPECT_EQ(ms->pairs().size(), 4); // REF0 and REF2 with SAM2 and SAM3
    EXPECT_TRUE(ms->Calculating());

    // "Back" before the window has looked at its run again ends the run without reading
    // a deleted record.
    hold.release();
    ms->Back();
    EXPECT_FALSE(ms->Calculating());
    EXPECT_EQ(ms->pairs().size(), 0);
    EXPECT_LE(ms->maxConcurrentWorkers(), 2);

    // Closing ends a run as well.
    ms->Continue();
    ASSERT_TRUE(hold.reached());
    EXPECT_TRUE(ms->Calculating());
    hold.release();
    ms->close();
    EXPECT_FALSE(ms->Calculating());
    ms.reset();
}

TEST(MultiSyncWindow, RecordsDeletedAfterARunLeaveTheResultsAtOnce)
{
    Fixture f;
    auto ms = f.runAllPairs();

    // No run is going that would notice: the rows go with the records all the same.
    f.deleteRecords({f.sams[0], f.refs[1]});
    for (const TRecord *r : {f.sams[0], f.refs[1]})
        EXPECT_FALSE(mentions(*ms, r));

    // Colouring every row redraws them all, the references' rows too (each named the
    // deleted first sample); so does ticking one.
    ms->selectResultRows(ms->resultRows());
    ms->SetColors(0x0000FF);
    EXPECT_EQ(f.refs[2]->Color, 0x0000FF);
    EXPECT_EQ(f.sams[3]->Color, 0x0000FF);
    const QList<TXDatePair *> rows = ms->resultRows();
    ASSERT_EQ(rows.size(), 8); // REF0 and REF2, each with SAM1 to SAM3
    const TTreeNode *node = f.w->Project()->Tree().GetNode(f.sams[1]);
    const bool before = node->checked;
    ASSERT_TRUE(ms->VST_MultiSync->model()->setData(ms->rowOf(rows[1]).siblingAtColumn(1),
                                                    before ? Qt::Unchecked : Qt::Checked,
                                                    Qt::CheckStateRole));
    EXPECT_EQ(node->checked, !before);
}

TEST(MultiSyncWindow, CancelKeepsTheRowsComputedSoFar)
{
    Fixture f;
    // One worker: the pairs are scanned one after the other, in list order (the first
    // reference with each sample, then the next reference).
    Globals().Settings.ThreadMaxCount = 0;
    auto ms = f.open(TF_Multisync::ManyToMany);
    ms->selectRecords(ms->VST_References, f.refs);
    ms->selectRecords(ms->VST_Samples, f.sams);
    ms->Continue();
    ms->CB_UseThresholds->setChecked(false);

    // The run held as its third pair begins; Cancel pressed then and answered Yes.
    PairHold hold(*ms, 2);
    ms->Continue();
    ASSERT_TRUE(hold.reached());
    f.answers.questions.push(TModalResult::Yes);
    f.progress.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return f.answers.questions.asked.contains(QStringLiteral("Cancel Multisync calculation?"));
    }));
    hold.release();
    ms->waitForRun();
    ms->setPairStarting({});

    // No further pair started; the one being scanned ran to its end. The three pairs
    // computed keep their rows and results, the others' rows went, the roots stay.
    int roots = 0;
    QList<TRecord *> samples;
    for (const TXDatePair *p : ms->resultRows()) {
        if (p->IsRoot) {
            ++roots;
            continue;
        }
        EXPECT_EQ(p->RObject, f.refs[0]);
        ASSERT_TRUE(p->SyncResult.valid);
        EXPECT_EQ(p->SyncResult.Position, f.truth[int(samples.size())]);
        samples.append(p->SObject);
    }
    EXPECT_EQ(roots, 3);
    EXPECT_EQ(samples, (QList<TRecord *>{f.sams[0], f.sams[1], f.sams[2]}));
}

// A header click sorts the pairs under each reference, each click the other way, and leaves
// the references in their order where they compare equal (by sample name); the selected rows
// and the current row stay with their pairs, through the sort and when rows are taken out.
TEST(MultiSyncWindow, SortingKeepsEachReferenceWithItsPairsAndTheSelection)
{
    Fixture f;
    auto ms = f.runAllPairs();
    ms->show();
    QTreeView *view = ms->VST_MultiSync;
    const QAbstractItemModel *model = view->model();
    // Every change the list makes keeps its indexes and counts consistent.
    QAbstractItemModelTester tester(view->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto pairOf = [&](const TRecord *r, const TRecord *s) -> TXDatePair * {
        for (const auto &p : ms->pairs().pairs())
            if (p->RObject == r && p->SObject == s)
                return p.get();
        return nullptr;
    };
    TXDatePair *current = pairOf(f.refs[2], f.sams[0]);
    const QList<TXDatePair *> chosen{pairOf(f.refs[0], f.sams[2]), current};
    ms->selectResultRows(chosen);
    view->selectionModel()->setCurrentIndex(ms->rowOf(current), QItemSelectionModel::NoUpdate);

    // The references and, under each, its pairs as the list shows them.
    using Group = std::pair<TRecord *, QList<TXDatePair *>>;
    const auto listed = [&] {
        QList<Group> out;
        for (TXDatePair *p : ms->resultRows()) {
            if (p->IsRoot)
                out.append(Group(p->RObject, {}));
            else
                out.last().second.append(p);
        }
        return out;
    };
    const auto stillChosen = [&] {
        QList<TXDatePair *> inListOrder;
        for (TXDatePair *p : ms->resultRows())
            if (chosen.contains(p))
                inListOrder.append(p);
        EXPECT_EQ(ms->selectedPairs(), inListOrder);
        EXPECT_EQ(ms->rowOf(current), view->currentIndex().siblingAtColumn(0));
    };

    struct Step
    {
        int column;
        Qt::SortOrder order;
    };
    for (const Step step : {Step{4, Qt::DescendingOrder}, Step{4, Qt::AscendingOrder},
                            Step{1, Qt::DescendingOrder}, Step{1, Qt::AscendingOrder}}) {
        SCOPED_TRACE(step.column);
        view->sortByColumn(step.column, step.order);
        const auto groups = listed();
        ASSERT_EQ(groups.size(), 3);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(groups[r].first, f.refs[r]) << "the references keep their order";
            const QList<TXDatePair *> &pairs = groups[r].second;
            ASSERT_EQ(pairs.size(), 4);
            for (int i = 1; i < pairs.size(); ++i) {
                const bool descending = step.order == Qt::DescendingOrder;
                if (step.column == 4)
                    EXPECT_TRUE(descending
                                    ? pairs[i - 1]->SyncResult.TTBP >= pairs[i]->SyncResult.TTBP
                                    : pairs[i - 1]->SyncResult.TTBP <= pairs[i]->SyncResult.TTBP);
                else
                    EXPECT_TRUE(descending
                                    ? pairs[i - 1]->SObject->Keycode > pairs[i]->SObject->Keycode
                                    : pairs[i - 1]->SObject->Keycode < pairs[i]->SObject->Keycode);
            }
            // Each row shows its own pair.
            for (TXDatePair *p : pairs)
                EXPECT_EQ(ms->rowOf(p).siblingAtColumn(1).data().toString(), p->SObject->Keycode);
        }
        stillChosen();
    }

    // A sample deleted takes its rows out; the others keep selection and current row.
    f.deleteRecords({f.sams[1]});
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(model->rowCount(model->index(r, 0)), 3);
    stillChosen();
}

TEST(MultiSyncWindow, ColoursGroupsAndChecksOfTheSelectedRows)
{
    Fixture f;
    auto group = std::make_unique<TGroup>();
    group->Name = QStringLiteral("Dated");
    TGroup *g = group.get();
    f.w->AddItem(nullptr, std::move(group));
    auto ms = f.runAgainstFirstReference({f.sams[0], f.sams[1], f.sams[2]});
    const QList<TXDatePair *> rows = ms->resultRows();
    ASSERT_EQ(rows.size(), 4);

    ms->selectResultRows({rows[0], rows[2]});
    ms->SetColors(0x0000FF);
    EXPECT_EQ(f.refs[0]->Color, 0x0000FF); // the root row stands for its reference
    EXPECT_EQ(f.sams[1]->Color, 0x0000FF);
    EXPECT_EQ(f.sams[0]->Color, -1);

    // Only after Yes; only samples of child rows move.
    f.answers.questions.push(TModalResult::No);
    ms->MoveToGroup(g);
    EXPECT_NE(f.w->Project()->Tree().GetGroup(f.sams[1]), g);
    f.answers.questions.push(TModalResult::Yes);
    ms->MoveToGroup(g);
    EXPECT_EQ(f.w->Project()->Tree().GetGroup(f.sams[1]), g);
    EXPECT_NE(f.w->Project()->Tree().GetGroup(f.refs[0]), g);
    EXPECT_TRUE(f.answers.questions.asked.contains(
        QStringLiteral("Move selected records to group Dated?")));

    // Check/Uncheck turns each selected row's record-tree box over.
    TTreeNode *node = f.w->Project()->Tree().GetNode(f.sams[1]);
    ASSERT_TRUE(node->hasCheckBox);
    const bool before = node->checked;
    ms->selectResultRows({rows[2]});
    ms->CheckUncheckRecords();
    EXPECT_EQ(node->checked, !before);
    EXPECT_EQ(ms->rowOf(rows[2]).siblingAtColumn(1).data(Qt::CheckStateRole).toInt(),
              node->checked ? Qt::Checked : Qt::Unchecked);
}

TEST(MultiSyncWindow, OpenedFromTheProjectWindowAndChoosingAids)
{
    Fixture f;
    auto group = std::make_unique<TGroup>();
    group->Name = QStringLiteral("G");
    TGroup *g = group.get();
    TTreeNode *groupNode = f.w->AddItem(nullptr, std::move(group));
    auto inside = record(f.base, 0, 100, 1500, QStringLiteral("IN"), 70);
    TRecord *in = inside.get();
    f.w->AddItem(groupNode, std::move(inside));
    f.w->Project()->Reference = f.refs[0];

    // The record manager's action opens the window in its mode, giving up the pair first.
    f.answers.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.w->RecMan->trigger(QStringLiteral("A_MS1Ref")));
    auto *ms = f.w->findChild<TF_Multisync *>();
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(ms->mode(), 2);
    EXPECT_EQ(f.w->Project()->Reference, nullptr);
    EXPECT_EQ(ms->L_Title->text(),
              QStringLiteral("Synchronize multiple records to single reference"));
    ms->close(); // frees itself
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.w->findChild<TF_Multisync *>(), nullptr);

    auto many = f.open(TF_Multisync::ManyToMany);
    many->show();
    // A right click takes the group's whole subtree along, a second one lets it go.
    QTreeView *left = many->VST_References;
    QModelIndex groupIndex;
    const auto *model = static_cast<const TRecordTreeCopyModel *>(left->model());
    model->forEachRow([&](const QModelIndex &index) {
        if (GetNodeObject(model->nodeOf(index)) == g)
            groupIndex = index;
    });
    ASSERT_TRUE(groupIndex.isValid());
    const QPoint at = left->visualRect(groupIndex.siblingAtColumn(RecordColumn::Object)).center();
    QTest::mouseClick(left->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(many->selectedRecords(left), QList<TRecord *>{in});
    QTest::mouseClick(left->viewport(), Qt::RightButton, {}, at);
    EXPECT_TRUE(many->selectedRecords(left).isEmpty());

    // "Symmetric" copies the left selection to the right.
    many->selectRecords(left, {f.refs[1], f.sams[2]});
    QTest::mouseClick(many->B_Symmetric, Qt::LeftButton);
    EXPECT_EQ(many->selectedRecords(many->VST_Samples), (QList<TRecord *>{f.refs[1], f.sams[2]}));
}

// Checking current positions shows a pair as the Sync window does at the same place: the
// pointer years of the chronology and GL with the same decimals (pair worked in
// signaturepair.h).
TEST(MultiSyncWindow, CheckPositionsShowsAPairAsTheSyncWindowDoes)
{
    Answers answers;
    Globals().reset();
    Globals().Settings.TestHighLighting = false;
    TF_Project w(1);
    auto reference = signaturepair::reference(true);
    auto sample = signaturepair::sample(1007);
    TRecord *r = reference.get();
    TRecord *s = sample.get();
    w.AddItem(nullptr, std::move(reference));
    w.AddItem(nullptr, std::move(sample));

    TSilentProgress progress;
    TF_Multisync ms(&w, TF_Multisync::CheckPositions);
    ms.setProgress(&progress);
    ms.selectRecords(ms.VST_References, {r, s});
    ms.Continue();
    const QList<TXDatePair *> rows = ms.resultRows();
    ASSERT_EQ(rows.size(), 2);
    const TSyncResult &result = rows[1]->SyncResult;
    EXPECT_EQ(result.Position, 1007);
    EXPECT_FLOAT_EQ(result.GLSig, 75.f);
    EXPECT_EQ(result.NumWeiser, 4);
    const QModelIndex row = ms.rowOf(rows[1]);
    const auto cell = [&](int column) { return row.siblingAtColumn(column).data().toString(); };
    EXPECT_EQ(cell(6), QStringLiteral("91.70"));
    EXPECT_EQ(cell(7), QStringLiteral("  #"));
    EXPECT_EQ(cell(8), QStringLiteral("75.00"));
    EXPECT_EQ(cell(9), QStringLiteral("4"));

    // The Sync window's row of the same position reads the same.
    w.Project()->Reference = r;
    w.Project()->Sample = s;
    w.Sync->setProgress(&progress);
    w.Sync->StartSync();
    w.Sync->waitForScan();
    const QAbstractItemModel *list = w.Sync->VST1->model();
    int found = 0;
    for (int i = 0; i < list->rowCount(); ++i) {
        if (list->index(i, 0).data().toString() != QStringLiteral("1007 "))
            continue;
        ++found;
        EXPECT_EQ(list->index(i, 3).data().toString(), cell(6));
        EXPECT_EQ(list->index(i, 5).data().toString(), cell(8));
        EXPECT_EQ(list->index(i, 6).data().toString(), cell(9));
    }
    EXPECT_EQ(found, 1);
}

TEST(MultiSyncWindow, SetColorsStoresTheDefaultSeriesColourAsNone)
{
    Fixture f;
    auto ms = f.runAgainstFirstReference({f.sams[0], f.sams[1]});
    const QList<TXDatePair *> rows = ms->resultRows();
    ASSERT_EQ(rows.size(), 3);
    ms->show();
    ms->selectResultRows({rows[1]});

    // The picker opens over the window, at the first selected row's colour: the default
    // series colour while the record has none of its own.
    const int defaultColour = Globals().ProgramColors[ColorRole::DefaultSeries];
    const auto pick = [&](int colour) {
        const colourpicking::Answer answer =
            colourpicking::pickWith(ms.get(), [&] { ms->pickColor(); }, colour);
        EXPECT_EQ(answer.parent, ms.get());
        return answer.start;
    };
    EXPECT_EQ(pick(0x00FF00), defaultColour);
    EXPECT_EQ(f.sams[0]->Color, 0x00FF00);
    EXPECT_EQ(pick(TF_SelectColor::NoColorPicked), 0x00FF00); // closed: nothing changes
    EXPECT_EQ(f.sams[0]->Color, 0x00FF00);
    EXPECT_EQ(pick(defaultColour), 0x00FF00);
    EXPECT_EQ(f.sams[0]->Color, -1); // follows its group and the colour table again

    ms->selectResultRows({rows[0], rows[2]});
    ms->SetColors(0x0000FF);
    ms->SetColors(defaultColour);
    EXPECT_EQ(f.refs[0]->Color, -1);
    EXPECT_EQ(f.sams[1]->Color, -1);
}

namespace {
// Notes the window each question would open over.
struct ParentNotingQuestions : TScriptedQuestions
{
    QList<QWidget *> parents;
    bool confirm(const QString &message) override
    {
        parents.append(DialogParent());
        return TScriptedQuestions::confirm(message);
    }
};
} // namespace

TEST(MultiSyncWindow, ItsQuestionsOpenOverIt)
{
    Fixture f;
    ParentNotingQuestions questions;
    SetQuestions(&questions);
    auto group = std::make_unique<TGroup>();
    group->Name = QStringLiteral("G");
    TGroup *g = group.get();
    f.w->AddItem(nullptr, std::move(group));
    f.w->show();
    auto ms = f.open(TF_Multisync::CheckPositions);
    ms->show();
    ms->selectRecords(ms->VST_References, {f.refs[0], f.sams[0]});
    ms->Continue();
    ms->selectResultRows({ms->resultRows()[1]});
    // The user was last in the project window; the question still belongs to MultiSync.
    QApplication::setActiveWindow(f.w.get());
    ms->MoveToGroup(g);
    SetQuestions(nullptr);
    ASSERT_EQ(questions.parents.size(), 1);
    EXPECT_EQ(questions.parents[0], ms.get());
}

// The choosing trees are copies of the record tree as the record manager shows it: its
// columns in their order and widths, its font, header, tree lines and selection colours,
// check boxes that only show, and a locked group's mean value that stays closed. A header
// click sorts the copy, each click the other way, and leaves the project's tree alone.
TEST(MultiSyncWindow, ChoosingTreesAreCopiesOfTheRecordTree)
{
    Fixture f;
    TGlobalSettings &s = Globals().Settings;
    s.RecManFontname = QStringLiteral("DejaVu Sans Mono");
    s.RecManFontSize = 12;
    s.DisplayTreelines = true;
    s.VSTSelectionBarColor = 0x336699;
    // A locked group whose two members make its mean value.
    auto group = std::make_unique<TGroup>();
    group->Name = QStringLiteral("Locked");
    TGroup *g = group.get();
    TTreeNode *groupNode = f.w->AddItem(nullptr, std::move(group));
    QList<TRecord *> members;
    for (int i = 0; i < 2; ++i) {
        auto r = record(f.base, 100 * i, 200, 1600 + i, QStringLiteral("MEM%1").arg(i), 80 + i);
        members.append(r.get());
        TTreeNode *node = f.w->AddItem(groupNode, std::move(r));
        node->hasCheckBox = true;
        node->checked = true;
    }
    g->HasMeanValue = true;
    RefreshMeanvalue(f.w->Project()->Tree(), g);
    f.w->RecMan->refreshTree();
    f.w->Project()->Tree().showGroupAs(g, true);
    g->Locked = true;
    f.w->RecMan->refreshTree();
    // The record manager's layout: the length shown, the date first after the check box.
    QTreeView *recordTree = f.w->RecMan->VST_Records;
    recordTree->setColumnHidden(RecordColumn::Length, false);
    recordTree->setColumnWidth(RecordColumn::Object, 151);
    recordTree->header()->moveSection(recordTree->header()->visualIndex(RecordColumn::Date), 1);

    for (const int mode : {int(TF_Multisync::ManyToMany), int(TF_Multisync::CheckPositions)}) {
        SCOPED_TRACE(mode);
        auto ms = f.open(mode);
        ms->show();
        for (QTreeView *tree : {ms->VST_References, ms->VST_Samples}) {
            SCOPED_TRACE(tree->objectName().toStdString());
            const auto *model = static_cast<const TRecordTreeCopyModel *>(tree->model());
            ASSERT_EQ(model->columnCount(), RecordColumn::Count);
            recordcolumns::expectTreeColumnLayout(tree, recordTree);
            EXPECT_FALSE(tree->isColumnHidden(RecordColumn::Length));
            EXPECT_EQ(tree->columnWidth(RecordColumn::Object), 151);
            EXPECT_EQ(tree->font().family(), QStringLiteral("DejaVu Sans Mono"));
            EXPECT_EQ(tree->font().pointSize(), 12);
            EXPECT_EQ(tree->header()->height(), 22);
            EXPECT_TRUE(TreeLinesShown(tree));
            EXPECT_EQ(tree->palette().color(QPalette::Active, QPalette::Highlight),
                      QColor(0x99, 0x66, 0x33));

            QModelIndex meanIndex;
            QList<TRecord *> listed;
            model->forEachRow([&](const QModelIndex &index) {
                if (TRecord *r = model->recordAt(index))
                    listed.append(r);
                if (model->recordAt(index) == g->MeanValue.get())
                    meanIndex = index;
            });
            ASSERT_TRUE(meanIndex.isValid());
            tree->expand(meanIndex);
            EXPECT_FALSE(tree->isExpanded(meanIndex)) << "a locked group's mean stays closed";
            EXPECT_TRUE(tree->isExpanded(meanIndex.parent())) << "the project node is open";
            // Members of a dynamic mean are no choice for a scan; their positions are.
            EXPECT_EQ(listed.contains(members[0]), mode == TF_Multisync::CheckPositions);
            if (mode == TF_Multisync::CheckPositions) {
                QModelIndex member;
                model->forEachRow([&](const QModelIndex &index) {
                    if (model->recordAt(index) == members[0])
                        member = index.siblingAtColumn(RecordColumn::Object);
                });
                EXPECT_EQ(member.data(Qt::CheckStateRole).toInt(), Qt::Checked);
                EXPECT_FALSE(model->flags(member) & Qt::ItemIsUserCheckable);
                EXPECT_FALSE(
                    const_cast<TRecordTreeCopyModel *>(model)->setData(member, Qt::Unchecked,
                                                                       Qt::CheckStateRole));
                EXPECT_TRUE(f.w->Project()->Tree().GetNode(members[0])->checked);
            }
        }
    }

    // Sorting by the object's name, ascending and then descending, in the copy alone.
    auto ms = f.open(TF_Multisync::ManyToMany);
    ms->show();
    QApplication::processEvents();
    QTreeView *tree = ms->VST_References;
    const auto *model = static_cast<const TRecordTreeCopyModel *>(tree->model());
    const auto topNames = [&] {
        QStringList names;
        const QModelIndex project = model->index(0, RecordColumn::Object);
        for (int r = 0; r < model->rowCount(project.siblingAtColumn(0)); ++r)
            names << model->index(r, RecordColumn::Object, project.siblingAtColumn(0))
                         .data()
                         .toString();
        return names;
    };
    QStringList before = topNames();
    const QStringList treeOrder = before;
    QHeaderView *header = tree->header();
    const QPoint objectHeader(header->sectionViewportPosition(RecordColumn::Object) + 5,
                              header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, objectHeader);
    QStringList ascending = topNames();
    QStringList sorted = before;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ascending, sorted);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, objectHeader);
    std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(topNames(), sorted);
    QStringList project;
    for (const auto &child : f.w->Project()->Tree().root()->children())
        project << RecordTreeGetText(TRecordColumnContext(), child.get(), RecordColumn::Object);
    EXPECT_EQ(project, treeOrder);
}

// Result rows show the record tree's icons of their record in the first two columns (the
// project's reference, the kind of record), the record's colour as a framed box inside the
// colour cell, and selected text in the selection's text colour.
TEST(MultiSyncWindow, ResultRowsShowIconsAndColourBoxes)
{
    Fixture f;
    Globals().Settings.VSTSelectionFontColor = 0x00FF00;
    f.sams[1]->IsChrono = true;
    f.sams[1]->Color = 0x0000FF; // red
    auto ms = f.runAgainstFirstReference({f.sams[0], f.sams[1]});
    ms->resize(900, 500);
    ms->show();
    const QList<TXDatePair *> rows = ms->resultRows();
    ASSERT_EQ(rows.size(), 3);
    const auto cell = [&](const TXDatePair *row, int column) {
        return ms->rowOf(row).siblingAtColumn(column);
    };
    const auto icon = [&](const TXDatePair *row, int column) {
        return cell(row, column).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    };
    EXPECT_TRUE(icon(rows[0], 0).isNull()) << "no pair set yet";
    f.w->Project()->Reference = f.refs[0];
    EXPECT_FALSE(icon(rows[0], 0).isNull()) << "the project's reference";
    EXPECT_FALSE(icon(rows[1], 1).isNull());
    EXPECT_NE(icon(rows[1], 1), icon(rows[2], 1)) << "a series and a chronology";

    ms->VST_MultiSync->setColumnWidth(12, 40);
    ms->VST_MultiSync->clearSelection();
    QApplication::processEvents();
    const QImage image = ms->VST_MultiSync->viewport()->grab().toImage();
    const QRect box = ms->VST_MultiSync->visualRect(cell(rows[2], 12));
    ASSERT_GT(box.width(), 20);
    EXPECT_EQ(image.pixelColor(box.center()), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(box.left() + 4, box.center().y()), QColor(Qt::black)) << "frame";
    EXPECT_NE(image.pixelColor(box.left() + 2, box.center().y()), QColor(Qt::red)) << "inset";
    EXPECT_NE(image.pixelColor(box.center().x(), box.top() + 3), QColor(Qt::red)) << "inset";
    const QRect none = ms->VST_MultiSync->visualRect(cell(rows[1], 12));
    EXPECT_NE(image.pixelColor(none.center()), QColor(Qt::black)) << "no colour, no box";

    EXPECT_EQ(ms->VST_MultiSync->palette().color(QPalette::Active, QPalette::HighlightedText),
              QColor(0, 255, 0));
}

// With no widths kept, the first results fit the columns: long key codes show whole, the
// icon and colour columns take no more than they need, every caption is uncut; the widths
// are kept when the window closes.
TEST(MultiSyncWindow, TheFirstResultsFitTheColumns)
{
    Fixture f;
    setKeptColumnWidths({QStringLiteral("MSyncColWidth")});
    auto ms = f.runWithLongKeycodes();

    QTreeView *tree = ms->VST_MultiSync;
    const QHeaderView *header = tree->header();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        SCOPED_TRACE(c);
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
    }
    const QModelIndex root = tree->model()->index(0, 1);
    const QModelIndex child = tree->model()->index(0, 1, tree->model()->index(0, 0));
    for (const QModelIndex &name : {root, child}) {
        const QString text = name.data().toString();
        ASSERT_TRUE(text.startsWith(QLatin1String("CASTELMONTE_"))) << text.toStdString();
        EXPECT_GE(tree->visualRect(name).width(), tree->fontMetrics().horizontalAdvance(text))
            << text.toStdString();
    }
    EXPECT_LT(header->sectionSize(0), 60);
    EXPECT_LT(header->sectionSize(12), 60);

    const int fitted = header->sectionSize(1);
    ms->close();
    TExtRegistry store;
    store.OpenKey(QString(), false);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("MSyncColWidth1"), -1), fitted);
}

// A run after an earlier one that kept narrow widths ("Check current positions" of two
// records without overlap: short names, no marks) cuts nothing: every column takes the
// width of what the new run shows, its key codes and GL marks included.
TEST(MultiSyncWindow, ARunAfterAnEarlierOneCutsNothing)
{
    Fixture f;
    setKeptColumnWidths({QStringLiteral("MSyncColWidth")});
    {
        auto check = f.open(TF_Multisync::CheckPositions);
        check->show();
        check->selectRecords(check->VST_References, {f.refs[0], f.sams[1]});
        check->Continue();
        ASSERT_EQ(check->resultRows().size(), 2);
        ASSERT_EQ(check->resultRows()[1]->SyncResult.Overlap, 0);
        check->close();
    }
    auto ms = f.runWithLongKeycodes();
    ASSERT_GT(ms->resultRows().size(), 4);
    QApplication::processEvents();
    EXPECT_EQ(cutCells(ms->VST_MultiSync).join(QLatin1Char('\n')).toStdString(), "");
}

// Return moves on as "Continue" does, from the choosing page to the thresholds and to the
// results; "Continue" is the default button on every page and keeps its Alt letter.
// A button with the keyboard takes Return itself. In the result list Return shows the
// row's pair, never the end of the run.
TEST(MultiSyncWindow, ReturnMovesOnFromPageToPageAndClosesAtTheEnd)
{
    Fixture f;
    auto ms = f.open(TF_Multisync::ManyToOne);
    ms->show();
    ms->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ms.get()));
    const auto movesOnByDefault = [&] {
        EXPECT_TRUE(ms->B_Continue->isDefault());
        EXPECT_FALSE(QKeySequence::mnemonic(ms->B_Continue->text()).isEmpty())
            << ms->B_Continue->text().toStdString();
    };

    // Nothing chosen yet: Return does nothing.
    ms->VST_Samples->setFocus();
    QTest::keyClick(ms->VST_Samples, Qt::Key_Return);
    EXPECT_EQ(ms->PCE->currentWidget(), ms->TS_SelectRefSam);
    movesOnByDefault();
    ms->selectRecords(ms->VST_References, {f.refs[0]});
    ms->selectRecords(ms->VST_Samples, f.sams.mid(0, 2));
    QTest::keyClick(ms->VST_Samples, Qt::Key_Return);
    ASSERT_EQ(ms->PCE->currentWidget(), ms->TS_Thresholds);
    movesOnByDefault();

    // "Back" with the keyboard goes back; Return in a field of the page goes on again.
    ms->B_Back->setFocus();
    QTest::keyClick(ms->B_Back, Qt::Key_Return);
    ASSERT_EQ(ms->PCE->currentWidget(), ms->TS_SelectRefSam);
    ms->VST_References->setFocus();
    QTest::keyClick(ms->VST_References, Qt::Key_Return);
    ASSERT_EQ(ms->PCE->currentWidget(), ms->TS_Thresholds);

    ms->CB_UseThresholds->setChecked(false);
    ms->CB_UseThresholds->setFocus();
    QTest::keyClick(ms->CB_UseThresholds, Qt::Key_Return);
    ASSERT_EQ(ms->PCE->currentWidget(), ms->TS_MultiSync);
    ms->waitForRun();
    EXPECT_EQ(ms->pairs().size(), 2);
    movesOnByDefault();

    // In the results Return shows the pair of the row, as a double-click does, and never
    // drops the results; on a reference's row it does nothing.
    const QAbstractItemModel *results = ms->VST_MultiSync->model();
    const QModelIndex reference = results->index(0, 0);
    ASSERT_EQ(results->rowCount(reference), 2);
    const QModelIndex second = results->index(1, 0, reference);
    ms->VST_MultiSync->setFocus();
    ms->VST_MultiSync->setCurrentIndex(second);
    QTest::keyClick(ms->VST_MultiSync, Qt::Key_Return);
    EXPECT_TRUE(ms->isVisible());
    EXPECT_EQ(f.w->Project()->Reference, f.refs[0]);
    EXPECT_EQ(f.w->Project()->Sample, ms->resultRows().value(2)->SObject);
    EXPECT_EQ(ms->pairs().size(), 2);
    ms->VST_MultiSync->setCurrentIndex(reference);
    QTest::keyClick(ms->VST_MultiSync, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(ms->isVisible());
    EXPECT_EQ(ms->pairs().size(), 2);

    // "Close" with the keyboard closes.
    EXPECT_EQ(ms->B_Continue->text(), QStringLiteral("&Close"));
    ms->B_Continue->setFocus();
    QTest::keyClick(ms->B_Continue, Qt::Key_Return);
    EXPECT_FALSE(ms->isVisible());
}
