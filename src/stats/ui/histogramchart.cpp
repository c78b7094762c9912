/*
 * Draws a version's ring-width histogram into a chart's first series and fits that series' value
 * axes to it. The horizontal axis covers the classes, and the count axis is laid out in
 * whole-number steps by fitCountAxis.
 */
#include "stats/ui/histogramchart.h"

#include "stats/histogram.h"
#include "stats/ui/chartsupport.h"

#include <QChart>
#include <QValueAxis>
#include <QXYSeries>

#include <algorithm>
#include <cmath>

namespace {

// A count axis from 0 up to the next whole step above the highest count, with a tick at
// each step, so the top is labelled too.
void fitCountAxis(QValueAxis *axis, double most)
{
    // With most 7 and a step of 2, intervals is ceil(3.5) = 4, so the range is 0 to 8 with 5
    // ticks. The max with 1 keeps one interval when most is 0, as for an empty histogram.
    const int step = WholeNumberStep(most, 5);
    const int intervals = std::max(1, int(std::ceil(most / step)));
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setRange(0, double(intervals) * step);
    axis->setTickCount(intervals + 1);
    axis->setMinorTickCount(0);
    axis->setLabelFormat(QStringLiteral("%d"));
}

} // namespace

void DrawHistogram(QChart *chart, const TRecord *record, int versionIndex)
{
    // Only the first series is filled, so a chart without series is left untouched.
    if (!chart || chart->series().isEmpty())
        return;
    auto *series = qobject_cast<QXYSeries *>(chart->series().first());
    if (!series)
        return;
    const QList<QPointF> points = HistogramPoints(record, versionIndex);
    series->clear();
    series->replace(points);
    // Starting widest at 1 keeps the horizontal range from collapsing to 0..0 when there are no
    // points.
    double widest = 1;
    double most = 0;
    for (const QPointF &p : points) {
        widest = std::max(widest, p.x());
        most = std::max(most, p.y());
    }
    // Only value axes are fitted; any other axis type attached to the series keeps its range.
    for (QAbstractAxis *axis : series->attachedAxes()) {
        auto *values = qobject_cast<QValueAxis *>(axis);
        if (!values)
            continue;
        if (values->orientation() == Qt::Horizontal)
            values->setRange(0, widest);
        else
            fitCountAxis(values, most);
    }
}
