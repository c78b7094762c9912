#include "model/coordinatesystem.h"
#include "model/displaysettings.h"
#include "model/drawsettings.h"
#include "model/globals.h"
#include "model/wincolor.h"
#include "model/yearrule.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "imageprobe.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

namespace {

class CoordinateSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { Globals().reset(); }
    void TearDown() override { Globals().reset(); }
};

using imageprobe::isWhite;
using imageprobe::whiteImage;

} // namespace

TEST_F(CoordinateSystemTest, DefaultsMapYearsToColumns)
{
    TCoordinateSystem cs;
    EXPECT_EQ(cs.xOffset(10), 55);
    EXPECT_EQ(cs.xOffset(30), 155);
    EXPECT_EQ(cs.xOffset(9), 50);
    EXPECT_EQ(cs.GetXExtent(100), 30);
    // Truncation toward zero, not flooring, for years left of XPos.
    cs.XMul[0] = 15;
    EXPECT_EQ(cs.xOffset(9), 54);
    EXPECT_EQ(cs.xOffset(8), 52);
}

TEST_F(CoordinateSystemTest, LabelStepFollowsZoom)
{
    const std::pair<int, int> cases[] = {{1, 500}, {10, 500}, {11, 100}, {20, 100},   {21, 50},
                                         {60, 50}, {61, 20},  {130, 20}, {131, 10},   {250, 10},
                                         {251, 1}, {0, 1},    {-30, 1},  {INT_MAX, 1}};
    for (const auto &[zoom, step] : cases) {
        TCoordinateSystem cs;
        cs.XMul[0] = zoom;
        EXPECT_EQ(cs.LabelStep(), step) << "XMul " << zoom;
    }
}

TEST_F(CoordinateSystemTest, OrdinateMappingPerKind)
{
    const int H = 400;
    TCoordinateSystem cs;
    cs.BottomMargin = 10;
    cs.OrdinateOffset = 20;
    cs.YMul[0] = 5;
    EXPECT_EQ(cs.yOffset(100, H), 400 - 10 - 100 + 20);
    // No place for values <= 0 on a linear ordinate: the top, without the offset.
    EXPECT_EQ(cs.yOffset(0, H), 0);
    EXPECT_EQ(cs.yOffset(-5, H), 0);
    EXPECT_EQ(cs.StackOffset(-5), 0);
    EXPECT_EQ(cs.StackOffset(100), -100 + 20);

    cs.logarithmic = 1;
    EXPECT_EQ(cs.yOffset(0, H), cs.yOffset(0.001, H));
    EXPECT_EQ(cs.yOffset(-7, H), cs.yOffset(0.001, H));
    EXPECT_EQ(cs.yOffset(std::exp(2.0), H), 400 - 10 - 100 + 20);

    cs.logarithmic = 2;
    // ln(ln v) for v <= 1 has no value: both logarithms are bounded below.
    for (double v : {-3.0, 0.0, 0.5, 1.0, 1.5, std::nan(""), double(INFINITY)}) {
        const int y = cs.yOffset(v, H);
        EXPECT_GT(y, -20000000) << v;
        EXPECT_LT(y, 20000000) << v;
    }
    EXPECT_EQ(cs.yOffset(0, H), cs.yOffset(1.0, H));

    cs.CoordinateSystemType = 4;
    cs.logarithmic = 0;
    cs.YMul[0] = 10;
    EXPECT_EQ(cs.yOffset(7, H), 400 - 10 - 7); // no ordinate offset in the replication plot
}

// A whole series mapped at once lands where each ring maps alone, for every ordinate, with
// values a logarithm has no place for, and with years on both sides of zero.
TEST_F(CoordinateSystemTest, SeriesMapLikeSingleRings)
{
    const std::vector<double> values = {120.0, 0.0,          -4.0, 0.5,    1.0,   2.718281828,
                                        57.25, std::nan(""), 1e9,  9999.0, 0.001, 33.0};
    struct Case
    {
        int type, logarithmic, xmul, ymul, shift;
    };
    for (const Case c : {Case{0, 0, 50, 50, 0}, Case{0, 1, 32, 50, -140}, Case{0, 1, 7, 333, 9},
                         Case{0, 2, 50, 80, 0}, Case{4, 0, 50, 10, 3}, Case{4, 1, -25, 20, 0}}) {
        TCoordinateSystem cs;
        cs.CoordinateSystemType = uint8_t(c.type);
        cs.logarithmic = uint8_t(c.logarithmic);
        cs.XMul[size_t(c.type)] = c.xmul;
        cs.YMul[size_t(c.logarithmic)] = c.ymul;
        cs.BottomMargin = 17;
        cs.OrdinateOffset = 25;
        std::vector<QPoint> mapped(values.size());
        cs.MapRings(-5, values.data(), int(values.size()), 700, c.shift, mapped.data());
        for (size_t j = 0; j < values.size(); ++j) {
            const QPoint single(cs.xOffset(-5 + int(j)), cs.yOffset(values[j], 700) + c.shift);
            EXPECT_EQ(mapped[j], single)
                << "type " << c.type << " log " << c.logarithmic << " ring " << j;
        }
    }
}

