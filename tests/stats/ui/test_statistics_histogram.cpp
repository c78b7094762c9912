#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/ui/histogramchart.h"

#include <QChart>
#include <QLineSeries>

#include <gtest/gtest.h>

// The histogram goes into the chart's first series, replacing what it held.
TEST(HistogramChart, FillsTheFirstSeries)
{
    TRecord record;
    for (double v : {20.0, 40.0, 40.0, 100.0, 200.0})
        record.DData()->appendRing(v);
    RecalcStatistics(&record, TStatSettings());
    QChart chart;
    auto *first = new QLineSeries;
    auto *second = new QLineSeries;
    first->append(5, 5);
    second->append(1, 1);
    chart.addSeries(first);
    chart.addSeries(second);
    DrawHistogram(&chart, &record, 0);
    ASSERT_EQ(first->count(), 22);
    EXPECT_EQ(first->at(0), QPointF(0, 0));
    EXPECT_EQ(first->at(2), QPointF(20, 1));
    EXPECT_EQ(first->at(4), QPointF(40, 2));
    EXPECT_EQ(first->at(21), QPointF(210, 0));
    EXPECT_EQ(second->count(), 1);

    QChart empty; // no series: nothing to fill, nothing breaks
    DrawHistogram(&empty, &record, 0);
    DrawHistogram(nullptr, &record, 0);
}
