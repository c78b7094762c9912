#include "base/progress.h"
#include "exchange/tucsonreader.h"
#include "model/graphsettings.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "workspace/graphpane.h"
#include "workspace/projectwindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include <memory>

// One zoom or scroll step of a real project window as the user makes it: a mouse move
// with the button held (or a wheel notch) over the pane, and everything it sets off until
// the window has painted again (the pane, the record tree, the statistics panel, the
// controls). The argument is the horizontal zoom in tenths of a pixel a year: 10 shows
// the whole span of the file's 600 records, 200 a few decades of them.

namespace {

// The 600 series of 400 rings of the shared benchmark file in a shown project window.
struct PaneWorkload
{
    std::unique_ptr<TF_Project> window;
    TGraph *pane = nullptr;

    bool load(int xMul = 50)
    {
        TSilentProgress progress;
        TRecordList records;
        if (ReadTucsonFile(QStringLiteral(DORVA_REFERENCE_DATA_DIR "/bench/big600.rwl"), &records,
                           progress) != 0)
            return false;
        window = std::make_unique<TF_Project>(1);
        TF_Project &w = *window;
        for (auto &r : records) {
            RecalcStatistics(r.get());
            w.AddItem(nullptr, std::move(r), false);
        }
        emit w.treeChanged();
        w.resize(1600, 1000);
        w.show();
        QElapsedTimer waited;
        waited.start();
        while (!(w.windowHandle() && w.windowHandle()->isExposed()) && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        pane = w.GList.first();
        for (TCoordinateSystem &cs : w.currentSettings().CS) {
            cs.XPos = 1600;
            cs.XMul.fill(xMul);
        }
        w.SetActiveCS();
        w.UpdateAll();
        QApplication::processEvents();
        return true;
    }

    [[gnu::noinline]] void move(QPoint to, Qt::KeyboardModifiers mods,
                                Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(to), QPointF(pane->mapToGlobal(to)), Qt::NoButton,
                      buttons, mods);
        QApplication::sendEvent(pane, &e);
        // The paints and whatever else the step queued.
        QApplication::processEvents();
    }

    [[gnu::noinline]] void wheel(QPoint at, int delta, Qt::KeyboardModifiers mods)
    {
        QWheelEvent e(QPointF(at), QPointF(pane->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane, &e);
        QApplication::processEvents();
    }

    void press(QPoint at, Qt::KeyboardModifiers mods)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), QPointF(pane->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(pane, &e);
        QApplication::processEvents();
    }
};

void workload(benchmark::State &state, const PaneWorkload &work)
{
    qint64 rings = 0;
    for (const TRecord *r : work.window->Project()->RecordList)
        rings += r->DData()->length();
    state.counters["records"] = double(work.window->Project()->RecordList.size());
    state.counters["rings"] = double(rings);
    state.counters["pane_width"] = work.pane->width();
}

// Alternating steps to either side keep the graph where it started.
void runSteps(benchmark::State &state, Qt::KeyboardModifiers mods)
{
    PaneWorkload work;
    if (!work.load(int(state.range(0)))) {
        state.SkipWithError("big600.rwl cannot be read");
        return;
    }
    const QPoint start(800, 400);
    work.press(start, mods);
    bool right = true;
    for (auto _ : state) {
        work.move(start + QPoint(right ? 4 : 0, 0), mods);
        right = !right;
    }
    workload(state, work);
}

} // namespace

// Ctrl and left button held, the mouse moved sideways: the horizontal zoom changes by one.
static void BM_PaneZoomStep(benchmark::State &state)
{
    runSteps(state, Qt::ControlModifier);
}
BENCHMARK(BM_PaneZoomStep)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Left button held, the mouse moved sideways: the graph scrolls by two years.
static void BM_PaneScrollStep(benchmark::State &state)
{
    runSteps(state, Qt::NoModifier);
}
BENCHMARK(BM_PaneScrollStep)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Ctrl and the wheel, one notch: the vertical zoom and the row space change by one.
static void BM_PaneWheelZoomStep(benchmark::State &state)
{
    PaneWorkload work;
    if (!work.load()) {
        state.SkipWithError("big600.rwl cannot be read");
        return;
    }
    const QPoint at(800, 400);
    work.press(at, Qt::NoModifier);
    bool up = true;
    for (auto _ : state) {
        work.wheel(at, up ? 120 : -120, Qt::ControlModifier);
        up = !up;
    }
    workload(state, work);
}
BENCHMARK(BM_PaneWheelZoomStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The mouse moved over the pane without a button, the year cursor on (as it is by
// default): the cursor follows it, two years a step at the zoom of 50.
static void BM_PaneCursorMove(benchmark::State &state)
{
    PaneWorkload work;
    if (!work.load()) {
        state.SkipWithError("big600.rwl cannot be read");
        return;
    }
    if (!work.window->currentSettings().DS.DisplayYearCursor) {
        state.SkipWithError("the year cursor is off");
        return;
    }
    const QPoint start(800, 400);
    work.move(start, Qt::NoModifier, Qt::NoButton);
    bool right = true;
    for (auto _ : state) {
        work.move(start + QPoint(right ? 10 : 0, 0), Qt::NoModifier, Qt::NoButton);
        right = !right;
    }
    workload(state, work);
}
BENCHMARK(BM_PaneCursorMove)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
