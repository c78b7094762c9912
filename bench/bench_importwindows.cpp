#include "base/progress.h"
#include "exchange/ui/importtucsonwindow.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "workspace/projectwindow.h"

#include <QCoreApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>

// The program's pictures (Q_INIT_RESOURCE works from the global namespace only).
static void initResources()
{
    Q_INIT_RESOURCE(dorva);
}

namespace {

// The Tucson import window shown offscreen with the 600 series of the shared benchmark file
// in its preview.
struct PreviewedWindow
{
    PreviewedWindow()
    {
        initResources();
        Globals().reset();
        window.setProgress(&progress);
        window.show();
        window.selectPaths({QStringLiteral(DORVA_REFERENCE_DATA_DIR "/bench/big600.rwl")});
    }
    ~PreviewedWindow() { window.close(); }
    bool ready() const { return window.VSTP->topLevelItemCount() == 600; }

    TSilentProgress progress;
    TF_ImportTucson window;
};

} // namespace

// The Tucson import window, shown offscreen, reading the 600 series of the shared benchmark
// file into its preview: the file read, the statistics of every series and a checked row
// each with its icon and texts, columns sized to them.
static void BM_ImportPreview(benchmark::State &state)
{
    PreviewedWindow f;
    if (!f.ready()) {
        state.SkipWithError("big600.rwl did not give 600 rows");
        return;
    }
    for (auto _ : state)
        f.window.VETChange();
    state.counters["rows"] = f.window.VSTP->topLevelItemCount();
}
BENCHMARK(BM_ImportPreview)->Unit(benchmark::kMillisecond);

// The 600 previewed series imported through the window into an empty project window: the
// copies with their header line and statistics, the tree and the drawing brought up to date.
static void BM_ImportWindowImport(benchmark::State &state)
{
    PreviewedWindow f;
    if (!f.ready()) {
        state.SkipWithError("big600.rwl did not give 600 rows");
        return;
    }
    int imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<TF_Project>(1);
        target->resize(1000, 700);
        target->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        imported = f.window.Import(target.get());
        state.PauseTiming();
        if (target->Project()->Tree().allRecords().size() != 600)
            state.SkipWithError("not every series was imported");
        target->Changed = false;
        target.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["imported"] = imported;
}
BENCHMARK(BM_ImportWindowImport)->Unit(benchmark::kMillisecond);
