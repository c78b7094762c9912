// A MultiSync run of the size a laboratory reaches, driven as the user drives it: the
// records chosen, "Continue" twice, Cancel pressed in the real progress window and the
// question answered.
#include "../test_multisync_series.h"

#include "base/questions.h"
#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/record.h"
#include "stats/ui/multisyncwindow.h"
#include "widgets/progresswindow.h"
#include "workspace/projectwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

const QString CancelQuestion = QStringLiteral("Cancel Multisync calculation?");

// The shared progress window, telling the test of each step of the loop it shows.
class SteppedProgress : public TF_Progress
{
public:
    void Reset(const QString &action, int min, int max) override
    {
        stepped = 0;
        TF_Progress::Reset(action, min, max);
    }
    void Step(int delta) override
    {
        TF_Progress::Step(delta);
        stepped += delta;
        if (onStep)
            onStep();
    }
    // A click on Cancel that reaches the program with the next events it handles, as a
    // user's click does.
    void clickCancelSoon()
    {
        QTimer::singleShot(0, BB_Cancel, [this] { QTest::mouseClick(BB_Cancel, Qt::LeftButton); });
    }

    qint64 stepped = 0; // since the last Reset
    std::function<void()> onStep;
};

// Scripted answers that let the test look at the program when a question is asked.
class WatchedQuestions : public TScriptedQuestions
{
public:
    WatchedQuestions() { SetQuestions(this); }
    ~WatchedQuestions() override { SetQuestions(nullptr); }
    WatchedQuestions(const WatchedQuestions &) = delete;
    WatchedQuestions &operator=(const WatchedQuestions &) = delete;

    bool confirm(const QString &message) override
    {
        if (onAsk)
            onAsk();
        return TScriptedQuestions::confirm(message);
    }
    std::function<void()> onAsk;
};

// What the workers did, noted as each pair begins; from a given pair on, every worker is held
// as it begins its next pair, until released (at the latest when the job goes). Shared with
// the window's hook, which its runs keep.
struct Scans
{
    explicit Scans(int pairs) : started(new std::atomic<bool>[size_t(pairs)]), count(pairs)
    {
        for (int i = 0; i < pairs; ++i)
            started[size_t(i)] = false;
    }
    int startedCount() const
    {
        int n = 0;
        for (int i = 0; i < count; ++i)
            n += started[size_t(i)].load();
        return n;
    }
    void begin(int index)
    {
        started[size_t(index)] = true;
        if (holdFrom < 0 || index < holdFrom)
            return;
        ++held;
        while (!released.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --held;
    }

    std::unique_ptr<std::atomic<bool>[]> started;
    int count;
    int holdFrom = -1;
    std::atomic<int> held{0};
    std::atomic<bool> released{false};
};

// 200 series of 120 rings cut from one 400-ring signal at different places (every two
// overlap somewhere, so every pair finds a position), all chosen as references and as
// samples: 39,800 pairs.
class LargeJob
{
public:
    static constexpr int Series = 200;
    static constexpr int Pairs = Series * (Series - 1);
    static constexpr int Workers = 5;

    LargeJob() : scans(std::make_shared<Scans>(Pairs))
    {
        Globals().reset();
        Globals().Settings.ThreadMaxCount = Workers - 1;
        window = std::make_unique<TF_Project>(1);
        const std::vector<double> base = multisynctest::signal(400, 5);
        for (int i = 0; i < Series; ++i) {
            auto r = std::make_unique<TRecord>();
            for (double x : multisynctest::cut(base, (i * 7) % 280, 120, 100 + unsigned(i)))
                r->AddYear(float(x), 1, 0, 0, QString(), false);
            r->DData()->SetDate(1500 + (i * 13) % 300);
            r->Keycode = QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
            records.append(r.get());
            window->AddItem(nullptr, std::move(r));
        }
        ms = std::make_unique<TF_Multisync>(window.get(), TF_Multisync::ManyToMany);
        ms->setProgress(&progress);
        ms->setPairStarting([s = scans](int index) { s->begin(index); });
        ms->show();
        ms->selectRecords(ms->VST_References, records);
        ms->selectRecords(ms->VST_Samples, records);
        QTest::mouseClick(ms->B_Continue, Qt::LeftButton);
        ms->CB_UseThresholds->setChecked(false);
    }
    ~LargeJob()
    {
        releaseHold();
        ms.reset();
        window.reset();
        Globals().reset();
    }
    LargeJob(const LargeJob &) = delete;
    LargeJob &operator=(const LargeJob &) = delete;

    // "Continue" on the thresholds page: the list is compiled and the run set up before
    // the click returns; the run goes on in the event loop.
    void run() { QTest::mouseClick(ms->B_Continue, Qt::LeftButton); }
    // Every worker stops as it begins a pair from `index` on.
    void holdFrom(int index) { scans->holdFrom = index; }
    bool allHeld() const
    {
        return QTest::qWaitFor([this] { return scans->held.load() == Workers; }, 60000);
    }
    void releaseHold() { scans->released = true; }
    bool waitForEnd() const
    {
        return QTest::qWaitFor([this] { return !ms->Calculating(); }, 120000);
    }
    int rootRows() const
    {
        int roots = 0;
        for (const TXDatePair *p : ms->resultRows())
            roots += p->IsRoot;
        return roots;
    }
    // The pair rows listed; every one must hold a result.
    QList<const TXDatePair *> pairRows() const
    {
        QList<const TXDatePair *> out;
        for (const TXDatePair *p : ms->resultRows())
            if (!p->IsRoot) {
                EXPECT_TRUE(p->SyncResult.valid);
                out.append(p);
            }
        return out;
    }

