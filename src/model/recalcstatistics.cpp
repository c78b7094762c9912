#include "model/recalcstatistics.h"

#include "model/record.h"
#include "model/seriesstatistics.h"

#include <exception>

namespace {

// Each statistic is computed on its own: a fault in one (a corrupt list, say) must not
// keep the others from being current.
template <typename Step> void guarded(Step &&step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

} // namespace

void RecalcVersionStatistics(TDendroData *v, const TStatSettings &settings)
{
    if (!v)
        return;
    // The evaluated range is copied once and shared by the other statistics and the
    // median (which reorders it, so it comes last); the buffer is kept per thread between
    // calls.
    thread_local TDynData range;
    int n = 0;
    guarded([&] { n = GetValidValues(v, range); });
    if (n == v->length()) {
        // Without markers the range is the whole series: moments, extremes, AC1 and the
        // mean sensitivities share two passes over it.
        guarded([&] { DescribeSeries(v, range.data(), settings); });
    } else {
        guarded([&] { DescribeRange(v, range.data(), n, settings); });
        guarded([&] { v->AutoCorr = CalcAutoCorrelation(v, 1); });
        guarded([&] {
            try {
                CalcMeanSensitivity(v, v->MeanSensitivity);
            } catch (const std::exception &) {
                v->MeanSensitivity.error = true;
                v->MeanSensitivity.MS1 = -1;
                v->MeanSensitivity.MS2 = -1;
            }
        });
    }
    guarded([&] { v->Med = MedianInPlace(range.data(), n); });
}

void RecalcStatistics(TRecord *record, const TStatSettings &settings)
{
    if (!record)
        return;
    for (auto &v : record->DataList)
        RecalcVersionStatistics(v.get(), settings);
}

void RecalcStatistics(TRecord *record)
{
    RecalcStatistics(record, TStatSettings::current());
}
