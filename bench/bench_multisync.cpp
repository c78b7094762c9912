#include "base/questions.h"
#include "model/globals.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/crossdateseries.h"
#include "stats/multisyncengine.h"
#include "stats/ui/multisyncwindow.h"
#include "widgets/progresswindow.h"
#include "workspace/projectwindow.h"

#include "atrest.h"
#include "benchdata.h"
#include "eventwait.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>

#include <malloc.h>

// A MultiSync run: 200 samples against 10 references, every series 1,000 to 2,000 rings,
// best position by TBP, thresholds off; the argument is the number of workers.
static void BM_MultiSync(benchmark::State &state)
{
    const int workers = int(state.range(0));
    std::mt19937 rng(7);
    std::normal_distribution<double> d(0.0, 0.35);
    std::uniform_int_distribution<int> length(1000, 2000);
    const auto series = [&](int endYear) {
        auto r = std::make_unique<TRecord>();
        const int n = length(rng);
        for (int i = 0; i < n; ++i)
            r->AddYear(float(120 * std::exp(d(rng))), 1, 0, 0, QString(), false);
        r->DData()->SetDate(endYear, false);
        return r;
    };
    std::vector<std::unique_ptr<TRecord>> refs, sams;
    for (int i = 0; i < 10; ++i)
        refs.push_back(series(2000));
    for (int i = 0; i < 200; ++i)
        sams.push_back(series(1000));
    TMultiSyncSettings settings;
    settings.useThresholds = false;
    settings.fitBy = TFitBy::TBP;
    int64_t ringPairs = 0;
    for (const auto &r : refs)
        for (const auto &s : sams)
            ringPairs += int64_t(r->DData()->length()) * s->DData()->length();
    // The snapshots are taken once, on the calling thread, as the window takes them on
    // the user-interface thread before the workers start; their time is shown apart.
    const auto snapStart = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<const TCrossdateSeries>> rs, ss;
    for (const auto &r : refs)
        rs.push_back(std::make_shared<TCrossdateSeries>(r.get(), settings.stat));
    for (const auto &s : sams)
        ss.push_back(std::make_shared<TCrossdateSeries>(s.get(), settings.stat));
    const double snapMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - snapStart)
            .count();
    int valid = 0;
    for (auto _ : state) {
        std::vector<TMultiSyncJob> jobs;
        for (const auto &r : rs)
            for (const auto &s : ss)
                jobs.push_back({s, r, 2000, {}});
        TMultiSyncEngine engine;
        engine.start(std::move(jobs), settings, workers);
        engine.wait();
        valid = 0;
        for (const auto &[index, result] : engine.takeFinished())
            valid += result.valid;
        benchmark::DoNotOptimize(valid);
    }
    state.counters["snapshotMs"] = snapMs;
    state.counters["pairs"] = double(refs.size() * sams.size());
    state.counters["workers"] = workers;
    state.counters["valid"] = valid;
    state.SetItemsProcessed(state.iterations() * int64_t(refs.size() * sams.size()));
    state.counters["ringPairs"] = double(ringPairs);
}
BENCHMARK(BM_MultiSync)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------------------------------
// The MultiSync window as the user drives it.

