/*
 * Exercises TRecordPainter's printing path, which draws through a caller's QPainter onto a page of
 * given size instead of onto an image of its own. Each test prints a record from `makeRecord` onto
 * a white 400 x 300 image and probes pixels, bounds or the shared TDrawContext. Together they
 * check the row offset of YT curves, dotted sapwood, black-and-white output, that skeleton and
 * replication graphs print nothing, the stacked base and clipping of bar rows at the page's
 * bottom.
 */
#include "model/coordinatesystem.h"
#include "model/dendrodata.h"
#include "model/displaysettings.h"
#include "model/drawcontext.h"
#include "model/drawsettings.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recorddrawing.h"
#include "model/wincolor.h"

#include <QPainter>

#include <gtest/gtest.h>

#include "imageprobe.h"

#include <memory>
#include <vector>

using imageprobe::isWhite;
using imageprobe::makeRecord;
using imageprobe::nonWhiteIn;
using imageprobe::whiteImage;

namespace {

// Same layout as the screen fixture: x = 55 + 5 (year - 10), y = 300 - value; drawn
// without antialiasing so that pixels can be compared exactly.
class RecordPrintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Globals().reset();
        cs.YMul[0] = 5;
        settings.AntiAliasing = 0;
        context.Project = &project;
    }
    void TearDown() override { Globals().reset(); }

    // A fresh QPainter per call ends its painting when the function returns, so every pixel is in
    // the image before the test reads it.
    bool print(TRecord &record, int yOff = 0)
    {
        QPainter painter(&image);
        TRecordPainter printer(painter, image.size(), settings, context);
        return printer.Draw(record, cs, ds, yOff, false);
    }
    // The colour a printed curve is expected to have: the record's base colour lightened by the
    // same `ApplyLightColor` amount the painter uses.
    QRgb main(int base) const
    {
        return wincolor::toQColor(LightenColor(base, settings.ApplyLightColor)).rgb();
    }

    QImage image = whiteImage();
    TCoordinateSystem cs;
    TDisplaySettings ds;
    TDrawSettings settings;
    TProject project;
    TDrawContext context;
};

} // namespace

TEST_F(RecordPrintingTest, YTCurveIsShiftedByTheRowOffset)
{
    auto record = makeRecord({100, 120, 110, 130}, 20);
    record->Color = wincolor::rgb(0, 0, 200);
    // Ring 0 (value 100, year 20) lands at x = 55 + 5 x 10 = 105 and y = 30 + 300 - 100 = 230.
    EXPECT_TRUE(print(*record, 30));
    EXPECT_EQ(image.pixel(105, 230), main(wincolor::rgb(0, 0, 200)));
    EXPECT_EQ(image.pixel(120, 200), main(wincolor::rgb(0, 0, 200)));
    // The bounds' top is the highest ring, 130: 30 + 300 - 130 = 200.
    EXPECT_EQ(record->BoundsRect[0].top(), 30 + 300 - 130);
}

TEST_F(RecordPrintingTest, SapwoodIsDottedEvenWhenNotShown)
{
    auto record = makeRecord(std::vector<double>(12, 100), 20);
    record->DData()->SapWood = 5;
    print(*record);
    EXPECT_EQ(nonWhiteIn(image, QRect(106, 200, 28, 1)), 28); // heartwood solid
    // Sapwood covers the last five rings, from x = 135 on; only some of its 19 columns may be
    // inked.
    const int inked = nonWhiteIn(image, QRect(141, 200, 19, 1));
    EXPECT_GT(inked, 3);
    EXPECT_LT(inked, 19);
}

TEST_F(RecordPrintingTest, BlackAndWhiteOption)
{
    context.PrintBlackWhite = true;
    auto record = makeRecord({100, 120, 110}, 20);
    record->Color = wincolor::rgb(255, 0, 0);
    print(*record);
    EXPECT_EQ(image.pixel(110, 180), qRgb(0, 0, 0));
}

TEST_F(RecordPrintingTest, SkeletonAndReplicationAreNotPrinted)
{
    auto record = makeRecord({100, 60, 100, 100}, 20);
    record->IsChrono = true;
    project.Sample = record.get();
    for (int type : {3, 4}) {
        cs.CoordinateSystemType = uint8_t(type);
        cs.XMul[size_t(type)] = 50;
        // Types 3 and 4 draw no curve when printing, so Draw reports false.
        EXPECT_FALSE(print(*record));
    }
    EXPECT_EQ(nonWhiteIn(image, image.rect()), 0);
}

TEST_F(RecordPrintingTest, StackedBaseLeavesOutTheScreenHeadroom)
{
    cs.CoordinateSystemType = 1;
    cs.YMul[0] = 10;
    auto record = makeRecord({100, 150, 50, 100}, 20);
    EXPECT_TRUE(print(*record, 0));
    // The highest ring, 150, normalised against the mean of 100 to a scale of 10, gives 15, with
    // no headroom added above it.
    EXPECT_EQ(context.StackBase, cs.StackOffset(15));
    // Row 0's highest ring lands on the top margin.
    EXPECT_EQ(image.pixel(110, cs.TopMargin), main(wincolor::Black));
}

TEST_F(RecordPrintingTest, BarRowsBelowThePrintableAreaAreLeftOut)
{
    cs.CoordinateSystemType = 2;
    cs.YMul[0] = 15;
    cs.BottomMargin = 20;
    auto record = makeRecord({100, 110, 120, 130}, 20);
    EXPECT_FALSE(print(*record, 0));
    // Row 0's 15-pixel bar starts at TopMargin + 10; its middle is 7 pixels lower.
    EXPECT_FALSE(isWhite(image, 110, cs.TopMargin + 10 + 7));
    image = whiteImage();
    print(*record, 12); // t = 10 + 12 x 25 + 10 = 320: below the page
    EXPECT_EQ(nonWhiteIn(image, image.rect()), 0);
}
