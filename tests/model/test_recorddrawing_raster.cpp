#include "model/linerasterizer.h"

#include <gtest/gtest.h>

#include "imageprobe.h"

#include <climits>
#include <cmath>
#include <vector>

using imageprobe::isWhite;
using imageprobe::nonWhiteIn;
using imageprobe::whiteImage;

namespace {
constexpr QRgb Black = 0xFF000000u;
}

TEST(LineRasterizer, WholePixelLinesCoverTheirRow)
{
    QImage image = whiteImage(100, 60);
    TLineRasterizer raster(&image);
    ASSERT_TRUE(raster.usable());
    const QPoint pts[] = {{10, 20}, {50, 20}, {50, 40}};
    raster.drawPolyline(pts, 3, Black, true);
    for (int x = 10; x <= 50; ++x)
        EXPECT_EQ(image.pixel(x, 20), Black) << x;
    for (int y = 20; y <= 40; ++y)
        EXPECT_EQ(image.pixel(50, y), Black) << y;
    EXPECT_EQ(nonWhiteIn(image, image.rect()), 41 + 20);
}

// A steep line between pixel centres splits its coverage between the two neighbours.
TEST(LineRasterizer, AntialiasedSteepLineSharesCoverage)
{
    QImage image = whiteImage(100, 60);
    TLineRasterizer raster(&image);
    raster.drawLine(QPoint(10, 10), QPoint(13, 40), Black, 255, true);
    // Row 25: x = 11.5 exactly.
    EXPECT_NEAR(qRed(image.pixel(11, 25)), 128, 2);
    EXPECT_NEAR(qRed(image.pixel(12, 25)), 128, 2);
    EXPECT_TRUE(isWhite(image, 10, 25));
    EXPECT_TRUE(isWhite(image, 13, 25));
    // Row 20: x = 11 exactly, one full pixel.
    EXPECT_EQ(image.pixel(11, 20), Black);
    EXPECT_TRUE(isWhite(image, 12, 20));

    QImage hard = whiteImage(100, 60);
    TLineRasterizer plain(&hard);
    plain.drawLine(QPoint(10, 10), QPoint(13, 40), Black, 255, false);
    EXPECT_EQ(nonWhiteIn(hard, QRect(0, 25, 100, 1)), 1);
}

TEST(LineRasterizer, TranslucentLinesBlend)
{
    QImage image = whiteImage(50, 50);
    TLineRasterizer raster(&image);
    raster.drawLine(QPoint(5, 5), QPoint(5, 45), Black, 64, false);
    EXPECT_NEAR(qRed(image.pixel(5, 20)), 255 - 64, 2);
    raster.drawLine(QPoint(5, 5), QPoint(45, 5), Black, 0, false);
    EXPECT_TRUE(isWhite(image, 20, 5));
}

// Coordinates far outside the image are cut, not walked or written.
TEST(LineRasterizer, FarCoordinatesAreClipped)
{
    QImage image = whiteImage(80, 40);
    TLineRasterizer raster(&image);
    raster.drawLine(QPoint(-10000000, 30), QPoint(10000000, 30), Black, 255, true);
    EXPECT_EQ(nonWhiteIn(image, QRect(0, 30, 80, 1)), 80);
    const QPoint wild[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {-5, 100000}, {90, -3}};
    raster.drawPolyline(wild, 4, Black, true);
    raster.drawLine(QPoint(200, 200), QPoint(300, 300), Black, 255, true);
    SUCCEED();
}

TEST(LineRasterizer, OtherFormatsAreLeftToQPainter)
{
    QImage gray(20, 20, QImage::Format_Grayscale8);
    EXPECT_FALSE(TLineRasterizer(&gray).usable());
    EXPECT_FALSE(TLineRasterizer(nullptr).usable());
    QImage rgb(20, 20, QImage::Format_RGB32);
    EXPECT_TRUE(TLineRasterizer(&rgb).usable());
}

// A steep line whose minor coordinate starts just left of the image must not touch the
// pixel before the row (the end of the previous row, or memory before the image).
TEST(LineRasterizerEdges, SteepLineLeftOfTheImageStaysInside)
{
    QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TLineRasterizer raster(&image);
    raster.drawLine(QPoint(-1, 0), QPoint(0, 9), qRgb(0, 0, 0), 255, true);
    // The last pixel of each row belongs to the right edge and must stay white.
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(image.pixel(19, y), qRgb(255, 255, 255)) << "row " << y;
}

// Drawing a curve strip by strip gives the same pixels as drawing it whole.
TEST(LineRasterizerEdges, StripsDrawTheSamePixels)
{
    std::vector<QPoint> pts;
    for (int i = 0; i < 60; ++i)
        pts.emplace_back(5 + i * 3, 40 + int(30 * std::sin(i * 0.7)) + (i % 5) * 3);
    QImage whole(200, 100, QImage::Format_ARGB32_Premultiplied);
    QImage strips = whole;
    whole.fill(Qt::white);
    strips.fill(Qt::white);
    TLineRasterizer a(&whole);
    a.drawPolyline(pts.data(), int(pts.size()), qRgb(10, 20, 200), true);
    TLineRasterizer b(&strips);
    for (int x0 = 0; x0 < 200; x0 += 16) {
        b.setClipColumns(x0, x0 + 16);
        b.drawPolyline(pts.data(), int(pts.size()), qRgb(10, 20, 200), true);
    }
    EXPECT_EQ(whole, strips);
}
