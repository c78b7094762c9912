#include "model/linerasterizer.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

TLineRasterizer::TLineRasterizer(QImage *image)
{
    if (!image || image->isNull())
        return;
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return;
    m_bits = image->bits();
    m_stride = image->bytesPerLine();
    m_width = image->width();
    m_height = image->height();
}

void TLineRasterizer::blendPixel(QRgb *pixel, int coverage) const
{
    if (m_alpha < 256)
        coverage = (coverage * m_alpha) >> 8;
    if (coverage >= 256) {
        *pixel = m_color;
        return;
    }
    // Opaque source over any destination, two premultiplied channels at a time.
    const quint32 d = *pixel;
    const quint32 s = m_color;
    const quint32 inv = 256 - quint32(coverage);
    const quint32 rb = (((s & 0x00FF00FFu) * quint32(coverage) + (d & 0x00FF00FFu) * inv) >> 8) &
                       0x00FF00FFu;
    const quint32 ag =
        (((s >> 8) & 0x00FF00FFu) * quint32(coverage) + ((d >> 8) & 0x00FF00FFu) * inv) &
        0xFF00FF00u;
    *pixel = rb | ag;
}

void TLineRasterizer::drawPolyline(const QPoint *points, int count, QRgb color, bool antialiased)
{
    if (!usable() || count <= 0)
        return;
    m_color = color | 0xFF000000u;
    m_alpha = 256;
    m_antialiased = antialiased;
    if (count == 1) {
        drawSegment(points[0].x(), points[0].y(), points[0].x(), points[0].y(), true);
        return;
    }
    for (int i = 1; i < count; ++i)
        drawSegment(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(),
                    i == count - 1);
}

void TLineRasterizer::drawLine(QPoint from, QPoint to, QRgb color, int alpha, bool antialiased)
{
    if (!usable() || alpha <= 0)
        return;
    m_color = color | 0xFF000000u;
    m_alpha = alpha >= 255 ? 256 : alpha;
    m_antialiased = antialiased;
    drawSegment(from.x(), from.y(), to.x(), to.y(), true);
    m_alpha = 256;
}

void TLineRasterizer::drawSegment(int x0, int y0, int x1, int y1, bool includeEnd)
{
    // Nothing of a segment wholly beside the image can show.
    if ((x0 < 0 && x1 < 0) || (x0 >= m_width && x1 >= m_width) || (y0 < 0 && y1 < 0) ||
        (y0 >= m_height && y1 >= m_height))
        return;
    const long long dx = (long long)x1 - x0;
    const long long dy = (long long)y1 - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    // Step along the major axis one pixel at a time; the minor coordinate runs in 16.16
    // fixed point and its coverage is split between the two pixels it falls between.
    const int a0 = xMajor ? x0 : y0;
    const long long da = xMajor ? dx : dy;
    const long long db = xMajor ? dy : dx;
    const int b0 = xMajor ? y0 : x0;
    const int step = da >= 0 ? 1 : -1;
    const long long count = std::llabs(da) + (includeEnd ? 1 : 0);
    if (count <= 0)
        return;
    const long long slope = da != 0 ? (db * 65536) / std::llabs(da) : 0; // per step
    const int limit = xMajor ? m_width : m_height;
    long long firstIndex = 0;
    long long lastIndex = count - 1;
    // Keep the steps on the image's rows or columns.
    if (step > 0) {
        firstIndex = std::max<long long>(firstIndex, -(long long)a0);
        lastIndex = std::min<long long>(lastIndex, (long long)limit - 1 - a0);
    } else {
        firstIndex = std::max<long long>(firstIndex, (long long)a0 - (limit - 1));
        lastIndex = std::min<long long>(lastIndex, a0);
    }
    if (firstIndex > lastIndex)
        return;
    long long fixed = ((long long)b0 << 16) + slope * firstIndex + (m_antialiased ? 0 : 32768);
    const int minorLimit = xMajor ? m_height : m_width;
    const qsizetype majorStride = xMajor ? qsizetype(sizeof(QRgb)) * step : m_stride * step;
    const qsizetype minorStride = xMajor ? m_stride : qsizetype(sizeof(QRgb));
    const long long firstMajor = a0 + firstIndex * step;
    uchar *base = m_bits + (xMajor ? firstMajor * qsizetype(sizeof(QRgb)) : firstMajor * m_stride);
    for (long long i = firstIndex; i <= lastIndex; ++i, fixed += slope, base += majorStride) {
        const long long ib = fixed >> 16;
        if (!m_antialiased) {
            if ((unsigned long long)ib < (unsigned long long)minorLimit)
                blendPixel(reinterpret_cast<QRgb *>(base + ib * minorStride), 256);
            continue;
        }
        const int upper = int((fixed >> 8) & 0xFF);
        if ((unsigned long long)ib < (unsigned long long)minorLimit)
            blendPixel(reinterpret_cast<QRgb *>(base + ib * minorStride), 256 - upper);
        if (upper > 0 && (unsigned long long)(ib + 1) < (unsigned long long)minorLimit)
            blendPixel(reinterpret_cast<QRgb *>(base + (ib + 1) * minorStride), upper);
    }
}
