#include "model/coordinatesystem.h"
#include "model/dendrodata.h"
#include "model/displaysettings.h"
#include "model/drawcontext.h"
#include "model/drawsettings.h"
#include "model/globals.h"
#include "model/graphbackground.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recorddrawing.h"
#include "model/wincolor.h"

#include <QImage>

#include <gtest/gtest.h>

#include "imageprobe.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

using imageprobe::makeRecord;

using imageprobe::isWhite;
using imageprobe::whiteImage;

using imageprobe::nonWhiteIn;

QRgb rgbOf(int color)
{
    return wincolor::toQColor(color).rgb();
}

// Drawing fixture: a 400 x 300 image, 5 pixels per year from year 10 at x = 55, and a
// linear ordinate of one pixel per unit with no bottom margin, so a ring of value v at
// internal year t lands on (55 + 5 (t - 10), 300 - v).
class RecordDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Globals().reset();
        cs.YMul[0] = 5;
        context.Project = &project;
    }
    void TearDown() override { Globals().reset(); }

    bool draw(TRecord &record, int yOff = 0, bool slow = false)
    {
        TRecordPainter painter(image, settings, context);
        return painter.Draw(record, cs, ds, yOff, slow);
    }
    TRecordPainter::Colors colors(const TRecord &record)
    {
        TRecordPainter painter(image, settings, context);
        return painter.colorsFor(record, cs.graphType());
    }

    QImage image = whiteImage();
    TCoordinateSystem cs;
    TDisplaySettings ds;
    TDrawSettings settings;
    TProject project;
    TDrawContext context;
};

} // namespace

TEST_F(RecordDrawingTest, ColoursComeFromTheRecordAndAreLightened)
{
    auto record = makeRecord({100, 110}, 20);
    record->Color = wincolor::rgb(200, 0, 0);
    const auto c = colors(*record);
    EXPECT_EQ(c.main, LightenColor(wincolor::rgb(200, 0, 0), 60));
    EXPECT_EQ(c.light, LightenColor(c.main, 30));
    EXPECT_EQ(c.sapwood, LightenColor(c.main, 20));
    project.Sample = record.get();
    EXPECT_EQ(colors(*record).main, LightenColor(wincolor::rgb(255, 0, 0), 60));
    settings.BlackWhite = true;
    const auto bw = colors(*record);
    EXPECT_EQ(bw.main, wincolor::Black);
    EXPECT_EQ(bw.light, wincolor::Black);
    EXPECT_EQ(bw.sapwood, LightenColor(LightenColor(wincolor::rgb(255, 0, 0), 60), 20));
}

TEST_F(RecordDrawingTest, YTCurvePassesThroughEveryRing)
{
    auto record = makeRecord({100, 120, 110, 130}, 20);
    const QRgb main = rgbOf(colors(*record).main);
    EXPECT_TRUE(draw(*record));
    for (int j = 0; j < 4; ++j) {
        const int x = 105 + 5 * j;
        const int y = 300 - int(record->DData()->Data[j]);
        EXPECT_EQ(image.pixel(x, y), main) << "ring " << j;
    }
    // Bounds: first to last ring column (xe is the year after the last), max to min.
    const QRect &b = record->BoundsRect[0];
    EXPECT_EQ(b.left(), 105);
    EXPECT_EQ(b.right(), 125);
    EXPECT_EQ(b.top(), 170);
    EXPECT_EQ(b.bottom(), 200);
    // Nothing left of the first ring or right of the last.
    EXPECT_EQ(nonWhiteIn(image, QRect(56, 0, 45, 300)), 0);
    EXPECT_EQ(nonWhiteIn(image, QRect(122, 0, 200, 300)), 0);
}

