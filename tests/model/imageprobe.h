#pragma once

#include "model/dendrodata.h"
#include "model/record.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <memory>
#include <vector>

// Records to draw, and probing the rendered graphs pixel by pixel.
namespace imageprobe {

inline QImage whiteImage(int w = 400, int h = 300)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

inline bool isWhite(const QImage &image, int x, int y)
{
    return image.pixel(x, y) == qRgb(255, 255, 255);
}

inline int nonWhiteIn(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!isWhite(image, x, y))
                ++count;
    return count;
}

// A record with the given ring widths starting at an internal year, with the
// statistics the drawing reads (mean, minimum and maximum of the rings present).
inline std::unique_ptr<TRecord> makeRecord(const std::vector<double> &values, int offset)
{
    auto record = std::make_unique<TRecord>();
    TDendroData *d = record->DData();
    for (double v : values)
        d->appendRing(v);
    d->Offset = offset;
    double sum = 0, lo = 0, hi = 0;
    int n = 0;
    for (double v : values) {
        if (v == 0)
            continue;
        lo = n == 0 ? v : std::min(lo, v);
        hi = n == 0 ? v : std::max(hi, v);
        sum += v;
        ++n;
    }
    d->MeanValue = n ? float(sum / n) : 0;
    d->MinVal = float(lo);
    d->MaxVal = float(hi);
    record->Keycode = QStringLiteral("ABC01");
    return record;
}

} // namespace imageprobe
