/*
 * Keeps its own copy of every member's rings and the year sums of all members, and builds each
 * member's mean of the others from them without reading any record. The constructor fills the
 * member table, both ring blocks, the spans sorted by start and the sums; copyMember,
 * othersHaveGap and build only read them afterwards. build takes the others' span, refuses a
 * gapped set unless sparse means are allowed, and subtracts the left-out member's rings from each
 * year's sum.
 */
#include "stats/leaveoneoutmeans.h"

#include "model/dendrodata.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/meanvalue.h"

#include <algorithm>
#include <climits>

TLeaveOneOutMeans::TLeaveOneOutMeans(const QList<TRecord *> &members,
                                     const TMeanValueSettings &settings)
    : m_settings(settings)
{
    m_members.reserve(size_t(members.size()));
    size_t rings = 0;
    for (const TRecord *record : members)
        rings += size_t(record->DData()->length());
    m_values.reserve(rings);
    m_replication.reserve(rings);
    // Start past any real year so the first member with rings sets both; when no member has rings
    // they stay unused.
    int first = INT_MAX;
    int end = INT_MIN;
    for (const TRecord *record : members) {
        const TDendroData *v = record->DData();
        Member m;
        m.at = m_values.size();
        m.length = v->length();
        m.offset = v->Offset;
        m.useMarker = v->UseMarker;
        m.firstValidRing = v->FirstValidRing();
        m.lastValidRing = v->LastValidRing();
        m.meanValue = v->MeanValue;
        m_values.insert(m_values.end(), v->Data.values().begin(), v->Data.values().end());
        m_replication.insert(m_replication.end(), v->Members.values().begin(),
                             v->Members.values().end());
        // A version whose lists disagree in length counts its rings once each.
        m_replication.resize(m_values.size(), 1);
        // The rings that enter a mean: the markers apply whether or not the version
        // shows them; a marker beyond the series is held to its last ring.
        m.end = m.length;
        // A marker of 0 or less keeps the series' own bound. Example: length 50, offset 1900,
        // markers 5 and 39 give rings [5, 40), years [1905, 1940).
        if (m.firstValidRing > 0)
            m.first = m.firstValidRing;
        if (m.lastValidRing > 0)
            m.end = std::min(m.end, m.lastValidRing + 1);
        if (!m.empty()) {
            first = std::min(first, m.firstYear());
            end = std::max(end, m.endYear());
            // The index is taken before the push below, so it matches the member's place; members
            // without rings get no span and never count in the year range or a gap check.
            m_spans.push_back({m.firstYear(), m.endYear(), int(m_members.size())});
        }
        m_members.push_back(m);
    }
    std::sort(m_spans.begin(), m_spans.end(), [](const Span &a, const Span &b) {
        return a.first != b.first ? a.first < b.first : a.end < b.end;
    });
    if (m_spans.empty())
        return;
    m_first = first;
    // Example: spans [1900, 1950) and [1940, 1980) give m_first 1900 and 80 year sums.
    const size_t years = size_t(end - first);
    m_sum.assign(years, 0.0L);
    m_sumReplication.assign(years, 0);
    for (const Member &m : m_members) {
        if (m.empty())
            continue;
        const double *x = m_values.data() + m.at;
        const int32_t *r = m_replication.data() + m.at;
        // shift maps ring index i to its sum entry: offset 1940 with m_first 1900 puts ring 0 at
        // entry 40.
        const int shift = m.offset - m_first;
        for (int i = m.first; i < m.end; ++i) {
            if (isMissingRing(x[i]))
                continue;
            // Each ring is weighted by its replication, and the same count goes into
            // m_sumReplication, so a year's sum divided by its count is the replication-weighted
            // mean.
            m_sum[size_t(shift + i)] += (long double)(x[i] * r[i]);
            m_sumReplication[size_t(shift + i)] += r[i];
        }
    }
}

TLeaveOneOutMeans::~TLeaveOneOutMeans() = default;

