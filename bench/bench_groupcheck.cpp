#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/groupcheck.h"
#include "stats/segmentedcorrelation.h"

#include "benchdata.h"

#include "benchdata.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>

// The group mean-value check of a group of 500 members of 2,000 rings each (a common
// signal with noise of each member, members placed up to 200 years apart): every member
// against the mean of the other 499. The copies of the members, which the window takes on
// the user-interface thread, are part of the figure (and shown apart as snapshot_ms). The
// argument is the number of workers; the CPU figure is that of all threads.
static void BM_GroupCheck(benchmark::State &state)
{
    const int workers = int(state.range(0));
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 0.15);
    std::normal_distribution<double> common(0.0, 0.3);
    std::uniform_int_distribution<int> place(0, 200);
    std::vector<double> signal(2200);
    for (double &x : signal)
        x = 100 * std::exp(common(rng));
    std::vector<std::unique_ptr<TRecord>> owned;
    QList<TRecord *> members;
    for (int k = 0; k < 500; ++k) {
        auto r = std::make_unique<TRecord>();
        const int start = place(rng);
        for (int i = 0; i < 2000; ++i)
            r->DData()->appendRing(signal[size_t(start + i)] * std::exp(noise(rng)));
        r->DData()->Offset = 1000 + start;
        RecalcStatistics(r.get());
        members.append(r.get());
        owned.push_back(std::move(r));
    }
    const TGroupCheckSettings settings;
    int compared = 0;
    double snapshotMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto run = std::make_shared<const TGroupCheckRun>(members, settings);
        snapshotMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        TGroupCheckPool pool;
        StartGroupCheck(pool, std::move(run), workers);
        pool.wait();
        std::vector<TMemberCheck> checks(size_t(members.size()));
        for (auto &[index, check] : pool.takeFinished())
            checks[size_t(index)] = std::move(check);
        compared = AverageMemberChecks(checks).compared;
        benchmark::DoNotOptimize(compared);
    }
    state.counters["snapshot_ms"] = snapshotMs / double(state.iterations());
    state.counters["members"] = double(members.size());
    state.counters["compared"] = compared;
    state.counters["workers"] = workers;
}
BENCHMARK(BM_GroupCheck)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The segmented correlation of all 600 series of big600.rwl as the members of one mean:
// 50-year segments overlapping by 25, every segment also shifted by up to 10 years either
// way. The argument is the number of workers; the CPU figure is that of all threads.
static void BM_SegmentedCorrelation(benchmark::State &state)
{
    const int workers = int(state.range(0));
    TRecordList records;
    if (!ReadBig600(state, records))
        return;
    QList<TRecord *> members;
    for (const auto &r : records)
        members.append(r.get());
    TSegmentedSettings settings;
    settings.SegmentLength = 50;
    settings.SegmentLag = 25;
    int segments = 0;
    int failedRows = 0;
    for (auto _ : state) {
        TSegmentedPool pool;
        const auto run = std::make_shared<const TSegmentedCorrelationRun>(members, settings);
        StartSegmentedCorrelation(pool, run, workers);
        pool.wait();
        segments = 0;
        failedRows = 0;
        for (const auto &[row, result] : pool.takeFinished()) {
            segments += int(result.Segments.size());
            failedRows += result.Failed;
        }
        benchmark::DoNotOptimize(segments);
    }
    state.counters["series"] = double(members.size());
    state.counters["segments"] = segments;
    state.counters["failedRows"] = failedRows;
    state.counters["workers"] = workers;
}
BENCHMARK(BM_SegmentedCorrelation)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
