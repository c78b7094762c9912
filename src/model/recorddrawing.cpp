/*
 * Draws one record's series into a graph pane: on the screen into a QImage, on paper through a
 * caller's painter. Draw picks the routine for the coordinate system's graph type. The curve
 * routines map rings to points in m_points and group neighbouring segments that share a pen into
 * runs (collectRun), which flushRuns draws. On the screen, thin solid curves that run left to
 * right are drawn straight into the raster, or deferred and drawn in column strips by
 * finishCurves, which a screen painter's destructor calls. Labels go through drawRecordLabel,
 * which on paper moves them off labels already placed. Screen labels reaching left of the margin
 * are noted in the context and drawn again over the margin by DrawMarginLabels.
 */
#include "model/recorddrawing.h"

#include "base/geometry.h"
#include "model/coordinatesystem.h"
#include "model/dendrodata.h"
#include "model/displaysettings.h"
#include "model/drawcontext.h"
#include "model/drawsettings.h"
#include "model/globals.h"
#include "model/graphbackground.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/vectorstate.h"
#include "model/wincolor.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Delphi-style rectangle (right and bottom exclusive) as a QRect.
QRect edgeRect(int left, int top, int right, int bottom)
{
    // Normalized, so that a box whose given right edge lies left of its left edge (a drag made
    // leftward) still comes out as a box.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
}

void setBounds(QRect &r, int left, int top, int right, int bottom)
{
    r.setCoords(left, top, right, bottom);
}

bool finiteNonZero(double v)
{
    return std::isfinite(v) && v != 0;
}

} // namespace

namespace {
// The deferred curves' points of the last pane drawn on this thread: handed from painter to
// painter so that each pane reuses the memory instead of growing it anew.
thread_local std::vector<QPoint> t_deferredPoints;
} // namespace

TRecordPainter::TRecordPainter(QImage &image, const TDrawSettings &settings, TDrawContext &context)
    : m_painter(m_ownPainter), m_width(image.width()), m_height(image.height()), m_raster(&image),
      m_settings(settings), m_context(context)
{
    if (image.isNull() || !m_painter.begin(&image))
        return; // nothing to draw into: Draw draws nothing
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    setLabelFont(labelFontSize());
    // Takes over the per-thread point buffer with its capacity; the destructor empties it and
    // hands it back for the next pane.
    m_deferredPoints.swap(t_deferredPoints);
}

TRecordPainter::TRecordPainter(QPainter &painter, QSize size, const TDrawSettings &settings,
                               TDrawContext &context)
    : m_painter(painter), m_width(size.width()), m_height(size.height()), m_paper(true),
      m_raster(nullptr), m_settings(settings), m_context(context)
{
    if (!m_painter.isActive())
        return;
    // The caller's painter state is saved here and restored in the destructor, so the caller gets
    // its painter back as it was.
    m_painter.save();
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setBackgroundMode(Qt::TransparentMode);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    setLabelFont(labelFontSize());
}

TRecordPainter::~TRecordPainter()
{
    // Paper draws every run at once and only has to restore the painter. The screen still owes its
    // deferred curves.
    if (m_paper) {
        if (m_painter.isActive())
            m_painter.restore();
        return;
    }
    finishCurves();
    m_deferredPoints.clear();
    t_deferredPoints.swap(m_deferredPoints);
}

void TRecordPainter::finishCurves()
{
    if (m_deferredLines.empty())
        return;
    // Only what shows of the curves: the coordinate system's margins are painted over.
    const QRect area = m_curveArea.isNull() ? QRect(0, 0, m_width, m_height)
                                            : m_curveArea & QRect(0, 0, m_width, m_height);
    if (area.isEmpty()) {
        m_deferredLines.clear();
        m_deferredPoints.clear();
        return;
    }
    // Rows are clipped once for all strips; only the columns change from strip to strip.
    m_raster.setClipRows(area.top(), area.bottom() + 1);
    // Strips of 256 columns, about a megabyte of a full-height pane: narrower strips cut
    // more segments in two, wider ones no longer stay in the processor's cache. Each line
    // keeps a cursor on its points that only moves right, strip after strip.
    constexpr int kStrip = 256;
    std::vector<size_t> cursor(m_deferredLines.size());
    for (size_t i = 0; i < m_deferredLines.size(); ++i)
        cursor[i] = m_deferredLines[i].first;
    // For an area from column 0 to 599, the strips are 0..255, 256..511 and 512..599.
    for (int x0 = area.left(); x0 <= area.right(); x0 += kStrip) {
        const int x1 = std::min(area.right() + 1, x0 + kStrip);
        m_raster.setClipColumns(x0, x1);
        for (size_t i = 0; i < m_deferredLines.size(); ++i) {
            const DeferredLine &line = m_deferredLines[i];
            const size_t end = line.first + size_t(line.count);
            size_t from = cursor[i];
            // The first point of the stretch: the last one left of the strip.
            while (from + 1 < end && m_deferredPoints[from + 1].x() < x0)
                ++from;
            cursor[i] = from;
            // This line has nothing in the strip when fewer than two points are left or its
            // stretch already starts at or beyond the strip's right edge.
            if (from + 1 >= end || m_deferredPoints[from].x() >= x1)
                continue;
            size_t to = from + 1;
            while (to < end && m_deferredPoints[to].x() < x1)
                ++to;
            // The last point left of the next strip: where its stretch begins at the earliest.
            cursor[i] = to - 1;
            if (to < end)
                ++to; // the segment that leaves the strip
            m_raster.drawPolyline(m_deferredPoints.data() + from, int(to - from), line.color,
                                  line.antialiased);
        }
    }
    // The clip goes back to the whole pane for anything drawn afterwards.
    m_raster.setClipColumns(0, m_width);
    m_raster.setClipRows(0, m_height);
    m_deferredLines.clear();
    m_deferredPoints.clear();
}

