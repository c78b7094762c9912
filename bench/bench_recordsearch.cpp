#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "storage/recordsearch.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 10,000 records of 400 rings in 100 groups, with header lines.
std::unique_ptr<TProject> makeSearchProject()
{
    auto project = std::make_unique<TProject>();
    TRecordTree &tree = project->Tree();
    for (int g = 0; g < 100; ++g) {
        auto group = std::make_unique<TGroup>();
        group->Name = QStringLiteral("G%1").arg(g);
        TTreeNode *node = tree.AddItem(tree.root(), std::move(group));
        for (int r = 0; r < 100; ++r) {
            auto record = std::make_unique<TRecord>();
            const int n = g * 100 + r;
            record->Keycode = QStringLiteral("SITE%1_%2").arg(g % 17).arg(n, 5, 10, QLatin1Char('0'));
            record->Location = QStringLiteral("Location %1").arg(g);
            record->Species = (n % 3) ? QStringLiteral("Quercus") : QStringLiteral("Pinus");
            record->Header = {QStringLiteral("Lab=Dendro"), QStringLiteral("Site=%1").arg(g)};
            for (int y = 0; y < 400; ++y)
                record->AddYear(float(100 + (y * 37 + r) % 90), 1, 0, 0, QString(), false);
            record->DData()->Offset = 1500 + r;
            tree.AddItem(node, std::move(record));
        }
    }
    return project;
}

} // namespace

// A search by key code, location and end year over the whole project, results resolved.
static void BM_RecordSearch(benchmark::State &state)
{
    const auto project = makeSearchProject();
    TRecordSearchCriteria criteria;
    criteria.useKeycode = true;
    criteria.keycode = QStringLiteral("site3_");
    criteria.useLocation = true;
    criteria.location = QStringLiteral("location");
    criteria.useDate = true;
    criteria.date = 1950;
    int found = 0;
    for (auto _ : state) {
        TRecordSearchResults results;
        found = RunRecordSearch(project->Tree(), nullptr, criteria, results);
        benchmark::DoNotOptimize(ResolveSearchResults(project->Tree(), results));
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_RecordSearch)->Unit(benchmark::kMillisecond);
