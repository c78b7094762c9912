#include "stats/meanvalue.h"

#include "model/group.h"
#include "model/numeric.h"
#include "model/record.h"
#include "stats/recalcstatistics.h"
#include "storage/progress.h"

#include <algorithm>
#include <functional>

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
    const size_t n = values.size();
    if (n == 0)
        return 0;
    std::sort(values.begin(), values.end(), std::greater<>());
    if (n % 2 == 1)
        return values[n / 2];
    return (values[n / 2 - 1] + values[n / 2]) / 2;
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

bool CalcWeiser(TRecord *mean, int minimalReplication)
{
    TDendroData *v = mean->DData();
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
    std::vector<double> sum(size_t(years), 0.0), lateWood(size_t(years), 0.0);
    std::vector<int> memberCount(size_t(years), 0), ascending(size_t(years), 0),
        valueCount(size_t(years), 0);
    std::vector<double> minimum(size_t(years), NoMinimum), maximum(size_t(years), NoMaximum);
    std::vector<std::vector<double>> values(mean->IsMedian ? size_t(years) : 0);
    QStringList info;
    if (withInfo)
        info = QStringList(QList<QString>(years));
    for (qsizetype k = 0; k < members.size(); ++k) {
        const TDendroData *v = members[k]->DData();
        const Span s = spans[size_t(k)];
        const double *data = v->Data.values().data();
        const int32_t *m = v->Members.values().data();
        const int32_t *asc = v->Ascending.values().data();
        const double *lw = v->LateWood.values().data();
        for (int i = s.first; i < s.end; ++i) {
            const double x = data[i];
            if (isMissingRing(x))
                continue;
            const size_t t = size_t(v->Offset + i - first);
            sum[t] += x * m[i];
            lateWood[t] += lw[i] * m[i];
            memberCount[t] += m[i];
            if (i < 2)
                ascending[t] += 1;
            else if (x > data[i - 1])
                ascending[t] += asc[i];
            minimum[t] = std::min(minimum[t], x);
            maximum[t] = std::max(maximum[t], x);
            ++valueCount[t];
            if (!values.empty())
                values[t].push_back(x);
            if (withInfo)
                mergeInfo(info[qsizetype(t)], v->Info[i]);
        }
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
        if (memberCount[u] >= 1) {
            value = sum[u] / memberCount[u];
            late = lateWood[u] / memberCount[u];
            replication = asChronology ? memberCount[u] : 1;
            rising = asChronology ? ascending[u] : 1;
            if (!values.empty())
                value = MedianOfValues(values[u]);
        }
        outData[u] = value;
        target->Members.values()[u] = replication;
        target->Ascending.values()[u] = rising;
        target->LateWood.values()[u] = late;
        const bool single = valueCount[u] == 1;
        target->Minimum.values()[u] = single ? 0 : minimum[u];
        target->Maximum.values()[u] = single ? 0 : maximum[u];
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
