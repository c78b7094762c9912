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

namespace {

// Opaque pixels of every colour, so that a channel or a neighbour mixed up shows.
QImage noiseImage(int w, int h, unsigned seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            image.setPixel(x, y, 0xFF000000u | (seed >> 8 & 0xFFFFFFu));
        }
    return image;
}

// The pixels an antialiased polyline should give, worked out in real numbers: one step per
// row (steep) or column (shallow), the colour split between the two pixels the line passes
// between; each segment leaves out its last point but the polyline's last.
QImage referencePolyline(QImage image, const std::vector<QPoint> &pts, QRgb color)
{
    auto lay = [&](int x, int y, double coverage) {
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height() || coverage <= 0)
            return;
        const QRgb d = image.pixel(x, y);
        auto mix = [&](int c, int b) { return int(std::floor(c * coverage + b * (1 - coverage))); };
        image.setPixel(x, y,
                       qRgb(mix(qRed(color), qRed(d)), mix(qGreen(color), qGreen(d)),
                            mix(qBlue(color), qBlue(d))));
    };
    if (pts.size() == 1)
        lay(pts[0].x(), pts[0].y(), 1);
    for (size_t i = 1; i < pts.size(); ++i) {
        const QPoint a = pts[i - 1], b = pts[i];
        const int dx = b.x() - a.x(), dy = b.y() - a.y();
        const bool steep = std::abs(dy) > std::abs(dx);
        const int steps = std::max(std::abs(dx), std::abs(dy)) + (i + 1 == pts.size() ? 1 : 0);
        for (int k = 0; k < steps; ++k) {
            const double t = double(k) / std::max(std::abs(dx), std::abs(dy));
            if (steep) {
                const int y = a.y() + (dy > 0 ? k : -k);
                const double x = a.x() + dx * t;
                const int left = int(std::floor(x));
                lay(left, y, 1 - (x - left));
                lay(left + 1, y, x - left);
            } else {
                const int x = a.x() + (dx > 0 ? k : -k);
                const double y = a.y() + dy * t;
                const int top = int(std::floor(y));
                lay(x, top, 1 - (y - top));
                lay(x, top + 1, y - top);
            }
        }
    }
    return image;
}

int largestChannelDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

// Curves as the panes draw them: short steep and shallow segments up and down, with
// slopes of every kind, on a background of every colour.
TEST(LineRasterizerEdges, AntialiasedCurvesMatchTheExactLine)
{
    const std::vector<std::vector<QPoint>> curves = {
        {{10, 50}, {13, 10}, {16, 70}, {19, 69}, {30, 71}, {33, 30}, {36, 30}, {36, 60}},
        {{40, 5}, {41, 90}, {45, 12}, {52, 13}, {60, 75}, {61, 76}, {62, 20}},
        {{70, 40}, {90, 43}, {95, 80}, {100, 79}, {103, 8}, {106, 50}, {109, 49}},
        // Right to left, and a curve that is only one point long.
        {{150, 20}, {147, 80}, {140, 30}, {120, 34}},
        {{130, 60}},
    };
    for (size_t c = 0; c < curves.size(); ++c) {
        const auto &pts = curves[c];
        QImage image = noiseImage(160, 100, unsigned(c) + 1);
        const QImage expected = referencePolyline(image, pts, qRgb(30, 200, 90));
        TLineRasterizer raster(&image);
        raster.drawPolyline(pts.data(), int(pts.size()), qRgb(30, 200, 90), true);
        // Coverage runs in 1/256 steps: at most a level or two off the exact blend.
        EXPECT_LE(largestChannelDifference(image, expected), 2) << "curve " << c;
    }
}

