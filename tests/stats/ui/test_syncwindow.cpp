#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "stats/referencesample.h"
#include "stats/ui/syncwindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <atomic>
#include <random>
#include <semaphore>
#include <set>

#include <gtest/gtest.h>

#include "scriptedanswers.h"
#include "signaturepair.h"

namespace {

// A reference of 600 rings ending in 1990 and a sample cut from its rings 1801..1920 with
// noise, placed at a wrong date.
struct Pair
{
    std::unique_ptr<TRecord> reference = std::make_unique<TRecord>();
    std::unique_ptr<TRecord> sample = std::make_unique<TRecord>();
    Pair(int sampleRings = 120)
    {
        std::mt19937 rng(21);
        std::normal_distribution<double> d(0.0, 0.35);
        std::normal_distribution<double> noise(0.0, 0.1);
        std::vector<double> v;
        for (int i = 0; i < 600; ++i)
            v.push_back(110 * std::exp(d(rng)));
        for (double x : v)
            reference->AddYear(float(x), 1, 0, 0, QString(), true);
        reference->DData()->SetDate(1990);
        reference->Keycode = QStringLiteral("REF");
        // Ring of 1801 in the reference: index 1801 - 1391.
        for (int i = 0; i < sampleRings; ++i)
            sample->AddYear(float(v[size_t(410 + i)] * std::exp(noise(rng))), 1, 0, 0, QString(),
                            true);
        sample->DData()->SetDate(1700);
        sample->Keycode = QStringLiteral("SAM");
    }
};

using Answers = testsupport::ScriptedQuestions;

} // namespace

TEST(SyncWindow, EndToEndFindsTheTruePositionAndMovesTheSample)
{
    Answers answers;
    Globals().reset();
    TF_Project w(1);
    w.resize(1000, 700);
    w.show();
    Pair pair;
    TRecord *ref = pair.reference.get();
    TRecord *sam = pair.sample.get();
    w.AddItem(nullptr, std::move(pair.reference));
    w.AddItem(nullptr, std::move(pair.sample));

    SetProjectReference(*w.Project(), w, ref);
    SetProjectSample(*w.Project(), w, sam);
    EXPECT_EQ(w.Project()->Sample, sam);
    // The panel compares them where they stand: a poor fit at the wrong date.
    EXPECT_TRUE(w.RecMan->L_TBP->text().startsWith(QStringLiteral("TBP: ")));

    TSilentProgress progress;
    w.Sync->setProgress(&progress);
    w.Sync->show();
    w.Sync->StartSync();
    EXPECT_TRUE(w.Sync->Calculating());
    w.Sync->waitForScan();
    ASSERT_FALSE(w.Sync->listed().empty());
    // Sorted by TBP, the first listed position is the true one, and the sample is there.
    EXPECT_EQ(w.Sync->listed().front().SamplePos, 1920);
    EXPECT_EQ(sam->DData()->Date(), 1920);
    EXPECT_EQ(sam->DData()->OriginalDate, 1700);
    EXPECT_TRUE(w.Sync->windowTitle().contains(QStringLiteral("REF - SAM")));
    // The panel now shows the statistics at the new place, above the threshold.
    EXPECT_TRUE(w.RecMan->L_TBP->property("highlighted").toBool());
    // The graphs were redrawn with the sample at its new place.
    EXPECT_NE(sam->BoundsRect[0].left(), -99999);

    // Picking another position moves the sample there.
    w.Sync->pickPosition(1);
    EXPECT_EQ(sam->DData()->Date(), w.Sync->listed()[1].SamplePos);
    // Sorting by the date column moves it to the first row of that order.
    w.Sync->sortByColumn(0);
    EXPECT_EQ(sam->DData()->Date(), w.Sync->listed().front().SamplePos);

    QTemporaryDir tmp;
    const QString csv = tmp.path() + QStringLiteral("/list.txt");
    ASSERT_TRUE(w.Sync->exportList(csv));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.readLine();
    // The columns as shown: the empty tree column and the unused dating index left out.
    EXPECT_EQ(head.trimmed(), QByteArray("Date ,TBP,THO,CC,GL,GL marks,GlSig,NumPtr,Overlap"));
}

TEST(SyncWindow, WarningsForAMissingOrIdenticalPair)
{
    Answers answers;
    Globals().reset();
    TProject project;
    TF_Project w(1);
    TF_Sync sync(w.Project(), &w);
    sync.StartSync();
    EXPECT_EQ(sync.warning(), QStringLiteral("No sample or reference selected!"));
    Pair pair;
    TRecord *ref = pair.reference.get();
    w.AddItem(nullptr, std::move(pair.reference));
    w.Project()->Sample = ref;
    w.Project()->Reference = ref;
    sync.StartSync();
    EXPECT_EQ(sync.warning(), QStringLiteral("Sample and reference must not be the same!"));
    EXPECT_FALSE(sync.Calculating());
}

