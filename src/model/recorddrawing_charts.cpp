// The bar graph, the skeleton plot and the replication plot of TRecordPainter.
#include "base/geometry.h"
#include "model/coordinatesystem.h"
#include "model/dendrodata.h"
#include "model/drawcontext.h"
#include "model/drawsettings.h"
#include "model/graphbackground.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recorddrawing.h"
#include "model/wincolor.h"

#include <QImage>

#include <algorithm>

namespace {

// Internal year of the last ring.
int lastYear(const TDendroData &d)
{
    // Year of the last ring is Offset plus the ring count minus one; for example, Offset 100 with
    // 50 rings gives 149, and an empty series gives Offset - 1.
    return d.Offset + d.length() - 1;
}

} // namespace

// Draws one record as a horizontal bar in row YOff. The hit box BoundsRect[2] is set before any
// early return, so it holds even for rows that are not drawn. The function then leaves for rows
// outside the view, or for bars wholly beyond a margin (optionally queuing a missing marker).
// Otherwise it paints the bar, pith, sapwood, invalid spans, dragged-ring frame, labels and
// selection tint, in that order.
void TRecordPainter::drawBar(TRecord &record, const TDendroData &d, const TCoordinateSystem &cs,
                             int YOff, const Colors &c)
{
    const int W = m_width, H = m_height;
    const int L = cs.LeftMargin, R = cs.RightMargin, T = cs.TopMargin, B = cs.BottomMargin;
    const int n = d.length();
    // The bar height comes from the ordinate zoom; a negative one draws nothing.
    const int YM = std::max(0, cs.yMul());
    const QColor main = wincolor::toQColor(c.main);

    const int xs = cs.xOffset(d.Offset);
    const int xe = cs.xOffset(lastYear(d));
    const int xsap = cs.xOffset(lastYear(d) - std::max(0, d.SapWood));
    // Each row takes YM plus StackSpace pixels and is shifted by the scroll YPos and 10 px. For
    // example, T 20, YOff 3, YM 12, StackSpace 4 and YPos 0 give a top of 20 + 48 + 10 = 78 and a
    // bottom of 89.
    const int t = T + YOff * (YM + cs.StackSpace) - cs.YPos + 10;
    const int bottom = t + YM - 1;
    QRect &bounds = record.BoundsRect[2];
    // Paper cuts the hit box at the right margin and prints whole rows only.
    bounds.setCoords(xs, t, m_paper ? std::min(xe, W - R) : xe, bottom);
    // On paper a row is skipped if it starts above the page or reaches into twice the bottom
    // margin; on screen a row is kept while its top lies between -100 and the height.
    if (m_paper ? (t < 0 || bottom > H - 2 * B) : (t < -100 || t > H))
        return;

    // Labels are drawn only on bars at least 5 px high; with BarGraphAdjustFontSize set, the font
    // size then follows the bar as YM - 2.
    const bool labels = YM >= 5;
    setLabelFont(labels && m_settings.BarGraphAdjustFontSize ? YM - 2 : labelFontSize());
    const QString endText = QString::number(d.Date()) + QLatin1Char(' ') + record.Waldkante;
    if (m_paper) {
        // Nothing to mark beyond the visible years on paper.
    } else if (W + (cs.DisplayKeycode ? textWidth(record.Keycode) : 0) - R < xs) {
        if (m_settings.Bar_DrawMissingMarker)
            m_context.RightMarkerList.append(t);
        return;
    }
    // Mirror case: the bar, together with its date label and 8 px gap, ends before the left
    // margin, so its row top goes to LeftMarkerList.
    if (xe + (cs.DisplayDate ? textWidth(endText) + 8 : 0) < L) {
        if (m_settings.Bar_DrawMissingMarker)
            m_context.LeftMarkerList.append(t);
        return;
    }

    m_painter.setRenderHint(QPainter::Antialiasing, false);
    // Transparency applies on screen only: alpha 120 when Bar_DrawTransparent is set, fully opaque
    // otherwise.
    const int alpha = !m_paper && m_settings.Bar_DrawTransparent ? 120 : 255;
    // The main colour fills the whole bar, then the light colour fills it inset by 1 px, which
    // leaves a 1 px border.
    const QRect bar(QPoint(xs, t), QPoint(xe - 1, bottom - 1));
    m_painter.fillRect(bar, wincolor::toQColor(c.main, alpha));
    m_painter.fillRect(bar.adjusted(1, 1, -1, -1), wincolor::toQColor(c.light, alpha));

    // The pith circle, about YM across at the bar's start, is drawn only when the bar lies fully
    // within 0..H and starts right of x 0.
    if (cs.DisplayPith && d.Pith && t >= 0 && bottom <= H && xs > 0) {
        m_painter.setPen(linePen(main));
        m_painter.setBrush(main);
        m_painter.drawEllipse(QRect(QPoint(xs + 1, t + 1), QPoint(xs + YM - 1, bottom - 2)));
    }
    if (cs.DisplaySapwood && d.SapWood > 0)
        m_painter.fillRect(QRect(QPoint(xsap, t + 1), QPoint(xe - 2, t + YM - 3)),
                           wincolor::toQColor(m_paper ? c.main : c.sapwood));

    DrawInvalidBarSpans(m_painter, d, cs, t, bottom, main, wincolor::toQColor(c.background),
                        linePen(main).width());

    // The dragged span appears on screen only, when both ring indices are 0 or more. It reaches
    // from 3 px above the bar to its bottom, with a faint cyan fill and a 2 px black frame.
    if (!m_paper && record.FirstDraggedRing >= 0 && record.LastDraggedRing >= 0) {
        const QRect span(QPoint(cs.xOffset(d.Offset + record.FirstDraggedRing), t - 3),
                         QPoint(cs.xOffset(d.Offset + record.LastDraggedRing) - 1, t + YM));
        m_painter.fillRect(span, QColor(0, 255, 255, 16));
        m_painter.setPen(QPen(Qt::black, 2));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(span);
    }

    if (labels) {
        m_painter.setPen(main);
        // The labels stand a little higher on the screen.
        const int textTop = m_paper ? t : t - 5;
        if (cs.DisplayKeycode && xs > L) {
            const int w = textWidth(record.Keycode);
            // The text box is w wide and 1000 tall, so the key code is never clipped vertically;
            // the hit box is widened left by the same w.
            const QRect box(keycodeLeft(xs, w, L), textTop, w, 1000);
            m_painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, record.Keycode);
            noteMarginLabel(box, Qt::AlignLeft | Qt::AlignTop, record.Keycode, L);
            bounds.setLeft(bounds.left() - w);
        }
        if (cs.DisplayDate && xe < W - R) {
            const int w = textWidth(endText);
            m_painter.drawText(QRect(xe + 5, textTop, w + 1, 1000), Qt::AlignLeft | Qt::AlignTop,
                               endText);
            // On paper the widened right edge is clipped at the right margin again.
            bounds.setRight(m_paper ? std::min(bounds.right() + w, W - R) : bounds.right() + w);
        }
        if (cs.DisplayInfo || cs.DisplayInfoText) {
            // The loop is bounded by both the ring count and the Info list, so a shorter Info list
            // is fine.
            for (int j = 0; j < n && j < d.Info.size(); ++j) {
                if (d.Info.at(j).isEmpty())
                    continue;
                const int x = cs.xOffset(d.Offset + j);
                if (m_paper) {
                    // Paper takes the texts alone.
                    if (cs.DisplayInfoText) {
                        m_painter.setPen(main);
                        TextOutRotated(m_painter, x, t, d.Info.at(j), m_settings.RingInfoAngle);
                    }
                    continue;
                }
                if (cs.DisplayInfo) {
                    m_painter.setPen(Qt::NoPen);
                    m_painter.setBrush(main);
                    // Downward triangle with its apex at the bar bottom and an 8 px base along the
                    // bar top, centred on the ring's x.
                    const QPointF tri[3] = {QPointF(x, bottom), QPointF(x - 4, t),
                                            QPointF(x + 4, t)};
                    m_painter.drawPolygon(tri, 3);
                }
                if (cs.DisplayInfoText) {
                    m_painter.setPen(main);
                    TextOutRotated(m_painter, x, t - 1, d.Info.at(j), m_settings.RingInfoAngle);
                }
            }
        }
    }

    // Alternate selection lays a faint light-colour band across the full width of the row.
    if (!m_paper && m_settings.AlternateSelection_Bar && record.Selected)
        m_painter.fillRect(QRect(QPoint(0, t - 1), QPoint(W - 1, bottom - 1)),
                           wincolor::toQColor(c.light, 40));
}

