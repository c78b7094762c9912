#include "base/progress.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "storage/projectfileplacement.h"
#include "storage/projectfilereader.h"
#include "storage/projectfilewriter.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRecords = 5000;
constexpr int kRings = 400;
constexpr int kGroups = 50;

TProjectFileOptions benchOptions()
{
    TProjectFileOptions o;
    o.decimalSeparator = QLatin1Char('.');
    return o;
}

// Shapes of ring values: widths as measuring devices give them (whole hundredths of a
// millimetre, every third series in thousandths, so with one decimal), or reals that
// need all 15 digits in every field (index values, single-precision backups): the most
// expensive text a ring line can hold.
enum class Values { Measured = 0, FullPrecision = 1 };

double ringValue(Values shape, int ring, int record)
{
    const int base = 80 + (ring * 37 + record * 11) % 170;
    if (shape == Values::FullPrecision)
        return base + 0.01 * (ring % 100) + 1.0 / 3;
    return record % 3 == 0 ? base + 0.1 * (ring % 10) : base;
}

// A laboratory's large project: 50 groups of 100 checked records of 400 rings each.
void buildLargeProject(TProject &project, Values shape)
{
    project.Graphs.resize(1);
    TRecordTree &tree = project.Tree();
    for (int g = 0; g < kGroups; ++g) {
        auto group = std::make_unique<TGroup>();
        group->Name = QStringLiteral("Site %1").arg(g);
        TTreeNode *groupNode = tree.AddItem(tree.root(), std::move(group));
        for (int r = 0; r < kRecords / kGroups; ++r) {
            auto record = std::make_unique<TRecord>();
            record->Keycode = QStringLiteral("S%1R%2").arg(g).arg(r);
            EnsureRecordGUID(record.get());
            record->Header = {QStringLiteral("KeyCode=") + record->Keycode,
                              QStringLiteral("Species=QUSP"), QStringLiteral("Location=Site")};
            TDendroData *d = record->DData();
            for (int i = 0; i < kRings; ++i) {
                const double v = ringValue(shape, i, r);
                const double lateWood = shape == Values::FullPrecision ? v / 3 : 0;
                d->appendRing(v, 1, i % 2, lateWood, QString());
                d->BackupData.values()[size_t(i)] = double(float(v));
            }
            d->Offset = 1500 + r;
            tree.AddItem(groupNode, std::move(record))->checked = true;
        }
    }
}

struct LargeFile
{
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
    explicit LargeFile(Values shape)
    {
        path = dir.filePath(QStringLiteral("large.d4p"));
        TProject project;
        buildLargeProject(project, shape);
        TSilentProgress progress;
        SaveProjectFile(project, path, false, progress, benchOptions());
        bytes = QFileInfo(path).size();
    }
};

// Google Benchmark calls a benchmark again for every repetition; the project and its
// file are built once per shape and kept for the whole run.
TProject &largeProject(Values shape)
{
    static std::unique_ptr<TProject> projects[2];
    std::unique_ptr<TProject> &project = projects[int(shape)];
    if (!project) {
        project = std::make_unique<TProject>();
        buildLargeProject(*project, shape);
    }
    return *project;
}

const LargeFile &largeFile(Values shape)
{
    static std::unique_ptr<LargeFile> files[2];
    std::unique_ptr<LargeFile> &file = files[int(shape)];
    if (!file)
        file = std::make_unique<LargeFile>(shape);
    return *file;
}

void setWorkload(benchmark::State &state, qint64 bytes)
{
    state.counters["fullPrecision"] = double(state.range(0));
    state.counters["records"] = kRecords;
    state.counters["rings"] = kRings;
    state.counters["fileMB"] = double(bytes) / 1e6;
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

} // namespace

// Saving 5,000 records of 400 rings (target: median at most 0.5 s). Argument 0:
// measured widths; 1: every value with 15 digits.
static void BM_ProjectSave(benchmark::State &state)
{
    TProject &project = largeProject(Values(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("save.d4p"));
    TSilentProgress progress;
    for (auto _ : state) {
        const int result = SaveProjectFile(project, path, false, progress, benchOptions());
        if (result != 0)
            state.SkipWithError("save failed");
    }
    setWorkload(state, QFileInfo(path).size());
}
BENCHMARK(BM_ProjectSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Reading the same file back (target: median at most 1.0 s).
static void BM_ProjectLoad(benchmark::State &state)
{
    const LargeFile &file = largeFile(Values(state.range(0)));
    for (auto _ : state) {
        TProject project;
        TLoadedProject loaded;
        TSilentProgress progress;
        const int result = LoadProjectFile(project, file.path, loaded, progress, benchOptions());
        if (result != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded.records.data());
    }
    setWorkload(state, file.bytes);
}
BENCHMARK(BM_ProjectLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Opening as the program does: reading, placing into the tree and building the 50 means.
static void BM_ProjectOpen(benchmark::State &state)
{
    const LargeFile &file = largeFile(Values(state.range(0)));
    for (auto _ : state) {
        TProject project;
        TSilentProgress progress;
        const int result = OpenProjectFile(project, file.path, progress, benchOptions());
        if (result != 0)
            state.SkipWithError("open failed");
    }
    setWorkload(state, file.bytes);
}
BENCHMARK(BM_ProjectOpen)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)
    ->ReportAggregatesOnly(true);

