#include "stats/meanvalue.h"

#include "base/numeric.h"
#include "base/progress.h"
#include "base/quickselect.h"
#include "model/group.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/workerpool.h"

#include <algorithm>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double NoMinimum = 1000000;
constexpr double NoMaximum = -1000000;

// The rings of a member's active version that enter the mean: [first, end) as ring
// indexes. The valid-ring markers apply whether or not the version shows them; a marker
// beyond the series is held to its last ring.
struct Span
{
    int first = 0;
    int end = 0;
    bool empty() const { return end <= first; }
};

Span memberSpan(const TDendroData *v)
{
    Span s{0, v->length()};
    if (v->FirstValidRing() > 0)
        s.first = v->FirstValidRing();
    if (v->LastValidRing() > 0)
        s.end = std::min(s.end, v->LastValidRing() + 1);
    return s;
}

// Info texts of the members at one year, each once, separated by blanks.
void mergeInfo(QString &text, const QString &add)
{
    if (add.isEmpty() || text.contains(add))
        return;
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += add;
}

// Running sums per year of a mean while the members are added, one array per quantity
// so that the adding loop runs on whole vectors.
struct YearSums
{
    explicit YearSums(int years)
        : sum(size_t(years), 0.0), lateWood(size_t(years), 0.0),
          minimum(size_t(years), std::numeric_limits<double>::infinity()),
          maximum(size_t(years), -std::numeric_limits<double>::infinity()),
          members(size_t(years), 0), ascending(size_t(years), 0), count(size_t(years), 0)
    {
    }
    std::vector<double> sum, lateWood, minimum, maximum;
    std::vector<int32_t> members, ascending, count;

    struct YearPointers at(int shift);
};

// The sums seen from one member: index i is the year of the member's ring i.
struct YearPointers
{
    double *sum, *lateWood, *minimum, *maximum;
    int32_t *members, *ascending, *count;
};

YearPointers YearSums::at(int shift)
{
    return {sum.data() + shift,     lateWood.data() + shift, minimum.data() + shift,
            maximum.data() + shift, members.data() + shift,  ascending.data() + shift,
            count.data() + shift};
}

// Adds ring i of a member to the sums of its year (the pointers are shifted so that
// index i is that year). A missing ring (0) adds 0 to every sum and counts nowhere.
inline void addRing(const double *data, const int32_t *m, const int32_t *asc, const double *lw,
                    YearPointers &y, int i)
{
    const double x = data[i];
    if (isMissingRing(x))
        return;
    y.sum[i] += x * m[i];
    y.lateWood[i] += lw[i] * m[i];
    y.members[i] += m[i];
    y.count[i] += 1;
    // The first two rings of a member count as rising.
    y.ascending[i] += i < 2 ? 1 : (x > data[i - 1] ? asc[i] : 0);
    y.minimum[i] = x < y.minimum[i] ? x : y.minimum[i];
    y.maximum[i] = x > y.maximum[i] ? x : y.maximum[i];
}

// Adds rings [lo, hi) of a member to the sums of their years; `shift` turns a ring index
// into a year index. This is the hot loop of every mean-value build: two rings at a time
// in SSE2 registers, with the missing rings and the rising test as masks instead of
// branches (the data decide those at random). Each ring gets the very operations of
// addRing, so the sums are the same to the last bit.
void addRings(const TDendroData &v, int lo, int hi, int shift, YearSums &sums)
{
    const double *data = v.Data.values().data();
    const int32_t *m = v.Members.values().data();
    const int32_t *asc = v.Ascending.values().data();
    const double *lw = v.LateWood.values().data();
    YearPointers y = sums.at(shift);
    int i = lo;
    for (; i < hi && i < 2; ++i)
        addRing(data, m, asc, lw, y, i);
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    const __m128d inf = _mm_set1_pd(std::numeric_limits<double>::infinity());
    for (; i + 1 < hi; i += 2) {
        const __m128d x = _mm_loadu_pd(data + i);
        const __m128d previous = _mm_loadu_pd(data + i - 1);
        const __m128d present = _mm_cmpneq_pd(x, zero);
        const __m128d rising = _mm_and_pd(present, _mm_cmpgt_pd(x, previous));
        const __m128i mi = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(m + i));
        const __m128d md = _mm_cvtepi32_pd(mi);
        // Lane masks of the two doubles narrowed to two 32-bit lanes.
        const __m128i presentI = _mm_shuffle_epi32(_mm_castpd_si128(present), 0x08);
        const __m128i risingI = _mm_shuffle_epi32(_mm_castpd_si128(rising), 0x08);

        _mm_storeu_pd(y.sum + i, _mm_add_pd(_mm_loadu_pd(y.sum + i), _mm_mul_pd(x, md)));
        const __m128d late = _mm_and_pd(present, _mm_mul_pd(_mm_loadu_pd(lw + i), md));
        _mm_storeu_pd(y.lateWood + i, _mm_add_pd(_mm_loadu_pd(y.lateWood + i), late));
        const __m128d low = _mm_or_pd(_mm_and_pd(present, x), _mm_andnot_pd(present, inf));
        const __m128d high =
            _mm_or_pd(_mm_and_pd(present, x), _mm_andnot_pd(present, _mm_sub_pd(zero, inf)));
        _mm_storeu_pd(y.minimum + i, _mm_min_pd(low, _mm_loadu_pd(y.minimum + i)));
        _mm_storeu_pd(y.maximum + i, _mm_max_pd(high, _mm_loadu_pd(y.maximum + i)));

        auto addInts = [](int32_t *target, __m128i add) {
            __m128i *p = reinterpret_cast<__m128i *>(target);
            _mm_storel_epi64(p, _mm_add_epi32(_mm_loadl_epi64(p), add));
        };
        addInts(y.members + i, _mm_and_si128(mi, presentI));
        addInts(y.count + i, _mm_sub_epi32(_mm_setzero_si128(), presentI));
        const __m128i ascI = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(asc + i));
        addInts(y.ascending + i, _mm_and_si128(ascI, risingI));
    }
