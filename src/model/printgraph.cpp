#include "model/printgraph.h"

#include "base/numeric.h"
#include "model/coordinatesystem.h"
#include "model/dendrodata.h"
#include "model/drawcontext.h"
#include "model/graphbackground.h"
#include "model/record.h"
#include "model/recorddrawing.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A metre and a half in tenths of a millimetre: beyond any paper, safe in every sum.
constexpr int kMaxPrintExtent = 15000;

void setTenthsOfMillimetre(int &field, double cm, int minimum)
{
    if (!std::isfinite(cm))
        return;
    const double tenths = std::clamp(cm * 100, double(minimum), double(kMaxPrintExtent));
    field = int(roundHalfEven(tenths));
}

int graphPixels(int tenthsOfMillimetre)
{
    return std::max(1, int(std::lround(tenthsOfMillimetre * double(PaperDpi) / 254.0)));
}

// The print window's limits of the vertical zoom, the distance and the shift.
constexpr int kMinYMul = 2;
constexpr int kMaxYMul = 100;
constexpr int kMaxSpace = 200;
constexpr int kMinShift = 2;
constexpr int kMaxShift = 1000;
// Pixels kept free between a label and what it stands beside.
constexpr int kLabelGap = 3;

QFont paperFont(const QString &name, int pointSize)
{
    QFont font(drawFontFamily(name));
    font.setPixelSize(PaperPixelSize(pointSize));
    return font;
}

// The active version of a record when it has rings to draw.
const TDendroData *drawnData(const TRecord *r)
{
    const TDendroData *d = r && r->versionCount() > 0 ? r->DData() : nullptr;
    return d && d->length() > 0 ? d : nullptr;
}

// What the axes and the labels beside the curves take of a graph's height: the bottom
// margin the axes measure by their font, and half a label (and a little) that a curve's
// label may reach beyond the curve.
struct PaperRoom
{
    int bottomMargin = 0;
    int pad = 0;
};

PaperRoom paperRoom(const TDrawSettings &settings)
{
    const QFontMetrics axisFont(paperFont(settings.PrintCSFontName, settings.PrintCSFontSize));
    const QFontMetrics labelFont(paperFont(settings.PrintFontName, settings.PrintFontSize));
    return {axisFont.height() + 5, (labelFont.height() + 1) / 2 + 2};
}

// The point size of the labels of the bar graph: they grow with the bars (at least 5
// pixels high, below that there are none); 0 for no labels.
int barLabelPointSize(const TCoordinateSystem &cs, const TDrawSettings &settings)
{
    if (cs.yMul() < 5)
        return 0;
    return settings.BarGraphAdjustFontSize ? cs.yMul() - 2 : settings.PrintFontSize;
}

void setYMul(TCoordinateSystem &cs, int ym)
{
    cs.YMul[size_t(std::min<int>(cs.logarithmic, TCoordinateSystem::GraphTypeCount - 1))] = ym;
}

// The print margins: left 65 for the YT graph and 15 for the others, right 5, top 5,
// bottom 15 (until the axes measure it).
void setMarginsOfPrint(TCoordinateSystem &cs)
{
    cs.LeftMargin = cs.graphType() == 0 ? 65 : 15;
    cs.RightMargin = 5;
    cs.TopMargin = 5;
    cs.BottomMargin = 15;
}

// The vertical zoom and shift of the ordinate with which the records' ring values lie
// between the axes of a graph of height H, half a label above and below them kept free so
// that the labels written beside the curves stay inside too.
void fitOrdinate(TCoordinateSystem &cs, const QList<TRecord *> &records,
                 const TDrawSettings &settings, int H)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const TRecord *r : records) {
        const TDendroData *d = drawnData(r);
        if (!d)
            continue;
        for (double v : d->Data.values()) {
            if (isMissingRing(v) || !(v > 0) || !std::isfinite(v))
                continue;
            const double u = cs.ordinateUnits(v);
            lo = std::min(lo, u);
            hi = std::max(hi, u);
        }
    }
    if (!(lo <= hi))
        return;
    const bool linear = cs.logarithmic != 1 && cs.logarithmic != 2;
    if (linear)
        lo = std::min(lo, 0.0); // a linear ordinate counts from 0
    const PaperRoom room = paperRoom(settings);
    const int base = H - room.bottomMargin;
    const int top = cs.TopMargin + room.pad;
    const int bottom = base - room.pad;
    if (bottom <= top)
        return;
    const double span = hi - lo;
    const int ym = std::clamp(span > 0 ? int(std::floor((bottom - top) / span)) : kMaxYMul,
                              kMinYMul, kMaxYMul);
    // Rows are base - height + shift: the lowest value no lower than bottom, the highest
    // no higher than top, the curves in the middle of what is left.
    const double lowest = bottom - base + std::floor(lo * ym);
    const double highest = top - base + std::ceil(hi * ym);
    const int shift = int(std::floor((lowest + highest) / 2));
    setYMul(cs, ym);
    cs.OrdinateOffset = std::clamp(shift, -kMaxShift, kMaxShift);
}

