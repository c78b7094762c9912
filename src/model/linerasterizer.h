#pragma once

#include <QPoint>
#include <QRgb>

class QImage;

// Draws 1-pixel lines of one colour straight into a 32-bit image. A pane holds hundreds
// of thousands of curve segments, and QPainter's general stroking path cannot draw them
// within a frame; this covers that common case (solid, one pixel wide, on whole-pixel
// points) and the callers leave every other line to QPainter. Pixel centres lie on
// integer coordinates, so a horizontal line at y = 10 covers row 10 completely. Each
// segment of a polyline is drawn half-open, so shared points are blended only once.
class TLineRasterizer
{
public:
    explicit TLineRasterizer(QImage *image);

    // False for image formats this cannot write; callers then use QPainter.
    bool usable() const { return m_bits != nullptr; }

    void drawPolyline(const QPoint *points, int count, QRgb color, bool antialiased);
    // One line in a colour laid over the image with an opacity of alpha (0..255).
    void drawLine(QPoint from, QPoint to, QRgb color, int alpha, bool antialiased);
    // Whole-pixel vertical lines from row y0 to row y1 (both drawn), each in its colour laid
    // over the image with its opacity (0..255), the same pixels drawLine gives. They are
    // drawn row by row, so that the image is read in order instead of a column at a time.
    struct VerticalLine
    {
        int x;
        QRgb color;
        int alpha;
    };
    void drawVerticalLines(const VerticalLine *lines, int count, int y0, int y1);
    // Whether curves may use the processor's wide (AVX2) vector unit where it has one; on
    // by default. The pixels are the same either way, which the tests check through this.
    // Returns the previous setting.
    static bool setWideVectors(bool allowed);

    // Draws only into the columns [x0, x1) from now on (the whole width by default), so
    // that a pane can be drawn in strips that stay in the processor's cache.
    void setClipColumns(int x0, int x1);
    // The same for the rows [y0, y1) (the whole height by default).
    void setClipRows(int y0, int y1);

private:
    void drawSegment(int x0, int y0, int x1, int y1, bool includeEnd);

    uchar *m_bits = nullptr;
    qsizetype m_stride = 0;
    int m_width = 0;
    int m_height = 0;
    int m_clipX0 = 0;
    int m_clipX1 = 0;
    int m_clipY0 = 0;
    int m_clipY1 = 0;
    QRgb m_color = 0;
    int m_alpha = 256;
    bool m_antialiased = true;
};
