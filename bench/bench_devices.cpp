#include "devices/counterprotocol.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// 10^6 pin-state reports of the counter chip (nine to a reading) decoded into readings:
// the polling thread does this between USB round trips, so it must never set the pace.
static void BM_CounterDecode(benchmark::State &state)
{
    constexpr int Reports = 1000000 / 9 * 9;
    std::vector<TChipReport> reports(Reports);
    std::mt19937 random(42);
    for (TChipReport &r : reports) {
        r[0] = PinStateReportId;
        for (size_t i = 1; i < r.size(); ++i)
            r[i] = std::uint8_t(random());
    }
    long long sum = 0;
    for (auto _ : state) {
        bool trigger = false;
        for (int i = 0; i < Reports; i += 9) {
            TCounterPinReadings readings;
            for (int k = 0; k < 9; ++k)
                readings[size_t(k)] = PinReadingFromReport(reports[size_t(i + k)]);
            const TDatagram d = DecodeCounterReading(readings, trigger);
            trigger = d.Trigger;
            sum += d.RawValue + (DatagramValid(d) ? 1 : 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["reports"] = Reports;
    state.SetItemsProcessed(state.iterations() * Reports);
}
BENCHMARK(BM_CounterDecode)->Unit(benchmark::kMillisecond);
