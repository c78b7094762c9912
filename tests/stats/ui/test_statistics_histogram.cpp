#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/ui/chartsupport.h"
#include "stats/ui/histogramchart.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

#include <cmath>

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

// The count axis labels each of a few whole numbers once, from 0 to at least the highest
// count: ticks between whole numbers would print "0 0 1 1 2" for counts up to 2. The class
// axis spans the classes.
TEST(HistogramChart, CountAxisLabelsWholeNumbersOnce)
{
    const struct
    {
        int most;
        double top;
        int ticks;
    } cases[] = {
        {1, 1, 2}, {2, 2, 3},   {3, 3, 4},   {5, 5, 6},
        {6, 6, 4}, {11, 15, 4}, {37, 40, 5}, {140, 150, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.most);
        // `most` rings of one width: they all fall into the top class.
        TRecord record;
        for (int i = 0; i < c.most; ++i)
            record.DData()->appendRing(100);
        RecalcStatistics(&record, TStatSettings());
        QChart chart;
        auto *series = new QLineSeries;
        chart.addSeries(series);
        chart.createDefaultAxes();
        auto *classes = qobject_cast<QValueAxis *>(chart.axes(Qt::Horizontal).value(0));
        auto *counts = qobject_cast<QValueAxis *>(chart.axes(Qt::Vertical).value(0));
        ASSERT_TRUE(classes && counts);
        DrawHistogram(&chart, &record, 0);
        EXPECT_EQ(counts->min(), 0);
        EXPECT_EQ(counts->max(), c.top);
        EXPECT_EQ(counts->tickType(), QValueAxis::TicksFixed);
        EXPECT_EQ(counts->tickCount(), c.ticks);
        const double step = (counts->max() - counts->min()) / (counts->tickCount() - 1);
        EXPECT_GE(step, 1);
        EXPECT_EQ(step, std::round(step));
        EXPECT_EQ(counts->labelFormat(), "%d");
        EXPECT_EQ(classes->min(), 0);
        EXPECT_EQ(classes->max(), series->points().last().x()); // the closing point
    }
}

// Whole-number steps: 1, 2 or 5 times a power of ten, the smallest within the intervals.
TEST(ChartSupport, WholeNumberStep)
{
    const struct
    {
        double span;
        int intervals;
        int step;
    } cases[] = {
        {0, 5, 1},    {3, 5, 1},     {5, 5, 1},  {6, 5, 2},      {10.5, 5, 5},
        {286, 8, 50}, {286, 5, 100}, {40, 8, 5}, {1001, 5, 500}, {9999, 8, 2000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WholeNumberStep(c.span, c.intervals), c.step) << c.span << " " << c.intervals;
}
