/*
 * Plane helpers: an exact collinearity test, line intersection that falls back on that test for
 * parallel lines, clamping a window rectangle into the desktop, and drawing rotated text with the
 * painter restored afterwards.
 */
#include "base/geometry.h"

#include <QPainter>

bool PointsCollinear(TPointF32 a, TPointF32 b, TPointF32 c)
{
    return (b.y - c.y) * (a.x - c.x) - (a.y - c.y) * (b.x - c.x) == 0.0f;
}

TPointF32 LineIntersection(TPointF32 a, TPointF32 b, TPointF32 c, TPointF32 d)
{
    // det is exactly 0 only for parallel lines, or when A equals B or C equals D. s places the
    // crossing on C–D as D + s(C − D). For example, A(0,0), B(2,2), C(0,2), D(2,0) give det −8 and
    // s 0.5, so the result is (1,1).
    const float det = (c.y - d.y) * (a.x - b.x) - (c.x - d.x) * (a.y - b.y);
    if (det != 0.0f) {
        const float s = ((a.y - b.y) * (d.x - b.x) - (a.x - b.x) * (d.y - b.y)) / det;
        return {d.x + (c.x - d.x) * s, d.y + (c.y - d.y) * s};
    }
    return PointsCollinear(b, c, d) ? b : a;
}

QRect fitRectToDesktop(const QRect &window, const QRect &desktop)
{
    // The rectangle is shrunk first and moved afterwards. Once it is no wider or taller than the
    // desktop, moving one edge inside cannot push the opposite edge out. For example, a 300-wide
    // window at x 900 on a desktop whose right edge is 1023 is moved to left 724.
    QRect r = window;
    if (r.width() > desktop.width())
        r.setWidth(desktop.width());
    if (r.height() > desktop.height())
        r.setHeight(desktop.height());
    if (r.right() > desktop.right())
        r.moveRight(desktop.right());
    if (r.left() < desktop.left())
        r.moveLeft(desktop.left());
    if (r.bottom() > desktop.bottom())
        r.moveBottom(desktop.bottom());
    if (r.top() < desktop.top())
        r.moveTop(desktop.top());
    return r;
}

void TextOutRotated(QPainter &painter, int x, int y, const QString &text, double angle)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.translate(x, y);
    // With y pointing down, Qt's positive rotation turns clockwise on screen. Negating the angle
    // gives the counter-clockwise turn that callers expect.
    painter.rotate(-angle);
    // The anchor is the text's top-left corner, as with a rotated GDI font.
    painter.drawText(QPointF(0, painter.fontMetrics().ascent()), text);
    painter.restore();
}