namespace {

// The processor time of the calling thread, or of the whole process.
double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
double threadCpuMs()
{
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// A figure of /proc/self/status in MB (VmHWM: the peak since the last reset; VmRSS: now).
double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The peak resident size counts from here on.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The longest the user-interface thread went without running a 10 ms timer: what the user
// waits for a repaint or an answer to a click.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double longestMs()
    {
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        return double(m_longest) / 1e6;
    }
    void stop() { m_timer.stop(); }
    const QObject *timer() const { return &m_timer; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Answers the cancel question as scripted and notes when it was asked and answered (and the
// processor time of the user-interface thread at the answer).
class TimedQuestions : public TScriptedQuestions
{
public:
    bool confirm(const QString &message) override
    {
        askedAt = clock.nsecsElapsed();
        const bool yes = TScriptedQuestions::confirm(message);
        answeredAt = clock.nsecsElapsed();
        answeredCpuMs = threadCpuMs();
        return yes;
    }
    QElapsedTimer clock;
    qint64 askedAt = -1;
    qint64 answeredAt = -1;
    double answeredCpuMs = 0;
};

// The runs of 600 references against 600 samples (359,400 pairs) take a quarter of a minute
// each with five workers on cores to spare, and about a minute of processor time: they run
// only when asked for (make bench sets DORVA_BENCH_FULL), never in the smoke run of make
// test.
bool fullSizes()
{
    return qEnvironmentVariableIsSet("DORVA_BENCH_FULL");
}

// A shown project window holding the 600 series of 400 rings of the shared benchmark file,
// and a shown MultiSync window of it with its own progress window, on the thresholds page
// with the first `refs` series as references and the first `sams` as samples.
struct MultiSyncSession
{
    std::unique_ptr<TF_Project> project;
    std::unique_ptr<TF_Multisync> window;
    TF_Progress progress;
    TimedQuestions questions;
    QList<TRecord *> records;

    bool open(benchmark::State &state, int refs, int sams)
    {
        Globals().reset();
        SetQuestions(&questions);
        TRecordList read;
        if (!ReadBig600(state, read))
            return false;
        project = std::make_unique<TF_Project>(1);
        for (auto &r : read) {
            RecalcStatistics(r.get());
            records.append(r.get());
            project->AddItem(nullptr, std::move(r), false);
        }
        emit project->treeChanged();
        project->resize(1200, 800);
        project->show();
        window = std::make_unique<TF_Multisync>(project.get(), TF_Multisync::ManyToMany);
        window->setProgress(&progress);
        window->resize(900, 600);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get(), 10000))
            return false;
        window->selectRecords(window->VST_References, records.mid(0, refs));
        window->selectRecords(window->VST_Samples, records.mid(0, sams));
        QTest::mouseClick(window->B_Continue, Qt::LeftButton);
        RunUntilAtRest();
        return window->PCE->currentWidget() == window->TS_Thresholds;
    }
    ~MultiSyncSession()
    {
        if (window)
            window->close();
        window.reset();
        SetQuestions(nullptr);
        if (project)
            project->Changed = false;
        project.reset();
        Globals().reset();
    }
    // The pair rows listed.
    int pairRows() const
    {
        const QAbstractItemModel *m = window->VST_MultiSync->model();
        int rows = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            rows += m->rowCount(m->index(r, 0));
        return rows;
    }
};

} // namespace

// "Continue" on the thresholds page of a MultiSync window (default settings: no threshold
// switched on) until the results are listed and the program is at rest: the list compiled,
// the pairs scanned on the workers, the rows listed and drawn. Arguments: the numbers of
// references and samples (the first series of big600.rwl). Counters: the processor time
// of the user-interface thread for all of it (ui_cpu_ms) and after the workers ended
// (listing_cpu_ms), that of all threads (all_cpu_ms), the longest the user-interface thread went
// without handling a timer (max_stall_ms), the peak resident size during the run and the resident
// size at rest (once the allocator has given back what it could) above what it was before (peak_mb,
// kept_mb), both per pair too. One 600 x 600 run takes about 12 s with five workers.
static void BM_MultiSyncWindow(benchmark::State &state)
{
    const int refs = int(state.range(0));
    const int sams = int(state.range(1));
    MultiSyncSession session;
    if (!session.open(state, refs, sams)) {
        state.SkipWithError("the MultiSync window did not come to its thresholds page");
        return;
    }
    TF_Multisync &ms = *session.window;
    StallWatch stalls;
    double uiCpu = 0, processCpu = 0, listingCpu = 0, stall = 0, peak = 0, kept = 0;
    int rows = 0;
    double workersEndedCpu = -1;
    QObject::connect(&ms, &TF_Multisync::workersEnded, &ms,
                     [&] { workersEndedCpu = threadCpuMs(); });
    for (auto _ : state) {
        state.PauseTiming();
        // Back to the thresholds page: the earlier results go.
        if (ms.PCE->currentWidget() == ms.TS_MultiSync)
            QTest::mouseClick(ms.B_Back, Qt::LeftButton);
        RunUntilAtRest();
        malloc_trim(0);
        const double before = statusMb("VmRSS");
        resetPeakMemory();
        workersEndedCpu = -1;
        state.ResumeTiming();

        const double cpu0 = threadCpuMs();
        const double processCpu0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        stalls.start();
        QTest::mouseClick(ms.B_Continue, Qt::LeftButton);
        testsupport::waitUntil([&] { return !ms.Calculating(); }, 24 * 3600 * 1000);
        RunUntilAtRest({stalls.timer()});
        const double cpu1 = threadCpuMs();
        const double processCpu1 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        stall = std::max(stall, stalls.longestMs());
        stalls.stop();

        state.PauseTiming();
        uiCpu = cpu1 - cpu0;
        processCpu = processCpu1 - processCpu0;
        listingCpu = workersEndedCpu < 0 ? 0 : cpu1 - workersEndedCpu;
        peak = statusMb("VmHWM") - before;
        // What the run keeps, without what the allocator holds on to of what it freed.
        malloc_trim(0);
        kept = statusMb("VmRSS") - before;
        rows = session.pairRows();
        state.ResumeTiming();
    }
    const double pairs = double(refs) * sams - std::min(refs, sams);
    state.counters["pairs"] = pairs;
    state.counters["rows"] = rows;
    state.counters["ui_cpu_ms"] = uiCpu;
    state.counters["all_cpu_ms"] = processCpu;
    state.counters["listing_cpu_ms"] = listingCpu;
    state.counters["max_stall_ms"] = stall;
    state.counters["peak_mb"] = peak;
    state.counters["kept_mb"] = kept;
    state.counters["peak_bytes_per_pair"] = peak * 1024 * 1024 / std::max(1.0, pairs);
    state.counters["kept_bytes_per_pair"] = kept * 1024 * 1024 / std::max(1.0, pairs);
}
BENCHMARK(BM_MultiSyncWindow)
    ->Apply([](benchmark::internal::Benchmark *b) {
        b->Args({1, 600});
        b->Args({200, 200});
        if (fullSizes())
            b->Args({600, 600});
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Cancel pressed in a MultiSync window of n references against n samples (the second
// argument), at a moment given by the first: 0 while the list is compiled (at once), 1 while
// the pairs are scanned (once a tenth of them is done); the question answered Yes.
// Counters: from the click to the question (question_ms), from the answer until the window
// has listed the rows it kept (answer_ms) with the processor time of the user-interface
// thread meanwhile (answer_cpu_ms), the pair rows kept and the longest stall of the
// user-interface thread.
static void BM_MultiSyncWindowCancel(benchmark::State &state)
{
    const bool duringRun = state.range(0) == 1;
    const int n = int(state.range(1));
    MultiSyncSession session;
    if (!session.open(state, n, n)) {
        state.SkipWithError("the MultiSync window did not come to its thresholds page");
        return;
    }
    TF_Multisync &ms = *session.window;
    TimedQuestions &q = session.questions;
    TF_Progress &progress = session.progress;
    StallWatch stalls;
    double toQuestion = 0, toAnswered = 0, answerCpu = 0, stall = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (ms.PCE->currentWidget() == ms.TS_MultiSync)
            QTest::mouseClick(ms.B_Back, Qt::LeftButton);
        RunUntilAtRest();
        q.answers.clear();
        q.push(TModalResult::Yes);
        q.askedAt = q.answeredAt = -1;
        qint64 clickedAt = -1;
        // Looks every millisecond whether the moment to click has come.
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            if (clickedAt >= 0 || !progress.isVisible())
                return;
            const bool running =
                progress.L_Action->text() == QStringLiteral("Calculating Multisync results") &&
                progress.PB->value() > 0;
            if (duringRun && !(running && progress.PB->value() * 10 >= progress.PB->maximum()))
                return;
            clickedAt = q.clock.nsecsElapsed();
            QTest::mouseClick(progress.BB_Cancel, Qt::LeftButton);
        });
        state.ResumeTiming();

        q.clock.start();
        stalls.start();
        watch.start();
        QTest::mouseClick(ms.B_Continue, Qt::LeftButton);
        testsupport::waitUntil([&] { return !ms.Calculating(); }, 24 * 3600 * 1000);
        const qint64 ended = q.clock.nsecsElapsed();
        const double endedCpu = threadCpuMs();
        RunUntilAtRest({stalls.timer(), &watch});
        watch.stop();
        stall = std::max(stall, stalls.longestMs());
        stalls.stop();

        state.PauseTiming();
        if (q.askedAt < 0 || clickedAt < 0) {
            state.SkipWithError("the cancel question was not asked");
            break;
        }
        toQuestion = double(q.askedAt - clickedAt) / 1e6;
        toAnswered = double(ended - q.answeredAt) / 1e6;
        answerCpu = endedCpu - q.answeredCpuMs;
        rows = session.pairRows();
        state.ResumeTiming();
    }
    state.counters["question_ms"] = toQuestion;
    state.counters["answer_ms"] = toAnswered;
    state.counters["answer_cpu_ms"] = answerCpu;
    state.counters["rows"] = rows;
    state.counters["max_stall_ms"] = stall;
}
BENCHMARK(BM_MultiSyncWindowCancel)
    ->Apply([](benchmark::internal::Benchmark *b) {
        for (const int n : fullSizes() ? std::vector<int>{200, 600} : std::vector<int>{200})
            for (const int phase : {0, 1})
                b->Args({phase, n});
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
