/*
 * Prints a record onto paper with TRecordPrinter. Draw sets the font, brush and antialiasing
 * inside a save/restore pair and dispatches on the graph type to the line, stacked or bar drawing.
 * drawYT and drawStacked first fill m_points with one point per ring; drawCurve and drawMarks then
 * both read it, so the points must be computed before either is called. Each drawing writes the
 * record's hit box in BoundsRect, and drawStacked also writes MVPosition and the context's shared
 * StackBase. The colours are a main and light pair, replaced by black and grey in black-and-white
 * printing.
 */
#include "model/recordprinting.h"

#include "base/geometry.h"
#include "model/coordinatesystem.h"
#include "model/dendrodata.h"
#include "model/displaysettings.h"
#include "model/drawcontext.h"
#include "model/drawsettings.h"
#include "model/graphbackground.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/wincolor.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

TRecordPrinter::TRecordPrinter(QPainter &painter, int width, int height,
                               const TDrawSettings &settings, TDrawContext &context)
    : m_painter(painter), m_width(width), m_height(height), m_settings(settings), m_context(context)
{
}

TRecordPrinter::Colors TRecordPrinter::colorsFor(const TRecord &record) const
{
    // ApplyLightColor is clamped to 0..100; the light colour is the main colour lightened again by
    // half that percentage, so 60 gives a main lightened by 60 and a light lightened by a further
    // 30.
    const int percent = std::clamp(m_settings.ApplyLightColor, 0, 100);
    const int main = LightenColor(GetRecordColor(m_context.Project, &record, -1), percent);
    // Black-and-white printing uses black and mid grey instead of the record's colours.
    if (m_context.PrintBlackWhite)
        return {Qt::black, QColor(128, 128, 128)};
    return {wincolor::toQColor(main), wincolor::toQColor(LightenColor(main, percent / 2))};
}

int TRecordPrinter::textWidth(const QString &text) const
{
    return m_painter.fontMetrics().horizontalAdvance(text);
}

void TRecordPrinter::drawInfoText(const QString &text, int x, int y)
{
    TextOutRotated(m_painter, x, y, text, m_settings.RingInfoAngle);
}

bool TRecordPrinter::Draw(TRecord &record, const TCoordinateSystem &cs, const TDisplaySettings &DS,
                          int YOff, bool /*SlowGo*/)
{
    // A record with no versions or no rings prints nothing and returns false.
    const TDendroData *d = record.versionCount() > 0 ? record.DData() : nullptr;
    if (!d || d->length() == 0)
        return false;
    const Colors c = colorsFor(record);
    m_painter.save();
    QFont font(drawFontFamily(m_settings.PrintFontName));
    font.setPointSize(std::max(1, m_settings.PrintFontSize));
    m_painter.setFont(font);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setBackgroundMode(Qt::TransparentMode);
    m_painter.setRenderHint(QPainter::Antialiasing, m_settings.AntiAliasing != 0);
    bool result = false;
    // The result comes only from the line and stacked graphs; the bar graph and unknown types
    // return false.
    switch (cs.graphType()) {
    case 0:
        result = drawYT(record, *d, cs, DS, YOff, c);
        break;
    case 1:
        result = drawStacked(record, *d, cs, DS, YOff, c);
        break;
    case 2:
        drawBar(record, *d, cs, YOff, c);
        break;
    default:
        break;
    }
    m_painter.restore();
    return result;
}

// The curve through m_points: pens in the ring's colour, sapwood dotted, gaps at missing
// rings, pointer years emphasised.
void TRecordPrinter::drawCurve(const TDendroData &d, const TCoordinateSystem &cs, bool clipLeft,
                               const Colors &c)
{
    const int n = d.length();
    const auto &data = d.Data.values();
    // Rings before fFirstValidRing or after fLastValidRing are drawn in the light colour. A value
    // of 0 disables either side, and fLastValidRing equal to n disables the after side.
    const bool lightBefore = d.fFirstValidRing > 0;
    const bool lightAfter = d.fLastValidRing > 0 && d.fLastValidRing < n;
    // Segment j joins point j - 1 to point j. Left clipping is applied only when asked for, and
    // drawing stops past the page width.
    for (int j = 1; j < n; ++j) {
        const QPoint &p = m_points[size_t(j)];
        if (clipLeft && p.x() < cs.LeftMargin)
            continue;
        if (p.x() > m_width)
            break;
        // A missing ring at either end of a segment leaves a gap.
        if (isMissingRing(data[size_t(j)]) || isMissingRing(data[size_t(j - 1)]))
            continue;
        const bool isLight =
            (lightBefore && j <= d.fFirstValidRing) || (lightAfter && j > d.fLastValidRing);
        const bool emphasis =
            cs.DisplayWeiser && ringWeiser(d, j) > m_settings.WeiserMinimalPercentage;
        QPen pen(isLight ? c.light : c.main, emphasis ? 3 : 1);
        pen.setCapStyle(emphasis ? Qt::RoundCap : Qt::SquareCap);
        // The last SapWood rings are dotted; with 100 rings and SapWood 12, segments 88 to 99.
        if (d.SapWood > 0 && j >= n - d.SapWood)
            pen.setStyle(Qt::DotLine);
        m_painter.setPen(pen);
        m_painter.drawLine(m_points[size_t(j - 1)], p);
    }
}