// Long series on the ln ordinate go through a faster logarithm where the processor allows;
// the rows must still be those of yOffset: ring widths of every size, values whose height
// lies right on or next to the middle between two rows, and values no logarithm takes.
TEST_F(CoordinateSystemTest, LongSeriesMapLikeSingleRings)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> exponent(-12.0, 14.0);
    for (const int ym : {50, 1, -37, 333, 10000, 20000}) {
        std::vector<double> values;
        for (int i = 0; i < 4000; ++i)
            values.push_back(std::exp(exponent(rng)));
        for (int k = -40; k < 400; ++k) {
            const double v = std::exp((k + 0.5) / ym);
            values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)});
        }
        values.insert(values.end(), {0.0, -1.0, std::nan(""), INFINITY, 4.9e-324, 1e-310, DBL_MAX,
                                     1.0, 0.001, 7.0});
        TCoordinateSystem cs;
        cs.logarithmic = 1;
        cs.YMul[1] = ym;
        cs.BottomMargin = 20;
        std::vector<QPoint> mapped(values.size());
        cs.MapRings(100, values.data(), int(values.size()), 900, -35, mapped.data());
        int wrong = 0;
        for (size_t j = 0; j < values.size(); ++j)
            if (mapped[j].y() != cs.yOffset(values[j], 900) - 35 && ++wrong <= 5)
                ADD_FAILURE() << "ym " << ym << " value " << values[j] << ": " << mapped[j].y()
                              << " instead of " << cs.yOffset(values[j], 900) - 35;
        EXPECT_EQ(wrong, 0) << "ym " << ym;
    }
}

// Year -> pixel -> year for every graph type, with and without a year 0.
TEST_F(CoordinateSystemTest, YearRoundTripPerGraphType)
{
    for (bool yearZero : {false, true}) {
        Globals().Settings.UseYearZero = yearZero;
        for (int type = 0; type < 5; ++type) {
            for (int zoom : {20, 35, 50, 120}) {
                TCoordinateSystem cs;
                cs.CoordinateSystemType = uint8_t(type);
                cs.XMul[size_t(type)] = zoom;
                cs.XPos = -60;
                for (int year = -50; year <= 50; ++year) {
                    const int x = cs.xOffset(year);
                    const QPoint p = cs.GetCursorPosition(QPoint(x, 100), 800, 300);
                    EXPECT_EQ(p.x(), yearrule::shownFromInternal(year, yearZero))
                        << "type " << type << " zoom " << zoom << " year " << year;
                }
            }
        }
    }
}

TEST_F(CoordinateSystemTest, CursorOnYearZero)
{
    TCoordinateSystem cs;
    cs.XPos = -10;
    const QPoint at0(cs.xOffset(0), 50);
    Globals().Settings.UseYearZero = false;
    EXPECT_EQ(cs.GetCursorPosition(at0, 400, 300).x(), -1);
    Globals().Settings.UseYearZero = true;
    EXPECT_EQ(cs.GetCursorPosition(at0, 400, 300).x(), 0);
}

// Value -> pixel -> value for the YT ordinates and the replication counts.
TEST_F(CoordinateSystemTest, ValueRoundTripPerOrdinate)
{
    const int W = 600, H = 500;
    struct Case
    {
        int type;
        int kind;
        int zoom;
        double tolerance; // relative
    };
    const Case cases[] = {
        {0, 0, 5, 0}, {0, 0, 50, 0.01}, {0, 1, 50, 0.02}, {0, 2, 300, 0.03}, {4, 0, 10, 0}};
    for (const Case &c : cases) {
        TCoordinateSystem cs;
        cs.CoordinateSystemType = uint8_t(c.type);
        cs.XMul[size_t(c.type)] = 50;
        cs.logarithmic = uint8_t(c.kind);
        cs.YMul[size_t(c.kind)] = c.zoom;
        cs.BottomMargin = 17;
        cs.OrdinateOffset = c.type == 0 ? 300 : 0;
        for (int v : {3, 20, 57, 100, 240}) {
            const int y = cs.yOffset(v, H);
            const QPoint p = cs.GetCursorPosition(QPoint(100, y), W, H);
            EXPECT_NEAR(p.y(), v, std::max(0.5, v * c.tolerance))
                << "type " << c.type << " kind " << c.kind << " value " << v;
        }
    }
    for (int type = 1; type <= 3; ++type) {
        TCoordinateSystem cs;
        cs.CoordinateSystemType = uint8_t(type);
        EXPECT_EQ(cs.GetCursorPosition(QPoint(100, 100), W, H).y(), type);
    }
}

