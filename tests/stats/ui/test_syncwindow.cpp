#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/wincolor.h"
#include "stats/referencesample.h"
#include "stats/ui/syncwindow.h"
#include "storage/extregistry.h"
#include "workspace/projectwindow.h"
#include "widgets/filedialogs.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QApplication>
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QLabel>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <random>
#include <semaphore>
#include <set>

#include <gtest/gtest.h>

#include "cuttext.h"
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

// A project window whose reference and sample are the pair above, from fresh settings.
struct PairWindow
{
    struct FreshGlobals
    {
        FreshGlobals() { Globals().reset(); }
    } fresh;
    Answers answers;
    TF_Project w{1};
    TRecord *ref = nullptr;
    TRecord *sam = nullptr;
    TSilentProgress progress;

    explicit PairWindow(bool setPair = true)
    {
        Pair pair;
        ref = pair.reference.get();
        sam = pair.sample.get();
        w.AddItem(nullptr, std::move(pair.reference));
        w.AddItem(nullptr, std::move(pair.sample));
        if (setPair) {
            w.Project()->Reference = ref;
            w.Project()->Sample = sam;
        }
        w.Sync->setProgress(&progress);
    }
    void scan()
    {
        w.Sync->StartSync();
        w.Sync->waitForScan();
    }
};

// A shown project window with the pair as its reference and sample.
struct ShownPair
{
    TSilentProgress progress;
    TF_Project w{1};
    TRecord *ref = nullptr;
    TRecord *sam = nullptr;
    ShownPair()
    {
        w.resize(1000, 700);
        w.show();
        Pair pair;
        ref = pair.reference.get();
        sam = pair.sample.get();
        w.AddItem(nullptr, std::move(pair.reference));
        w.AddItem(nullptr, std::move(pair.sample));
        SetProjectReference(*w.Project(), w, ref);
        SetProjectSample(*w.Project(), w, sam);
    }
    // Shows the Sync window and runs it to its end; false when the window did not show.
    bool showAndScan()
    {
        w.Sync->setProgress(&progress);
        w.Sync->show();
        if (!QTest::qWaitForWindowExposed(w.Sync))
            return false;
        w.Sync->StartSync();
        w.Sync->waitForScan();
        return true;
    }
};

} // namespace

