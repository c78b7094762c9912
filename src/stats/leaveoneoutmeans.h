#pragma once

#include "model/statsettings.h"
#include "stats/meanvaluesettings.h"

#include <QList>

#include <cstdint>
#include <vector>

class TDendroData;
class TRecord;

// The plain mean of all members but one, for each member of a list in turn: what the
// group mean-value check and the segmented correlation compare every member with.
//
// The members' active versions are copied when the object is made (on the user-interface
// thread); from then on it reads nothing else, so workers may build means from it while
// the records are edited or freed. The rings of all members are copied into one block:
// memory fresh from the system costs far more to touch than to copy, and one block of a
// size the allocator has seen before is handed out again without that. The year sums of all members
// are made once, and each member's mean of the others is taken from them by leaving that member's
// rings out, so a check of n members costs n mean lengths instead of n whole builds. The sums are
// kept in extended precision, so leaving a member out gives the sum of the others as a build from
// them would, but for the last bit.
class TLeaveOneOutMeans
{
public:
    TLeaveOneOutMeans(const QList<TRecord *> &members, const TMeanValueSettings &settings);
    ~TLeaveOneOutMeans();
    TLeaveOneOutMeans(const TLeaveOneOutMeans &) = delete;
    TLeaveOneOutMeans &operator=(const TLeaveOneOutMeans &) = delete;

    int size() const { return int(m_members.size()); }
    // Member i's active version as copied (rings, replication, place, markers and mean
    // ring width) into `out`, whose storage is reused; its other lists are left empty.
    void copyMember(int i, TDendroData &out) const;

    // Builds the mean of every member but `i` into `out` (rings, Offset, Members; a plain
    // mean, as BuildMeanValue builds one that is no chronology), with its statistics when
    // `withStatistics`. Returns its length in years, 0 when the others have no rings, or
    // MeanValueHasGap when the others do not hang together and sparse means are not
    // allowed (`out` is then empty). `out` is best kept for the next build (its storage is
    // reused); it must hold no ring infos. Safe to call from several threads at once.
    int build(int i, TDendroData &out, bool withStatistics,
              const TStatSettings &statSettings) const;

private:
    struct Member
    {
        // Its rings and replication: [at, at + length) of the blocks below.
        size_t at = 0;
        int length = 0;
        int offset = 0;
        bool useMarker = false;
        int firstValidRing = 0;
        int lastValidRing = 0;
        float meanValue = 0;
        // Rings that enter a mean: [first, end), markers applied.
        int first = 0;
        int end = 0;
        bool empty() const { return end <= first; }
        int firstYear() const { return offset + first; }
        int endYear() const { return offset + end; }
    };
    // The others of member i leave a gap (some of them shares no year with the rest).
    bool othersHaveGap(int i) const;

    std::vector<Member> m_members;
    std::vector<double> m_values;
    std::vector<int32_t> m_replication;
    TMeanValueSettings m_settings;
    // Year sums of all members over [m_first, m_first + years).
    int m_first = 0;
    std::vector<long double> m_sum;
    std::vector<int> m_sumReplication;
    // Spans (internal years [first, end)) of the members with rings, sorted by start,
    // with the member each belongs to.
    struct Span
    {
        int first;
        int end;
        int member;
    };
    std::vector<Span> m_spans;
};
