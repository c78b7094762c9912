#pragma once

#include <QList>
#include <QPoint>
#include <QPolygonF>

#include <vector>

class QColor;
class QPainter;
class TCoordinateSystem;
class TDendroData;
class TProject;
class TRecord;
struct TDisplaySettings;
struct TDrawSettings;

// What a pane draws under its records: the skeleton plot's millimetre paper and the
// Gleichläufigkeit columns of the reference/sample pair; and the length of a skeleton bar.

// Pixel length (0..maxLength) of the skeleton bar of one ring of the active version; the
// record's statistics must be up to date.
int SkeletonBarLength(const TRecord &record, int ring, int maxLength,
                      const TDrawSettings &settings);

void DrawSkeletonGrid(QPainter &painter, int width, int height, const TCoordinateSystem &cs);

// Columns of the years in which reference and sample move alike. The screen form fills
// the area between the margins for the project's pair; the print form, for a pair of its
// own, stops one pixel above the abscissa.
void DrawGleichlaufBars(const TProject *project, QPainter &painter, int width, int height,
                        const TCoordinateSystem &cs, const TDisplaySettings &DS);
void DrawGleichlaufBarsCanvas(const TRecord *reference, const TRecord *sample, QPainter &painter,
                              int width, int height, const TCoordinateSystem &cs);

// The parts of a bar outside the valid rings as empty boxes: outline (pen width 0 is one
// device pixel), inside background.
void DrawInvalidBarSpans(QPainter &painter, const TDendroData &d, const TCoordinateSystem &cs,
                         int top, int bottom, const QColor &outline, const QColor &background,
                         int penWidth = 0);

// The stretches of a stacked curve (points, with the ring values data) below its mean as
// polygons closed along the mean line at row meanY, each starting and ending where the
// curve crosses that line; the screen and the printer fill them alike.
QList<QPolygonF> BelowMeanPolygons(const std::vector<QPoint> &points,
                                   const std::vector<double> &data, int n, double mean, int meanY);

// Pointer-year percentage of a ring, 0 outside the series.
int ringWeiser(const TDendroData &d, int ring);