TEST(SyncWindow, EndToEndFindsTheTruePositionAndMovesTheSample)
{
    Answers answers;
    Globals().reset();
    ShownPair shown;
    TF_Project &w = shown.w;
    TRecord *sam = shown.sam;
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
    EXPECT_EQ(head.trimmed(), QByteArray("Date ,TBP,THO,CC,GL,   ,GlSig,NumPtr,Overlap"));

    // Saved under a name without extension: the type picked in the dialog.
    TScriptedFileDialogs files;
    SetFileDialogs(&files);
    files.answers.push_back(tmp.filePath(QStringLiteral("picked")));
    files.chosenFilters.push_back(QStringLiteral("Rich Text Format files (*.rtf)"));
    w.Sync->findChild<QAction *>(QStringLiteral("A_Save"))->trigger();
    SetFileDialogs(nullptr);
    QFile rtf(tmp.filePath(QStringLiteral("picked.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtf.readAll().startsWith("{\\rtf"));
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
    PairWindow f;
    TF_Project &w = f.w;
    f.scan();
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

// The captions of both lists by column index: the GL marks under three blanks, the second
// list's tree column without one; the dating index's column and the fourth group of best
// positions are named after the dating index of each run (nothing without one).
TEST(SyncWindow, CaptionsOfTheListsAndTheStatusPanelsWrap)
{
    PairWindow f;
    TF_Project &w = f.w;
    const auto captions = [](const QTreeView *list) {
        QStringList out;
        for (int c = 0; c < 11; ++c)
            out.append(list->model()->headerData(c, Qt::Horizontal).toString());
        return out.join(QLatin1Char('|')).toStdString();
    };
    struct Case
    {
        int slotTest;
        QString slotCaption;
    };
    for (const Case &c :
         {Case{1, QStringLiteral("DI1")}, Case{0, QString()}, Case{2, QStringLiteral("DI2")}}) {
        SCOPED_TRACE(c.slotTest);
        // Chosen while the window is open, as the settings dialog does.
        Globals().Settings.SlotTest = c.slotTest;
        f.scan();
        const QString slot = c.slotCaption;
        EXPECT_EQ(captions(w.Sync->VST1),
                  ("Date |TBP|THO|GL|   |GlSig|NumPtr|" + slot + "|Overlap||CC").toStdString());
        EXPECT_EQ(captions(w.Sync->VST2),
                  ("Date|TBP|THO|GL|   |GlSig|NumPtr|" + slot + "|Overlap||CC").toStdString());
        EXPECT_EQ(w.Sync->VST1->isColumnHidden(7), c.slotTest == 0);
        const QAbstractItemModel *best = w.Sync->VST2->model();
        ASSERT_EQ(best->rowCount(), 4);
        EXPECT_EQ(best->index(0, 9).data().toString(), QStringLiteral("BP"));
        EXPECT_EQ(best->index(1, 9).data().toString(), QStringLiteral("HO"));
        EXPECT_EQ(best->index(2, 9).data().toString(), QStringLiteral("GL"));
        EXPECT_EQ(best->index(3, 9).data().toString(), c.slotCaption);
    }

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

// A header click sorts the list by its column, descending first and ascending when clicked
// again; every later run lists its best positions first again (descending by the clicked
// column) and moves the sample to the best of them.
TEST(SyncWindow, EachRunSortsDescendingWhateverDirectionTheHeaderLeft)
{
    Answers answers;
    Globals().reset();
    ShownPair shown;
    TF_Sync *sync = shown.w.Sync;
    ASSERT_TRUE(shown.showAndScan());
    ASSERT_GT(sync->listed().size(), 10u);

    const auto gls = [sync] {
        std::vector<float> out;
        for (const TStatisticsResult &r : sync->listed())
            out.push_back(r.GL);
        return out;
    };
    QHeaderView *header = sync->VST1->header();
    const auto clickGL = [header] {
        const int x = header->sectionViewportPosition(3) + header->sectionSize(3) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    const auto descending = [](const std::vector<float> &v) {
        return std::is_sorted(v.rbegin(), v.rend());
    };
    clickGL();
    EXPECT_TRUE(descending(gls()));
    clickGL();
    const std::vector<float> ascending = gls();
    ASSERT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    EXPECT_EQ(shown.sam->DData()->Date(), sync->listed().front().SamplePos);
    EXPECT_EQ(Globals().Settings.SyncSortColumn, 3);

    sync->A_ReSync->trigger();
    sync->waitForScan();
    const std::vector<float> after = gls();
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(descending(after));
    EXPECT_EQ(shown.sam->DData()->Date(), sync->listed().front().SamplePos);
}

// "Redo synchronization" needs the project's pair; clearing either half through the
// project's own road turns it off at once.
TEST(SyncWindow, RedoNeedsSampleAndReference)
{
    PairWindow f(false);
    TF_Project &w = f.w;
    QAction *redo = w.Sync->A_ReSync;
    w.Sync->show();
    EXPECT_FALSE(redo->isEnabled()) << "no pair when shown";
    SetProjectSample(*w.Project(), w, f.sam);
    w.Sync->AM_SyncUpdate();
    EXPECT_FALSE(redo->isEnabled()) << "a sample alone";
    SetProjectReference(*w.Project(), w, f.ref);
    w.Sync->AM_SyncUpdate();
    EXPECT_TRUE(redo->isEnabled());
    ClearProjectReference(*w.Project(), w);
    EXPECT_FALSE(redo->isEnabled());
}

// Shown, both lists take the record tree's font, header height and selection colours;
// a position picked in either list gives that list the focus, and so does the mouse
// moving over it.
TEST(SyncWindow, ListsLookLikeTheRecordTreeAndTakeTheFocus)
{
    PairWindow f;
    TF_Project &w = f.w;
    TGlobalSettings &s = Globals().Settings;
    s.RecManFontname = QStringLiteral("DejaVu Sans Mono");
    s.RecManFontSize = 13;
    s.VSTSelectionBarColor = 0x336699;
    f.scan();
    w.Sync->show();
    w.Sync->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.Sync));
    for (QTreeView *list : {w.Sync->VST1, w.Sync->VST2}) {
        SCOPED_TRACE(list->objectName().toStdString());
        EXPECT_EQ(list->font().family(), QStringLiteral("DejaVu Sans Mono"));
        EXPECT_EQ(list->font().pointSize(), 13);
        EXPECT_EQ(list->header()->font().pointSize(), 13);
        EXPECT_EQ(list->header()->height(), 23);
        EXPECT_EQ(list->palette().color(QPalette::Active, QPalette::Highlight),
                  QColor(0x99, 0x66, 0x33));
    }

    w.Sync->VST1->clearFocus();
    ASSERT_FALSE(w.Sync->VST1->hasFocus());
    w.Sync->VST1->setCurrentIndex(w.Sync->VST1->model()->index(2, 0));
    EXPECT_TRUE(w.Sync->VST1->hasFocus()) << "after a pick in the first list";
    EXPECT_EQ(w.Project()->Sample->DData()->Date(), w.Sync->listed()[2].SamplePos);

    w.Sync->PCE->setCurrentIndex(1);
    const QAbstractItemModel *best = w.Sync->VST2->model();
    const QModelIndex second = best->index(1, 0, best->index(0, 0));
    w.Sync->VST2->setCurrentIndex(second);
    EXPECT_TRUE(w.Sync->VST2->hasFocus()) << "after a pick in the second list";
    EXPECT_EQ(w.Project()->Sample->DData()->Date(), second.data(Qt::UserRole).toInt());

    w.Sync->PCE->setCurrentIndex(0);
    QWidget *viewport = w.Sync->VST1->viewport();
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    w.Sync->VST1->clearFocus();
    QApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(w.Sync->VST1->hasFocus()) << "the mouse over the first list";
}

// The marks of a position that several tests find best are bold in the highlight colour,
// also when the results are not coloured.
TEST(SyncWindow, QualityMarksHighlightedWithoutColouredResults)
{
    PairWindow f;
    TF_Project &w = f.w;
    Globals().Settings.ColorSyncResult = false;
    f.scan();
    w.Sync->resize(900, 500);
    w.Sync->PCE->setCurrentIndex(1);
    w.Sync->show();
    QTreeView *list = w.Sync->VST2;
    list->clearSelection();
    list->setCurrentIndex(QModelIndex());
    QApplication::processEvents();
    const QAbstractItemModel *best = list->model();
    // The true position is best by several tests: the first row of the first group is marked.
    const QModelIndex marks = best->index(0, 9, best->index(0, 0));
    ASSERT_TRUE(marks.data().toString().startsWith(QStringLiteral("xx")));
    const QModelIndex plain = best->index(1, 9, best->index(0, 0));
    const QImage image = list->viewport()->grab().toImage();
    const QColor highlight = wincolor::toQColor(Globals().Settings.VSTHighlightColor);
    const auto highlighted = [&](const QModelIndex &index) {
        const QRect cell = list->visualRect(index);
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - highlight.red()) < 40 &&
                    std::abs(c.green() - highlight.green()) < 40 &&
                    std::abs(c.blue() - highlight.blue()) < 40)
                    ++count;
            }
        return count;
    };
    EXPECT_GT(highlighted(marks), 3);
    // The t-value beside it passes its threshold but stays plain without coloured results.
    EXPECT_EQ(highlighted(best->index(0, 1, best->index(0, 0))), 0);
    EXPECT_EQ(highlighted(plain), 0);
}

// Opened at its default size with no widths kept, the lists fit their columns to the first
// results: every column of the positions list shows, each caption uncut; the widths are
// kept when the window closes.
TEST(SyncWindow, TheFirstResultsFitTheColumnsAtTheDefaultSize)
{
    Answers answers;
    Globals().reset();
    setKeptColumnWidths({QStringLiteral("Sync1ColWidth"), QStringLiteral("Sync2ColWidth")});
    ShownPair shown;
    TF_Project &w = shown.w;
    ASSERT_TRUE(shown.showAndScan());
    EXPECT_EQ(w.Sync->size(), QSize(610, 306));
    ASSERT_FALSE(w.Sync->listed().empty());

    QTreeView *list = w.Sync->VST1;
    const QHeaderView *header = list->header();
    int right = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        SCOPED_TRACE(c);
        right = std::max(right, header->sectionViewportPosition(c) + header->sectionSize(c));
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
    }
    EXPECT_LE(right, list->viewport()->width());

    const int fitted = list->columnWidth(8);
    w.Sync->close();
    TExtRegistry store;
    store.OpenKey(QString(), false);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Sync1ColWidth8"), -1), fitted);
}

// At the default size nothing is cut: after each run every column of both lists is as wide
// as what it shows (the bold values that pass their thresholds and the marks of the
// run's maxima included), whether no widths were kept or an earlier run kept narrow ones,
// and every button of the tool bar shows inside the window.
TEST(SyncWindow, NothingIsCutAtTheDefaultSize)
{
    for (const int keptWidth : {0, 24}) {
        SCOPED_TRACE(keptWidth);
        Answers answers;
        Globals().reset();
        setKeptColumnWidths({QStringLiteral("Sync1ColWidth"), QStringLiteral("Sync2ColWidth")},
                            keptWidth, 11);
        ShownPair shown;
        TF_Sync *sync = shown.w.Sync;
        ASSERT_TRUE(shown.showAndScan());
        ASSERT_EQ(sync->size(), QSize(610, 306));
        ASSERT_FALSE(sync->listed().empty());
        QApplication::processEvents();

        const auto bold = [](const QModelIndex &index) {
            return index.data(Qt::UserRole + 11).toBool(); // passes its threshold
        };
        EXPECT_EQ(cutCells(sync->VST1, bold).join(QLatin1Char('\n')).toStdString(), "");
        sync->PCE->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_EQ(cutCells(sync->VST2, bold).join(QLatin1Char('\n')).toStdString(), "");

        const QRect inside = sync->rect();
        for (QAction *action : sync->findChildren<QAction *>()) {
            if (!action->objectName().startsWith(QLatin1String("A_")))
                continue;
            SCOPED_TRACE(action->objectName().toStdString());
            QWidget *button = nullptr;
            for (QObject *o : action->associatedObjects())
                if (auto *w = qobject_cast<QWidget *>(o); w && w->window() == sync)
                    button = w;
            ASSERT_TRUE(button);
            EXPECT_TRUE(button->isVisible());
            EXPECT_TRUE(inside.contains(QRect(button->mapTo(sync, QPoint(0, 0)), button->size())));
        }
    }
}
