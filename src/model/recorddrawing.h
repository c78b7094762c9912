#pragma once

#include "model/linerasterizer.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QSize>

#include <vector>

class QImage;
class TCoordinateSystem;
class TDendroData;
class TRecord;
struct TDisplaySettings;
struct TDrawContext;
struct TDrawSettings;

// Draws records into a graph, on top of what the coordinate system draws: the curve of
// the YT graph, the normalised curve of a stacked row, the bar of the bar graph, skeleton
// bars and replication steps, with their labels and marks. Each Draw records where the
// record landed in its BoundsRect (edges as left(), top(), right(), bottom()) and, for
// the stacked graph, MVPosition.
//
// The screen and paper share every rule of what goes where; they differ in the means.
// On the screen (a pane's image) curves are antialiased by a fast rasteriser, marks are
// translucent and rows beyond the visible years go to the context's marker lists. On
// paper (any painter: printer, preview, PDF, SVG, clipboard picture) pens are plain and
// opaque, which printers and vector files render well, the print fonts are used and
// sized in the graph's own pixels, sapwood is dotted, records of the YT graph are moved
// down by YOff pixels instead of their vertical shift, and the skeleton and replication
// plots are left out.
//
// One painter serves every record of one graph draw; keep it alive no longer than that
// (a pane's image takes no second painter meanwhile; on paper the caller's painter gets
// its state back when this one goes).
class TRecordPainter
{
public:
    TRecordPainter(QImage &image, const TDrawSettings &settings, TDrawContext &context);
    // Paper: draws through `painter` into an area of `size` (in the graph's pixels).
    TRecordPainter(QPainter &painter, QSize size, const TDrawSettings &settings,
                   TDrawContext &context);
    ~TRecordPainter();
    TRecordPainter(const TRecordPainter &) = delete;
    TRecordPainter &operator=(const TRecordPainter &) = delete;

    QPainter &painter() { return m_painter; }

    // With deferred curves, the plain one-pixel curves of all records are kept and drawn
    // together at the end (finishCurves, or the destructor), strip by strip across the
    // image, so that the pixels being blended stay in the processor's cache. The curves
    // then lie above the records' marks and labels; their order among each other stays.
    void setDeferredCurves(bool on) { m_deferCurves = on; }
    // Where deferred curves can show: the pane's caller paints over the rest afterwards
    // (the coordinate system's margins), so their pixels there need not be drawn. The
    // whole image when null.
    void setCurveArea(const QRect &area) { m_curveArea = area; }
    void finishCurves();

    // True when a curve was drawn (YT and stacked graphs only). SlowGo, like the
    // context's LastDrawSlow, draws the YT curve the plain way on the screen. YOff is the
    // row in the stacked and bar graphs; on paper it moves a YT curve down by as many
    // pixels.
    bool Draw(TRecord &record, const TCoordinateSystem &cs, const TDisplaySettings &DS, int YOff,
              bool SlowGo);

    struct Colors
    {
        int main = 0;
        int light = 0;
        int sapwood = 0;
        int background = 0;
    };
    // Main, light, sapwood and background colour of a record in a graph type.
    Colors colorsFor(const TRecord &record, int graphType) const;

private:
    struct Style
    {
        QRgb color = 0; // opaque
        int width = 1;
        bool dashed = false;
        bool operator==(const Style &) const = default;
    };
    struct Run
    {
        int first = 0;
        int last = 0;
        Style style;
    };

    bool drawYT(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs,
                const TDisplaySettings &DS, int YOff, bool plain, const Colors &c);
    // The pen of segment j (from ring j - 1 to ring j) of a curve on paper.
    Style paperSegmentStyle(const TDendroData &d, const TCoordinateSystem &cs, int j,
                            const Colors &c) const;
    bool drawStacked(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs,
                     const TDisplaySettings &DS, int YOff, const Colors &c);
    void drawBar(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs, int YOff,
                 const Colors &c);
    void drawSkeleton(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs,
                      const Colors &c);
    void drawReplication(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs,
                         const Colors &c);

    // The horizontal extent test shared by the YT and stacked graphs: -1 left of the
    // visible years, 1 right of them, 0 visible.
    int visibility(const TRecord &record, const TDendroData &d, const TCoordinateSystem &cs, int xs,
                   int xe) const;
    void collectRun(int first, int last, const Style &style);
    void flushRuns();
    void drawRingInfo(const QString &info, int x, int z, const TCoordinateSystem &cs,
                      const QColor &main);
    void drawEmphasis(const std::vector<QLineF> &lines, const QColor &main);
    // Ring-info mark, pith, valid-ring triangle and point of ring j at p (missingY: the
    // height of the marks of a missing ring).
    void drawRingMarks(const TDendroData &d, const TCoordinateSystem &cs,
                       const TDisplaySettings &DS, int j, QPoint p, int missingY, bool pithFits,
                       const Colors &c);
    void drawValidRingMarks(const TDendroData &d, int j, int x, int y, const QColor &main);
    // Writes a record's key code or end year, aligned by `flags` in the box of its text
    // (the screen: vertically centred on the box's middle row, as ever). On paper the
    // box first moves up or down, within the rows top..bottom, to the nearest place clear
    // of the labels already written, and joins them.
    void drawRecordLabel(QRect box, int flags, const QString &text, int top, int bottom);
    // The box of a label of that width beside x, vertically centred on y: before x (the
    // key code, 5 pixels off) or after it (the end year).
    QRect labelBox(int x, int y, int width, bool before) const;
    // Where a key code `width` wide, written in front of a first ring at x, begins: 5 pixels
    // left of x, but never left of the graph's edge while the ring lies right of the left
    // margin L, so that the key code shows whole, in the margin where need be.
    static int keycodeLeft(int x, int width, int L);
    // On the screen, notes a key code written in `box` that begins in the left margin L, so
    // that the pane writes that part again over its margins.
    void noteMarginLabel(const QRect &box, int flags, const QString &text, int L);
    void setLabelFont(int pointSize);
    // The point size of the record labels: the screen's or the print font's.
    int labelFontSize() const;
    int textWidth(const QString &text) const;
    // A line pen: one pixel on the screen, one pixel of the graph on paper.
    QPen linePen(const QColor &color) const { return QPen(color, m_paper ? 1 : 0); }

    QPainter m_ownPainter; // the screen's painter on the pane image
    QPainter &m_painter;   // the painter in use: the own one or the caller's
    int m_width = 0; // of the drawing area
    int m_height = 0;
    bool m_paper = false;
    TLineRasterizer m_raster;
    const TDrawSettings &m_settings;
    TDrawContext &m_context;
    std::vector<QPoint> m_points;
    int m_fontSize = 0;
    std::vector<Run> m_runs;

    struct DeferredLine
    {
        size_t first = 0; // into m_deferredPoints
        int count = 0;
        QRgb color = 0;
        bool antialiased = true;
    };
    bool m_deferCurves = false;
    QRect m_curveArea;
    // The points of the curve being drawn are known to run left to right.
    bool m_pointsLeftToRight = false;
    std::vector<QPoint> m_deferredPoints;
    std::vector<DeferredLine> m_deferredLines;
};

// Writes again, over the pane's margins, the parts of the record labels that the record
// painter noted in the left margin: the screen's panes fill their margins after the records
// are drawn, which would leave a key code near the left edge cut to its last letters.
void DrawMarginLabels(QImage &image, const TDrawContext &context);
