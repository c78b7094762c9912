#include "stats/histogram.h"

#include "base/numeric.h"
#include "model/dendrodata.h"
#include "model/record.h"

#include <array>

QList<QPointF> HistogramPoints(const TRecord *record, int versionIndex)
{
    constexpr int shownClasses = 20;
    QList<QPointF> points;
    points << QPointF(0, 0);
    if (!record)
        return points;
    const TDendroData *v = record->version(versionIndex);
    // Twenty classes up to the largest value; narrow values (index series around 1)
    // still get classes one unit wide rather than a division by zero.
    const long long width = std::max(1LL, roundHalfEven(double(v->MaxVal) / shownClasses));
    std::array<int, 101> counts{};
    for (double x : v->Data.values()) {
        const long long c = roundHalfEven(x / double(width));
        // Values outside the marked range can lie beyond the classes; they are not shown.
        if (c >= 0 && c < static_cast<long long>(counts.size()))
            ++counts[size_t(c)];
    }
    for (int i = 1; i <= shownClasses; ++i)
        points << QPointF(double(i * width), counts[size_t(i)]);
    points << QPointF(double((shownClasses + 1) * width), 0);
    return points;
}