// Pith, valid-ring triangles (outlined), ring-info texts of rings present, and points.
void TRecordPrinter::drawMarks(const TDendroData &d, const TCoordinateSystem &cs,
                               const TDisplaySettings &DS, const Colors &c)
{
    const int n = d.length();
    const auto &data = d.Data.values();
    m_painter.setBrush(Qt::NoBrush);
    for (int j = 0; j < n; ++j) {
        const QPoint &p = m_points[size_t(j)];
        const bool missing = isMissingRing(data[size_t(j)]);
        // The pith is an 8 px circle at the first point.
        if (j == 0 && cs.DisplayPith && d.Pith) {
            m_painter.setPen(QPen(c.main, 1));
            m_painter.setBrush(c.light);
            m_painter.drawEllipse(QRect(p.x() - 4, p.y() - 4, 8, 8));
            m_painter.setBrush(Qt::NoBrush);
        }
        m_painter.setPen(QPen(c.main, 1));
        // The first valid ring gets a triangle with its apex at the point and its base 6 px to the
        // left; the last valid ring gets the mirror image with its base to the right.
        if (j > 0 && d.fFirstValidRing > 0 && j == d.fFirstValidRing) {
            const QPoint tri[3] = {p + QPoint(-6, -4), p + QPoint(-6, 4), p};
            m_painter.drawPolygon(tri, 3);
        }
        if (j > 0 && d.fLastValidRing > 0 && d.fLastValidRing < n && j == d.fLastValidRing) {
            const QPoint tri[3] = {p + QPoint(6, -4), p + QPoint(6, 4), p};
            m_painter.drawPolygon(tri, 3);
        }
        if (cs.DisplayInfoText && !missing && j < d.Info.size() && !d.Info.at(j).isEmpty())
            drawInfoText(d.Info.at(j), p.x(), p.y() - 5);
        if (DS.DisplayPoints && !missing) {
            m_painter.setBrush(c.main);
            m_painter.drawEllipse(QRect(p.x() - 2, p.y() - 2, 5, 5));
            m_painter.setBrush(Qt::NoBrush);
        }
    }
}

