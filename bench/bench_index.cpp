#include "base/progress.h"
#include "base/questions.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/indexapply.h"

#include "benchdata.h"

#include <benchmark/benchmark.h>

#include <QList>

#include <memory>

// The index dialog's batch over a whole project: the smoothing spline with a 32-year
// cut-off applied to all 600 series of the shared benchmark file (400 rings each), with
// the statistics every record gets afterwards. Each run starts from the raw values, so
// repeated runs do the same work.
static void BM_IndexBatch(benchmark::State &state)
{
    TSilentProgress progress;
    TRecordList records;
    if (!ReadBig600(state, records))
        return;
    QList<TRecord *> editList;
    long long rings = 0;
    for (auto &r : records) {
        RecalcStatistics(r.get());
        rings += r->DData()->length();
        editList.append(r.get());
    }
    TIndexRun run;
    run.Index = 16;
    run.s1 = 100;
    run.s2 = 32;
    TScriptedQuestions questions;
    for (auto _ : state) {
        const bool finished = DoIndexFunction(editList, run, progress, questions);
        benchmark::DoNotOptimize(finished);
    }
    state.counters["series"] = double(editList.size());
    state.SetItemsProcessed(state.iterations() * rings);
}
BENCHMARK(BM_IndexBatch)->Unit(benchmark::kMillisecond);
