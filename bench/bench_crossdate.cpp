#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/crossdatescan.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Ring widths with a common yearly signal, so that the scan has a real best position.
std::unique_ptr<TRecord> syntheticSeries(int from, int rings, uint32_t seed)
{
    auto r = std::make_unique<TRecord>();
    uint32_t state = seed;
    for (int i = 0; i < rings; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = (state >> 8) / double(1 << 24);
        const int year = from + i;
        const double common = std::sin(year * 1.7) + std::sin(year * 0.31);
        r->DData()->appendRing(std::round(150 + 40 * common + 50 * noise));
    }
    r->DData()->Offset = from;
    RecalcStatistics(r.get(), TStatSettings());
    return r;
}

} // namespace

// One 200-ring sample against one 2,000-ring reference at every position: both t-values
// (classic and correlated), Gleichläufigkeit and the Pearson coefficient, on one thread.
static void BM_CrossdateScan(benchmark::State &state)
{
    const int sampleRings = 200;
    const int referenceRings = 2000;
    const auto sample = syntheticSeries(1600, sampleRings, 1);
    const auto reference = syntheticSeries(0, referenceRings, 2);
    const TStatSettings settings;
    int positions = 0;
    double best = 0;
    for (auto _ : state) {
        // The per-series transforms belong to the run, so they are timed too.
        const TCrossdateSeries s(sample.get(), settings);
        const TCrossdateSeries r(reference.get(), settings);
        const TCrossdateScan scan(s, r, settings);
        positions = 0;
        for (int at = r.offset - sampleRings; at <= r.offset + referenceRings; ++at) {
            const TTestResult classic = scan.tTestsClassic(at);
            const TTestResult correlated = scan.tTestsCorrelated(at);
            const TGleichlaufResult gl = scan.gleichlauf(at);
            double pearson = 0;
            scan.pearson(at, 0, pearson);
            best = std::max(best, classic.TTestBP + correlated.TTestHO + gl.Gleichlauf + pearson);
            ++positions;
        }
        benchmark::DoNotOptimize(best);
    }
    state.counters["positions"] = positions;
    state.counters["sample_rings"] = sampleRings;
    state.counters["reference_rings"] = referenceRings;
    state.SetItemsProcessed(state.iterations() * positions);
}
BENCHMARK(BM_CrossdateScan)->Unit(benchmark::kMillisecond);