void TRecordPainter::setLabelFont(int pointSize)
{
    // Sizes below 1 become 1, and a size equal to the last one set (m_fontSize) changes nothing.
    pointSize = std::max(1, pointSize);
    if (pointSize == m_fontSize)
        return;
    if (m_paper) {
        QFont font(drawFontFamily(m_settings.PrintFontName));
        // Paper sets a pixel size taken from PaperPixelSize in the print font; the screen sets a
        // point size in the drawing font.
        font.setPixelSize(PaperPixelSize(pointSize));
        m_painter.setFont(font);
    } else {
        QFont font(drawFontFamily(m_settings.Draw_FontName));
        font.setPointSize(pointSize);
        m_painter.setFont(font);
    }
    m_fontSize = pointSize;
}

QRect TRecordPainter::labelBox(int x, int y, int width, bool before) const
{
    if (!m_paper) // centred in a tall box, as the screen always wrote them
        return QRect(before ? x - 5 - width : x + 5, y - 500, width, 1000);
    // Paper boxes are one text line high and centred on y, so drawRecordLabel can test them
    // against each other for overlap.
    const int h = m_painter.fontMetrics().height();
    return QRect(before ? x - 5 - width : x + 5, y - h / 2, width, h);
}

int TRecordPainter::keycodeLeft(int x, int width, int L)
{
    const int left = x - 5 - width;
    // Once the curve begins right of the axis (x > L), the key code box is held at column 0 or
    // beyond. With x 40 and width 60 its left edge would be -25 and becomes 0. Left of the axis it
    // may run off the image.
    return x > L ? std::max(left, 0) : left;
}

void TRecordPainter::noteMarginLabel(const QRect &box, int flags, const QString &text, int L)
{
    // Only screen labels whose box starts left of the margin L are kept. The label's pen colour
    // and font are kept with it, so DrawMarginLabels can draw it again the same way.
    if (m_paper || box.left() >= L)
        return;
    m_context.MarginLabels.append({box, flags, text, m_painter.pen().color(), m_painter.font(), L});
}

void DrawMarginLabels(QImage &image, const TDrawContext &context)
{
    if (context.MarginLabels.isEmpty())
        return;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const TMarginLabel &label : context.MarginLabels) {
        // Each label is clipped to its own margin width, so only the part over the margin is drawn
        // again.
        painter.setClipRect(QRect(0, 0, label.margin, image.height()));
        painter.setFont(label.font);
        painter.setPen(label.color);
        painter.drawText(label.box, label.flags, label.text);
    }
}

void TRecordPainter::drawRecordLabel(QRect box, int flags, const QString &text, int top, int bottom)
{
    // Only paper keeps a list of taken boxes, the context's PaperLabels; without that list the
    // label is drawn where asked.
    QList<QRect> *taken = m_paper ? m_context.PaperLabels : nullptr;
    if (taken) {
        const auto clear = [taken](const QRect &r) {
            // A box counts as taken when it comes within one pixel of a box already placed.
            const QRect apart = r.adjusted(-1, -1, 1, 1);
            return std::none_of(taken->cbegin(), taken->cend(),
                                [&apart](const QRect &t) { return t.intersects(apart); });
        };
        if (!clear(box)) {
            // Up or down by a third of a line at a time, as far as three lines.
            const int step = std::max(1, box.height() / 3);
            bool placed = false;
            for (int dy = step; dy <= 3 * box.height() && !placed; dy += step) {
                for (const int sign : {-1, 1}) {
                    const QRect moved = box.translated(0, sign * dy);
                    if (moved.top() >= top && moved.bottom() <= bottom && clear(moved)) {
                        box = moved;
                        placed = true;
                        break;
                    }
                }
            }
        }
        // When no free place is found, the label stays where it was asked to go. Its box is noted
        // either way.
        taken->append(box);
    }
    m_painter.drawText(box, flags, text);
}