TEST(SyncWindow, CancelAndCloseMidScanLeaveEverythingWhole)
{
    Answers answers;
    Globals().reset();
    auto w = std::make_unique<TF_Project>(1);
    Pair pair(400);
    TRecord *ref = pair.reference.get();
    TRecord *sam = pair.sample.get();
    w->AddItem(nullptr, std::move(pair.reference));
    w->AddItem(nullptr, std::move(pair.sample));
    w->Project()->Reference = ref;
    w->Project()->Sample = sam;

    // A whole scan first: the positions it lists. It leaves the sample at the best of them.
    TSilentProgress progress;
    w->Sync->setProgress(&progress);
    w->Sync->StartSync();
    w->Sync->waitForScan();
    ASSERT_FALSE(w->Sync->result().cancelled);
    const std::vector<TStatisticsResult> whole = w->Sync->result().positions;
    const TScanRange range = w->Sync->result().range;
    // The scan is held at this many positions: the first 400 bring the sample nowhere near
    // the reference, the next ones list positions.
    constexpr int HeldAt = 445;
    ASSERT_LT(range.first + HeldAt, range.last);
    ASSERT_GT(range.first, 0); // no year 0 to pass over: the positions visited are consecutive

    // The same scan held at a position while Cancel is pressed and answered Yes.
    std::binary_semaphore release(0);
    std::atomic<int> heldAt{0};
    w->Sync->setScanStep([&](int done) {
        if (done == HeldAt) {
            heldAt = done;
            release.acquire();
        }
    });
    auto letGo = qScopeGuard([&] {
        if (heldAt.load() == HeldAt)
            release.release();
    });
    const int dateBefore = sam->DData()->Date();
    w->Sync->StartSync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heldAt.load() == HeldAt; }));
    progress.cancel();
    answers.questions.push(TModalResult::Yes);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return answers.questions.asked.contains(QStringLiteral("Cancel synchronization?"));
    }));
    letGo.dismiss();
    release.release();
    w->Sync->waitForScan();
    w->Sync->setScanStep({});
    EXPECT_FALSE(w->Sync->Calculating());
    ASSERT_TRUE(w->Sync->result().cancelled);
    // The positions listed so far stay, none beyond them; the second list stays empty.
    std::set<int> kept, expected;
    for (const TStatisticsResult &r : w->Sync->listed())
        kept.insert(r.SamplePos);
    for (const TStatisticsResult &r : whole) {
        if (r.SamplePos < range.first + HeldAt)
            expected.insert(r.SamplePos);
    }
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), whole.size());
    EXPECT_EQ(kept, expected);
    EXPECT_TRUE(w->Sync->result().categories.empty());
    // The sample stands at the first position listed.
    ASSERT_FALSE(w->Sync->listed().empty());
    EXPECT_NE(sam->DData()->Date(), dateBefore);
    EXPECT_EQ(sam->DData()->Date(), w->Sync->listed().front().SamplePos);

    // Closing the window mid-scan waits for the worker and keeps nothing.
    const int before = sam->DData()->Date();
    w->Sync->StartSync();
    w->Sync->close();
    EXPECT_FALSE(w->Sync->Calculating());
    EXPECT_EQ(sam->DData()->Date(), before);

    // Closing the whole project mid-scan is safe too.
    w->Sync->StartSync();
    w.reset();
    SUCCEED();
}

TEST(SyncWindow, PaintingDataAndColumnWidthsKept)
{
    Answers answers;
    Globals().reset();
    TF_Project w(1);
    Pair pair;
    TRecord *ref = pair.reference.get();
    TRecord *sam = pair.sample.get();
    w.AddItem(nullptr, std::move(pair.reference));
    w.AddItem(nullptr, std::move(pair.sample));
    w.Project()->Reference = ref;
    w.Project()->Sample = sam;
    TSilentProgress progress;
    w.Sync->setProgress(&progress);
    w.Sync->StartSync();
    w.Sync->waitForScan();
    auto *model = qobject_cast<QStandardItemModel *>(w.Sync->VST1->model());
    ASSERT_GT(model->rowCount(), 0);
    // The best TBP has the full bar and passes the default threshold of 3.5.
    const QModelIndex tbp = model->index(0, 1);
    EXPECT_DOUBLE_EQ(tbp.data(Qt::UserRole + 10).toDouble(), 1.0);
    EXPECT_TRUE(tbp.data(Qt::UserRole + 11).toBool());
    EXPECT_TRUE(tbp.data().toString().startsWith(QLatin1Char('*')));

    w.Sync->VST1->setColumnWidth(2, 123);
    w.Sync->WriteRegistry();
    TF_Sync other(w.Project(), &w);
    EXPECT_EQ(other.VST1->columnWidth(2), 123);

}