    WatchedQuestions questions;
    SteppedProgress progress;
    std::unique_ptr<TF_Project> window;
    QList<TRecord *> records;
    std::shared_ptr<Scans> scans;
    std::unique_ptr<TF_Multisync> ms;
};

// What the program was doing when it asked.
struct AtQuestion
{
    bool asked = false;
    bool compiling = false; // the progress window still showed the compiling
    int listed = 0;         // pairs listed so far
    int started = 0;        // pairs the workers had begun
    bool calculating = false;
    int held = 0; // pairs still held on their workers
};

void noteQuestions(LargeJob &job, AtQuestion &at)
{
    job.questions.onAsk = [&job, &at] {
        at.asked = true;
        at.compiling = job.progress.L_Action->text() == QStringLiteral("Compiling MultiSync list");
        at.listed = job.ms->pairs().size();
        at.started = job.scans->startedCount();
        at.calculating = job.ms->Calculating();
        at.held = job.scans->held.load();
    };
}

} // namespace

// Cancel while the list is compiled: the question comes before the pairs are scanned,
// however late in the compiling the click comes (at its last step the rows of all pairs
// are still to be built and the series to be copied). Yes ends it before any pair is
// scanned, the window answers at once and lists the references' rows alone; No goes on
// and the run lists every pair.
TEST(MultiSyncLargeRun, CancelWhileTheListIsCompiled)
{
    struct Case
    {
        const char *name;
        bool atLastStep;
        TModalResult answer;
    };
    const Case cases[] = {
        {"early, Yes", false, TModalResult::Yes},
        {"at the last step, Yes", true, TModalResult::Yes},
        {"early, No", false, TModalResult::No},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LargeJob job;
        AtQuestion at;
        noteQuestions(job, at);
        job.questions.push(c.answer);
        bool clicked = false;
        job.progress.onStep = [&] {
            if (clicked)
                return;
            const bool compiling =
                job.progress.L_Action->text() == QStringLiteral("Compiling MultiSync list");
            if (compiling && (!c.atLastStep || job.progress.stepped ==
                                                   qint64(LargeJob::Series) * LargeJob::Series)) {
                clicked = true;
                job.progress.clickCancelSoon();
            }
        };
        job.run();
        ASSERT_TRUE(clicked);
        ASSERT_TRUE(at.asked);
        EXPECT_EQ(job.questions.asked, QStringList{CancelQuestion});
        EXPECT_EQ(at.started, 0) << "no pair is scanned before the question";
        EXPECT_FALSE(at.calculating);
        if (!c.atLastStep) {
            EXPECT_TRUE(at.compiling);
            EXPECT_LT(at.listed, LargeJob::Pairs / 2);
        }

        if (c.answer == TModalResult::No) {
            ASSERT_TRUE(job.waitForEnd());
            EXPECT_EQ(job.pairRows().size(), LargeJob::Pairs);
            EXPECT_EQ(job.rootRows(), LargeJob::Series);
            continue;
        }
        // The window is back when the click returns: nothing runs, the progress window
        // has gone, the references listed so far keep their rows and no pair has one.
        EXPECT_FALSE(job.ms->Calculating());
        EXPECT_FALSE(job.progress.isVisible());
        EXPECT_EQ(job.scans->startedCount(), 0);
        EXPECT_TRUE(job.pairRows().isEmpty());
        const int references = (at.listed + LargeJob::Series - 2) / (LargeJob::Series - 1);
        EXPECT_EQ(job.rootRows(), c.atLastStep ? LargeJob::Series : references);
        EXPECT_GE(job.rootRows(), 1);
    }
}

// Cancel while the pairs are scanned: the question comes while every worker is still in its
// pair (the program waits for no worker to ask). Yes starts no further pair; once the pairs
// under way end, the window lists exactly the pairs that were scanned and the rows of all
// references. No lets the run go on to its end.
TEST(MultiSyncLargeRun, CancelWhileThePairsAreScanned)
{
    for (const TModalResult answer : {TModalResult::Yes, TModalResult::No}) {
        SCOPED_TRACE(answer == TModalResult::Yes ? "Yes" : "No");
        LargeJob job;
        AtQuestion at;
        noteQuestions(job, at);
        job.questions.push(answer);
        // The pairs before 2000 are scanned; each worker then stops in the next pair it
        // begins, so the pairs begun are known whatever the speed of the machine.
        job.holdFrom(2000);
        job.run();
        ASSERT_TRUE(job.allHeld());
        ASSERT_TRUE(job.ms->Calculating());
        const int begun = 2000 + LargeJob::Workers;
        ASSERT_EQ(job.scans->startedCount(), begun);
        QTest::mouseClick(job.progress.BB_Cancel, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return at.asked; }, 60000));
        EXPECT_EQ(at.held, LargeJob::Workers) << "the question waits for no worker";
        EXPECT_FALSE(at.compiling);
        job.releaseHold();
        ASSERT_TRUE(job.waitForEnd());
        EXPECT_EQ(job.questions.asked, QStringList{CancelQuestion});
        EXPECT_FALSE(job.progress.isVisible());
        EXPECT_EQ(job.rootRows(), LargeJob::Series);

        const QList<const TXDatePair *> rows = job.pairRows();
        if (answer == TModalResult::No) {
            EXPECT_EQ(rows.size(), LargeJob::Pairs);
            continue;
        }
        // No pair began after the answer; the rows kept are those of the pairs begun, in
        // list order, and the others (most of them) have none.
        EXPECT_EQ(job.scans->startedCount(), begun);
        ASSERT_EQ(rows.size(), begun);
        for (int i = 0; i < begun; ++i)
            EXPECT_EQ(rows[i], job.ms->pairs().at(i));
    }
}