bool TRecordPrinter::drawYT(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs,
                            const TDisplaySettings &DS, int YOff, const Colors &c)
{
    const int W = m_width, H = m_height;
    const int L = cs.LeftMargin, R = cs.RightMargin;
    const int n = d.length();
    const int xs = cs.xOffset(d.Offset);
    const int xe = cs.xOffset(d.Offset + n);
    const QString endNumber = QString::number(d.Date());
    // The record is skipped when it ends, including its date label plus 10 px, before the left
    // margin, or starts, including its key code plus 10 px, past the right margin.
    if (cs.DisplayDate ? (xe + textWidth(endNumber) + 10 < L) : (xe < L))
        return false;
    if (cs.DisplayKeycode ? (W - R < xs - textWidth(record.Keycode) - 10) : (W - R < xs))
        return false;

    m_points.resize(size_t(n));
    for (int j = 0; j < n; ++j)
        m_points[size_t(j)] =
            QPoint(cs.xOffset(d.Offset + j), YOff + cs.yOffset(d.Data.values()[size_t(j)], H));
    QRect &bounds = record.BoundsRect[0];
    // The hit box runs from xs (raised to the left margin) to xe (capped at the right margin),
    // between the mapped MaxVal and MinVal.
    bounds.setCoords(xs <= L ? L : xs, YOff + cs.yOffset(d.MaxVal, H), std::min(xe, W - R),
                     YOff + cs.yOffset(d.MinVal, H));

    drawCurve(d, cs, true, c);
    drawMarks(d, cs, DS, c);

    m_painter.setPen(c.main);
    const QPoint first = m_points.front(), last = m_points.back();
    if (cs.DisplayKeycode && first.x() > L) {
        const int w = textWidth(record.Keycode);
        // The 1000 px tall box centred on the point keeps the label vertically centred on the
        // curve's end.
        m_painter.drawText(QRect(first.x() - 5 - w, first.y() - 500, w, 1000),
                           Qt::AlignRight | Qt::AlignVCenter, record.Keycode);
        bounds.setLeft(first.x() - w - 5);
    }
    if (cs.DisplayDate && last.x() + 5 < W - R) {
        const QString text = endNumber + QLatin1Char(' ') + record.Waldkante;
        const int w = textWidth(text);
        m_painter.drawText(QRect(last.x() + 5, last.y() - 500, w + 1, 1000),
                           Qt::AlignLeft | Qt::AlignVCenter, text);
        bounds.setRight(last.x() + w);
    }
    if (cs.DisplayMeanLine && n > 1) {
        const int y = YOff + cs.yOffset(d.MeanValue, H);
        const int x1 = std::max(first.x(), L);
        if (x1 < W - R) {
            m_painter.setPen(QPen(c.light, 1));
            m_painter.drawLine(x1, y, last.x(), y);
        }
    }
    // Returns true for more than one ring, whether or not any segment was drawn.
    return n > 1;
}

bool TRecordPrinter::drawStacked(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs,
                                 const TDisplaySettings &DS, int YOff, const Colors &c)
{
    const double mean = d.MeanValue;
    // Values are normalised to 10 × value / mean, so a ring at the mean maps to 10; a zero or
    // non-finite mean prints nothing.
    if (!std::isfinite(mean) || mean == 0)
        return false;
    const int W = m_width, H = m_height;
    const int L = cs.LeftMargin, R = cs.RightMargin, T = cs.TopMargin;
    const int n = d.length();
    const auto &data = d.Data.values();
    auto norm = [mean](double v) { return v / mean * 10; };
    // Row 0 sets StackBase from its normalised maximum and later rows reuse it, so row 0 must be
    // drawn before the others.
    if (YOff == 0)
        m_context.StackBase = cs.StackOffset(norm(d.MaxVal));
    // rb is the row's vertical shift, and m is where the normalised mean of 10 lands, stored in
    // MVPosition even if the row is then skipped.
    const int rb = (cs.StackSpace + 1) * YOff + T - cs.YPos - m_context.StackBase;
    const int m = cs.StackOffset(10) + rb;
    record.MVPosition = m;
    // The row is skipped when its mapped minimum is negative or its mapped maximum passes H.
    if (cs.StackOffset(norm(d.MinVal)) + rb < 0 || cs.StackOffset(norm(d.MaxVal)) + rb > H)
        return false;
    const int xs = cs.xOffset(d.Offset);
    const int xe = cs.xOffset(d.Offset + n);
    if (cs.DisplayDate ? (xe + textWidth(QString::number(d.Date())) + 10 < L) : (xe < L))
        return false;
    if (cs.DisplayKeycode ? (W - R < xs - textWidth(record.Keycode) - 10) : (W - R < xs))
        return false;

    m_points.resize(size_t(n));
    for (int j = 0; j < n; ++j)
        m_points[size_t(j)] =
            QPoint(cs.xOffset(d.Offset + j), cs.StackOffset(norm(data[size_t(j)])) + rb);
    QRect &bounds = record.BoundsRect[1];
    bounds.setLeft(xs);
    bounds.setRight(xe);

    if (cs.DisplayMinima) {
        m_painter.setPen(QPen(c.main, 1));
        m_painter.setBrush(c.light);
        // The polygons from BelowMeanPolygons, built from the points, the data, the mean and m,
        // are filled in the light colour and outlined in the main colour.
        for (const QPolygonF &poly : BelowMeanPolygons(m_points, data, n, mean, m))
            m_painter.drawPolygon(poly, Qt::WindingFill);
        m_painter.setBrush(Qt::NoBrush);
    }

    bool drawn = false;
    // drawn becomes true at the first pair of neighbouring rings that are both present; it gates
    // the mean line and is the result.
    for (int j = 1; j < n && !drawn; ++j)
        drawn = !isMissingRing(data[size_t(j)]) && !isMissingRing(data[size_t(j - 1)]);
    drawCurve(d, cs, false, c);
    drawMarks(d, cs, DS, c);

    m_painter.setPen(c.main);
    const QPoint first = m_points.front(), last = m_points.back();
    if (cs.DisplayKeycode) {
        const int w = textWidth(record.Keycode);
        // Both labels are vertically centred on the mean line m rather than on the curve's ends.
        m_painter.drawText(QRect(first.x() - 5 - w, m - 500, w, 1000),
                           Qt::AlignRight | Qt::AlignVCenter, record.Keycode);
        bounds.setLeft(bounds.left() - w);
    }
    if (cs.DisplayDate) {
        const QString text = QString::number(d.Date()) + QLatin1Char(' ') + record.Waldkante;
        const int w = textWidth(text);
        m_painter.drawText(QRect(last.x() + 5, m - 500, w + 1, 1000),
                           Qt::AlignLeft | Qt::AlignVCenter, text);
        bounds.setRight(bounds.right() + w);
    }
    if (cs.DisplayMeanLine && drawn) {
        m_painter.setPen(
            QPen(wincolor::toQColor(LightenColor(wincolor::fromQColor(c.main), 40)), 1));
        m_painter.drawLine(std::max(first.x(), L), m, last.x(), m);
    }
    return drawn;
}

