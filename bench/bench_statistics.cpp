#include "model/recalcstatistics.h"
#include "model/record.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// The statistics of 10,000 series of 300 rings, as after loading a large project.
static void BM_RecalcStatistics(benchmark::State &state)
{
    const int seriesCount = 10000;
    const int rings = 300;
    std::vector<std::unique_ptr<TRecord>> records;
    uint32_t seed = 1;
    for (int k = 0; k < seriesCount; ++k) {
        auto r = std::make_unique<TRecord>();
        for (int i = 0; i < rings; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = (seed >> 8) / double(1 << 24);
            // Now and then a missing ring, as in measured series.
            r->DData()->appendRing(noise < 0.01 ? 0.0 : std::round(80 + 200 * noise));
        }
        records.push_back(std::move(r));
    }
    const TStatSettings settings;
    for (auto _ : state) {
        for (const auto &r : records)
            RecalcStatistics(r.get(), settings);
        benchmark::DoNotOptimize(records.front()->DData()->StdDev);
    }
    state.counters["series"] = seriesCount;
    state.counters["rings"] = rings;
    state.SetItemsProcessed(state.iterations() * seriesCount * rings);
}
BENCHMARK(BM_RecalcStatistics)->Unit(benchmark::kMillisecond);