#endif
    for (; i < hi; ++i)
        addRing(data, m, asc, lw, y, i);
}

// Median of [begin, end), reordering it: the middle value, or the mean of the two
// middle values for an even count.
double medianOf(double *begin, double *end)
{
    const std::ptrdiff_t n = end - begin;
    return n == 0 ? 0 : quickselect::middleOf(begin, n);
}

// The rings a member gives the median: year index t of the mean holds data[t - shift],
// for t in [lo, hi).
struct MedianSource
{
    const double *data;
    int shift;
    int lo;
    int hi;
};

// Medians of the years [from, to) into medians[t]. Each year's values are gathered from
// the members a few years at a time, so that every member's rings are read in order and
// the values of one year lie side by side for the selection; the buffer is kept per
// thread between builds.
void mediansOfYears(const std::vector<MedianSource> &sources, int from, int to, double *medians)
{
    constexpr int Block = 16;
    thread_local std::vector<double> buffer;
    const size_t capacity = sources.size();
    if (buffer.size() < capacity * Block)
        buffer.resize(capacity * Block);
    for (int t0 = from; t0 < to; t0 += Block) {
        const int t1 = std::min(to, t0 + Block);
        size_t count[Block] = {};
        for (const MedianSource &m : sources) {
            const int lo = std::max(m.lo, t0);
            const int hi = std::min(m.hi, t1);
            for (int t = lo; t < hi; ++t) {
                const double x = m.data[t - m.shift];
                // Written either way, counted only when present: no branch on the data.
                const size_t slot = size_t(t - t0);
                buffer[slot * capacity + count[slot]] = x;
                count[slot] += !isMissingRing(x);
            }
        }
        for (int t = t0; t < t1; ++t) {
            double *values = buffer.data() + size_t(t - t0) * capacity;
            medians[t] = medianOf(values, values + count[t - t0]);
        }
    }
}

// Below this many member rings a median mean is not worth a thread.
constexpr size_t ParallelMedianRings = 1 << 18;

// The medians of every year of the mean, shared over `workers` threads when the mean is
// large.
std::vector<double> yearMedians(const std::vector<MedianSource> &sources, int years, int workers)
{
    std::vector<double> medians(size_t(years), 0.0);
    size_t rings = 0;
    for (const MedianSource &m : sources)
        rings += size_t(std::max(0, m.hi - m.lo));
    if (workers <= 1 || rings < ParallelMedianRings || years < 128) {
        mediansOfYears(sources, 0, years, medians.data());
        return medians;
    }
    // A few chunks a thread, taken in turn by the workers and by this thread, which thus
    // never waits for a worker that the machine is slow to run.
    const int chunks = std::min(workers * 4, years / 32);
    const int chunkYears = (years + chunks - 1) / chunks;
    std::atomic<int> next{0};
    std::vector<char> done(size_t(chunks), 0); // each entry written by the one thread that did it
    auto work = [&] {
        for (int chunk = next++; chunk < chunks; chunk = next++) {
            mediansOfYears(sources, chunk * chunkYears, std::min(years, (chunk + 1) * chunkYears),
                           medians.data());
            done[size_t(chunk)] = 1;
        }
    };
    TWorkerPool pool;
    pool.start(
        workers - 1,
        [&](int, const std::atomic<bool> &) {
            try {
                work();
            } catch (...) {
                // The chunk it failed on is done again below, on this thread.
            }
            return true;
        },
        workers - 1);
    work();
    pool.wait();
    for (int chunk = 0; chunk < chunks; ++chunk) {
        if (!done[size_t(chunk)])
            mediansOfYears(sources, chunk * chunkYears, std::min(years, (chunk + 1) * chunkYears),
                           medians.data());
    }
    return medians;
}

} // namespace