void TRecordPrinter::drawBar(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs,
                             int YOff, const Colors &c)
{
    const int W = m_width, H = m_height;
    const int L = cs.LeftMargin, R = cs.RightMargin, T = cs.TopMargin, B = cs.BottomMargin;
    const int n = d.length();
    const int YM = std::max(0, cs.yMul());
    const int lastYear = d.Offset + n - 1;
    const int xs = cs.xOffset(d.Offset);
    const int xe = cs.xOffset(lastYear);
    const int xsap = cs.xOffset(lastYear - std::max(0, d.SapWood));
    const int t = T + YOff * (YM + cs.StackSpace) - cs.YPos + 10;
    const int bottom = t + YM - 1;
    QRect &bounds = record.BoundsRect[2];
    // The hit box is clipped at the right margin; a row that starts above the page or reaches into
    // twice the bottom margin is not drawn.
    bounds.setCoords(xs, t, std::min(xe, W - R), bottom);
    if (t < 0 || bottom > H - 2 * B)
        return;

    // Same layout as the screen bar, but opaque; the sapwood is in the main colour and invalid
    // spans use white as the background.
    const QRect bar(QPoint(xs, t), QPoint(xe - 1, bottom - 1));
    m_painter.fillRect(bar, c.main);
    m_painter.fillRect(bar.adjusted(1, 1, -1, -1), c.light);
    if (cs.DisplaySapwood && d.SapWood > 0)
        m_painter.fillRect(QRect(QPoint(xsap, t + 1), QPoint(xe - 2, t + YM - 3)), c.main);
    DrawInvalidBarSpans(m_painter, d, cs, t, bottom, c.main, Qt::white);

    if (YM < 5)
        return;
    // The smaller font stays in effect until Draw restores the painter.
    if (m_settings.BarGraphAdjustFontSize) {
        QFont font = m_painter.font();
        font.setPointSize(std::max(1, YM - 2));
        m_painter.setFont(font);
    }
    m_painter.setPen(c.main);
    if (cs.DisplayKeycode && xs > L) {
        const int w = textWidth(record.Keycode);
        m_painter.drawText(QRect(xs - 5 - w, t, w, 1000), Qt::AlignLeft | Qt::AlignTop,
                           record.Keycode);
        bounds.setLeft(bounds.left() - w);
    }
    if (cs.DisplayDate && xe < W - R) {
        const QString text = QString::number(d.Date()) + QLatin1Char(' ') + record.Waldkante;
        const int w = textWidth(text);
        m_painter.drawText(QRect(xe + 5, t, w + 1, 1000), Qt::AlignLeft | Qt::AlignTop, text);
        bounds.setRight(std::min(bounds.right() + w, W - R));
    }
    // Each ring's info text is drawn rotated at the bar's top, at that ring's x.
    if (cs.DisplayInfoText)
        for (int j = 0; j < n && j < d.Info.size(); ++j)
            if (!d.Info.at(j).isEmpty())
                drawInfoText(d.Info.at(j), cs.xOffset(d.Offset + j), t);
}
