#include "model/drawsettings.h"
#include "model/globals.h"
#include "model/graphsettings.h"
#include "model/panedrawing.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/wincolor.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <random>

// A project pane redrawn as the window does on every scroll step: the draw order over
// the record tree, every record, the axes and the overlays.
static void BM_ProjectGraph(benchmark::State &state)
{
    const int recordCount = int(state.range(0));
    const int rings = int(state.range(1));
    Globals().reset();
    TProject project;
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.25);
    for (int i = 0; i < recordCount; ++i) {
        auto r = std::make_unique<TRecord>();
        for (int k = 0; k < rings; ++k) {
            const double trend = 250.0 * std::exp(-k / 150.0) + 60.0;
            r->AddYear(float(std::max(5.0, trend * std::exp(noise(rng)))), 1, 0, 0, QString(),
                       false);
        }
        r->DData()->Offset = 1400 + i % 60;
        r->DData()->VerticalShift = -(i % 12) * 70;
        r->Color = wincolor::rgb(i * 37 % 200, i * 91 % 200, i * 53 % 200);
        project.Tree().AddItem(nullptr, std::move(r));
    }
    TGraphSettings pane;
    for (TCoordinateSystem &cs : pane.CS) {
        cs.XPos = 1400;
        cs.logarithmic = 1;
        cs.XMul[0] = 32;
    }
    TPaneDrawState paneState;
    paneState.isCurrentGraph = true;
    paneState.cursorPos = 1600;
    const TDrawSettings settings;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const TPaneDrawResult r = DrawPane(image, project, pane, paneState, settings);
        benchmark::DoNotOptimize(r.drawn);
    }
    state.counters["records"] = recordCount;
    state.counters["rings"] = rings;
    state.SetItemsProcessed(state.iterations() * recordCount * rings);
}
BENCHMARK(BM_ProjectGraph)->Args({1000, 500})->Unit(benchmark::kMillisecond)->UseRealTime();