// Draws skeleton-plot bars only for the project's Sample or Reference record. Sample bars grow up
// from the vertical middle of the view and reference bars grow down from it, so the two face each
// other. Each bar's length comes from SkeletonBarLength, and a length of 0 or less draws nothing.
void TRecordPainter::drawSkeleton(TRecord &record, const TDendroData &d,
                                  const TCoordinateSystem &cs, const Colors &c)
{
    const TProject *project = m_context.Project;
    if (!project)
        return;
    const bool isSample = &record == project->Sample;
    if (!isSample && &record != project->Reference)
        return;
    const int W = m_width, H = m_height;
    const int L = cs.LeftMargin, R = cs.RightMargin;
    const int n = d.length();
    const int xs = cs.xOffset(d.Offset);
    const int xe = cs.xOffset(d.Offset + n);
    if (xe < L || xs > W - R)
        return;
    // Bar width is SkeletonBarWidth when that is nonzero, else cs.XMul[4]; a negative value
    // becomes 0.
    const int width =
        std::max(0, m_settings.SkeletonBarWidth != 0 ? m_settings.SkeletonBarWidth : cs.XMul[4]);
    const int middle = H / 2;
    const QColor fill =
        m_settings.SkeletonUseColors ? wincolor::toQColor(c.main) : QColor(Qt::black);
    const QColor inset =
        m_settings.SkeletonUseColors ? wincolor::toQColor(c.light) : QColor(127, 127, 127);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    // The bars of the first kind are measured against the mean: once per record.
    if (m_settings.SkeletonType != 1 && d.MeanValue == 0)
        RecalcStatistics(&record);
    // Rings left of the left margin are skipped, and the loop ends at the first ring past the
    // right margin.
    for (int j = 0; j < n; ++j) {
        const int x = cs.xOffset(d.Offset + j);
        if (x < L)
            continue;
        if (x > W - R)
            break;
        const int length = SkeletonBarLength(record, j, middle, m_settings);
        if (length <= 0)
            continue;
        const int top = isSample ? middle - length : middle;
        // The bar is centred on x; for width 5 it spans x - 2 to x + 1, and its bottom is top +
        // length - 1.
        const QRect bar(QPoint(x - width / 2, top), QPoint(x + width / 2 - 1, top + length - 1));
        m_painter.fillRect(bar, fill);
        m_painter.fillRect(bar.adjusted(1, 1, -1, -1), inset);
    }
}

