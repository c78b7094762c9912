#pragma once

#include <QList>
#include <QPointF>

class QChartView;
class QMenu;
class QValueAxis;
class QXYSeries;

// Helpers of the charts in the statistics windows.

// Fills a series drawn against a logarithmic axis: points whose value is not above 0
// have no place on such an axis and are left out.
void SetLogSeriesPoints(QXYSeries *series, const QList<QPointF> &points);

// Puts the chart on the system clipboard as SVG (a vector drawing) and as PNG.
void CopyChartToClipboard(QChartView *view);

// Gives a chart view the pop-up menu with "Copy"; returns the menu.
QMenu *AddChartCopyMenu(QChartView *view);

// The step of ticks on whole numbers over a span: 1, 2 or 5 times a power of ten, the
// smallest that needs no more than `intervals` steps.
int WholeNumberStep(double span, int intervals);

// Labels an axis of whole numbers (years) at multiples of a whole step, each once and no
// more than nine of them: with the default five ticks, a span of a few units would print a
// number twice ("1900 1900 1901"). The range stays as given.
void SetWholeNumberTicks(QValueAxis *axis, double low, double high);
