#include "model/record.h"
#include "model/recordtools.h"

#include <benchmark/benchmark.h>

// Copying a record with several versions, as the clipboard and the workers' snapshots do.
static void BM_AssignRecord(benchmark::State &state)
{
    const int rings = int(state.range(0));
    TRecord source;
    for (int i = 0; i < rings; ++i)
        source.AddYear(float(100 + i % 50), 1, 0, 0, QString(), false);
    source.CreateVersionCopy();
    for (auto _ : state) {
        TRecord target;
        AssignRecord(&source, &target);
        benchmark::DoNotOptimize(target.DData());
    }
    state.SetItemsProcessed(state.iterations() * rings * 2);
}
BENCHMARK(BM_AssignRecord)->Arg(500)->Arg(3000);