// GlSig and NumPtr count the pointer years of a chronology reference; a reference that is no
// chronology has none, and both read 0 (the pair is worked by hand in signaturepair.h).
TEST(SyncWindow, PointerYearsOfAChronologyReferenceAsWorkedByHand)
{
    struct Case
    {
        bool chronology;
        QString glSig;
        QString numPtr;
    };
    for (const Case &c : {Case{true, QStringLiteral("75.00"), QStringLiteral("4")},
                          Case{false, QStringLiteral("0.00"), QStringLiteral("0")}}) {
        SCOPED_TRACE(c.chronology);
        Answers answers;
        Globals().reset();
        Globals().Settings.TestHighLighting = false;
        TF_Project w(1);
        auto reference = signaturepair::reference(c.chronology);
        auto sample = signaturepair::sample(1500);
        w.Project()->Reference = reference.get();
        w.Project()->Sample = sample.get();
        w.AddItem(nullptr, std::move(reference));
        w.AddItem(nullptr, std::move(sample));
        TSilentProgress progress;
        w.Sync->setProgress(&progress);
        w.Sync->StartSync();
        w.Sync->waitForScan();

        const QAbstractItemModel *model = w.Sync->VST1->model();
        int row = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == QStringLiteral("1007 "))
                row = r;
        ASSERT_GE(row, 0);
        const auto cell = [&](int column) { return model->index(row, column).data().toString(); };
        EXPECT_EQ(cell(5), c.glSig);
        EXPECT_EQ(cell(6), c.numPtr);
        EXPECT_EQ(cell(3), QStringLiteral("91.70"));
        EXPECT_EQ(cell(4), QStringLiteral("  #"));
        EXPECT_EQ(cell(8), QStringLiteral("6"));
    }
}

TEST(SyncWindow, EveryShownColumnHasACaptionAndTheStatusPanelsWrap)
{
    Answers answers;
    Globals().reset();
    TF_Project w(1);
    Pair pair;
    w.Project()->Reference = pair.reference.get();
    w.Project()->Sample = pair.sample.get();
    w.AddItem(nullptr, std::move(pair.reference));
    w.AddItem(nullptr, std::move(pair.sample));
    TSilentProgress progress;
    w.Sync->setProgress(&progress);
    w.Sync->StartSync();
    w.Sync->waitForScan();

    for (QTreeView *list : {w.Sync->VST1, w.Sync->VST2}) {
        for (int c = 0; c < 11; ++c) {
            if (list->isColumnHidden(c))
                continue;
            EXPECT_FALSE(
                list->model()->headerData(c, Qt::Horizontal).toString().trimmed().isEmpty())
                << list->objectName().toStdString() << " column " << c;
        }
    }
    // Every group of the best positions has a caption, the unused dating index too.
    const QAbstractItemModel *best = w.Sync->VST2->model();
    ASSERT_EQ(best->rowCount(), 4);
    EXPECT_EQ(best->index(0, 9).data().toString(), QStringLiteral("BP"));
    EXPECT_EQ(best->index(3, 9).data().toString(), QStringLiteral("n/a"));

    // In a narrow window the six status panels wrap: none overlaps another or is cut off.
    w.Sync->resize(400, 300);
    w.Sync->show();
    QApplication::processEvents();
    const QList<QLabel *> &panels = w.Sync->SB_Sync;
    for (int i = 0; i < panels.size(); ++i) {
        const QLabel *p = panels[i];
        EXPECT_GE(p->width(), p->sizeHint().width()) << i;
        EXPECT_LE(p->geometry().right(), p->parentWidget()->width()) << i;
        for (int j = i + 1; j < panels.size(); ++j)
            EXPECT_FALSE(p->geometry().intersects(panels[j]->geometry())) << i << " " << j;
    }
    EXPECT_GT(panels[5]->y(), panels[0]->y());

    // The bounds follow every change, not only the closing.
    w.Sync->resize(450, 320);
    QApplication::processEvents();
    EXPECT_EQ(Globals().Settings.SyncWidth, 450);
    EXPECT_EQ(Globals().Settings.SyncHeight, 320);
}