void TLeaveOneOutMeans::copyMember(int i, TDendroData &out) const
{
    // i must lie in [0, size()); it is not checked.
    const Member &m = m_members[size_t(i)];
    const auto x = m_values.begin() + std::ptrdiff_t(m.at);
    const auto r = m_replication.begin() + std::ptrdiff_t(m.at);
    out.Data.values().assign(x, x + m.length);
    out.Members.values().assign(r, r + m.length);
    out.Offset = m.offset;
    out.UseMarker = m.useMarker;
    out.SetFirstAndLastValidRing(m.firstValidRing, m.lastValidRing);
    out.MeanValue = m.meanValue;
}

bool TLeaveOneOutMeans::othersHaveGap(int i) const
{
    // The sweep of HasIsolatedRecord over the spans of the others: each span, taken by
    // start, must share a year with those before it.
    bool started = false;
    // reach is the latest exclusive end so far; a span starting at it or later shares no year, so
    // [1900, 1950) then [1950, 1980) is a gap. Skipping i can open a gap its span bridged.
    int reach = 0;
    for (const Span &s : m_spans) {
        if (s.member == i)
            continue;
        if (!started) {
            started = true;
            reach = s.end;
            continue;
        }
        if (s.first >= reach)
            return true;
        reach = std::max(reach, s.end);
    }
    return false;
}

namespace {

// The ten lists of `out` at `years` entries, keeping their storage: a worker that builds
// one mean after another allocates once.
void sizeMeanLists(TDendroData &out, int years)
{
    // The four lists build fills entry by entry are only resized; those it never writes are
    // refilled with zeros.
    const size_t n = size_t(years);
    out.Data.values().resize(n);
    out.BackupData.values().resize(n);
    out.Members.values().resize(n);
    out.Ascending.values().resize(n);
    out.LateWood.values().assign(n, 0.0);
    out.Weiser.values().assign(n, 0);
    out.Median.values().assign(n, 0.0);
    out.Maximum.values().assign(n, 0.0);
    out.Minimum.values().assign(n, 0.0);
    // Ring infos of a plain mean are empty (and were empty in any earlier mean).
    out.Info.resize(years);
}

} // namespace

int TLeaveOneOutMeans::build(int i, TDendroData &out, bool withStatistics,
                             const TStatSettings &statSettings) const
{
    // Cleared first so the empty results below carry Offset 0.
    out.Offset = 0;
    out.Descriptor = QStringLiteral("Dynamic MV");
    int first = INT_MAX;
    int end = INT_MIN;
    for (const Span &s : m_spans) {
        if (s.member == i)
            continue;
        first = std::min(first, s.first);
        end = std::max(end, s.end);
    }
    // Only member i, or no member, has rings: the result is an empty mean.
    if (first >= end) {
        sizeMeanLists(out, 0);
        if (withStatistics)
            RecalcVersionStatistics(&out, statSettings);
        return 0;
    }
    if (!m_settings.AllowSparseMV && othersHaveGap(i)) {
        sizeMeanLists(out, 0);
        return MeanValueHasGap;
    }

    const Member &left = m_members[size_t(i)];
    const double *lx = m_values.data() + left.at;
    const int32_t *lr = m_replication.data() + left.at;
    const int years = end - first;
    sizeMeanLists(out, years);
    double *data = out.Data.values().data();
    int32_t *replicated = out.Members.values().data();
    for (int t = 0; t < years; ++t) {
        const int year = first + t;
        const size_t u = size_t(year - m_first);
        long double sum = m_sum[u];
        int replication = m_sumReplication[u];
        // Member i's ring for this year is taken out only under the conditions the constructor
        // added it with, so the sums stay matched.
        const int k = year - left.offset;
        if (k >= left.first && k < left.end && !isMissingRing(lx[k])) {
            sum -= (long double)(lx[k] * lr[k]);
            replication -= lr[k];
        }
        // A year only member i covered keeps replication 0 and gets ring 0; Members holds 1 or 0
        // per year, not the summed count.
        data[t] = replication >= 1 ? double(sum) / replication : 0.0;
        replicated[t] = replication >= 1 ? 1 : 0;
    }
    std::copy(out.Data.values().begin(), out.Data.values().end(), out.BackupData.values().begin());
    std::copy(out.Members.values().begin(), out.Members.values().end(),
              out.Ascending.values().begin());
    // Set only now, to the others' first year, since index t counts from it.
    out.Offset = first;
    if (withStatistics)
        RecalcVersionStatistics(&out, statSettings);
    return years;
}
