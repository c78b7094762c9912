#pragma once

#include <QPointF>
#include <QRect>
#include <QString>

class QPainter;

// Geometry shared by the stacked graph and the window helpers.

struct TPointF32
{
    float x = 0;
    float y = 0;
    bool operator==(const TPointF32 &) const = default;
};

// True when (B.y - C.y)(A.x - C.x) - (A.y - C.y)(B.x - C.x) is exactly 0.
bool PointsCollinear(TPointF32 a, TPointF32 b, TPointF32 c);
// Intersection of the line through A and B with the line through C and D. For parallel
// lines: B when B, C and D are collinear, else A.
TPointF32 LineIntersection(TPointF32 a, TPointF32 b, TPointF32 c, TPointF32 d);

// A window rectangle moved and shrunk so that it lies inside the desktop.
QRect fitRectToDesktop(const QRect &window, const QRect &desktop);

// Draws text rotated by `angle` degrees (counter-clockwise) with its anchor at (x, y),
// antialiased, without background; the painter's state is kept.
void TextOutRotated(QPainter &painter, int x, int y, const QString &text, double angle);