// One row of the stacked graph: its number (the rows are counted from 1, one for every
// listed record) and the lowest and highest of its ring values as the graph draws them,
// in tenths of the record's mean.
struct StackedRow
{
    int row = 0;
    double lo = 0;
    double hi = 0;
};

std::vector<StackedRow> stackedRows(const QList<TRecord *> &records)
{
    std::vector<StackedRow> rows;
    int row = 0;
    for (const TRecord *r : records) {
        if (!r)
            continue;
        ++row;
        const TDendroData *d = drawnData(r);
        const double mean = d ? d->MeanValue : 0;
        if (!std::isfinite(mean) || mean == 0)
            continue; // a row the graph leaves empty
        StackedRow s{row, std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()};
        for (double v : d->Data.values()) {
            if (isMissingRing(v) || !(v > 0) || !std::isfinite(v))
                continue;
            s.lo = std::min(s.lo, v / mean * 10);
            s.hi = std::max(s.hi, v / mean * 10);
        }
        if (s.lo <= s.hi)
            rows.push_back(s);
    }
    return rows;
}

// The vertical zoom, distance and shift of the stacked graph with which every row lies
// between the axes of a graph of height H and the rows share that height: each row gets a
// band of its own, its curve as high as the band allows, and where the zoom cannot get
// small enough the rows overlap rather than leave the graph. Half a label is kept free at
// the top and bottom for the labels written on the rows' mean lines.
void fitStacked(TCoordinateSystem &cs, const QList<TRecord *> &records,
                const TDrawSettings &settings, int H)
{
    const std::vector<StackedRow> rows = stackedRows(records);
    if (rows.empty())
        return;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const StackedRow &r : rows) {
        lo = std::min(lo, cs.ordinateUnits(r.lo));
        hi = std::max(hi, cs.ordinateUnits(r.hi));
    }
    const double span = std::max(hi - lo, 1e-6);
    const PaperRoom room = paperRoom(settings);
    const int top = cs.TopMargin + room.pad;
    const int bottom = H - room.bottomMargin - room.pad;
    // Steps of the distance between the first and the last row drawn.
    const int steps = rows.back().row - rows.front().row;
    for (int height = bottom - top; height > 0;) {
        const double band = double(height) / (steps + 1);
        const int ym = std::clamp(int(std::floor((band - kLabelGap) / span)), kMinYMul, kMaxYMul);
        const int curve = int(std::ceil(span * ym));
        const int pitch = steps > 0 ? std::clamp((height - curve) / steps, 1, kMaxSpace + 1)
                                    : std::clamp(cs.StackSpace + 1, 1, kMaxSpace + 1);
        setYMul(cs, ym);
        cs.StackSpace = pitch - 1;
        cs.OrdinateOffset = 0;
        // Where the rows lie without a shift, as the record drawing places them on paper.
        int first = std::numeric_limits<int>::max();
        int last = std::numeric_limits<int>::min();
        for (const StackedRow &r : rows) {
            const int base = pitch * r.row + cs.TopMargin - cs.YPos;
            first = std::min(first, cs.StackOffset(r.hi) + base);
            last = std::max(last, cs.StackOffset(r.lo) + base);
        }
        // In the middle of the room, as far as the shift goes.
        const int shift =
            std::clamp(int(std::lround((top + bottom - first - last) / 2.0)), kMinShift, kMaxShift);
        cs.OrdinateOffset = shift;
        const int over = std::max(top - (first + shift), last + shift - bottom);
        if (over <= 0 || (ym == kMinYMul && pitch == 1))
            return;
        height -= over;
    }
}