// Drawing a curve strip by strip gives the same pixels as drawing it whole, on any
// background, though most segments inside a strip take a faster road than those a strip's
// edge cuts.
TEST(LineRasterizerEdges, StripsDrawTheSamePixels)
{
    std::vector<QPoint> pts;
    for (int i = 0; i < 90; ++i)
        pts.emplace_back(3 + i * 3 + (i % 4 == 0 ? 1 : 0),
                         60 + int(45 * std::sin(i * 1.3)) + (i % 7) * 2 - 7);
    QImage white = whiteImage(290, 130);
    for (const auto &[background, strip] :
         {std::pair{white, 16}, std::pair{noiseImage(290, 130, 7), 7}}) {
        QImage whole = background, strips = background;
        TLineRasterizer a(&whole);
        a.drawPolyline(pts.data(), int(pts.size()), qRgb(250, 10, 120), true);
        TLineRasterizer b(&strips);
        for (int x0 = 0; x0 < 290; x0 += strip) {
            b.setClipColumns(x0, x0 + strip);
            b.drawPolyline(pts.data(), int(pts.size()), qRgb(250, 10, 120), true);
        }
        EXPECT_EQ(whole, strips) << "strips of " << strip;
        EXPECT_NE(whole, background);
    }
}

// Curves drawn with and without the wide vector unit are the same to the last bit: steep
// ones inside the image and running off its top and bottom, and flat ones (eight columns
// a round there) whose rows change inside a round, run right to left, are shorter than a
// round, run off the image's sides, or touch its first and last rows.
TEST(LineRasterizerEdges, WideVectorsDrawTheSamePixels)
{
    const auto wave = [](int amplitude, int step) {
        std::vector<QPoint> pts;
        for (int i = 0; i < 120; ++i)
            pts.emplace_back(2 + i * step + i % 3,
                             70 + int(amplitude * std::sin(i * 0.9)) + (i % 5) * 4);
        return pts;
    };
    struct Case
    {
        const char *name;
        std::vector<QPoint> pts;
        QRect clip; // rows and columns drawn into; null: the whole image
    };
    const std::vector<Case> cases = {
        {"steep", wave(60, 2), {}},
        {"steep off top and bottom", wave(140, 2), {}},
        {"flat", wave(6, 17), {}},
        {"flat, one row a column", {{3, 10}, {40, 47}, {60, 27}, {61, 27}, {90, 28}}, {}},
        {"flat right to left",
         {{240, 30}, {200, 52}, {150, 49}, {149, 49}, {100, 20}, {96, 19}},
         {}},
        {"flat and short", {{10, 100}, {14, 98}, {21, 104}, {22, 104}, {29, 97}, {36, 97}}, {}},
        {"flat off the sides", {{-30, 60}, {25, 80}, {200, 70}, {290, 110}}, {}},
        {"flat on the first and last row", {{5, 0}, {60, 0}, {120, 1}, {130, 149}, {200, 148}}, {}},
        {"clipped rows and columns", wave(40, 9), QRect(QPoint(31, 40), QPoint(180, 101))},
    };
    for (const Case &c : cases) {
        const QImage background = noiseImage(250, 150, 11);
        QImage images[2] = {background, background};
        for (int wide = 0; wide < 2; ++wide) {
            const bool before = TLineRasterizer::setWideVectors(wide == 1);
            TLineRasterizer raster(&images[wide]);
            if (!c.clip.isNull()) {
                raster.setClipColumns(c.clip.left(), c.clip.right() + 1);
                raster.setClipRows(c.clip.top(), c.clip.bottom() + 1);
            }
            raster.drawPolyline(c.pts.data(), int(c.pts.size()), qRgb(40, 220, 170), true);
            TLineRasterizer::setWideVectors(before);
        }
        EXPECT_EQ(images[0], images[1]) << c.name;
        EXPECT_NE(images[0], background) << c.name;
    }
}

