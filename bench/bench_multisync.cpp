#include "model/record.h"
#include "stats/crossdateseries.h"
#include "stats/multisyncengine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>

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
                jobs.push_back({s, r, 2000});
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