// The bar height and distance of the bar graph with which the bars share the height of a
// graph of height H down to the bottom the record drawing allows on paper (twice the
// bottom margin above the bottom edge): the rows are counted from 1, so a row's pitch
// stays free above the first bar. The bars take half their pitch, and no more than lets
// their labels (which grow with them) stay near the size of the graph's font.
void fitBars(TCoordinateSystem &cs, const QList<TRecord *> &records, const TDrawSettings &settings,
             int H)
{
    int row = 0;
    int last = 0;
    for (const TRecord *r : records) {
        if (!r)
            continue;
        ++row;
        if (drawnData(r))
            last = row;
    }
    if (last == 0)
        return;
    const int B = paperRoom(settings).bottomMargin;
    // The last bar's top lies at TopMargin + last x pitch - YPos + 10; room for the last
    // pitches and one bar below them.
    const int height = H - 2 * B - (cs.TopMargin + 10 - cs.YPos) + 1;
    if (height <= 0)
        return;
    const int tallest = settings.BarGraphAdjustFontSize
                            ? std::clamp(2 * settings.PrintFontSize + 2, 5, kMaxYMul)
                            : kMaxYMul;
    const int ym = std::clamp(int(std::floor(height / (last + 0.5) / 2)), kMinYMul, tallest);
    const int pitch = (height - ym) / last;
    setYMul(cs, ym);
    cs.StackSpace = std::clamp(pitch - ym, 0, kMaxSpace);
}

} // namespace

void TPrintGraph::setLeft(double cm)
{
    setTenthsOfMillimetre(fx, cm, -kMaxPrintExtent);
}

void TPrintGraph::setTop(double cm)
{
    setTenthsOfMillimetre(fy, cm, -kMaxPrintExtent);
}

void TPrintGraph::setWidth(double cm)
{
    setTenthsOfMillimetre(fWidth, cm, 1);
}

void TPrintGraph::setHeight(double cm)
{
    setTenthsOfMillimetre(fHeight, cm, 1);
}

QSize TPrintGraph::pixelSize() const
{
    return {graphPixels(fWidth), graphPixels(fHeight)};
}

QRectF TPrintGraph::pageRectMm() const
{
    return {fx / 10.0, fy / 10.0, fWidth / 10.0, fHeight / 10.0};
}

void TPrintGraph::setPrintMargins()
{
    setMarginsOfPrint(Graph.current());
}

int TPrintGraph::autoZoom(const QList<TRecord *> &records, const TDrawSettings &settings)
{
    setPrintMargins();
    const TCoordinateSystem &cs = Graph.current();
    return PrintZoomToShowAll(PrintYearSpan(records), cs, pixelSize().width(),
                              PrintLabelRoom(records, cs, settings));
}

int TPrintGraph::autoFirstYear(const QList<TRecord *> &records, const TDrawSettings &settings)
{
    setPrintMargins();
    const TCoordinateSystem &cs = Graph.current();
    return PrintFirstYearToShowAll(PrintYearSpan(records), cs,
                                   PrintLabelRoom(records, cs, settings));
}

void TPrintGraph::fitToRecords(const QList<TRecord *> &records, const TDrawSettings &settings)
{
    const TPrintYearSpan span = PrintYearSpan(records);
    if (span.empty)
        return;
    const QSize size = pixelSize();
    fitOrdinate(Graph.CS[0], records, settings, size.height());
    fitStacked(Graph.CS[1], records, settings, size.height());
    fitBars(Graph.CS[2], records, settings, size.height());
    // The bars' labels grow with them: the years' room comes after the heights.
    for (int type = 0; type < TCoordinateSystem::GraphTypeCount; ++type) {
        TCoordinateSystem &cs = Graph.CS[size_t(type)];
        setMarginsOfPrint(cs);
        const TPrintLabelRoom room = PrintLabelRoom(records, cs, settings);
        cs.XMul[size_t(cs.graphType())] = PrintZoomToShowAll(span, cs, size.width(), room);
        cs.XPos = PrintFirstYearToShowAll(span, cs, room);
    }
}

void TPrintGraph::render(QPainter &painter, const TPrintGraphContent &content)
{
    const QSize size = pixelSize();
    const int W = size.width(), H = size.height();
    setPrintMargins();
    TCoordinateSystem &cs = Graph.current();
    painter.save();
    painter.setClipRect(QRect(QPoint(0, 0), size), Qt::IntersectClip);
    if (!content.printingNow) {
        // The preview's frame shows where the graph ends; paper does without it.
        painter.setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        const QPoint frame[4] = {{1, 1}, {W - 1, 1}, {W - 1, H - 1}, {1, H - 1}};
        painter.drawPolygon(frame, 4);
    }
    m_labels.clear();
    cs.Draw(painter, W, H, Graph.DS, content.settings, &m_labels);
    if (Graph.DS.DisplayGLBars)
        DrawGleichlaufBarsCanvas(content.reference, content.sample, painter, W, H, cs);
    {
        TDrawContext context;
        context.Project = content.project;
        context.PrintBlackWhite = content.blackWhite;
        context.PaperLabels = &m_labels;
        TRecordPainter records(painter, size, content.settings, context);
        const int type = cs.graphType();
        const bool rows = type == 1 || type == 2;
        int row = 0;
        for (TRecord *record : content.records) {
            if (!record)
                continue;
            if (rows)
                ++row;
            try {
                records.Draw(*record, cs, Graph.DS, row, false);
            } catch (const std::exception &) {
                // One broken record must not cost the page the others.
            }
        }
    }
    painter.restore();
}