// Zoom factors come from files and spin edits: none of them may divide by zero, loop
// without end or push coordinates out of range.
TEST_F(CoordinateSystemTest, OutOfRangeZoomsAreHarmless)
{
    const int zooms[] = {0, -10, 1, 251, 100000, INT_MAX, INT_MIN};
    TDisplaySettings ds;
    ds.DisplayHorGrid = true;
    ds.DisplayVerGrid = true;
    TDrawSettings settings;
    for (int type = 0; type < 5; ++type) {
        for (uint8_t kind = 0; kind < 4; ++kind) {
            for (int zoom : zooms) {
                TCoordinateSystem cs;
                cs.CoordinateSystemType = uint8_t(type);
                cs.logarithmic = kind;
                cs.XMul.fill(zoom);
                cs.YMul.fill(zoom);
                cs.XPos = -5000;
                QImage image = whiteImage(300, 200);
                cs.Draw(image, ds, settings);
                QPainter painter(&image);
                cs.Draw(painter, 300, 200, ds, settings);
                painter.end();
                const QPoint p = cs.GetCursorPosition(QPoint(150, 100), 300, 200);
                if (zoom == 0) {
                    EXPECT_EQ(p.x(), 0);
                    EXPECT_EQ(cs.GetXExtent(100), cs.XPos);
                }
                const int x = cs.xOffset(INT_MAX);
                EXPECT_LE(std::abs(x), 10000000);
            }
        }
    }
    // So may the first year shown.
    for (int xpos : {INT_MAX, INT_MIN, INT_MAX - 5}) {
        TCoordinateSystem cs;
        cs.XPos = xpos;
        QImage image = whiteImage(300, 200);
        cs.Draw(image, ds, settings);
        cs.GetCursorPosition(QPoint(150, 100), 300, 200);
        cs.GetXExtent(300);
    }
    // An out-of-range graph type read from a file uses the last type's zoom.
    TCoordinateSystem cs;
    cs.CoordinateSystemType = 9;
    cs.XMul[4] = 30;
    EXPECT_EQ(cs.xMul(), 30);
}

TEST_F(CoordinateSystemTest, ScreenDrawFillsMarginsAndDrawsAxes)
{
    Globals().ProgramColors[ColorRole::Background] = wincolor::rgb(200, 220, 240);
    TCoordinateSystem cs;
    cs.YMul[0] = 5;
    TDisplaySettings ds;
    ds.DisplayHorGrid = true;
    ds.DisplayVerGrid = true;
    QImage image = whiteImage();
    cs.Draw(image, ds, TDrawSettings());
    const int H = image.height();
    const int B = cs.BottomMargin;
    EXPECT_GT(B, 5); // text height + 5
    EXPECT_EQ(image.pixel(5, 5), qRgb(200, 220, 240));
    EXPECT_EQ(image.pixel(395, 150), qRgb(200, 220, 240));
    EXPECT_EQ(image.pixel(200, H - 1), qRgb(200, 220, 240));
    // The ordinate and the abscissa in the axis colour.
    EXPECT_EQ(image.pixel(cs.LeftMargin, 100), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(200, H - B), qRgb(0, 0, 0));
    // A horizontal grid line at the value 100, translucent.
    const int y100 = cs.yOffset(100, H);
    const QRgb grid = image.pixel(200, y100);
    EXPECT_LT(qRed(grid), 255);
    EXPECT_GT(qRed(grid), 150);
    EXPECT_TRUE(isWhite(image, 200, y100 + 3));
    // A major vertical grid line (XMul 50: labels every 50 years) is darker than a fine one.
    const int xMajor = cs.xOffset(50);
    const int xFine = cs.xOffset(45);
    EXPECT_LT(qRed(image.pixel(xMajor, 50)), qRed(image.pixel(xFine, 50)));
    EXPECT_LT(qRed(image.pixel(xFine, 50)), 255);

    TDrawSettings noFine;
    noFine.FineGridV = false;
    QImage plain = whiteImage();
    cs.Draw(plain, ds, noFine);
    EXPECT_TRUE(isWhite(plain, xFine, 50));
}