// A missing ring takes out both segments that touch it; its info mark sits on the mean.
TEST_F(RecordDrawingTest, MissingRingLeavesAGap)
{
    auto record = makeRecord({100, 120, 0, 110, 130, 125}, 20);
    record->DData()->Info[2] = QStringLiteral("missing");
    cs.DisplayInfo = true;
    const QRgb main = rgbOf(colors(*record).main);
    EXPECT_TRUE(draw(*record));
    EXPECT_EQ(image.pixel(105, 200), main);
    EXPECT_EQ(image.pixel(110, 180), main);
    EXPECT_EQ(image.pixel(120, 190), main);
    EXPECT_EQ(image.pixel(125, 170), main);
    // Between ring 1 (x 110) and ring 3 (x 120) only the info triangle may show.
    const int meanY = 300 - int(record->DData()->MeanValue + 0.5f);
    EXPECT_EQ(nonWhiteIn(image, QRect(111, 0, 9, meanY - 11)), 0);
    EXPECT_EQ(nonWhiteIn(image, QRect(111, meanY + 1, 9, 300 - meanY - 1)), 0);
    EXPECT_EQ(image.pixel(115, meanY - 5), main);
    EXPECT_TRUE(isWhite(image, 115, 300 - 1)); // not on the missing ring's own height
}

TEST_F(RecordDrawingTest, EmptyAndSingleRingRecords)
{
    auto empty = makeRecord({}, 20);
    auto single = makeRecord({100}, 20);
    for (int type = 0; type < 5; ++type) {
        cs.CoordinateSystemType = uint8_t(type);
        cs.XMul[size_t(type)] = 50;
        project.Sample = empty.get();
        image = whiteImage();
        EXPECT_FALSE(draw(*empty)) << type;
        EXPECT_EQ(nonWhiteIn(image, image.rect()), 0) << type;
        project.Sample = single.get();
        EXPECT_FALSE(draw(*single)) << type; // no segment
    }
    // Nothing to draw into.
    QImage none;
    {
        TRecordPainter painter(none, settings, context);
        EXPECT_FALSE(painter.Draw(*single, cs, ds, 0, false));
    }
    // A single ring still shows as a bar.
    cs.CoordinateSystemType = 2;
    cs.YMul[0] = 15;
    image = whiteImage();
    draw(*single);
    EXPECT_GT(nonWhiteIn(image, image.rect()), 0);
}

// Logarithmic ordinates meet values <= 0 in real data (missing rings, index series).
TEST_F(RecordDrawingTest, LogarithmicOrdinateCopesWithNonPositiveValues)
{
    for (uint8_t kind : {uint8_t(1), uint8_t(2)}) {
        for (int type : {0, 1}) {
            cs.CoordinateSystemType = uint8_t(type);
            cs.logarithmic = kind;
            cs.YMul[kind] = 40;
            cs.OrdinateOffset = type == 1 ? 500 : -50;
            auto record = makeRecord({50, -5, 0.5, 1, 100, 80}, 20);
            record->DData()->MinVal = -5;
            ds.DisplayPoints = true;
            cs.DisplayMeanLine = true;
            cs.DisplayMinima = true;
            image = whiteImage();
            draw(*record);
            const QRect &b = record->BoundsRect[size_t(type)];
            for (int v : {b.left(), b.right(), b.top(), b.bottom()}) {
                EXPECT_GT(v, -20000000);
                EXPECT_LT(v, 20000000);
            }
        }
    }
}

TEST_F(RecordDrawingTest, RecordOutsideTheVisibleYearsIsNotDrawn)
{
    auto left = makeRecord({100, 110, 120}, -20);  // last ring x = 55 - 5 * 28 < 55
    auto right = makeRecord({100, 110, 120}, 100); // first ring x = 505 > 390
    EXPECT_FALSE(draw(*left));
    EXPECT_FALSE(draw(*right));
    EXPECT_EQ(nonWhiteIn(image, image.rect()), 0);

    // The stacked graph reports such rows as markers on the side they lie.
    cs.CoordinateSystemType = 1;
    cs.YMul[0] = 2;
    cs.OrdinateOffset = 500;
    EXPECT_FALSE(draw(*left, 0));
    EXPECT_FALSE(draw(*right, 1));
    ASSERT_EQ(context.LeftMarkerList.size(), 1);
    ASSERT_EQ(context.RightMarkerList.size(), 1);
    EXPECT_EQ(context.LeftMarkerList[0], left->MVPosition);
    EXPECT_EQ(context.RightMarkerList[0], right->MVPosition);
    settings.Ext_DrawMissingMarker = false;
    context.LeftMarkerList.clear();
    draw(*left, 0);
    EXPECT_TRUE(context.LeftMarkerList.isEmpty());
}

