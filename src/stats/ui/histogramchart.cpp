#include "stats/ui/histogramchart.h"

#include "stats/histogram.h"

#include <QChart>
#include <QXYSeries>

void DrawHistogram(QChart *chart, const TRecord *record, int versionIndex)
{
    if (!chart || chart->series().isEmpty())
        return;
    auto *series = qobject_cast<QXYSeries *>(chart->series().first());
    if (!series)
        return;
    series->clear();
    series->replace(HistogramPoints(record, versionIndex));
}
