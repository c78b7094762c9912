/*
 * Draws what lies under a pane's records and computes skeleton bar lengths, all from a record's
 * active version (DData) and the coordinate system's mapping from year to pixel. Helpers turn a
 * version into its covered internal years and its non-missing value per year. The screen and print
 * Gleichlauf forms share one routine. Painting functions save and restore the painter and turn
 * antialiasing off.
 */
#include "model/graphbackground.h"

#include "base/geometry.h"
#include "base/numeric.h"
#include "model/coordinatesystem.h"
#include "model/dendrodata.h"
#include "model/displaysettings.h"
#include "model/drawsettings.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/wincolor.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

int ringWeiser(const TDendroData &d, int ring)
{
    const auto &w = d.Weiser.values();
    return ring >= 0 && size_t(ring) < w.size() ? w[size_t(ring)] : 0;
}

namespace {

int boundedRound(double v, int limit)
{
    // Infinity maps to limit, while minus infinity and NaN map to 0 because NaN > 0 is false.
    // Finite values are clamped to ±limit before rounding half to even, so the int conversion
    // stays in range.
    if (!std::isfinite(v))
        return v > 0 ? limit : 0;
    return int(roundHalfEven(std::clamp(v, -double(limit), double(limit))));
}

// The years a version covers, moved in by its valid-ring markers when it uses them:
// first internal year and the year after the last.
std::pair<int, int> coveredYears(const TDendroData &d)
{
    const int n = d.length();
    int first = 0, last = n - 1;
    if (d.UseMarker) {
        if (d.fFirstValidRing > 0 && d.fFirstValidRing < n)
            first = d.fFirstValidRing;
        if (d.fLastValidRing > 0 && d.fLastValidRing < n)
            last = d.fLastValidRing;
    }
    // The end is one past the last covered year. Markers at 0 or at or beyond length() are
    // ignored.
    return {d.Offset + first, d.Offset + last + 1};
}

std::optional<double> valueAt(const TDendroData &d, int year)
{
    const int i = year - d.Offset;
    if (i < 0 || i >= d.length())
        return std::nullopt;
    const double v = d.Data.values()[size_t(i)];
    if (isMissingRing(v))
        return std::nullopt;
    return v;
}

void drawGleichlauf(const TRecord *ref, const TRecord *sam, QPainter &painter, int width,
                    int height, const TCoordinateSystem &cs, bool printing)
{
    if (!ref || !sam || ref->versionCount() == 0 || sam->versionCount() == 0)
        return;
    const TDendroData &r = *ref->DData();
    const TDendroData &s = *sam->DData();
    const auto [rFirst, rEnd] = coveredYears(r);
    const auto [sFirst, sEnd] = coveredYears(s);
    const int first = std::max(rFirst, sFirst);
    const int end = std::min(rEnd, sEnd);
    if (end - first < 2)
        return;
    const QColor color = wincolor::toQColor(Globals().ProgramColors[ColorRole::GleichlaufBars]);
    const int L = cs.LeftMargin, R = cs.RightMargin, T = cs.TopMargin, B = cs.BottomMargin;
    const int bottom = printing ? height - B - 1 : height - B;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int a = first; a <= end - 2; ++a) {
        const int x1 = cs.xOffset(a);
        const int x2 = cs.xOffset(a + 1);
        // Columns run left to right, so the first one to pass the right margin ends the loop;
        // columns that begin left of the left margin are skipped.
        if (x2 > width - R)
            break;
        if (x1 < L)
            continue;
        const auto s0 = valueAt(s, a), s1 = valueAt(s, a + 1);
        const auto r0 = valueAt(r, a), r1 = valueAt(r, a + 1);
        // A missing ring at either end of the step, in either series, leaves that year without a
        // column.
        if (!s0 || !s1 || !r0 || !r1)
            continue;
        const double ds = *s1 - *s0, dr = *r1 - *r0;
        // A column is drawn when both series rise, when both fall, or when the sample stays level,
        // whatever the reference does.
        if (!((ds > 0 && dr > 0) || (ds < 0 && dr < 0) || ds == 0))
            continue;
        const QRect column(QPoint(x1, T), QPoint(x2 - 1, bottom - 1));
        if (printing) {
            painter.setPen(QPen(color, 1));
            painter.setBrush(color);
            // The rectangle is shrunk by one pixel so that its one-pixel outline covers the same
            // pixels as the screen's fill.
            painter.drawRect(column.adjusted(0, 0, -1, -1));
        } else {
            painter.fillRect(column, color);
        }
    }
    painter.restore();
}

} // namespace

int SkeletonBarLength(const TRecord &record, int ring, int maxLength, const TDrawSettings &settings)
{
    if (maxLength <= 0 || record.versionCount() == 0)
        return 0;
    const TDendroData &d = *record.DData();
    const int n = d.length();
    if (ring < 0 || ring >= n)
        return 0;
    const std::vector<double> &v = d.Data.values();
    if (isMissingRing(v[size_t(ring)]))
        return 0;
    if (settings.SkeletonType == 1) {
        // Type 1 marks only local minima, by how sharply the ring dips below its two neighbours,
        // relative to the standard deviation times the second threshold.
        const double t = std::max(1, settings.SkeletonThreshold2);
        if (ring < 1 || ring > n - 2)
            return 0;
        const double here = v[size_t(ring)];
        if (!(here < v[size_t(ring - 1)] && here < v[size_t(ring + 1)]))
            return 0;
        const double dd = v[size_t(ring - 1)] + v[size_t(ring + 1)] - 2 * here;
        const double scale = double(d.StdDev) * t;
        if (!(scale * maxLength != 0) || !std::isfinite(scale))
            return 0;
        // Ten times the rounded value can pass the int range: stay below it.
        long long len = 10LL * boundedRound(dd / scale * maxLength, 100000000);
        // With maxLength 50 and a rounded 12, the 120 is halved to 60 and then to 30.
        while (len >= maxLength)
            len /= 2;
        return int(std::max(0LL, len));
    }
    // Otherwise the bar grows as the ring falls below u, a limit just under the mean set by the
    // first threshold and the minimum. With mean 1, MinVal 0.25 and threshold 75, u = 1 - 0.75/76
    // ≈ 0.990, and a ring of 0.5 with maxLength 40 gets 20 pixels.
    const double t = std::max(1, settings.SkeletonThreshold1) + 1;
    const double m = d.MeanValue;
    if (!std::isfinite(m) || m == 0)
        return 0;
    const double r = v[size_t(ring)] / m;
    const double u = 1 - (1 - d.MinVal / m) / t;
    if (r > u || u == 0)
        return 0;
    return std::clamp(boundedRound((1 - r / u) * maxLength, maxLength), 0, maxLength);
}