// Before the first valid ring the plain curve is light, and a triangle points at it.
TEST_F(RecordDrawingTest, ValidRingMarkersInPlainMode)
{
    auto record = makeRecord({100, 100, 100, 100, 100, 100, 100, 100}, 20);
    record->DData()->fFirstValidRing = 5;
    const auto c = colors(*record);
    EXPECT_TRUE(draw(*record, 0, true));
    EXPECT_EQ(image.pixel(112, 200), rgbOf(c.light)); // segment into ring 2
    EXPECT_EQ(image.pixel(121, 200), rgbOf(c.light)); // segment into ring 4
    EXPECT_EQ(image.pixel(132, 200), rgbOf(c.main));  // segment into ring 6
    EXPECT_EQ(image.pixel(125, 198), rgbOf(c.main));  // the triangle left of ring 5
    EXPECT_TRUE(isWhite(image, 125, 195));

    // The context's slow flag has the same effect as SlowGo.
    image = whiteImage();
    context.LastDrawSlow = true;
    draw(*record, 0, false);
    EXPECT_EQ(image.pixel(112, 200), rgbOf(c.light));
}

TEST_F(RecordDrawingTest, SapwoodIsDashedInSegmentMode)
{
    auto record = makeRecord(std::vector<double>(12, 100), 20);
    record->DData()->SapWood = 5;
    cs.DisplaySapwood = true;
    const QRgb main = rgbOf(colors(*record).main);
    draw(*record);
    // The heartwood part is solid; the sapwood part has gaps in the background colour.
    for (int x = 105; x <= 130; ++x)
        EXPECT_EQ(image.pixel(x, 200), main) << x;
    int gaps = 0;
    for (int x = 136; x < 160; ++x)
        if (nonWhiteIn(image, QRect(x, 199, 1, 3)) == 0)
            ++gaps;
    EXPECT_GT(gaps, 2);
    EXPECT_GT(nonWhiteIn(image, QRect(136, 199, 24, 3)), 6);
}

TEST_F(RecordDrawingTest, KeycodeAndDateWidenTheBounds)
{
    auto record = makeRecord({100, 120, 110, 130}, 20);
    record->Waldkante = QStringLiteral("WK");
    cs.DisplayKeycode = true;
    cs.DisplayDate = true;
    draw(*record);
    const QRect &b = record->BoundsRect[0];
    EXPECT_LT(b.left(), 100);
    EXPECT_GT(b.right(), 125);
    EXPECT_GT(nonWhiteIn(image, QRect(b.left(), 190, 100 - b.left(), 20)), 0); // key code
    EXPECT_GT(nonWhiteIn(image, QRect(126, 155, b.right() - 125, 30)), 0);     // end year
}

// The columns from the left edge up to `right` that hold ink: the first and the last.
std::pair<int, int> inkColumns(const QImage &image, int right)
{
    int first = -1, last = -1;
    for (int x = 0; x <= right; ++x) {
        if (nonWhiteIn(image, QRect(x, 0, 1, image.height())) == 0)
            continue;
        if (first < 0)
            first = x;
        last = x;
    }
    return {first, last};
}