int TRecordPainter::labelFontSize() const
{
    return m_paper ? m_settings.PrintFontSize : m_settings.Draw_FontSize;
}

int TRecordPainter::textWidth(const QString &text) const
{
    return m_painter.fontMetrics().horizontalAdvance(text);
}

TRecordPainter::Colors TRecordPainter::colorsFor(const TRecord &record, int graphType) const
{
    // ApplyLightColor is a percentage held to 0..100. The light and sapwood shades lighten the
    // main colour again by a half and a third of it: 60 gives 30 and 20.
    const int percent = std::clamp(m_settings.ApplyLightColor, 0, 100);
    const TProject *project = m_context.Project;
    Colors c;
    const int base = GetRecordColor(project, &record, graphType);
    c.main = LightenColor(base, percent);
    c.light = LightenColor(c.main, percent / 2);
    c.sapwood = LightenColor(c.main, percent / 3);
    c.background = Globals().ProgramColors[ColorRole::Background];
    if (m_paper) {
        // The print window's own option: black curves with grey light parts.
        if (m_context.PrintBlackWhite) {
            c.main = wincolor::Black;
            c.light = wincolor::rgb(128, 128, 128);
        }
    } else if (m_settings.BlackWhite) {
        // Screen black and white draws the light parts black as well; paper keeps them grey.
        c.main = wincolor::Black;
        c.light = wincolor::Black;
    }
    return c;
}

bool TRecordPainter::Draw(TRecord &record, const TCoordinateSystem &cs, const TDisplaySettings &DS,
                          int YOff, bool SlowGo)
{
    // The vector state is cleared on every call, before any early return.
    clearVectorState();
    // A record without versions or rings, or a painter that is not active, draws nothing and gives
    // false.
    const TDendroData *d = record.versionCount() > 0 ? record.DData() : nullptr;
    if (!d || d->length() == 0 || !m_painter.isActive())
        return false;
    const int type = cs.graphType();
    if (m_paper && type > 2)
        return false; // skeleton and replication plots are screen tools
    const Colors c = colorsFor(record, type);
    // True comes back only from a YT or stacked curve; bars, skeleton and replication always give
    // false.
    switch (type) {
    case 0:
        return drawYT(record, *d, cs, DS, YOff, SlowGo || m_context.LastDrawSlow, c);
    case 1:
        return drawStacked(record, *d, cs, DS, YOff, c);
    case 2:
        drawBar(record, *d, cs, YOff, c);
        return false;
    case 3:
        drawSkeleton(record, *d, cs, c);
        return false;
    default:
        drawReplication(record, *d, cs, c);
        return false;
    }
}

int TRecordPainter::visibility(const TRecord &record, const TDendroData &d,
                               const TCoordinateSystem &cs, int xs, int xe) const
{
    const int W = m_width;
    const int L = cs.LeftMargin, R = cs.RightMargin;
    // -1 means the series ends left of the axis, the room of its date label and a 10-pixel gap
    // counted when the date is shown. 1 means it starts right of the drawing area, the room of its
    // key code counted likewise. 0 means some of it may show.
    if (cs.DisplayDate ? (xe + textWidth(QString::number(d.Date())) + 10 < L) : (xe < L))
        return -1;
    if (cs.DisplayKeycode ? (W - R < xs - textWidth(record.Keycode) - 10) : (W - R < xs))
        return 1;
    return 0;
}

void TRecordPainter::collectRun(int first, int last, const Style &style)
{
    if (!m_runs.empty()) {
        Run &run = m_runs.back();
        // A segment joins the last run when it starts at that run's last point and has the same
        // style, so segments 3-4 and 4-5 with one pen become the run 3..5.
        if (run.last == first && run.style == style) {
            run.last = last;
            return;
        }
    }
    m_runs.push_back({first, last, style});
}

