#pragma once

#include <QImage>
#include <QRect>

// Probing rendered graphs pixel by pixel.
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

} // namespace imageprobe
