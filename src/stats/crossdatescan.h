#pragma once

#include "model/statresults.h"
#include "model/statsettings.h"
#include "stats/crossdateseries.h"
#include "stats/rankwindow.h"

// Evaluates the cross-dating statistics of a sample against a reference with the sample
// placed anywhere along the reference, without moving or copying either record. The
// per-series transforms are made once; each position then costs one pass over its
// overlap. The reference stays at its own place; positions are given as the internal year
// of the sample's first ring (its Offset). Safe to use from worker threads: it only reads
// the two transforms (which must outlive it) and its copy of the settings.
class TCrossdateScan
{
public:
    TCrossdateScan(const TCrossdateSeries &sample, const TCrossdateSeries &reference,
                   const TStatSettings &settings);

    // The sample's Offset that puts its last ring on a shown end year.
    int sampleOffsetForEndYear(int endYear) const;

    TOverlap overlap(int sampleOffset) const;

    // t-values by the variant the settings choose, negative values reported as 0.
    TTestResult tTests(int sampleOffset) const;
    TTestResult tTestsClassic(int sampleOffset) const;
    TTestResult tTestsCorrelated(int sampleOffset) const;
    TGleichlaufResult gleichlauf(int sampleOffset) const;
    // Pearson coefficient of the correlation transform `mode` over the overlap; false when
    // it has no value there (no overlap, no spread, an undefined transform).
    bool pearson(int sampleOffset, int mode, double &r) const;
    // Both coefficients and their significance (ALGLIB), as shown in the lists.
    TCorResult correlation(int sampleOffset, int mode) const;
    // The same during a scan: the rank windows carry the sorted stretches from one
    // position to the next, so Spearman's coefficient needs no sort per position.
    struct TRankState
    {
        TRankWindow sample;
        TRankWindow reference;
        std::vector<double> sampleRanks;
        std::vector<double> referenceRanks;
    };
    TCorResult correlation(int sampleOffset, int mode, TRankState &state) const;

    // The same over the part of the overlap that lies in the reference's internal years
    // [first, end). Without `significance` the two significance values stay 0 (a scan of
    // shifts that only compares coefficients).
    TOverlap overlapWithin(int sampleOffset, int first, int end) const;
    bool pearsonWithin(int sampleOffset, int mode, int first, int end, double &r) const;
    TCorResult correlationWithin(int sampleOffset, int mode, int first, int end,
                                 TRankState &state, bool significance = true) const;

    const TStatSettings &settings() const { return m_settings; }

private:
    bool pearsonOver(const TOverlap &o, int sampleOffset, int mode, double &r) const;
    TCorResult correlationOver(const TOverlap &o, int sampleOffset, int mode, TRankState &state,
                               bool significance) const;
    bool pearsonOf(const TScanColumn &a, int ia, const TScanColumn &b, int ib, int n,
                   double &r) const;

    const TCrossdateSeries &m_sample;
    const TCrossdateSeries &m_reference;
    TStatSettings m_settings;
};

// Dating index from a t-test and a Gleichläufigkeit result, by the settings' SlotTest.
float DatingIndex(const TTestResult &t, const TGleichlaufResult &gl, int slotTest);
// Short name of a dating index ("", "DI1", "DI2").
QString DatingIndexShortName(int slotTest);
// Significance marks of a Gleichläufigkeit (per cent) over n years.
QString GleichlaufMarks(double gleichlauf, int n);
