#pragma once

#include "model/drawsettings.h"
#include "model/graphsettings.h"

#include <QList>
#include <QRectF>
#include <QSize>
#include <QSizeF>

class QPainter;
class TProject;
class TRecord;

// What a print graph draws: the records in list order, the pair for the Gleichläufigkeit
// bars, the project whose colours the records take, and how.
struct TPrintGraphContent
{
    QList<TRecord *> records;
    const TRecord *sample = nullptr;
    const TRecord *reference = nullptr;
    const TProject *project = nullptr;
    TDrawSettings settings;
    // Printing, copying or saving: the preview's dotted frame is left out.
    bool printingNow = false;
    bool blackWhite = false;
};

// One graph placed on a printed page. Position and size are kept in tenths of a
// millimetre (fx, fy, fWidth, fHeight) and set and read in centimetres. The graph is laid
// out in pixels of 1/96 inch (PaperDpi) whatever the device, then scaled onto the page, so
// that the preview, the printer, PDF and SVG all show the same graph.
class TPrintGraph
{
public:
    int fx = 100;
    int fy = 100;
    int fWidth = 2000;
    int fHeight = 1000;
    // Its own pane settings: one coordinate system per graph type, display switches.
    TGraphSettings Graph;

    double Left() const { return fx / 100.0; }
    double Top() const { return fy / 100.0; }
    double Width() const { return fWidth / 100.0; }
    double Height() const { return fHeight / 100.0; }
    // Centimetres, kept to the nearest tenth of a millimetre (and within a metre and a half,
    // far beyond any paper).
    void setLeft(double cm);
    void setTop(double cm);
    void setWidth(double cm);
    void setHeight(double cm);

    // The graph's size in its own pixels.
    QSize pixelSize() const;
    // The graph's rectangle on the page in millimetres from the paper's top-left corner.
    QRectF pageRectMm() const;

    // The margins of the print graph on the current coordinate system: left 65 for the YT
    // graph and 15 for the others, right 5, top 5, bottom 15 (until the axes measure it).
    void setPrintMargins();

    // Lays the graph out for the records it is to show: on every coordinate system the
    // horizontal zoom and first year with which all their years, with their key codes
    // before and their end years after them, lie between the axes; on the YT graph's the
    // vertical zoom and shift with which their ring values fill the height between the
    // axes, with room for the labels written beside the curves; on the stacked and the bar
    // graph's the vertical zoom, distance (and shift of the stacked rows) with which their
    // rows share that height. Every value stays within the print window's controls.
    void fitToRecords(const QList<TRecord *> &records, const TDrawSettings &settings);

    // The automatic values of the current graph type for the records: the horizontal
    // zoom with which they show whole and the first year shown (PrintZoomToShowAll,
    // PrintFirstYearToShowAll), their labels' room included; the values in use when no
    // record has rings.
    int autoZoom(const QList<TRecord *> &records, const TDrawSettings &settings);
    int autoFirstYear(const QList<TRecord *> &records, const TDrawSettings &settings);

    // The boxes of the labels the last render wrote (the axes' and the records'), in the
    // graph's pixels.
    const QList<QRect> &labelRects() const { return m_labels; }

    // Draws the graph into the area (0, 0, pixelSize()) of the painter's coordinates: the
    // current coordinate system gets the print margins, then the frame (unless printing),
    // the axes, the Gleichläufigkeit bars and the records. The rows of the stacked and bar
    // graphs are counted from 1.
    void render(QPainter &painter, const TPrintGraphContent &content);
    // Draws the graph at its place on a page whose painter coordinates are device dots
    // from the paper's top-left corner, at the given resolution (dots per inch).
    void paintOnPage(QPainter &painter, double dpiX, double dpiY,
                     const TPrintGraphContent &content);

    // "Page max.": left 1, top 1 and the rest of the paper less 1 cm on each side. The
    // paper is given in millimetres; width and height are swapped first where they do not
    // match the orientation.
    void fitToPage(QSizeF paperMm, bool landscape);

private:
    QList<QRect> m_labels;
};

// The years of the listed records' active versions: the earliest start and the latest end
// (internal years); empty when no record has rings.
struct TPrintYearSpan
{
    int first = 50000;
    int last = -50000;
    bool empty = true;
};
TPrintYearSpan PrintYearSpan(const QList<TRecord *> &records);

// The start-year scroll range of the print window: 300 years beyond the records on either
// side, or beyond the display limits of ±9900 when there are none.
std::pair<int, int> PrintScrollRange(const TPrintYearSpan &span);

// The room the records' labels take beside their curves on paper, in the graph's pixels,
// gap included: the widest key code before the first ring and the widest end-year text
// after the last ring, each only where the coordinate system writes it.
struct TPrintLabelRoom
{
    int left = 0;
    int right = 0;
};
TPrintLabelRoom PrintLabelRoom(const QList<TRecord *> &records, const TCoordinateSystem &cs,
                               const TDrawSettings &settings);

// The horizontal zoom (tenths of a pixel per year) with which the span, with ten years to
// spare on either side and the labels' room beyond them, fills the drawing width of the
// coordinate system in a graph of the given pixel width; within 1..250.
int PrintZoomToShowAll(const TPrintYearSpan &span, const TCoordinateSystem &cs, int pixelWidth,
                       TPrintLabelRoom room = {});
// The first year shown (XPos) at the coordinate system's zoom: ten years before the span,
// and as many more as the labels' room before it takes, up to 300 years.
int PrintFirstYearToShowAll(const TPrintYearSpan &span, const TCoordinateSystem &cs,
                            TPrintLabelRoom room = {});