void TPrintGraph::paintOnPage(QPainter &painter, double dpiX, double dpiY,
                              const TPrintGraphContent &content)
{
    const QSize size = pixelSize();
    const QRectF target(fx * dpiX / 254.0, fy * dpiY / 254.0, fWidth * dpiX / 254.0,
                        fHeight * dpiY / 254.0);
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / size.width(), target.height() / size.height());
    render(painter, content);
    painter.restore();
}

void TPrintGraph::fitToPage(QSizeF paperMm, bool landscape)
{
    double w = paperMm.width(), h = paperMm.height();
    if (landscape != (w >= h))
        std::swap(w, h);
    // Tenths of a millimetre, as the page's own units, then centimetres.
    const int paperW = int(std::lround(w * 10)), paperH = int(std::lround(h * 10));
    setLeft(1);
    setTop(1);
    setWidth(paperW / 100.0 - 2);
    setHeight(paperH / 100.0 - 2);
}

TPrintYearSpan PrintYearSpan(const QList<TRecord *> &records)
{
    TPrintYearSpan span;
    for (const TRecord *r : records) {
        const TDendroData *d = drawnData(r);
        if (!d)
            continue;
        span.first = std::min(span.first, d->Offset);
        span.last = std::max(span.last, d->Offset + d->length() - 1);
        span.empty = false;
    }
    return span;
}

std::pair<int, int> PrintScrollRange(const TPrintYearSpan &span)
{
    if (span.empty)
        return {-9900 - 300, 9900 + 300};
    return {span.first - 300, span.last + 300};
}

TPrintLabelRoom PrintLabelRoom(const QList<TRecord *> &records, const TCoordinateSystem &cs,
                               const TDrawSettings &settings)
{
    TPrintLabelRoom room;
    if (!cs.DisplayKeycode && !cs.DisplayDate)
        return room;
    const int pointSize =
        cs.graphType() == 2 ? barLabelPointSize(cs, settings) : settings.PrintFontSize;
    if (pointSize <= 0)
        return room;
    const QFontMetrics fm(paperFont(settings.PrintFontName, pointSize));
    for (const TRecord *r : records) {
        const TDendroData *d = drawnData(r);
        if (!d)
            continue;
        // As the record drawing writes them: the key code 5 pixels before the first ring,
        // the end year and waney edge 5 pixels after the last.
        if (cs.DisplayKeycode)
            room.left = std::max(room.left, fm.horizontalAdvance(r->Keycode) + 5 + kLabelGap);
        if (cs.DisplayDate) {
            const QString text = QString::number(d->Date()) + QLatin1Char(' ') + r->Waldkante;
            room.right = std::max(room.right, fm.horizontalAdvance(text) + 5 + kLabelGap);
        }
    }
    return room;
}

int PrintZoomToShowAll(const TPrintYearSpan &span, const TCoordinateSystem &cs, int pixelWidth,
                       TPrintLabelRoom room)
{
    if (span.empty)
        return std::clamp(cs.xMul(), 1, 250);
    const long long years = static_cast<long long>(span.last) - span.first + 1 + 20;
    const long long width =
        std::max(0, pixelWidth - cs.LeftMargin - cs.RightMargin - room.left - room.right);
    return int(std::clamp<long long>(width * 10 / years, 1, 250));
}

int PrintFirstYearToShowAll(const TPrintYearSpan &span, const TCoordinateSystem &cs,
                            TPrintLabelRoom room)
{
    if (span.empty)
        return cs.XPos;
    const int xm = std::max(1, cs.xMul());
    const long long labelYears =
        (static_cast<long long>(std::max(0, room.left)) * 10 + xm - 1) / xm;
    return span.first - int(std::min<long long>(10 + labelYears, 300));
}
