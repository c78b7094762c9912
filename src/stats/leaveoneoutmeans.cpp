#include "stats/leaveoneoutmeans.h"

#include "model/dendrodata.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/meanvalue.h"

#include <algorithm>
#include <climits>

namespace {

// What a comparison and a mean read of a version: rings, replication, place, markers and
// the mean ring width (the correlation's log transform needs it).
std::unique_ptr<TDendroData> snapshotOfVersion(const TDendroData *v)
{
    auto copy = std::make_unique<TDendroData>();
    copy->Data.values() = v->Data.values();
    copy->Members.values() = v->Members.values();
    copy->Offset = v->Offset;
    copy->UseMarker = v->UseMarker;
    copy->SetFirstAndLastValidRing(v->FirstValidRing(), v->LastValidRing());
    copy->MeanValue = v->MeanValue;
    return copy;
}

} // namespace

int TLeaveOneOutMeans::Member::firstYear() const
{
    return version->Offset + first;
}

int TLeaveOneOutMeans::Member::endYear() const
{
    return version->Offset + end;
}

TLeaveOneOutMeans::TLeaveOneOutMeans(const QList<TRecord *> &members,
                                     const TMeanValueSettings &settings)
    : m_settings(settings)
{
    m_members.reserve(size_t(members.size()));
    int first = INT_MAX;
    int end = INT_MIN;
    for (const TRecord *record : members) {
        Member m;
        m.version = snapshotOfVersion(record->DData());
        const TDendroData *v = m.version.get();
        // The rings that enter a mean: the markers apply whether or not the version
        // shows them; a marker beyond the series is held to its last ring.
        m.end = v->length();
        if (v->FirstValidRing() > 0)
            m.first = v->FirstValidRing();
        if (v->LastValidRing() > 0)
            m.end = std::min(m.end, v->LastValidRing() + 1);
        if (!m.empty()) {
            first = std::min(first, m.firstYear());
            end = std::max(end, m.endYear());
            m_spans.push_back({m.firstYear(), m.endYear(), int(m_members.size())});
        }
        m_members.push_back(std::move(m));
    }
    std::sort(m_spans.begin(), m_spans.end(), [](const Span &a, const Span &b) {
        return a.first != b.first ? a.first < b.first : a.end < b.end;
    });
    if (m_spans.empty())
        return;
    m_first = first;
    const size_t years = size_t(end - first);
    m_sum.assign(years, 0.0L);
    m_replication.assign(years, 0);
    for (const Member &m : m_members) {
        if (m.empty())
            continue;
        const double *x = m.version->Data.values().data();
        const int32_t *r = m.version->Members.values().data();
        const int shift = m.version->Offset - m_first;
        for (int i = m.first; i < m.end; ++i) {
            if (isMissingRing(x[i]))
                continue;
            m_sum[size_t(shift + i)] += (long double)(x[i] * r[i]);
            m_replication[size_t(shift + i)] += r[i];
        }
    }
}

TLeaveOneOutMeans::~TLeaveOneOutMeans() = default;

const TDendroData &TLeaveOneOutMeans::member(int i) const
{
    return *m_members[size_t(i)].version;
}

bool TLeaveOneOutMeans::othersHaveGap(int i) const
{
    // The sweep of HasIsolatedRecord over the spans of the others: each span, taken by
    // start, must share a year with those before it.
    bool started = false;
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
    const double *lx = left.version->Data.values().data();
    const int32_t *lr = left.version->Members.values().data();
    const int years = end - first;
    sizeMeanLists(out, years);
    double *data = out.Data.values().data();
    int32_t *replicated = out.Members.values().data();
    for (int t = 0; t < years; ++t) {
        const int year = first + t;
        const size_t u = size_t(year - m_first);
        long double sum = m_sum[u];
        int replication = m_replication[u];
        const int k = year - left.version->Offset;
        if (k >= left.first && k < left.end && !isMissingRing(lx[k])) {
            sum -= (long double)(lx[k] * lr[k]);
            replication -= lr[k];
        }
        data[t] = replication >= 1 ? double(sum) / replication : 0.0;
        replicated[t] = replication >= 1 ? 1 : 0;
    }
    std::copy(out.Data.values().begin(), out.Data.values().end(),
              out.BackupData.values().begin());
    std::copy(out.Members.values().begin(), out.Members.values().end(),
              out.Ascending.values().begin());
    out.Offset = first;
    if (withStatistics)
        RecalcVersionStatistics(&out, statSettings);
    return years;
}
