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

#include <QFile>
#include <QLabel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <random>

#include <gtest/gtest.h>

#include "scriptedanswers.h"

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
    EXPECT_TRUE(head.startsWith("Date ,TBP,THO,,CC")) << head.toStdString();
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

    // Cancel answered Yes: the scan stops, the sample stays where it was.
    TSilentProgress progress;
    w->Sync->setProgress(&progress);
    w->Sync->StartSync();
    progress.cancel();
    answers.questions.push(TModalResult::Yes);
    w->Sync->waitForScan();
    EXPECT_FALSE(w->Sync->Calculating());
    EXPECT_TRUE(w->Sync->result().categories.empty() || !w->Sync->result().cancelled);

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