void TRecordPainter::flushRuns()
{
    // Any nonzero AntiAliasing setting counts as on.
    const bool antialiased = m_settings.AntiAliasing != 0;
    for (const Run &run : m_runs) {
        const QPoint *pts = m_points.data() + run.first;
        const int count = run.last - run.first + 1;
        const Style &s = run.style;
        // Paper draws every run through the painter with a pen of its own: round caps for widths
        // above 1 and a dotted line for sapwood.
        if (m_paper) {
            QPen pen(QColor::fromRgb(s.color), s.width);
            pen.setCapStyle(s.width > 1 ? Qt::RoundCap : Qt::SquareCap);
            pen.setJoinStyle(Qt::RoundJoin);
            if (s.dashed)
                pen.setStyle(Qt::DotLine);
            m_painter.setRenderHint(QPainter::Antialiasing, antialiased);
            m_painter.setPen(pen);
            m_painter.drawPolyline(pts, count);
            continue;
        }
        // Only thin solid runs on a raster pane with an untransformed painter take the raster
        // path; the rest go through QPainter below.
        if (s.width == 1 && !s.dashed && m_raster.usable() && m_painter.transform().isIdentity()) {
            // Only curves whose points run left to right can be cut into strips.
            const bool leftToRight =
                m_pointsLeftToRight ||
                std::is_sorted(pts, pts + count,
                               [](const QPoint &a, const QPoint &b) { return a.x() < b.x(); });
            // The points are copied into the deferred buffer, because m_points is refilled for the
            // next record before finishCurves runs.
            if (m_deferCurves && count >= 2 && leftToRight) {
                m_deferredLines.push_back({m_deferredPoints.size(), count, s.color, antialiased});
                m_deferredPoints.insert(m_deferredPoints.end(), pts, pts + count);
                continue;
            }
            m_raster.drawPolyline(pts, count, s.color, antialiased);
            continue;
        }
        m_painter.setRenderHint(QPainter::Antialiasing, antialiased);
        if (s.dashed) {
            // Sapwood: 2 pixels of background between 4 pixels of the curve colour.
            m_painter.setPen(
                QPen(wincolor::toQColor(Globals().ProgramColors[ColorRole::Background]), 0));
            // The background-coloured pass blanks the curve first, so the gaps of the dash pattern
            // drawn over it show background.
            m_painter.drawPolyline(pts, count);
            QPen pen(QColor::fromRgb(s.color), 0);
            pen.setDashPattern({4, 2});
            pen.setDashOffset(4);
            m_painter.setPen(pen);
        } else {
            QPen pen(QColor::fromRgb(s.color), s.width > 1 ? s.width : 0);
            pen.setCapStyle(s.width > 1 ? Qt::RoundCap : Qt::SquareCap);
            pen.setJoinStyle(Qt::RoundJoin);
            m_painter.setPen(pen);
        }
        m_painter.drawPolyline(pts, count);
    }
    m_runs.clear();
}

void TRecordPainter::drawRingInfo(const QString &info, int x, int z, const TCoordinateSystem &cs,
                                  const QColor &main)
{
    if (cs.DisplayInfo) {
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(main);
        // The triangle points down at the ring: its tip is one pixel above it and its base 10
        // pixels up, and the info text starts just above the base.
        const QPointF tri[3] = {QPointF(x, z - 1), QPointF(x - 4, z - 10), QPointF(x + 4, z - 10)};
        m_painter.drawPolygon(tri, 3);
    }
    if (cs.DisplayInfoText) {
        m_painter.setPen(main);
        TextOutRotated(m_painter, x, z - 11, info, m_settings.RingInfoAngle);
    }
}

void TRecordPainter::drawEmphasis(const std::vector<QLineF> &lines, const QColor &main)
{
    if (lines.empty())
        return;
    // Weiser segments are drawn over the curve again, 3 pixels wide with round caps.
    QPen pen(main, 3);
    pen.setCapStyle(Qt::RoundCap);
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setPen(pen);
    m_painter.drawLines(lines.data(), int(lines.size()));
}

void TRecordPainter::drawRingMarks(const TDendroData &d, const TCoordinateSystem &cs,
                                   const TDisplaySettings &DS, int j, QPoint p, int missingY,
                                   bool pithFits, const Colors &c)
{
    // A ring has info only when its index lies within the Info list.
    const bool infos = (cs.DisplayInfo || cs.DisplayInfoText) && j < d.Info.size();
    const bool pith = j == 0 && cs.DisplayPith && d.Pith && pithFits;
    // Ring 0 never gets a valid-ring mark. drawValidRingMarks also checks the marker positions
    // against the series length.
    const bool validMark = j > 0 && (j == d.fFirstValidRing || j == d.fLastValidRing);
    if (!infos && !pith && !validMark && !DS.DisplayPoints)
        return; // the common case: a bare curve
    const QColor main = wincolor::toQColor(c.main);
    const bool missing = isMissingRing(d.Data.values()[size_t(j)]);
    if (infos && !d.Info.at(j).isEmpty()) {
        if (!m_paper) {
            // On the screen, a missing ring's info sits on missingY, the mean line the caller
            // passes, because the ring has no height of its own.
            drawRingInfo(d.Info.at(j), p.x(), missing ? missingY : p.y(), cs, main);
        } else if (cs.DisplayInfoText && !missing) {
            // Paper takes the text alone, just above the ring.
            m_painter.setPen(main);
            TextOutRotated(m_painter, p.x(), p.y() - 5, d.Info.at(j), m_settings.RingInfoAngle);
        }
    }
    if (pith) {
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        m_painter.setPen(linePen(main));
        m_painter.setBrush(wincolor::toQColor(c.light));
        m_painter.drawEllipse(QRectF(p.x() - 4, p.y() - 4, 8, 8));
    }
    if (validMark)
        drawValidRingMarks(d, j, p.x(), p.y(), main);
    // A missing ring has no height to mark.
    if (DS.DisplayPoints && !missing) {
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        m_painter.setPen(linePen(main));
        m_painter.setBrush(main);
        m_painter.drawEllipse(QRectF(p.x() - 2, p.y() - 2, 5, 5));
    }
}

