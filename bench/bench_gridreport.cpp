#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/crossdateseries.h"
#include "stats/gridreport.h"

#include "benchdata.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

// The grid report of the 600 series of the shared benchmark file: all 179,700 pairs
// compared where the series stand (t-values, Gleichläufigkeit, correlation), as the
// report window computes them after a change of its list. The argument is the number of
// workers. The snapshots are taken once before, as the window takes them on the
// user-interface thread; their time is shown apart.
static void BM_GridReport(benchmark::State &state)
{
    const int workers = int(state.range(0));
    TRecordList records;
    if (!ReadBig600(state, records))
        return;
    const TStatSettings settings;
    for (const auto &r : records)
        RecalcStatistics(r.get());
    const auto snapStart = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<const TCrossdateSeries>> series;
    for (const auto &r : records)
        series.push_back(std::make_shared<const TCrossdateSeries>(r.get(), settings));
    const double snapMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - snapStart)
            .count();
    int shown = 0;
    int pairs = 0;
    for (auto _ : state) {
        TGridEngine engine;
        engine.start(series, settings, workers);
        engine.wait();
        const TGridMatrix &m = engine.matrix();
        pairs = m.pairCount();
        shown = 0;
        for (int i = 0; i + 1 < m.records(); ++i)
            for (int k = i + 1; k < m.records(); ++k)
                shown += !m.cell(i, k).error;
        benchmark::DoNotOptimize(shown);
    }
    state.counters["snapshotMs"] = snapMs;
    state.counters["pairs"] = pairs;
    state.counters["pairsWithValues"] = shown;
    state.counters["workers"] = workers;
    state.SetItemsProcessed(state.iterations() * int64_t(pairs));
}
BENCHMARK(BM_GridReport)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
