/*
 * Builds the segmented correlation table one member row at a time. A TSegmentedCorrelationRun is
 * made once from the members and holds the leave-one-out means, a copy of the settings and a
 * TSegmentLayout that spans the shown years of all members. row(i) builds the mean of the others,
 * correlates member i with it over its whole length, and then correlates it column by column
 * through SegmentCorrelation, which also tries shifts. StartSegmentedCorrelation gives the rows to
 * a result pool, whose workers call row with the pool's abort flag.
 */
#include "stats/segmentedcorrelation.h"

#include "model/dendrodata.h"
#include "model/record.h"
#include "model/yearrule.h"
#include "stats/crossdatescan.h"
#include "stats/crossdateseries.h"
#include "stats/leaveoneoutmeans.h"
#include "stats/meanvalue.h"

#include <algorithm>

namespace {

// Fewer pairs than this give a coefficient but no significance.
constexpr int SegmentMinimalPairs = 5;

int positiveLag(int lag)
{
    return std::max(1, lag);
}

} // namespace

// Segments holds the columns from FirstSegment on, so column c is Segments[c - FirstSegment]; any
// other column gets a default cell whose valid flag is false.
TSegment TCofechaResult::segment(int column) const
{
    const int k = column - FirstSegment;
    if (k < 0 || k >= int(Segments.size()))
        return TSegment();
    return Segments[size_t(k)];
}

// The lag is half the length and at least 1: a length of 50 gives 25, and a length of 1 gives 1.
TSegmentedSettings TSegmentedSettings::current(int segmentLength)
{
    TSegmentedSettings s;
    s.stat = TStatSettings::current();
    s.mean = CurrentMeanValueSettings();
    s.SegmentLength = std::max(1, segmentLength);
    s.SegmentLag = std::max(1, segmentLength / 2);
    return s;
}

// For example, FirstYear 1910, LastYear 2000 and lag 25 give 90 / 25 + 1 = 4 columns, starting at
// the shown years 1900, 1925, 1950 and 1975. With no members, FirstYear stays above LastYear and
// the count is 0.
int TSegmentLayout::count() const
{
    if (FirstYear > LastYear)
        return 0;
    return (LastYear - FirstYear) / positiveLag(SegmentLag) + 1;
}

int TSegmentLayout::internalStart(int column) const
{
    const int lag = positiveLag(SegmentLag);
    // Integer division rounds toward zero, also for years before Christ. Without a year 0
    // the column that would start there starts in 1 BC.
    return yearrule::internalFromShown(lag * (FirstYear / lag + column), UseYearZero);
}

int TSegmentLayout::startYear(int column) const
{
    return yearrule::shownFromInternal(internalStart(column), UseYearZero);
}

int TSegmentLayout::endYear(int column) const
{
    // The end is counted in internal years, so a column across the missing year 0 still holds
    // SegmentLength years.
    return yearrule::shownFromInternal(internalStart(column) + SegmentLength - 1, UseYearZero);
}

bool SegmentCorrelation(const TCrossdateSeries &mean, const TCrossdateSeries &record, int first,
                        int length, int delta, int mode, TCorResult &result)
{
    result = TCorResult();
    const TStatSettings settings; // the correlation reads no setting
    const TCrossdateScan scan(record, mean, settings);
    TCrossdateScan::TRankState ranks;
    const int end = first + length;
    const TCorResult c = scan.correlationWithin(record.offset - delta, mode, first, end, ranks);
    if (c.SegLen <= 0)
        return false;
    result = c;
    // Below five pairs the coefficients are kept, but both significances become 0.
    if (c.SegLen < SegmentMinimalPairs) {
        result.CCPearsonSig = 0;
        result.CCSpearmanSig = 0;
    }
    result.OtherPosPearson = NoBetterShift;
    result.OtherPosSpearman = NoBetterShift;
    result.OtherPosPearsonResult = 0;
    result.OtherPosSpearmanResult = 0;
    // Only an unshifted call searches the other shifts.
    if (delta != 0)
        return true;
    // A shift replaces the best only when it is strictly higher, so the kept one is the maximum
    // over -10..+10 and a tie keeps the more negative shift. Pearson and Spearman are searched
    // separately and may name different shifts.
    float bestPearson = c.CCPearson;
    float bestSpearman = c.CCSpearman;
    for (int d = -SegmentShiftRange; d <= SegmentShiftRange; ++d) {
        if (d == 0)
            continue;
        const TCorResult s =
            scan.correlationWithin(record.offset - d, mode, first, end, ranks, false);
        if (s.SegLen <= 0)
            continue;
        if (s.CCPearson > bestPearson) {
            bestPearson = s.CCPearson;
            result.OtherPosPearson = d;
            result.OtherPosPearsonResult = s.CCPearson;
        }
        if (s.CCSpearman > bestSpearman) {
            bestSpearman = s.CCSpearman;
            result.OtherPosSpearman = d;
            result.OtherPosSpearmanResult = s.CCSpearman;
        }
    }
    return true;
}