void TRecordPainter::drawValidRingMarks(const TDendroData &d, int j, int x, int y,
                                        const QColor &main)
{
    const int n = d.length();
    const bool atFirst = d.fFirstValidRing > 0 && j == d.fFirstValidRing;
    // A last valid ring at n or beyond means the series is valid to its end, so no last mark is
    // drawn.
    const bool atLast = d.fLastValidRing > 0 && d.fLastValidRing < n && j == d.fLastValidRing;
    if (!atFirst && !atLast)
        return;
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    // Filled on the screen, outlined on paper.
    m_painter.setPen(m_paper ? linePen(main) : QPen(Qt::NoPen));
    m_painter.setBrush(m_paper ? QBrush(Qt::NoBrush) : QBrush(main));
    if (atFirst) {
        // The first mark points right at the ring from 6 pixels to its left, and the last mark
        // points left from 6 pixels to its right. Each is 8 pixels high.
        const QPointF tri[3] = {QPointF(x - 6, y - 4), QPointF(x - 6, y + 4), QPointF(x, y)};
        m_painter.drawPolygon(tri, 3);
    }
    if (atLast) {
        const QPointF tri[3] = {QPointF(x + 6, y - 4), QPointF(x + 6, y + 4), QPointF(x, y)};
        m_painter.drawPolygon(tri, 3);
    }
}

TRecordPainter::Style TRecordPainter::paperSegmentStyle(const TDendroData &d,
                                                        const TCoordinateSystem &cs, int j,
                                                        const Colors &c) const
{
    const int n = d.length();
    // A segment is light when it ends at or before the first valid ring or after the last one.
    // With first valid ring 3, the segments ending at rings 1..3 are light.
    const bool isLight = (d.fFirstValidRing > 0 && j <= d.fFirstValidRing) ||
                         (d.fLastValidRing > 0 && d.fLastValidRing < n && j > d.fLastValidRing);
    Style style;
    style.color = wincolor::toQColor(isLight ? c.light : c.main).rgb();
    // A segment is 3 pixels wide where its ring's Weiser value passes WeiserMinimalPercentage and
    // the coordinate system shows Weiser emphasis.
    style.width =
        cs.DisplayWeiser && ringWeiser(d, j) > m_settings.WeiserMinimalPercentage ? 3 : 1;
    // The sapwood shows on paper whether or not the screen shows it.
    style.dashed = d.SapWood > 0 && j >= n - d.SapWood;
    return style;
}

