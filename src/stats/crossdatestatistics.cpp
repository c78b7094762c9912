/*
 * Pair entry points that take records rather than prepared series. Each pair function builds the
 * series of both records afresh and runs one scan at the sample's own offset, so nothing is kept
 * between calls and every call pays for two full series builds. The per-ring functions read the
 * active version directly through the same transforms the series uses.
 */
#include "stats/crossdatestatistics.h"

#include "model/record.h"
#include "stats/crossdatescan.h"

namespace {

// Runs one evaluation of the pair at the sample's current place.
template <typename F>
auto atCurrentPlace(const TRecord *sample, const TRecord *reference, const TStatSettings &settings,
                    F &&evaluate)
{
    // Both series copy their rings from each record's active version, so the scan works on the
    // values as they stand at this moment.
    const TCrossdateSeries s(sample, settings);
    const TCrossdateSeries r(reference, settings);
    const TCrossdateScan scan(s, r, settings);
    // The sample's own offset is the place evaluated; the reference stays where it is.
    return evaluate(scan, s.offset);
}

} // namespace

void CalcOverlap(const TRecord *sample, const TRecord *reference, TOverlap &overlap)
{
    // Overlap and correlation take no settings argument and use default-constructed settings, not
    // the current ones.
    overlap = atCurrentPlace(sample, reference, TStatSettings(),
                             [](const TCrossdateScan &scan, int at) { return scan.overlap(at); });
}

int GetTrendCode(const TRecord *record, int index)
{
    const auto &x = record->DData()->Data.values();
    return TrendCodeAt(x.data(), int(x.size()), index);
}

int GetTrendCodeEqualUp(const TRecord *record, int index)
{
    const auto &x = record->DData()->Data.values();
    return TrendCodeEqualUpAt(x.data(), int(x.size()), index);
}

float CalcHollsteinValue(const TRecord *record, int index)
{
    const auto &x = record->DData()->Data.values();
    return HollsteinValueAt(x.data(), int(x.size()), index);
}

float CalcBPValue(const TRecord *record, int index, const TStatSettings &settings)
{
    const auto &x = record->DData()->Data.values();
    return BPValueAt(x.data(), int(x.size()), index, settings.ExactTTestBP);
}

void CalcTTests(const TRecord *sample, const TRecord *reference, TTestResult &result,
                const TStatSettings &settings)
{
    result = atCurrentPlace(sample, reference, settings,
                            [](const TCrossdateScan &scan, int at) { return scan.tTests(at); });
}

void CalcTTestsClassic(const TRecord *sample, const TRecord *reference, TTestResult &result,
                       const TStatSettings &settings)
{
    result = atCurrentPlace(sample, reference, settings, [](const TCrossdateScan &scan, int at) {
        return scan.tTestsClassic(at);
    });
}

void CalcTTestsCorrelated(const TRecord *sample, const TRecord *reference, TTestResult &result,
                          const TStatSettings &settings)
{
    result = atCurrentPlace(sample, reference, settings, [](const TCrossdateScan &scan, int at) {
        return scan.tTestsCorrelated(at);
    });
}

void CalcGleichlauf(const TRecord *sample, const TRecord *reference, TGleichlaufResult &result,
                    const TStatSettings &settings)
{
    result = atCurrentPlace(sample, reference, settings,
                            [](const TCrossdateScan &scan, int at) { return scan.gleichlauf(at); });
}

void CalcCorrelation(const TRecord *sample, const TRecord *reference, int mode, TCorResult &result)
{
    result = atCurrentPlace(
        sample, reference, TStatSettings(),
        [mode](const TCrossdateScan &scan, int at) { return scan.correlation(at, mode); });
}

float CalcDatingIndex(const TTestResult &tTest, const TGleichlaufResult &gleichlauf,
                      const TStatSettings &settings)
{
    // Of the settings, only SlotTest reaches DatingIndex.
    return DatingIndex(tTest, gleichlauf, settings.SlotTest);
}

TRecord *FindMeanContaining(TRecord *recordA, TRecord *recordB)
{
    if (!recordA || !recordB)
        return nullptr;
    // Record A is checked first, so if each record is a member of the other, A is returned.
    if (recordA->IsMeanValue && recordA->MemberList.contains(recordB))
        return recordA;
    if (recordB->IsMeanValue && recordB->MemberList.contains(recordA))
        return recordB;
    return nullptr;
}