void SetYearMinMax(TYear &y, const std::vector<double> &values)
{
    if (values.size() >= 2) {
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        y.Minimum = *lo;
        y.Maximum = *hi;
    } else if (values.size() == 1) {
        y.Minimum = 0;
        y.Maximum = 0;
    } else {
        y.Minimum = NoMinimum;
        y.Maximum = NoMaximum;
    }
}

double MedianOfValues(std::vector<double> values)
{
    return medianOf(values.data(), values.data() + values.size());
}

void CalcMeanYear(const QList<TRecord *> &members, int year, bool withInfo, TYear &y,
                  bool asChronology)
{
    y = TYear{};
    if (members.isEmpty())
        return;
    double sum = 0;
    double lateWoodSum = 0;
    int memberCount = 0;
    int ascending = 0;
    std::vector<double> values;
    for (const TRecord *member : members) {
        const TDendroData *v = member->DData();
        const Span span = memberSpan(v);
        const int i = year - v->Offset;
        if (i < span.first || i >= span.end)
            continue;
        const double x = v->Data.values()[size_t(i)];
        if (isMissingRing(x))
            continue;
        const int m = v->Members.values()[size_t(i)];
        values.push_back(x);
        memberCount += m;
        sum += x * m;
        lateWoodSum += v->LateWood.values()[size_t(i)] * m;
        if (withInfo)
            mergeInfo(y.info, v->Info[i]);
        if (i < 2)
            ascending += 1;
        else if (x > v->Data.values()[size_t(i - 1)])
            ascending += v->Ascending.values()[size_t(i)];
    }
    SetYearMinMax(y, values);
    y.Median = MedianOfValues(values);
    if (memberCount < 1) {
        y.Data = 0;
        y.LateWood = 0;
        y.Ascending = 0;
        y.Members = 0;
        y.Median = 0;
    } else {
        y.Data = sum / memberCount;
        y.LateWood = lateWoodSum / memberCount;
        y.Members = asChronology ? memberCount : 1;
        y.Ascending = asChronology ? ascending : 1;
    }
    y.error = false;
}

bool HasIsolatedRecord(const QList<TRecord *> &members)
{
    std::vector<std::pair<int, int>> spans; // internal years [first, end)
    for (const TRecord *member : members) {
        const TDendroData *v = member->DData();
        const Span s = memberSpan(v);
        if (!s.empty())
            spans.emplace_back(v->Offset + s.first, v->Offset + s.end);
    }
    if (spans.size() < 2)
        return false;
    // Sweeping the spans by start, each one must share a year with those before it;
    // otherwise the members before and after it form parts that do not touch.
    std::sort(spans.begin(), spans.end());
    int reach = spans.front().second;
    for (size_t k = 1; k < spans.size(); ++k) {
        if (spans[k].first >= reach)
            return true;
        reach = std::max(reach, spans[k].second);
    }
    return false;
}

bool CalcWeiser(TDendroData *v, int minimalReplication)
{
    bool replicated = false;
    const int n = v->length();
    for (int i = 0; i < n; ++i) {
        const int m = v->Members.values()[size_t(i)];
        if (m <= 0)
            continue;
        const int a = v->Ascending.values()[size_t(i)];
        const int b = double(a) / m > 0.5 ? m - a : a;
        int percentage = int(roundHalfEven(double(m - b) * 100 / m));
        if (m < minimalReplication)
            percentage = 0;
        v->Weiser.values()[size_t(i)] = percentage;
        if (m > 1)
            replicated = true;
    }
    return replicated;
}

bool CalcWeiser(TRecord *mean, int minimalReplication)
{
    return CalcWeiser(mean->DData(), minimalReplication);
}