bool TRecordPainter::drawYT(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs,
                            const TDisplaySettings &DS, int YOff, bool plain, const Colors &c)
{
    const int W = m_width, H = m_height;
    const int L = cs.LeftMargin, R = cs.RightMargin;
    const int n = d.length();
    // The screen moves a curve by its own vertical shift, paper by the caller's offset.
    const int VS = m_paper ? YOff : d.VerticalShift;
    const std::vector<double> &data = d.Data.values();
    const QColor main = wincolor::toQColor(c.main), light = wincolor::toQColor(c.light);

    setLabelFont(labelFontSize());
    // xe is the column after the last ring (Offset + n), so the series covers xs..xe.
    const int xs = cs.xOffset(d.Offset);
    const int xe = cs.xOffset(d.Offset + n);
    // A series wholly left or right of the drawing area draws nothing and gives false.
    if (visibility(record, d, cs, xs, xe) != 0)
        return false;

    QRect &bounds = record.BoundsRect[0];
    // The bounds begin at the axis when the series starts left of it and stop at the right margin.
    // Vertically they run from MaxVal at the top to MinVal, moved by VS.
    setBounds(bounds, xs <= L ? L : xs, cs.yOffset(d.MaxVal, H) + VS, std::min(xe, W - R),
              cs.yOffset(d.MinVal, H) + VS);

    // On the screen only, the dragged ring range gets a faint cyan box reaching 20 pixels beyond
    // the curve's extremes.
    if (!m_paper && record.FirstDraggedRing >= 0 && record.LastDraggedRing >= 0) {
        const int x1 = cs.xOffset(d.Offset + record.FirstDraggedRing);
        const int x2 = cs.xOffset(d.Offset + record.LastDraggedRing);
        const QRect span =
            edgeRect(x1, cs.yOffset(d.MaxVal, H) + VS - 20, x2, cs.yOffset(d.MinVal, H) + VS + 20);
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.fillRect(span, QColor(0, 255, 255, 16));
        m_painter.setPen(QPen(Qt::black, 0));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(span);
    }

    m_points.resize(size_t(n));
    // MapRings fills one point per ring, shifted down by VS.
    cs.MapRings(d.Offset, data.data(), n, H, VS, m_points.data());
    // Years map to columns that never decrease while the zoom is not negative.
    m_pointsLeftToRight = cs.xMul() >= 0;

    // The curve: runs of rings that share one pen become one polyline each.
    const bool lightBefore = d.fFirstValidRing > 0;
    const bool lightAfter = d.fLastValidRing > 0 && d.fLastValidRing < n;
    const bool sapwood = cs.DisplaySapwood && d.SapWood > 0;
    const double weiserLimit = m_settings.WeiserMinimalPercentage;
    std::vector<QLineF> weiser;
    m_runs.clear();
    const QRgb mainRgb = main.rgb();
    const QRgb lightRgb = light.rgb();
    // Paper builds its runs from segments: each segment, from ring j-1 to ring j, takes its own
    // style, and a segment is left out where either end is a missing ring.
    if (m_paper) {
        // Paper leaves out the rings left of the axis and stops at the right edge.
        for (int j = 1; j < n; ++j) {
            const int x = m_points[size_t(j)].x();
            if (x < L)
                continue;
            if (x > W)
                break;
            if (!isMissingRing(data[size_t(j)]) && !isMissingRing(data[size_t(j - 1)]))
                collectRun(j - 1, j, paperSegmentStyle(d, cs, j, c));
        }
    } else if (!plain && !cs.DisplayWeiser && !sapwood) {
        // The common curve: one pen throughout, broken only by missing rings.
        Style style;
        style.color = mainRgb;
        int start = -1;
        // Each stretch of present rings becomes one run. A single ring between two missing ones
        // has no segment and gives none: with ring 4 missing, rings 0..3 and 5..n-1 become two
        // runs.
        for (int j = 0; j < n; ++j) {
            if (isMissingRing(data[size_t(j)])) {
                if (start >= 0 && j - 1 > start)
                    m_runs.push_back({start, j - 1, style});
                start = -1;
            } else if (start < 0) {
                start = j;
            }
        }
        if (start >= 0 && n - 1 > start)
            m_runs.push_back({start, n - 1, style});
    } else {
        for (int j = 1; j < n; ++j) {
            if (isMissingRing(data[size_t(j)]) || isMissingRing(data[size_t(j - 1)]))
                continue;
            const bool emphasis = cs.DisplayWeiser && ringWeiser(d, j) > weiserLimit;
            Style style;
            // The plain path, taken for SlowGo or the context's LastDrawSlow, keeps the light
            // colour of the invalid ends and draws Weiser emphasis as separate lines afterwards
            // instead of widening the pen.
            if (plain) {
                const bool isLight =
                    (lightBefore && j <= d.fFirstValidRing) || (lightAfter && j > d.fLastValidRing);
                style.color = isLight ? lightRgb : mainRgb;
                if (emphasis)
                    weiser.emplace_back(QPointF(m_points[size_t(j)]),
                                        QPointF(m_points[size_t(j - 1)]));
            } else {
                style.color = mainRgb;
                style.width = emphasis ? 3 : 1;
                // Screen sapwood is dashed over the last SapWood rings. With n 50 and SapWood 10,
                // the segments ending at rings 40..49 are dashed.
                style.dashed = sapwood && j >= n - d.SapWood;
            }
            collectRun(j - 1, j, style);
        }
    }
    flushRuns();
    m_pointsLeftToRight = false;
    drawEmphasis(weiser, main);

    // Marks and labels; a bare curve has none between its first and last ring.
    const int meanY = cs.yOffset(d.MeanValue, H) + VS;
    const bool ringMarks = cs.DisplayInfo || cs.DisplayInfoText || (cs.DisplayPith && d.Pith) ||
                           d.fFirstValidRing > 0 || d.fLastValidRing > 0 || DS.DisplayPoints;
    for (int j = 0; j < n; ++j) {
        // Without any marks, the loop visits only ring 0 and ring n-1, for the key code and the
        // date.
        if (!ringMarks && j > 0 && j < n - 1)
            j = n - 1;
        const int x = int(m_points[size_t(j)].x());
        const int y = int(m_points[size_t(j)].y());
        if (j == 0 && cs.DisplayKeycode && x > L) {
            const int w = textWidth(record.Keycode);
            m_painter.setPen(main);
            QRect box = labelBox(x, y, w, true);
            box.moveLeft(keycodeLeft(x, w, L));
            drawRecordLabel(box, Qt::AlignRight | Qt::AlignVCenter, record.Keycode,
                            cs.TopMargin, H - cs.BottomMargin);
            noteMarginLabel(box, Qt::AlignRight | Qt::AlignVCenter, record.Keycode, L);
            // The bounds widen left to the key code box, and on the right to the end of the date
            // text.
            bounds.setLeft(box.left());
        }
        if (j == n - 1 && cs.DisplayDate && x + 5 < W - R) {
            const QString text = QString::number(d.Date()) + QLatin1Char(' ') + record.Waldkante;
            const int w = textWidth(text);
            m_painter.setPen(main);
            drawRecordLabel(labelBox(x, y, w + 1, false), Qt::AlignLeft | Qt::AlignVCenter, text,
                            cs.TopMargin, H - cs.BottomMargin);
            bounds.setRight(x + w);
        }
        drawRingMarks(d, cs, DS, j, QPoint(x, y), meanY, true, c);
    }

    // The mean line needs at least two rings and starts no further left than the axis.
    if (cs.DisplayMeanLine && n > 1) {
        const int x1 = std::max(int(m_points.front().x()), L);
        const int x2 = int(m_points.back().x());
        if (x1 < W - R) {
            m_painter.setRenderHint(QPainter::Antialiasing, true);
            m_painter.setPen(m_paper ? linePen(light) : QPen(wincolor::toQColor(c.main, 50), 0));
            m_painter.drawLine(x1, meanY, x2, meanY);
        }
    }
    // A single ring counts as not drawn.
    return n > 1;
}