// The plot area a pane gives before drawing is what the screen draw leaves of the image:
// every pixel around it painted over, its own edge rows and columns not, for the axis font
// of any size (the bottom margin follows it, and is not known before the first draw).
TEST_F(CoordinateSystemTest, ScreenPlotAreaIsWhatTheMarginsLeave)
{
    const QRgb marker = qRgb(255, 0, 255);
    for (const int fontSize : {8, 21}) {
        TCoordinateSystem cs;
        cs.LeftMargin = 40;
        cs.RightMargin = 13;
        cs.TopMargin = 7;
        TDrawSettings settings;
        settings.CS_FontSize = fontSize;
        TDisplaySettings ds;
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(marker);
        const QRect area = cs.ScreenPlotArea(image, settings);
        cs.Draw(image, ds, settings);
        EXPECT_EQ(area.bottom(), image.height() - cs.BottomMargin - 1) << fontSize;
        int inside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!area.contains(x, y))
                    ASSERT_NE(image.pixel(x, y), marker) << fontSize << ": " << x << "," << y;
                else
                    inside += image.pixel(x, y) == marker;
            }
        }
        EXPECT_GT(inside, area.width() * area.height() / 2) << fontSize;
        // Each edge of the area still shows what lay there.
        const auto showsMarker = [&](QPoint from, QPoint step, int count) {
            for (int k = 0; k < count; ++k, from += step) {
                if (image.pixel(from) == marker)
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(showsMarker(area.topLeft(), {1, 0}, area.width())) << fontSize;
        EXPECT_TRUE(showsMarker(area.bottomLeft(), {1, 0}, area.width())) << fontSize;
        EXPECT_TRUE(showsMarker(area.topLeft() + QPoint(1, 0), {0, 1}, area.height())) << fontSize;
        EXPECT_TRUE(showsMarker(area.topRight(), {0, 1}, area.height())) << fontSize;
    }
}

// Without a year 0 the label L <= 0 sits on internal year L + 1 and "0" reads "1".
TEST_F(CoordinateSystemTest, YearTicksFollowTheYearRule)
{
    TCoordinateSystem cs;
    cs.XPos = -150;
    cs.XMul[0] = 20; // label step 100
    ASSERT_EQ(cs.LabelStep(), 100);
    TDisplaySettings ds;
    ds.DisplayVerGrid = false;
    for (bool yearZero : {false, true}) {
        Globals().Settings.UseYearZero = yearZero;
        QImage image = whiteImage(700, 300);
        cs.Draw(image, ds, TDrawSettings());
        const int tickY = image.height() - cs.BottomMargin + 3;
        const int shift = yearZero ? 0 : 1;
        for (int label : {-100, 0, 100}) {
            const int x = cs.xOffset(label <= 0 ? label + shift : label);
            EXPECT_EQ(image.pixel(x, tickY), qRgb(0, 0, 0)) << label << " " << yearZero;
            EXPECT_TRUE(isWhite(image, x + 2, tickY)) << label << " " << yearZero;
        }
        EXPECT_EQ(image.pixel(cs.xOffset(-99), tickY) == qRgb(0, 0, 0), !yearZero);
    }
}

TEST_F(CoordinateSystemTest, SkeletonAbscissaRunsThroughTheMiddle)
{
    TCoordinateSystem cs;
    cs.CoordinateSystemType = 3;
    cs.XMul[3] = 20;
    TDisplaySettings ds;
    QImage image = whiteImage();
    cs.Draw(image, ds, TDrawSettings());
    EXPECT_EQ(image.pixel(200, 150), qRgb(0, 0, 0));
    // Ticks 5 up and 5 down at the labels; no ordinate.
    const int x = cs.xOffset(100);
    EXPECT_EQ(image.pixel(x, 146), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(x, 154), qRgb(0, 0, 0));
    EXPECT_TRUE(isWhite(image, cs.LeftMargin, 100));
}

