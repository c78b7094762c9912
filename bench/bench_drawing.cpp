#include "model/coordinatesystem.h"
#include "model/dendrodata.h"
#include "model/displaysettings.h"
#include "model/drawcontext.h"
#include "model/drawsettings.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recorddrawing.h"
#include "model/wincolor.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Ring widths with an age trend and year-to-year noise, as measured series look.
std::unique_ptr<TRecord> makeSeries(int rings, int offset, std::mt19937 &rng)
{
    auto record = std::make_unique<TRecord>();
    std::normal_distribution<double> noise(0.0, 0.25);
    for (int i = 0; i < rings; ++i) {
        const double trend = 250.0 * std::exp(-i / 150.0) + 60.0;
        record->AddYear(float(std::max(5.0, trend * std::exp(noise(rng)))), 1, 0, 0, QString(),
                        false);
    }
    TDendroData *d = record->DData();
    d->Offset = offset;
    const auto &v = d->Data.values();
    d->MinVal = float(*std::min_element(v.begin(), v.end()));
    d->MaxVal = float(*std::max_element(v.begin(), v.end()));
    d->MeanValue = float(std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()));
    return record;
}

} // namespace

// One YT pane as the project window draws it: background, every record, then the axes.
// The records span the pane's width and the whole height (vertical shifts), so nearly
// every segment lands on the image.
static void BM_DrawPane(benchmark::State &state)
{
    const int recordCount = int(state.range(0));
    const int rings = int(state.range(1));
    std::mt19937 rng(42);
    std::vector<std::unique_ptr<TRecord>> records;
    for (int i = 0; i < recordCount; ++i) {
        records.push_back(makeSeries(rings, 10 + i % 60, rng));
        records.back()->DData()->VerticalShift = -(i % 12) * 70;
        records.back()->Color = wincolor::rgb(i * 37 % 200, i * 91 % 200, i * 53 % 200);
    }
    TCoordinateSystem cs;
    cs.logarithmic = 1;
    cs.XMul[0] = int(state.range(2)); // 32: 3.2 pixels per year, 500 years fill the width
    TDisplaySettings ds;
    TDrawSettings settings;
    TProject project;
    TDrawContext context;
    context.Project = &project;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    long long segments = 0;
    for (auto _ : state) {
        image.fill(wincolor::toQColor(Globals().ProgramColors[ColorRole::Background]));
        {
            TRecordPainter painter(image, settings, context);
            painter.setDeferredCurves(true); // as the project's panes draw
            for (int i = 0; i < recordCount; ++i)
                painter.Draw(*records[size_t(i)], cs, ds, i, false);
        }
        cs.Draw(image, ds, settings);
        benchmark::DoNotOptimize(image.constBits());
        segments += qint64(recordCount) * (rings - 1);
    }
    state.SetItemsProcessed(segments);
    state.counters["records"] = recordCount;
    state.counters["rings"] = rings;
    state.counters["xmul"] = double(cs.XMul[0]);
    state.counters["pixels"] = 1920.0 * 1080.0;
}
// Every ring on the image; and the default zoom of 5 pixels per year, at which the pane
// shows the first 370 years of each record.
BENCHMARK(BM_DrawPane)
    ->ArgNames({"records", "rings", "xmul"})
    ->Args({1000, 500, 32})
    ->Args({1000, 500, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