// FirstYear and LastYear start at their sentinels and narrow to the earliest start and the latest
// end over the members, in shown years under the run's year-zero setting.
TSegmentedCorrelationRun::TSegmentedCorrelationRun(const QList<TRecord *> &members,
                                                   const TSegmentedSettings &settings)
    : m_means(std::make_unique<TLeaveOneOutMeans>(members, settings.mean)), m_settings(settings)
{
    m_layout.SegmentLength = std::max(1, settings.SegmentLength);
    m_layout.SegmentLag = positiveLag(settings.SegmentLag);
    m_layout.UseYearZero = settings.stat.UseYearZero;
    for (const TRecord *r : members) {
        m_years.emplace_back(r->DData()->GetStartYear(settings.stat.UseYearZero),
                             r->DData()->GetEndYear(settings.stat.UseYearZero));
        m_layout.FirstYear = std::min(m_layout.FirstYear, m_years.back().first);
        m_layout.LastYear = std::max(m_layout.LastYear, m_years.back().second);
    }
}

TSegmentedCorrelationRun::~TSegmentedCorrelationRun() = default;

int TSegmentedCorrelationRun::size() const
{
    return m_means->size();
}

int TSegmentedCorrelationRun::startYear(int i) const
{
    return m_years[size_t(i)].first;
}

int TSegmentedCorrelationRun::endYear(int i) const
{
    return m_years[size_t(i)].second;
}

// Returns false only when abort is seen between columns. A gap in the mean of the others gives
// Failed and still returns true.
bool TSegmentedCorrelationRun::row(int i, TCofechaResult &out, const std::atomic<bool> *abort) const
{
    out = TCofechaResult();
    const TStatSettings &stat = m_settings.stat;
    const int mode = std::clamp(stat.CCLogTrans, 0, 2);
    // Each worker keeps its buffers from row to row.
    thread_local TDendroData meanData;
    thread_local TDendroData memberData;
    thread_local TCrossdateSeries mean;
    thread_local TCrossdateSeries record;
    if (m_means->build(i, meanData, mode == 2, stat) == MeanValueHasGap) {
        // Never against some other mean: the row stays empty and is shown as failed.
        out.Failed = true;
        return true;
    }
    mean.assign(&meanData, false, stat, mode == 2);
    m_means->copyMember(i, memberData);
    record.assign(&memberData, false, stat, mode == 2);
    const TCorResult whole = TCrossdateScan(record, mean, stat).correlation(record.offset, mode);
    out.MVCCPearson = whole.CCPearson;
    out.MVCCSpearman = whole.CCSpearman;
    out.MVPSig = whole.CCPearsonSig;
    out.MVSSig = whole.CCSpearmanSig;

    // The member's evaluated years, internal.
    if (record.evalEnd <= record.evalFirst)
        return true;
    // Evaluated positions are relative to the offset; adding the offset gives internal years, and
    // last is inclusive.
    const int first = record.offset + record.evalFirst;
    const int last = record.offset + record.evalEnd - 1;
    const int length = m_layout.SegmentLength;
    const int lag = m_layout.SegmentLag;
    bool firstValid = true;
    // For example, take first 1912, last 1990, length 50, lag 25 and internal column starts 1900,
    // 1925, 1950 and 1975. Column 1900 is kept because it is not before 1887, and it runs from
    // 1912. Column 1925 runs from 1925. Column 1950 would end 9 years past 1990, so it runs from
    // 1941. Column 1975 is after 1965 and ends the loop. Kept columns are consecutive, so
    // FirstSegment plus the index into Segments locates each one.
    for (int column = 0; column < m_layout.count(); ++column) {
        const int start = m_layout.internalStart(column);
        if (start < first - lag)
            continue;
        if (start > last - lag)
            break;
        if (abort && abort->load(std::memory_order_relaxed))
            return false;
        if (firstValid)
            out.FirstSegment = column;
        TSegment s;
        s.StartYear = m_layout.startYear(column);
        s.EndYear = m_layout.endYear(column);
        s.valid = true;
        // The first segment of a member starts with it, and one that runs past its end
        // ends with it (that rule wins).
        int from = firstValid ? first : start;
        const int beyond = start + length - 1 - last;
        if (beyond >= 1 && beyond <= length)
            from = last - length + 1;
        firstValid = false;
        TCorResult c;
        if (SegmentCorrelation(mean, record, from, length, 0, mode, c)) {
            s.SegLen = c.SegLen;
            s.Pearson = c.CCPearson;
            s.Spearman = c.CCSpearman;
            s.PSig = c.CCPearsonSig;
            s.SSig = c.CCSpearmanSig;
            s.OtherPosPearson = c.OtherPosPearson;
            s.OtherPosSpearman = c.OtherPosSpearman;
            s.OtherPosPearsonResult = c.OtherPosPearsonResult;
            s.OtherPosSpearmanResult = c.OtherPosSpearmanResult;
        } else {
            // A failed correlation still adds its cell, which keeps Segments aligned with the
            // columns.
            s.Failed = true;
        }
        out.Segments.push_back(s);
    }
    return true;
}

// A null run gives a count of 0. The shared pointer moved into the job keeps the run alive while
// the pool holds the job.
void StartSegmentedCorrelation(TSegmentedPool &pool,
                               std::shared_ptr<const TSegmentedCorrelationRun> run, int maxWorkers,
                               bool idle)
{
    const int count = run ? run->size() : 0;
    pool.start(
        count, maxWorkers, idle,
        [run = std::move(run)](int index, const std::atomic<bool> &abort, TCofechaResult &out) {
            return run->row(index, out, &abort);
        });
}