// Rows and columns kept out of a drawing stay as they were, and those inside get what
// drawing the whole image gives them: the pane leaves out the curves' pixels in the
// margins it paints over.
TEST(LineRasterizerEdges, ClipKeepsToItsRowsAndColumns)
{
    // A steep curve and a flat one, both crossing every edge of the clip.
    std::vector<QPoint> steep;
    for (int i = 0; i < 60; ++i)
        steep.emplace_back(-20 + i * 5, 50 + int(90 * std::sin(i * 1.7)) + (i % 4) * 3);
    const std::vector<QPoint> flat = {{-9, 2}, {60, 20}, {120, 4}, {190, 100}, {250, 70}};
    const QImage background = noiseImage(260, 110, 5);
    QImage whole = background;
    TLineRasterizer all(&whole);
    all.drawPolyline(steep.data(), int(steep.size()), qRgb(10, 30, 250), true);
    all.drawPolyline(flat.data(), int(flat.size()), qRgb(250, 200, 0), true);
    const QRect area(QPoint(12, 9), QPoint(230, 87));
    QImage clipped = background;
    TLineRasterizer raster(&clipped);
    raster.setClipRows(area.top(), area.bottom() + 1);
    raster.setClipColumns(area.left(), area.right() + 1);
    raster.drawPolyline(steep.data(), int(steep.size()), qRgb(10, 30, 250), true);
    raster.drawPolyline(flat.data(), int(flat.size()), qRgb(250, 200, 0), true);
    // A vertical line as the axes draw them keeps to the rows as well.
    const TLineRasterizer::VerticalLine line{100, qRgb(0, 0, 0), 255};
    raster.drawVerticalLines(&line, 1, 0, 109);
    int changed = 0;
    for (int y = 0; y < background.height(); ++y) {
        for (int x = 0; x < background.width(); ++x) {
            const bool inside = area.contains(x, y);
            const QRgb expected = !inside    ? background.pixel(x, y)
                                  : x == 100 ? qRgb(0, 0, 0)
                                             : whole.pixel(x, y);
            ASSERT_EQ(clipped.pixel(x, y), expected) << x << "," << y;
            changed += inside && whole.pixel(x, y) != background.pixel(x, y);
        }
    }
    EXPECT_GT(changed, 500);
    // Outside the area the whole drawing did reach: the clip cut real pixels.
    EXPECT_NE(whole.copy(0, 0, 260, 9), background.copy(0, 0, 260, 9));
    EXPECT_NE(whole.copy(0, 88, 260, 22), background.copy(0, 88, 260, 22));
}

// Vertical lines drawn row by row give what drawing them one after the other gives: also
// where two share a column (the later one lies on top), where one lies beside the clip,
// and for lines that are invisible or fully opaque.
TEST(LineRasterizerEdges, VerticalLinesRowByRowMatchOneByOne)
{
    const std::vector<TLineRasterizer::VerticalLine> lines = {
        {12, qRgb(200, 0, 0), 60},  {30, qRgb(0, 0, 250), 20}, {12, qRgb(0, 180, 0), 128},
        {-3, qRgb(9, 9, 9), 255},   {59, qRgb(9, 9, 9), 255},  {44, qRgb(90, 90, 0), 0},
        {45, qRgb(0, 90, 90), 255}, {70, qRgb(1, 2, 3), 200},
    };
    const QImage background = noiseImage(60, 50, 3);
    for (const auto &[top, bottom] : {std::pair{5, 40}, std::pair{40, 5}, std::pair{-8, 70}}) {
        QImage rowwise = background, onebyone = background;
        TLineRasterizer a(&rowwise);
        a.setClipColumns(0, 59); // column 59 lies beside the clip
        a.drawVerticalLines(lines.data(), int(lines.size()), bottom, top);
        TLineRasterizer b(&onebyone);
        b.setClipColumns(0, 59);
        for (const auto &line : lines)
            b.drawLine(QPoint(line.x, bottom), QPoint(line.x, top), line.color, line.alpha, false);
        EXPECT_EQ(rowwise, onebyone) << top << ".." << bottom;
        EXPECT_EQ(rowwise.pixel(59, 20), background.pixel(59, 20));
    }
}