// A record whose first ring lies just right of the left margin, too near the pane's left
// edge for its key code in front of it: the key code is written whole from the pane's
// edge, in the YT, stacked and bar graphs alike.
TEST_F(RecordDrawingTest, KeycodesNearThePanesLeftEdgeShowWhole)
{
    struct Case
    {
        const char *name;
        uint8_t type;
        int yOff;
    };
    const Case cases[] = {{"YT", 0, 0}, {"stacked", 1, 0}, {"bar", 2, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cs = TCoordinateSystem();
        cs.CoordinateSystemType = c.type;
        cs.XPos = 0;
        cs.LeftMargin = 10;
        cs.XMul[c.type] = 10; // a pixel per year
        cs.YMul[0] = c.type == 2 ? 15 : c.type == 1 ? 2 : 5; // the linear ordinate's zoom
        cs.OrdinateOffset = c.type == 1 ? 500 : 0;
        cs.DisplayKeycode = true;
        auto record = makeRecord({100, 120, 110, 130, 90, 100}, 0);
        record->Keycode = QStringLiteral("UAKK0560");

        // Where it has room, the key code ends 5 pixels left of the first ring.
        const int x0 = 250;
        record->DData()->Offset = x0 - cs.LeftMargin;
        ASSERT_EQ(cs.xOffset(record->DData()->Offset), x0);
        image = whiteImage(400, 900);
        draw(*record, c.yOff);
        const auto [left, right] = inkColumns(image, x0 - 2);
        ASSERT_GE(left, 0) << "no key code drawn";
        const int width = right - left + 1;
        const int room = x0 - left; // what it takes in front of the ring

        // The first ring a little nearer the pane's edge than that: 3 pixels would be cut.
        const int x = room - 3;
        ASSERT_GT(x, cs.LeftMargin);
        record->DData()->Offset = x - cs.LeftMargin;
        image = whiteImage(400, 900);
        draw(*record, c.yOff);
        const auto [nearLeft, nearRight] = inkColumns(image, x - 2);
        EXPECT_EQ(nearRight - nearLeft + 1, width) << "the key code is cut at the edge";
    }
}

TEST_F(RecordDrawingTest, StackedRowsShareTheBaseOfRowZero)
{
    cs.CoordinateSystemType = 1;
    cs.YMul[0] = 2;
    cs.OrdinateOffset = 500;
    cs.StackSpace = 20;
    auto a = makeRecord({100, 50, 150, 100}, 20);
    auto b = makeRecord({10, 20, 30, 20}, 20);
    image = whiteImage(400, 900);
    EXPECT_TRUE(draw(*a, 0));
    const int base = context.StackBase;
    EXPECT_EQ(base, cs.StackOffset(150.0 / 100 * 10 + 150));
    EXPECT_TRUE(draw(*b, 1));
    EXPECT_EQ(context.StackBase, base);
    EXPECT_EQ(b->MVPosition - a->MVPosition, cs.StackSpace + 1);
    // The mean lies at 10 after normalising; rings around it.
    const int m = a->MVPosition;
    EXPECT_EQ(m, cs.StackOffset(10) + cs.TopMargin - base);
    const QRect &bounds = a->BoundsRect[1];
    EXPECT_EQ(bounds.top(), cs.StackOffset(15) + m - cs.StackOffset(10));
    EXPECT_EQ(bounds.bottom(), cs.StackOffset(5) + m - cs.StackOffset(10));
    EXPECT_EQ(image.pixel(105, m), rgbOf(colors(*a).main));

    auto flat = makeRecord({100, 100}, 20);
    flat->DData()->MeanValue = 0;
    EXPECT_FALSE(draw(*flat, 2));
}

TEST_F(RecordDrawingTest, StackedMinimaAreFilledDownToTheCurve)
{
    cs.CoordinateSystemType = 1;
    cs.YMul[0] = 20; // 4 pixels per normalised unit
    cs.OrdinateOffset = 500;
    cs.DisplayMinima = true;
    image = whiteImage(400, 1000);
    auto record = makeRecord({100, 100, 60, 60, 100, 100}, 20);
    record->DData()->MeanValue = 90;
    draw(*record, 0);
    const int m = record->MVPosition;
    const int dip = cs.StackOffset(60.0 / 90 * 10) - cs.StackOffset(10) + m;
    ASSERT_GT(dip, m + 5);
    // Between the mean line and the dip: the light fill, translucent over white.
    const QRgb fill = image.pixel(117, (m + dip) / 2);
    EXPECT_FALSE(isWhite(image, 117, (m + dip) / 2));
    EXPECT_GT(qRed(fill), qRed(rgbOf(colors(*record).light)) - 1);
    // Above the mean line nothing is filled.
    EXPECT_TRUE(isWhite(image, 117, m - 10));
}

TEST_F(RecordDrawingTest, BarGraphRowsAndLabels)
{
    cs.CoordinateSystemType = 2;
    cs.YMul[0] = 15;
    cs.StackSpace = 5;
    cs.DisplayKeycode = true;
    auto record = makeRecord({100, 120, 110, 130, 90}, 20);
    EXPECT_FALSE(draw(*record, 2)); // bars never count as curves
    const int t = cs.TopMargin + 2 * (15 + 5) + 10;
    const QRect &b = record->BoundsRect[2];
    EXPECT_EQ(b.top(), t);
    EXPECT_EQ(b.bottom(), t + 14);
    EXPECT_LT(b.left(), 105); // widened by the key code
    EXPECT_EQ(b.right(), 125);
    EXPECT_FALSE(isWhite(image, 110, t + 7));
    EXPECT_TRUE(isWhite(image, 110, t + 16));
    EXPECT_GT(nonWhiteIn(image, QRect(b.left(), t - 5, 105 - 5 - b.left(), 15)), 0);

    // Bars of 4 pixels carry no labels.
    cs.YMul[0] = 4;
    image = whiteImage();
    draw(*record, 0);
    const int t0 = cs.TopMargin + 10;
    EXPECT_EQ(nonWhiteIn(image, QRect(0, 0, 100, 300)), 0);
    EXPECT_FALSE(isWhite(image, 110, t0 + 1));

    // A row right of the visible years becomes a marker.
    auto late = makeRecord({100, 100}, 200);
    draw(*late, 3);
    ASSERT_EQ(context.RightMarkerList.size(), 1);
    EXPECT_EQ(context.RightMarkerList[0], cs.TopMargin + 3 * (4 + 5) + 10);
}

TEST_F(RecordDrawingTest, SkeletonBarsGoUpForTheSampleAndDownForTheReference)
{
    cs.CoordinateSystemType = 3;
    cs.XMul[3] = 50;
    settings.SkeletonType = 1;
    settings.SkeletonThreshold2 = 1;
    auto sample = makeRecord({100, 100, 40, 100, 100}, 20);
    auto reference = makeRecord({100, 100, 40, 100, 100}, 20);
    auto other = makeRecord({100, 100, 40, 100, 100}, 20);
    for (auto *r : {sample.get(), reference.get(), other.get()})
        r->DData()->StdDev = 30;
    project.Sample = sample.get();
    project.Reference = reference.get();
    other->Selected = true;
    draw(*other);
    EXPECT_EQ(nonWhiteIn(image, image.rect()), 0);
    draw(*sample);
    draw(*reference);
    const int middle = 150;
    const int x = 115;
    EXPECT_FALSE(isWhite(image, x, middle - 3));
    EXPECT_FALSE(isWhite(image, x, middle + 3));
    EXPECT_EQ(image.pixel(x - 2, middle - 3), rgbOf(colors(*sample).main));
    EXPECT_EQ(image.pixel(x - 2, middle + 3), rgbOf(colors(*reference).main));
    EXPECT_TRUE(isWhite(image, 110, middle - 3)); // no minimum at ring 1
}

TEST_F(RecordDrawingTest, SkeletonBarLengthCases)
{
    auto record = makeRecord({100, 80, 80, 100, 40, 100, 0, 100}, 20);
    TDendroData *d = record->DData();
    d->StdDev = 20;
    TDrawSettings s;
    s.SkeletonType = 1;
    s.SkeletonThreshold2 = 1;
    EXPECT_EQ(SkeletonBarLength(*record, 0, 100, s), 0); // first ring
    EXPECT_EQ(SkeletonBarLength(*record, 7, 100, s), 0); // last ring
    EXPECT_EQ(SkeletonBarLength(*record, 1, 100, s), 0); // equal to a neighbour
    EXPECT_EQ(SkeletonBarLength(*record, 6, 100, s), 0); // missing
    const int len = SkeletonBarLength(*record, 4, 100, s);
    EXPECT_GT(len, 0);
    EXPECT_LT(len, 100);
    EXPECT_EQ(SkeletonBarLength(*record, 4, 0, s), 0); // no room
    d->StdDev = 0;
    EXPECT_EQ(SkeletonBarLength(*record, 4, 100, s), 0);

    s.SkeletonType = 0;
    s.SkeletonThreshold1 = 1; // t = 2
    d->MeanValue = 100;
    d->MinVal = 40;
    // u = 1 - (1 - 0.4) / 2 = 0.7: rings above 70 get no bar; 40 gets (1 - 0.4/0.7) x 100.
    EXPECT_EQ(SkeletonBarLength(*record, 0, 100, s), 0);
    EXPECT_EQ(SkeletonBarLength(*record, 4, 100, s), 43);
    EXPECT_EQ(SkeletonBarLength(*record, 4, 7, s), 3);
}

TEST_F(RecordDrawingTest, ReplicationStepsFollowTheMemberCounts)
{
    cs.CoordinateSystemType = 4;
    cs.XMul[4] = 50;
    cs.YMul[0] = 100; // 10 pixels per member
    auto plain = makeRecord({100, 110, 120}, 20);
    draw(*plain);
    EXPECT_EQ(nonWhiteIn(image, image.rect()), 0);

    auto chrono = makeRecord({100, 110, 120, 130}, 20);
    chrono->IsChrono = true;
    TDendroData *d = chrono->DData();
    const int counts[] = {1, 2, 5, 3};
    for (int i = 0; i < 4; ++i)
        d->Members.PutItem(i, counts[i]);
    EXPECT_FALSE(draw(*chrono));
    const QRgb main = rgbOf(colors(*chrono).main);
    EXPECT_EQ(image.pixel(107, 300 - 20), main); // ring 1 from x 105 to 110 at 2 members
    EXPECT_EQ(image.pixel(112, 300 - 50), main);
    EXPECT_EQ(image.pixel(117, 300 - 30), main);
    EXPECT_EQ(image.pixel(120, 300 - 10), main); // closing line down to 0
}

TEST_F(RecordDrawingTest, GleichlaufColumnsNeedTwoYearsOfOverlap)
{
    Globals().ProgramColors[ColorRole::GleichlaufBars] = wincolor::rgb(10, 200, 10);
    const QRgb bar = qRgb(10, 200, 10);
    auto reference = makeRecord({100, 120, 110, 130, 90}, 20);
    auto sample = makeRecord({50, 60, 40, 30, 20}, 23); // overlap: years 23 and 24
    project.Reference = reference.get();
    project.Sample = sample.get();
    {
        QPainter painter(&image);
        DrawGleichlaufBars(&project, painter, image.width(), image.height(), cs, ds);
    }
    // 23 -> 24: reference falls 130 -> 90, sample falls 50 -> 60? No: it rises. Not alike.
    EXPECT_EQ(nonWhiteIn(image, image.rect()), 0);

    sample->DData()->Data.PutItem(1, 40); // now both fall
    {
        QPainter painter(&image);
        DrawGleichlaufBars(&project, painter, image.width(), image.height(), cs, ds);
    }
    EXPECT_EQ(image.pixel(cs.xOffset(23) + 2, 100), bar);
    EXPECT_TRUE(isWhite(image, cs.xOffset(24) + 2, 100));

    // One year of overlap draws nothing.
    image = whiteImage();
    sample->DData()->Offset = 24;
    {
        QPainter painter(&image);
        DrawGleichlaufBars(&project, painter, image.width(), image.height(), cs, ds);
    }
    EXPECT_EQ(nonWhiteIn(image, image.rect()), 0);
}

TEST_F(RecordDrawingTest, SkeletonGridLines)
{
    cs.BottomMargin = 20;
    {
        QPainter painter(&image);
        DrawSkeletonGrid(painter, image.width(), image.height(), cs);
    }
    EXPECT_EQ(image.pixel(cs.LeftMargin + 10, 103), qRgb(192, 192, 192));
    EXPECT_EQ(image.pixel(cs.LeftMargin + 100, 103), qRgb(127, 127, 127));
    EXPECT_EQ(image.pixel(60, 150), qRgb(192, 192, 192)); // middle
    EXPECT_EQ(image.pixel(60, 250), qRgb(127, 127, 127)); // 100 below
    EXPECT_EQ(image.pixel(60, 50), qRgb(127, 127, 127));  // 100 above
    EXPECT_TRUE(isWhite(image, 62, 155));
}

TEST_F(RecordDrawingTest, BlackWhiteDrawsCurvesBlack)
{
    settings.BlackWhite = true;
    auto record = makeRecord({100, 120, 110}, 20);
    record->Color = wincolor::rgb(0, 0, 255);
    draw(*record);
    EXPECT_EQ(image.pixel(110, 180), qRgb(0, 0, 0));
}