bool TRecordPainter::drawStacked(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs,
                                 const TDisplaySettings &DS, int YOff, const Colors &c)
{
    const double mean = d.MeanValue;
    // Values are normalised to ten times their ratio to the mean, so a value of 1.5 with mean 1.0
    // becomes 15. A zero or non-finite mean leaves nothing to draw.
    if (!finiteNonZero(mean))
        return false;
    const int W = m_width, H = m_height;
    const int L = cs.LeftMargin, T = cs.TopMargin;
    const int n = d.length();
    const std::vector<double> &data = d.Data.values();
    const QColor main = wincolor::toQColor(c.main);
    auto norm = [mean](double v) { return v / mean * 10; };

    // The screen keeps headroom above the first row and lets each record shift its row;
    // paper starts right at the top.
    if (YOff == 0)
        m_context.StackBase = cs.StackOffset(norm(d.MaxVal) + (m_paper ? 0 : 150));
    // Each row sits StackSpace + 1 pixels per step of YOff below the first, scrolled by YPos. m is
    // the row's mean line, where the normalised value is 10, and it is kept on the record as
    // MVPosition.
    const int rb = (m_paper ? 0 : d.VerticalShiftStacked) + (cs.StackSpace + 1) * YOff + T -
                   cs.YPos - m_context.StackBase;
    const int m = cs.StackOffset(10) + rb;
    record.MVPosition = m;
    const int yMin = cs.StackOffset(norm(d.MinVal)) + rb;
    const int yMax = cs.StackOffset(norm(d.MaxVal)) + rb;
    // A row whose extremes would leave the pane is not drawn at all.
    if (yMin < 0 || yMax > H)
        return false;

    setLabelFont(labelFontSize());
    const int xs = cs.xOffset(d.Offset);
    const int xe = cs.xOffset(d.Offset + n);
    QRect &bounds = record.BoundsRect[1];
    bounds.setLeft(xs);
    bounds.setRight(xe);
    const int side = visibility(record, d, cs, xs, xe);
    if (side != 0) {
        // On the screen, an off-side row leaves the height of its mean line in the left or right
        // marker list, for the missing-row markers.
        if (!m_paper && m_settings.Ext_DrawMissingMarker)
            (side < 0 ? m_context.LeftMarkerList : m_context.RightMarkerList).append(m);
        return false;
    }

    m_points.resize(size_t(n));
    int top = INT_MAX, bottom = INT_MIN;
    for (int j = 0; j < n; ++j) {
        const int y = cs.StackOffset(norm(data[size_t(j)])) + rb;
        m_points[size_t(j)] = QPoint(cs.xOffset(d.Offset + j), y);
        if (!isMissingRing(data[size_t(j)])) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Only present rings count toward the vertical bounds. With none, the bounds keep their
    // earlier top and bottom.
    if (top <= bottom) {
        bounds.setTop(top);
        bounds.setBottom(bottom);
    }

    if (cs.DisplayMinima) {
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        // Paper outlines the areas and fills them opaque.
        m_painter.setPen(m_paper ? linePen(main) : QPen(Qt::NoPen));
        m_painter.setBrush(wincolor::toQColor(
            c.light, !m_paper && m_settings.MinimaTransparency ? 150 : 255));
        // The areas between the curve and the row's mean line below it are filled in the light
        // colour, translucent on the screen when MinimaTransparency is set.
        for (const QPolygonF &poly : BelowMeanPolygons(m_points, data, n, mean, m))
            m_painter.drawPolygon(poly, Qt::WindingFill);
    }

    bool drawn = false;
    const double weiserLimit = m_settings.WeiserMinimalPercentage;
    std::vector<QLineF> weiser;
    m_runs.clear();
    int firstDrawn = -1, lastDrawn = -1;
    for (int j = 1; j < n; ++j) {
        if (isMissingRing(data[size_t(j)]) || isMissingRing(data[size_t(j - 1)]))
            continue;
        if (m_paper) {
            // Paper leaves out the segments that end past the right edge, but they still count
            // toward the mean line's first and last drawn rings.
            if (m_points[size_t(j)].x() <= W)
                collectRun(j - 1, j, paperSegmentStyle(d, cs, j, c));
        } else {
            collectRun(j - 1, j, Style{main.rgb(), 1, false});
            if (cs.DisplayWeiser && ringWeiser(d, j) > weiserLimit)
                weiser.emplace_back(QPointF(m_points[size_t(j)]),
                                    QPointF(m_points[size_t(j - 1)]));
        }
        if (firstDrawn < 0)
            firstDrawn = j - 1;
        lastDrawn = j;
        drawn = true;
    }
    flushRuns();
    m_pointsLeftToRight = false;
    drawEmphasis(weiser, main);

    for (int j = 0; j < n; ++j) {
        const int x = int(m_points[size_t(j)].x());
        const int y = int(m_points[size_t(j)].y());
        if (j == 0 && cs.DisplayKeycode) {
            const int w = textWidth(record.Keycode);
            m_painter.setPen(main);
            QRect box = labelBox(x, m, w, true);
            box.moveLeft(keycodeLeft(x, w, cs.LeftMargin));
            // Stacked labels may move over the whole height 0..H, not only between the margins.
            drawRecordLabel(box, Qt::AlignRight | Qt::AlignVCenter, record.Keycode, 0, H);
            // A row that begins left of the margin keeps its key code out of sight there.
            if (x > cs.LeftMargin)
                noteMarginLabel(box, Qt::AlignRight | Qt::AlignVCenter, record.Keycode,
                                cs.LeftMargin);
            // Stacked bounds grow by the label's width beyond the series' own ends.
            bounds.setLeft(bounds.left() - w);
        }
        if (j == n - 1 && cs.DisplayDate) {
            const QString text = QString::number(d.Date()) + QLatin1Char(' ') + record.Waldkante;
            const int w = textWidth(text);
            m_painter.setPen(main);
            drawRecordLabel(labelBox(x, m, w + 1, false), Qt::AlignLeft | Qt::AlignVCenter, text, 0,
                            H);
            bounds.setRight(bounds.right() + w);
        }
        // The pith circle is drawn only when the point lies more than 4 pixels inside the pane's
        // top and bottom, so it is not cut off at an edge.
        drawRingMarks(d, cs, DS, j, QPoint(x, y), m, y > 4 && y < H - 4, c);
    }

    if (cs.DisplayMeanLine && drawn) {
        // The mean line runs from the first drawn ring, no further left than the axis, to the last
        // drawn ring, in a shade of the main colour lightened on paper.
        const int x1 = std::max(int(m_points[size_t(firstDrawn)].x()), L);
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        m_painter.setPen(m_paper ? linePen(wincolor::toQColor(LightenColor(c.main, 40)))
                                 : QPen(wincolor::toQColor(c.main, 40), 0));
        m_painter.drawLine(x1, m, int(m_points[size_t(lastDrawn)].x()), m);
    }
    if (m_paper)
        return drawn; // the rest marks what the user does on the screen

    if (record.FirstDraggedRing >= 0 && record.LastDraggedRing >= 0) {
        const QRect span = edgeRect(cs.xOffset(d.Offset + record.FirstDraggedRing), yMax,
                                    cs.xOffset(d.Offset + record.LastDraggedRing), yMin);
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        // The dragged ring range is boxed between the row's extremes, on the screen only.
        m_painter.fillRect(span, QColor(0, 102, 255, 30));
        m_painter.setPen(QPen(Qt::black, 2));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(span);
    }

    // A selected row gets a band StackSpace high in the light colour, centred on its mean line
    // across the pane.
    if (m_settings.AlternateSelection_Stack && record.Selected) {
        const int half = cs.StackSpace / 2;
        m_painter.fillRect(edgeRect(0, m - half - 1, W, m + half), wincolor::toQColor(c.light, 40));
    }
    return drawn;
}
