#include "model/record.h"
#include "stats/meanvalue.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// A group mean over many members, as the record manager rebuilds it after each change:
// members of `rings` rings spread over `years` years, with a few missing rings. The
// median mean shares its years over `workers` threads.
void buildMeanValue(benchmark::State &state, int workers)
{
    const int memberCount = int(state.range(0));
    const int years = int(state.range(1));
    const bool median = state.range(2) != 0;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> width(20, 400);
    std::vector<std::unique_ptr<TRecord>> members;
    QList<TRecord *> list;
    long long rings = 0;
    for (int k = 0; k < memberCount; ++k) {
        auto r = std::make_unique<TRecord>();
        TDendroData *v = r->DData();
        for (int i = 0; i < years; ++i)
            v->appendRing(i % 97 == k % 97 ? 0 : width(rng), 1, 1, 0, QString());
        v->Offset = 0;
        rings += years;
        list.append(r.get());
        members.push_back(std::move(r));
    }
    TRecord mean;
    mean.IsMedian = median;
    TMeanValueSettings settings = CurrentMeanValueSettings();
    if (workers > 0)
        settings.Workers = workers;
    for (auto _ : state) {
        const int length = BuildMeanValue(list, &mean, true, nullptr, false, settings);
        benchmark::DoNotOptimize(length);
    }
    state.counters["members"] = memberCount;
    state.counters["years"] = years;
    state.counters["workers"] = settings.Workers;
    state.SetItemsProcessed(state.iterations() * rings);
}

} // namespace

// With as many workers as the settings allow by default.
static void BM_BuildMeanValue(benchmark::State &state)
{
    buildMeanValue(state, 0);
}
BENCHMARK(BM_BuildMeanValue)
    ->Args({1000, 3000, 0})
    ->Args({1000, 3000, 1})
    ->Unit(benchmark::kMillisecond);

// The median mean on the calling thread alone.
static void BM_BuildMeanValueOneWorker(benchmark::State &state)
{
    buildMeanValue(state, 1);
}
BENCHMARK(BM_BuildMeanValueOneWorker)->Args({1000, 3000, 1})->Unit(benchmark::kMillisecond);

#include "benchdata.h"
#include "model/group.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "stats/meanrefresh.h"

// The change path's look at the mean values after every change: the 600 series of the
// benchmark file in six groups of 100 with their means, every series ticked. Argument 0:
// nothing changed (the fingerprints only, as after a colour or a rename); 1: one ring of one
// member (one group's mean and nothing else is built again).
static void BM_FollowMeanValues(benchmark::State &state)
{
    TRecordList records;
    if (!ReadBig600(state, records))
        return;
    TProject project;
    TRecordTree &tree = project.Tree();
    QList<TGroup *> groups;
    for (int g = 0; g < 6; ++g) {
        auto group = std::make_unique<TGroup>();
        group->Name = QStringLiteral("G%1").arg(g);
        group->HasMeanValue = true;
        groups.append(GetNodeObjectAs<TGroup>(tree.AddItem(tree.root(), std::move(group))));
    }
    TRecord *changed = nullptr;
    int k = 0;
    for (auto &r : records) {
        TRecord *raw = r.get();
        tree.AddItem(groups[k++ % 6]->Node, std::move(r))->checked = true;
        changed = changed ? changed : raw;
    }
    FollowMeanValues(tree);
    const bool ring = state.range(0) != 0;
    int rebuilt = 0;
    for (auto _ : state) {
        if (ring)
            changed->DData()->Data.values()[0] += 1;
        rebuilt = int(FollowMeanValues(tree).rebuilt.size());
    }
    state.counters["series"] = double(k);
    state.counters["rebuilt"] = rebuilt;
}
BENCHMARK(BM_FollowMeanValues)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
