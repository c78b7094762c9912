#pragma once

#include <QList>
#include <QPointF>

class QChartView;
class QMenu;
class QXYSeries;

// Helpers of the charts in the statistics windows.

// Fills a series drawn against a logarithmic axis: points whose value is not above 0
// have no place on such an axis and are left out.
void SetLogSeriesPoints(QXYSeries *series, const QList<QPointF> &points);

// Puts the chart on the system clipboard as SVG (a vector drawing) and as PNG.
void CopyChartToClipboard(QChartView *view);

// Gives a chart view the pop-up menu with "Copy"; returns the menu.
QMenu *AddChartCopyMenu(QChartView *view);