void DrawSkeletonGrid(QPainter &painter, int width, int height, const TCoordinateSystem &cs)
{
    const int L = cs.LeftMargin, R = cs.RightMargin, T = cs.TopMargin, B = cs.BottomMargin;
    const QColor grey(127, 127, 127), silver(192, 192, 192);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Every tenth line counted from the left margin is the darker one, as on paper.
    for (int x = L; x < width - R; x += 10) {
        painter.setPen(QPen((x - L) % 100 == 0 ? grey : silver, 0));
        painter.drawLine(x, T, x, height - B);
    }
    const int middle = height / 2;
    // Horizontal lines go out from the middle row both ways, mirrored at height - y, and every
    // hundredth pixel from the middle is darker; the middle line stays light.
    for (int y = middle; y < height - T; y += 10) {
        const int distance = y - middle;
        painter.setPen(QPen(distance > 0 && distance % 100 == 0 ? grey : silver, 0));
        painter.drawLine(L, y, width - R, y);
        painter.drawLine(L, height - y, width - R, height - y);
    }
    painter.restore();
}

void DrawGleichlaufBars(const TProject *project, QPainter &painter, int width, int height,
                        const TCoordinateSystem &cs, const TDisplaySettings & /*DS*/)
{
    if (project)
        drawGleichlauf(project->Reference, project->Sample, painter, width, height, cs, false);
}

void DrawGleichlaufBarsCanvas(const TRecord *reference, const TRecord *sample, QPainter &painter,
                              int width, int height, const TCoordinateSystem &cs)
{
    drawGleichlauf(reference, sample, painter, width, height, cs, true);
}

void DrawInvalidBarSpans(QPainter &painter, const TDendroData &d, const TCoordinateSystem &cs,
                         int top, int bottom, const QColor &outline, const QColor &background,
                         int penWidth)
{
    const int n = d.length();
    auto emptyBox = [&](int x1, int x2) {
        // The box ends one pixel before x2, and its outline is drawn one pixel smaller so that it
        // covers the filled box.
        const QRect box(QPoint(x1, top), QPoint(x2 - 1, bottom - 1));
        painter.fillRect(box, background);
        painter.setPen(QPen(outline, penWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    };
    // Drawn from the markers whether or not UseMarker is on. The leading box spans ring 0 to the
    // first valid ring, and the trailing box spans the last valid ring to the final ring.
    if (d.fFirstValidRing > 0 && d.fFirstValidRing < n)
        emptyBox(cs.xOffset(d.Offset), cs.xOffset(d.Offset + d.fFirstValidRing));
    if (d.fLastValidRing > 0 && d.fLastValidRing < n)
        emptyBox(cs.xOffset(d.Offset + d.fLastValidRing), cs.xOffset(d.Offset + n - 1));
}

QList<QPolygonF> BelowMeanPolygons(const std::vector<QPoint> &points,
                                   const std::vector<double> &data, int n, double mean, int meanY)
{
    QList<QPolygonF> out;
    const auto below = [&](int j) {
        // A missing ring never counts as below, so it ends a stretch; neither does a value equal
        // to the mean.
        return !isMissingRing(data[size_t(j)]) && data[size_t(j)] < mean;
    };
    const auto crossing = [&](int a, int b) {
        // Where segment a-b meets the mean row, found by intersecting it with the horizontal line
        // at meanY between the same two x positions.
        const TPointF32 p =
            LineIntersection({float(points[size_t(a)].x()), float(points[size_t(a)].y())},
                             {float(points[size_t(b)].x()), float(points[size_t(b)].y())},
                             {float(points[size_t(a)].x()), float(meanY)},
                             {float(points[size_t(b)].x()), float(meanY)});
        return QPointF(p.x, p.y);
    };
    for (int j = 0; j < n;) {
        if (!below(j)) {
            ++j;
            continue;
        }
        const int first = j;
        while (j < n && below(j))
            ++j;
        const int last = j - 1;
        QPolygonF poly;
        // Data 3, 1, 1, 4 with mean 2 give one polygon: from the crossing between rings 0 and 1,
        // through rings 1 and 2, to the crossing between rings 2 and 3. At the series start, or
        // after a missing ring, the polygon drops straight down at the point's x instead.
        if (first > 0 && !isMissingRing(data[size_t(first - 1)]))
            poly << crossing(first - 1, first);
        else
            poly << QPointF(points[size_t(first)].x(), meanY);
        for (int k = first; k <= last; ++k)
            poly << QPointF(points[size_t(k)]);
        if (last < n - 1 && !isMissingRing(data[size_t(last + 1)]))
            poly << crossing(last, last + 1);
        else
            poly << QPointF(points[size_t(last)].x(), meanY);
        out.append(poly);
    }
    return out;
}
