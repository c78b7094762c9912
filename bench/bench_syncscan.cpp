#include "model/record.h"
#include "stats/crossdateseries.h"
#include "stats/syncscan.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

// The full Sync scan: every position of a 200-ring sample along a 2,000-ring reference
// with all statistics of each listed position (t-values, GL, both coefficients with
// their significance, the dating index) and the best lists.
static void BM_SyncWindowScan(benchmark::State &state)
{
    std::mt19937 rng(11);
    std::normal_distribution<double> d(0.0, 0.35);
    TRecord ref;
    TRecord sam;
    for (int i = 0; i < 2000; ++i)
        ref.AddYear(float(120 * std::exp(d(rng))), 1, 0, 0, QString(), false);
    for (int i = 0; i < 200; ++i)
        sam.AddYear(float(120 * std::exp(d(rng))), 1, 0, 0, QString(), false);
    ref.DData()->SetDate(2000, false);
    sam.DData()->SetDate(1000, false);
    TSyncRunSettings settings;
    settings.stat.SlotTest = 1;
    size_t listed = 0;
    for (auto _ : state) {
        // The snapshots are part of each run: a window takes them when it starts.
        const TCrossdateSeries rs(&ref, settings.stat);
        const TCrossdateSeries ss(&sam, settings.stat);
        const TSyncRunResult r = RunSyncScan(ss, rs, 2000, settings);
        listed = r.positions.size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["positions"] = double(listed);
}
BENCHMARK(BM_SyncWindowScan)->Unit(benchmark::kMillisecond)->UseRealTime();
