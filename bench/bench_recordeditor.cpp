#include "model/globals.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "workspace/projectwindow.h"
#include "workspace/recordeditor.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int EditorRings = 5000;
constexpr int EditorVersions = 10;

} // namespace

// Opening the record editor on a long record with many versions: the window built, the two
// copies of the record taken, every page filled, shown, and the ring table and small graph
// drawn once.
static void BM_RecordEditorOpen(benchmark::State &state)
{
    Q_INIT_RESOURCE(dorva);
    Globals().reset();
    TF_Project window(1);
    auto record = std::make_unique<TRecord>();
    record->Keycode = QStringLiteral("LONG");
    for (int i = 0; i < EditorRings; ++i)
        record->AddYear(float(60 + (i * 37) % 140), 1, 0, float(i % 30), QString(), false);
    record->DData()->Offset = -2000;
    for (int v = 1; v < EditorVersions; ++v)
        record->CreateVersionCopy();
    RecalcStatistics(record.get());
    TRecord *r = record.get();
    window.AddItem(window.Project()->Tree().root(), std::move(record));

    for (auto _ : state) {
        TF_EditRecord *editor = TF_EditRecord::Create(&window, {r}, TF_EditRecord::AllPages);
        editor->show();
        editor->PCE_Edit->setCurrentWidget(editor->TS_Data);
        benchmark::DoNotOptimize(editor->grab());
        state.PauseTiming();
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rings"] = EditorRings;
    state.counters["versions"] = EditorVersions;
}
BENCHMARK(BM_RecordEditorOpen)->Unit(benchmark::kMillisecond);
