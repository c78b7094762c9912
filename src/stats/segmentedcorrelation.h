#pragma once

#include "model/statresults.h"
#include "model/statsettings.h"
#include "stats/meanvaluesettings.h"
#include "stats/workerpool.h"

#include <QList>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class TCrossdateSeries;
class TLeaveOneOutMeans;
class TRecord;

// The segmented correlation: each member of a mean is correlated with the mean of the
// other members, over its whole length and in overlapping segments of fixed length, and
// in each segment also shifted by up to ten years either way, so that a misdated or
// disturbed stretch shows as a segment of low correlation with a better shift.

// Best shift of a segment when none beats the unshifted series.
inline constexpr int NoBetterShift = 999;
// Shifts tried either way.
inline constexpr int SegmentShiftRange = 10;

// One cell of the table: one member in one segment.
struct TSegment
{
    int StartYear = 0; // shown years of the segment column
    int EndYear = 0;
    int SegLen = 0; // year pairs that entered the correlation
    float Pearson = 0;
    float Spearman = 0;
    float PSig = 0;
    float SSig = 0;
    // The segment lies on the member (it was computed for it).
    bool valid = false;
    // It was computed but has no correlation (no pairs, no spread): shown empty.
    bool Failed = false;
    int OtherPosPearson = NoBetterShift;
    int OtherPosSpearman = NoBetterShift;
    float OtherPosPearsonResult = 0;
    float OtherPosSpearmanResult = 0;
};

// One row: a member against the mean of the others.
struct TCofechaResult
{
    // The mean of the others could not be built (they leave a gap): nothing was computed.
    bool Failed = false;
    float MVCCPearson = 0;
    float MVCCSpearman = 0;
    float MVPSig = 0;
    float MVSSig = 0;
    // The member's segments from column FirstSegment on; columns outside do not lie on it.
    int FirstSegment = 0;
    std::vector<TSegment> Segments;
    // The cell of a column (an invalid one off the member).
    TSegment segment(int column) const;
};

// The settings a run reads, copied when it starts.
struct TSegmentedSettings
{
    TStatSettings stat;
    TMeanValueSettings mean;
    int SegmentLength = 50;
    int SegmentLag = 25;
    static TSegmentedSettings current(int segmentLength);
};

// The segment columns over a set of members: FirstYear and LastYear are the shown first
// and last year of all members; column i starts at the shown year
// SegmentLag * (FirstYear div SegmentLag + i) (rounded toward zero) and holds
// SegmentLength calendar years (a column across year 0 ends where that many years end).
struct TSegmentLayout
{
    int FirstYear = 100000;
    int LastYear = -100000;
    int SegmentLength = 50;
    int SegmentLag = 25;
    bool UseYearZero = false;
    int count() const;
    // Shown first year of a column, and the internal years [first, first + length).
    int startYear(int column) const;
    int endYear(int column) const;
    int internalStart(int column) const;
};

// The correlation of `record` (as sample) with `mean` (as reference) over the mean's
// internal years [first, first + length), the record shifted by `delta` years (its year
// y + delta paired with the mean's year y), in the correlation transform `mode`. Fewer
// than five pairs are not significant (significance 0). With `delta` 0 the shifts -10..+10
// are tried too and the best of each coefficient kept (999 when none beats the unshifted
// value; ties keep the earlier shift). False when there is no correlation at all.
bool SegmentCorrelation(const TCrossdateSeries &mean, const TCrossdateSeries &record, int first,
                        int length, int delta, int mode, TCorResult &result);

// The members of one run, copied when it is made (on the user-interface thread), and the
// rows computed from them (on any thread).
class TSegmentedCorrelationRun
{
public:
    TSegmentedCorrelationRun(const QList<TRecord *> &members, const TSegmentedSettings &settings);
    ~TSegmentedCorrelationRun();
    TSegmentedCorrelationRun(const TSegmentedCorrelationRun &) = delete;
    TSegmentedCorrelationRun &operator=(const TSegmentedCorrelationRun &) = delete;

    int size() const;
    const TSegmentLayout &layout() const { return m_layout; }
    // Shown first and last year of member i.
    int startYear(int i) const;
    int endYear(int i) const;
    // Row i; stops early (false) when `abort` is set.
    bool row(int i, TCofechaResult &out, const std::atomic<bool> *abort = nullptr) const;

private:
    std::unique_ptr<TLeaveOneOutMeans> m_means;
    TSegmentedSettings m_settings;
    TSegmentLayout m_layout;
    // Each member's first and last year as shown.
    std::vector<std::pair<int, int>> m_years;
};

using TSegmentedPool = TResultPool<TCofechaResult>;
void StartSegmentedCorrelation(TSegmentedPool &pool,
                               std::shared_ptr<const TSegmentedCorrelationRun> run, int maxWorkers,
                               bool idle = false);