int BuildMeanValue(const QList<TRecord *> &members, TRecord *mean, bool asChronology,
                   IProgress *progress, bool withInfo, const TMeanValueSettings &settings)
{
    mean->ValidMV = false;
    const bool useWaldkante = mean->Group && mean->Group->UseWaldkante;
    mean->MemberList.clear();
    if (progress) {
        progress->Reset(QStringLiteral("Refreshing mean value ") + mean->Keycode, 0,
                        int(members.size()));
        progress->Info(QStringLiteral("Sorting records..."));
    }
    if (!settings.AllowSparseMV && HasIsolatedRecord(members)) {
        if (progress)
            progress->Finish();
        return MeanValueHasGap;
    }

    TDendroData *target = mean->version(0);
    target->Clear();
    target->Descriptor = QStringLiteral("Dynamic MV");
    int first = 500000;
    int end = -500000;
    int waneyEnd = -999999;
    QString waneyText;
    std::vector<Span> spans;
    spans.reserve(size_t(members.size()));
    for (TRecord *member : members) {
        if (progress)
            progress->Step(1);
        mean->MemberList.append(member);
        const TDendroData *v = member->DData();
        const int e = v->Offset + v->length();
        if (!member->Waldkante.isEmpty()) {
            if (waneyText.isEmpty()) {
                waneyText = member->Waldkante;
                waneyEnd = std::max(waneyEnd, e);
            } else {
                if (member->Waldkante != waneyText)
                    waneyText = QStringLiteral("Waney edge?");
                if (e != waneyEnd)
                    waneyText.clear();
            }
        }
        const Span s = memberSpan(v);
        spans.push_back(s);
        // A member without rings in use adds no years (and must not stretch the mean).
        if (s.empty())
            continue;
        first = std::min(first, v->Offset + s.first);
        end = std::max(end, v->Offset + s.end);
    }

    // Member by member into per-year sums: the same additions in the same order as year
    // by year (CalcMeanYear), but one pass over each member's rings.
    const int years = std::max(0, end - first);
    YearSums acc(years);
    QStringList info;
    if (withInfo)
        info = QStringList(QList<QString>(years));
    for (qsizetype k = 0; k < members.size(); ++k) {
        const Span s = spans[size_t(k)];
        if (!s.empty()) {
            const TDendroData *v = members[k]->DData();
            addRings(*v, s.first, s.end, v->Offset - first, acc);
        }
    }
    if (withInfo)
        for (qsizetype k = 0; k < members.size(); ++k) {
            const TDendroData *v = members[k]->DData();
            const Span s = spans[size_t(k)];
            for (int i = s.first; i < s.end; ++i)
                if (!isMissingRing(v->Data.values()[size_t(i)]))
                    mergeInfo(info[v->Offset - first + i], v->Info[i]);
        }
    std::vector<double> medians;
    if (mean->IsMedian) {
        std::vector<MedianSource> sources;
        sources.reserve(spans.size());
        for (qsizetype k = 0; k < members.size(); ++k) {
            const Span s = spans[size_t(k)];
            if (s.empty())
                continue;
            const TDendroData *v = members[k]->DData();
            const int shift = v->Offset - first;
            sources.push_back({v->Data.values().data(), shift, shift + s.first, shift + s.end});
        }
        medians = yearMedians(sources, years, settings.Workers);
    }

    if (progress) {
        progress->Info(QStringLiteral("Calculating mean value..."));
        progress->SetMinMax(0, years, 0);
    }
    std::vector<double> &outData = target->Data.values();
    outData.resize(size_t(years));
    target->Members.values().resize(size_t(years));
    target->Ascending.values().resize(size_t(years));
    target->LateWood.values().resize(size_t(years));
    target->Minimum.values().resize(size_t(years));
    target->Maximum.values().resize(size_t(years));
    target->Median.values().assign(size_t(years), 0.0);
    target->Weiser.values().assign(size_t(years), 0);
    for (int t = 0; t < years; ++t) {
        const size_t u = size_t(t);
        double value = 0;
        int replication = 0;
        int rising = 0;
        double late = 0;
        const int memberCount = acc.members[u];
        if (memberCount >= 1) {
            value = acc.sum[u] / memberCount;
            late = acc.lateWood[u] / memberCount;
            replication = asChronology ? memberCount : 1;
            rising = asChronology ? acc.ascending[u] : 1;
            if (mean->IsMedian)
                value = medians[u];
        }
        outData[u] = value;
        target->Members.values()[u] = replication;
        target->Ascending.values()[u] = rising;
        target->LateWood.values()[u] = late;
        const int values = acc.count[u];
        target->Minimum.values()[u] = values == 0 ? NoMinimum : values == 1 ? 0 : acc.minimum[u];
        target->Maximum.values()[u] = values == 0 ? NoMaximum : values == 1 ? 0 : acc.maximum[u];
        if (progress)
            progress->Step(1);
    }
    target->BackupData.values() = outData;
    target->Info = withInfo ? info : QStringList(QList<QString>(years));

    mean->IsChrono = CalcWeiser(mean, settings.WeiserMinimalReplication);
    int result = std::abs(first - end);
    target->Offset = years > 0 ? first : 0;
    mean->DData()->OriginalDate = mean->DData()->Date();
    mean->ValidMV = true;
    if (useWaldkante) {
        if (waneyEnd != end)
            waneyText.clear();
        mean->Waldkante = waneyText;
    }
    RecalcStatistics(mean);
    if (result == 1000000)
        result = 0;
    if (progress)
        progress->Finish();
    return result;
}