TEST_F(CoordinateSystemTest, PrintDrawLeavesMarginsAndUsesOpaqueGrid)
{
    Globals().ProgramColors[ColorRole::Background] = wincolor::rgb(10, 10, 10);
    TCoordinateSystem cs;
    cs.YMul[0] = 5;
    TDisplaySettings ds;
    ds.DisplayHorGrid = true;
    QImage image = whiteImage();
    QPainter painter(&image);
    cs.Draw(painter, image.width(), image.height(), ds, TDrawSettings());
    painter.end();
    EXPECT_TRUE(isWhite(image, 5, 5)); // margins are not filled on paper
    const int y100 = cs.yOffset(100, image.height());
    const QColor lightened = wincolor::toQColor(LightenColor(wincolor::Black, 30));
    EXPECT_EQ(QColor(image.pixel(200, y100)), lightened);
}

// On paper the years are labelled at least every hundred years wherever the labels fit,
// also at the zooms that label only every 500 years on the screen; where a hundred years are
// too narrow for a label, the step stays longer.
TEST_F(CoordinateSystemTest, PaperLabelsEveryCenturyWhereTheLabelsFit)
{
    struct Case
    {
        int zoom;
        bool everyCentury;
    };
    for (const Case c : {Case{10, true}, Case{8, true}, Case{6, true}, Case{1, false}}) {
        SCOPED_TRACE(c.zoom);
        TCoordinateSystem cs;
        cs.XPos = 1000;
        cs.XMul[0] = c.zoom;
        ASSERT_EQ(cs.LabelStep(), 500);
        TDisplaySettings ds;
        QImage image = whiteImage(1400, 300);
        QList<QRect> labels;
        {
            QPainter painter(&image);
            cs.Draw(painter, image.width(), image.height(), ds, TDrawSettings(), &labels);
        }
        const int tickY = image.height() - cs.BottomMargin + 3;
        for (int year = 1100; year <= 1900; year += 100) {
            const bool tick = image.pixel(cs.xOffset(year), tickY) == qRgb(0, 0, 0);
            if (c.everyCentury)
                EXPECT_TRUE(tick) << year;
            else if (year % 200 != 0 && year % 500 != 0)
                EXPECT_FALSE(tick) << year;
        }
        if (c.everyCentury)
            EXPECT_GE(labels.size(), 9); // the centuries' labels, none left out
        for (qsizetype i = 0; i < labels.size(); ++i)
            for (qsizetype j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i].intersects(labels[j]));
    }
}

TEST_F(CoordinateSystemTest, ReplicationOrdinateLabelsCounts)
{
    TCoordinateSystem cs;
    cs.CoordinateSystemType = 4;
    cs.XMul[4] = 20;
    cs.YMul[0] = 20; // 2 pixels per count
    TDisplaySettings ds;
    ds.DisplayHorGrid = true;
    QImage image = whiteImage();
    cs.Draw(image, ds, TDrawSettings());
    const int y20 = cs.yOffset(20, image.height());
    EXPECT_EQ(image.pixel(cs.LeftMargin - 3, y20), qRgb(0, 0, 0)); // tick
    EXPECT_EQ(QColor(image.pixel(200, y20)), wincolor::toQColor(LightenColor(wincolor::Black, 20)));
}

TEST_F(CoordinateSystemTest, GlobalsHoldFiveTemplates)
{
    auto &g = Globals();
    g.TemplateCoordinateSystems[2].XMul[2] = 7;
    g.TemplateCoordinateSystems[2].DisplayKeycode = true;
    g.TemplateDisplaySettings.DisplayPoints = true;
    g.reset();
    for (int i = 0; i < 5; ++i) {
        const TCoordinateSystem &cs = g.TemplateCoordinateSystems[size_t(i)];
        EXPECT_EQ(cs.CoordinateSystemType, i);
        EXPECT_EQ(cs.XMul, (std::array<int, 5>{50, 50, 50, 0, 0}));
        EXPECT_EQ(cs.YMul, (std::array<int, 5>{50, 50, 50, 0, 0}));
        EXPECT_EQ(cs.XPos, 10);
        EXPECT_EQ(cs.LeftMargin, 55);
        EXPECT_FALSE(cs.DisplayKeycode);
    }
    const TDisplaySettings ds = g.TemplateDisplaySettings;
    EXPECT_FALSE(ds.DisplayHorGrid);
    EXPECT_TRUE(ds.DisplayVerGrid);
    EXPECT_FALSE(ds.DisplayPoints);
    EXPECT_TRUE(ds.DisplayYearCursor);
    EXPECT_TRUE(ds.DisplayGLBars);
    EXPECT_FALSE(ds.HLock);
    EXPECT_FALSE(ds.VLock);
}
