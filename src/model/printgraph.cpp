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

// The print window's limits of the vertical zoom and shift.
constexpr int kMinYMul = 2;
constexpr int kMaxYMul = 100;
constexpr int kMaxShift = 1000;
// Pixels kept free between a label and what it stands beside.
constexpr int kLabelGap = 3;

QFont paperFont(const QString &name, int pointSize)
{
    QFont font(drawFontFamily(name));
    font.setPixelSize(PaperPixelSize(pointSize));
    return font;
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
        const TDendroData *d = r && r->versionCount() > 0 ? r->DData() : nullptr;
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
    // The axes measure their bottom margin by the axis font; the labels by theirs.
    const QFontMetrics axisFont(paperFont(settings.PrintCSFontName, settings.PrintCSFontSize));
    const QFontMetrics labelFont(paperFont(settings.PrintFontName, settings.PrintFontSize));
    const int B = axisFont.height() + 5;
    const int pad = (labelFont.height() + 1) / 2 + 2;
    const int base = H - B;
    const int top = cs.TopMargin + pad;
    const int bottom = base - pad;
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
    cs.YMul[size_t(std::min<int>(cs.logarithmic, TCoordinateSystem::GraphTypeCount - 1))] = ym;
    cs.OrdinateOffset = std::clamp(shift, -kMaxShift, kMaxShift);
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
    for (int type = 0; type < TCoordinateSystem::GraphTypeCount; ++type) {
        TCoordinateSystem &cs = Graph.CS[size_t(type)];
        setMarginsOfPrint(cs);
        const TPrintLabelRoom room = PrintLabelRoom(records, cs, settings);
        cs.XMul[size_t(cs.graphType())] = PrintZoomToShowAll(span, cs, size.width(), room);
        cs.XPos = PrintFirstYearToShowAll(span, cs, room);
    }
    fitOrdinate(Graph.CS[0], records, settings, size.height());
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
        const TDendroData *d = r && r->versionCount() > 0 ? r->DData() : nullptr;
        if (!d || d->length() == 0)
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
    const QFontMetrics fm(paperFont(settings.PrintFontName, settings.PrintFontSize));
    for (const TRecord *r : records) {
        const TDendroData *d = r && r->versionCount() > 0 ? r->DData() : nullptr;
        if (!d || d->length() == 0)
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