// Draws a chronology's replication as a step line of member counts per year. It runs only for
// records marked IsChrono with at least two rings. The line rises from the zero line, steps year
// by year and drops back to the zero line at the end.
void TRecordPainter::drawReplication(TRecord &record, const TDendroData &d,
                                     const TCoordinateSystem &cs, const Colors &c)
{
    const int n = d.length();
    if (!record.IsChrono || n < 2)
        return;
    const int W = m_width, H = m_height;
    const int L = cs.LeftMargin, R = cs.RightMargin, B = cs.BottomMargin;
    if (cs.xOffset(lastYear(d)) < L || cs.xOffset(d.Offset) > W - R)
        return;
    const QColor main = wincolor::toQColor(c.main);
    // A ring index beyond the members list counts as zero members.
    const auto &members = d.Members.values();
    const int zeroY = cs.yOffset(0, H);
    int previousY = zeroY;
    int x2 = 0;
    bool drawnAny = false;
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    // Step a spans from ring a - 1's x to ring a's x at the height of members[a]; the count of
    // ring 0 is never drawn.
    for (int a = 1; a < n; ++a) {
        const int x1 = cs.xOffset(d.Offset + a - 1);
        x2 = cs.xOffset(d.Offset + a);
        if (x2 < L)
            continue;
        if (x1 > W - R)
            break;
        const int y = cs.yOffset(size_t(a) < members.size() ? members[size_t(a)] : 0, H);
        // When filling is on, the area from the step down to the bottom margin is filled in the
        // light colour.
        if (m_settings.ReplicationDrawFilled)
            m_painter.fillRect(QRect(QPoint(x1, y), QPoint(x2 - 1, H - B - 1)),
                               wincolor::toQColor(c.light));
        m_painter.setPen(QPen(main, 0));
        // A vertical riser from the previous level comes first, then the horizontal step at the
        // new level.
        m_painter.drawLine(x1, previousY, x1, y);
        m_painter.drawLine(x1, y, x2, y);
        // Pointer years above WeiserMinimalPercentage are drawn again 2 px thick over the thin
        // step.
        if (cs.DisplayWeiser && ringWeiser(d, a) > m_settings.WeiserMinimalPercentage) {
            m_painter.setPen(QPen(main, 2));
            m_painter.drawLine(x1, y, x2, y);
        }
        previousY = y;
        drawnAny = true;
    }
    // If any step was drawn, a final vertical at x2 runs from the last level down to the zero
    // line.
    if (drawnAny) {
        m_painter.setPen(QPen(main, 0));
        m_painter.drawLine(x2, previousY, x2, zeroY);
    }
}
