#include "model/printgraph.h"

#include "base/numeric.h"
#include "model/coordinatesystem.h"
#include "model/dendrodata.h"
#include "model/drawcontext.h"
#include "model/graphbackground.h"
#include "model/record.h"
#include "model/recorddrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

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
    TCoordinateSystem &cs = Graph.current();
    cs.LeftMargin = Graph.GraphType == 0 ? 65 : 15;
    cs.RightMargin = 5;
    cs.TopMargin = 5;
    cs.BottomMargin = 15;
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
    cs.Draw(painter, W, H, Graph.DS, content.settings);
    if (Graph.DS.DisplayGLBars)
        DrawGleichlaufBarsCanvas(content.reference, content.sample, painter, W, H, cs);
    {
        TDrawContext context;
        context.Project = content.project;
        context.PrintBlackWhite = content.blackWhite;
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

int PrintZoomToShowAll(const TPrintYearSpan &span, const TCoordinateSystem &cs, int pixelWidth)
{
    if (span.empty)
        return std::clamp(cs.xMul(), 1, 250);
    const long long years = static_cast<long long>(span.last) - span.first + 1 + 20;
    const long long width = std::max(0, pixelWidth - cs.LeftMargin - cs.RightMargin);
    return int(std::clamp<long long>(width * 10 / years, 1, 250));
}
