#include "model/coordinatesystem.h"
#include "model/globals.h"
#include "model/printgraph.h"
#include "model/record.h"

#include <QPageSize>
#include <QPainter>

#include <gtest/gtest.h>

#include "imageprobe.h"

#include <cmath>

using imageprobe::isWhite;
using imageprobe::makeRecord;
using imageprobe::nonWhiteIn;
using imageprobe::whiteImage;

TEST(PrintGraph, PositionsAreKeptInTenthsOfAMillimetre)
{
    TPrintGraph g;
    EXPECT_EQ(QRectF(g.Left(), g.Top(), g.Width(), g.Height()), QRectF(1, 1, 20, 10));
    const std::pair<double, int> cases[] = {
        {27.7, 2770}, {0.125, 12}, {0.135, 14}, {-3, -300}, {1e9, 15000}, {-1e9, -15000},
    };
    for (const auto &[cm, tenths] : cases) {
        g.setLeft(cm);
        EXPECT_EQ(g.fx, tenths) << cm;
    }
    g.setLeft(2);
    g.setLeft(std::nan(""));
    EXPECT_EQ(g.fx, 200);
    g.setWidth(0); // a graph keeps some size
    EXPECT_EQ(g.fWidth, 1);
    EXPECT_GE(g.pixelSize().width(), 1);
    g.setWidth(25.4); // ten inches at 96 pixels each
    g.setHeight(2.54);
    EXPECT_EQ(g.pixelSize(), QSize(960, 96));
    g.setTop(1.5);
    EXPECT_EQ(g.pageRectMm(), QRectF(20, 15, 254, 25.4));
}

TEST(PrintGraph, PageMaximumLeavesACentimetreAllRound)
{
    struct Case
    {
        QPageSize::PageSizeId paper;
        bool landscape;
        QRectF expected; // cm
    };
    const Case cases[] = {
        {QPageSize::A4, true, {1, 1, 27.7, 19.0}},
        {QPageSize::A4, false, {1, 1, 19.0, 27.7}},
        {QPageSize::Letter, true, {1, 1, 25.94, 19.59}},
    };
    for (const Case &c : cases) {
        TPrintGraph g;
        g.setLeft(5);
        g.fitToPage(QPageSize(c.paper).size(QPageSize::Millimeter), c.landscape);
        EXPECT_EQ(QRectF(g.Left(), g.Top(), g.Width(), g.Height()), c.expected)
            << c.paper << " landscape " << c.landscape;
    }
}

TEST(PrintGraph, YearSpanScrollRangeAndZoom)
{
    auto a = makeRecord({100, 100, 100}, 1500);
    auto b = makeRecord({100, 100, 100, 100, 100}, 1480);
    const TPrintYearSpan none = PrintYearSpan({});
    EXPECT_TRUE(none.empty);
    EXPECT_EQ(PrintScrollRange(none), std::make_pair(-10200, 10200));
    const TPrintYearSpan span = PrintYearSpan({a.get(), nullptr, b.get()});
    EXPECT_EQ(span.first, 1480);
    EXPECT_EQ(span.last, 1502);
    EXPECT_EQ(PrintScrollRange(span), std::make_pair(1180, 1802));

    TCoordinateSystem cs;
    cs.LeftMargin = 65;
    cs.RightMargin = 5;
    // 23 years and 20 to spare in 430 pixels: 100 tenths of a pixel per year.
    EXPECT_EQ(PrintZoomToShowAll(span, cs, 500), 100);
    EXPECT_EQ(PrintZoomToShowAll(span, cs, 100000), 250);
    EXPECT_EQ(PrintZoomToShowAll(span, cs, 10), 1);
}

namespace {

class PrintGraphDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Globals().reset();
        graph.setWidth(400 * 2.54 / 96);
        graph.setHeight(300 * 2.54 / 96);
        content.settings.AntiAliasing = 0;
        for (TCoordinateSystem &cs : graph.Graph.CS) {
            cs.XPos = 10;
            cs.YMul[0] = 5;
            cs.OrdinateOffset = 50;
        }
        graph.Graph.DS.DisplayVerGrid = false;
        graph.Graph.DS.DisplayGLBars = false;
    }
    void TearDown() override { Globals().reset(); }

    QImage render()
    {
        QImage image = whiteImage(graph.pixelSize().width(), graph.pixelSize().height());
        QPainter painter(&image);
        graph.render(painter, content);
        return image;
    }

    TPrintGraph graph;
    TPrintGraphContent content;
};

} // namespace

TEST_F(PrintGraphDrawing, StackedAndBarRowsAreCountedFromOne)
{
    auto first = makeRecord({100, 150, 50, 100}, 20);
    auto second = makeRecord({100, 150, 50, 100}, 20);
    content.records = {first.get(), second.get()};
    graph.Graph.GraphType = 1;
    render();
    const TCoordinateSystem &cs = graph.Graph.current();
    EXPECT_EQ(cs.LeftMargin, 15);
    // No row 0 was drawn, so the rows stand on the base 0.
    const int row1 = cs.StackOffset(10) + (cs.StackSpace + 1) * 1 + cs.TopMargin - cs.YPos;
    EXPECT_EQ(first->MVPosition, row1);
    EXPECT_EQ(second->MVPosition, row1 + cs.StackSpace + 1);

    graph.Graph.GraphType = 2;
    render();
    const TCoordinateSystem &bars = graph.Graph.current();
    const int step = bars.yMul() + bars.StackSpace;
    EXPECT_EQ(first->BoundsRect[2].top(), bars.TopMargin + step + 10);
    EXPECT_EQ(second->BoundsRect[2].top(), bars.TopMargin + 2 * step + 10);

    graph.Graph.GraphType = 0;
    render();
    EXPECT_EQ(graph.Graph.current().LeftMargin, 65);
    // YT curves keep their place: no row offset.
    EXPECT_EQ(first->BoundsRect[0].top(), graph.Graph.current().yOffset(150, 300));
}

TEST_F(PrintGraphDrawing, PreviewFrameIsLeftOffPaper)
{
    const QImage preview = render();
    EXPECT_FALSE(isWhite(preview, 1, 150)); // the dotted frame's left side
    content.printingNow = true;
    const QImage paper = render();
    EXPECT_EQ(nonWhiteIn(paper, QRect(0, 0, 3, 120)), 0);
}

TEST_F(PrintGraphDrawing, PaintsAtItsPlaceOnThePage)
{
    auto record = makeRecord({100, 120, 110, 130, 90, 100}, 20);
    content.records = {record.get()};
    content.printingNow = true;
    graph.setLeft(2.54); // one inch in: 96 dots of a page at 96 dpi, 192 at 192 dpi
    graph.setTop(2.54);
    for (const double dpi : {96.0, 192.0}) {
        const int page = int(dpi * 8);
        QImage image = whiteImage(page, page);
        QPainter painter(&image);
        graph.paintOnPage(painter, dpi, dpi, content);
        painter.end();
        const double scale = dpi / 96;
        const QRect inside(int(96 * scale), int(96 * scale), int(400 * scale), int(300 * scale));
        EXPECT_GT(nonWhiteIn(image, inside), 0) << dpi;
        EXPECT_EQ(nonWhiteIn(image, image.rect()), nonWhiteIn(image, inside)) << dpi;
    }
}

namespace {

// A record of `rings` rings from `offset` running between two ring widths and back.
std::unique_ptr<TRecord> swingingRecord(const QString &code, int offset, int rings, double low,
                                        double high)
{
    std::vector<double> values;
    for (int i = 0; i < rings; ++i)
        values.push_back(i % 7 == 3 ? low : i % 5 == 1 ? high : (low + high) / 2);
    auto r = makeRecord(values, offset);
    r->Keycode = code;
    return r;
}

} // namespace

TEST_F(PrintGraphDrawing, FittedGraphHoldsItsRecordsOnEveryOrdinate)
{
    struct Case
    {
        uint8_t ordinate;
        double low, high;
    };
    const Case cases[] = {
        {1, 3, 136},  {1, 1, 3000}, {1, 40, 41},  {0, 3, 136},
        {0, 1, 3000}, {2, 3, 136},  {2, 1, 3000},
    };
    content.settings.PrintFontSize = 6;
    content.settings.PrintCSFontSize = 6;
    for (const Case &c : cases) {
        auto a = swingingRecord(QStringLiteral("LONGCODE1"), 1000, 600, c.low, c.high);
        auto b = swingingRecord(QStringLiteral("B2"), 1400, 300, c.low, c.high);
        content.records = {a.get(), b.get()};
        for (TCoordinateSystem &cs : graph.Graph.CS) {
            cs.DisplayKeycode = true;
            cs.DisplayDate = true;
            cs.logarithmic = c.ordinate;
        }
        graph.Graph.GraphType = 0;
        graph.fitToRecords(content.records, content.settings);
        const QImage image = render();
        const TCoordinateSystem &cs = graph.Graph.current();
        const QRect plot(QPoint(cs.LeftMargin, cs.TopMargin),
                         QPoint(image.width() - cs.RightMargin, image.height() - cs.BottomMargin));
        const std::string what = "ordinate " + std::to_string(c.ordinate) + " values " +
                                 std::to_string(c.low) + ".." + std::to_string(c.high);
        // Curves and their labels lie between the axes (only the axes' own labels and
        // lines and the preview's frame outside).
        EXPECT_GE(a->BoundsRect[0].left(), plot.left()) << what;
        EXPECT_LE(a->BoundsRect[0].right(), plot.right()) << what;
        // The values fit unless the zoom is at its least (a linear ordinate of rings up to
        // 30 mm in a graph 8 cm high), and use at least half the height unless it is at
        // its most.
        if (cs.yMul() > 2) {
            EXPECT_GE(cs.yOffset(c.high, image.height()), plot.top()) << what;
            EXPECT_LE(cs.yOffset(c.low, image.height()), plot.bottom()) << what;
        }
        const int used = cs.yOffset(c.low, image.height()) - cs.yOffset(c.high, image.height());
        if (cs.yMul() > 2 && cs.yMul() < 100) {
            EXPECT_GT(used, plot.height() / 2) << what;
        }
        // No label over another.
        const QList<QRect> &labels = graph.labelRects();
        EXPECT_GE(labels.size(), 6) << what; // two key codes, two end years, axis labels
        for (qsizetype i = 0; i < labels.size(); ++i)
            for (qsizetype j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i].intersects(labels[j]))
                    << what << ": label " << i << " and " << j;
    }
}

TEST_F(PrintGraphDrawing, RecordLabelsOnPaperKeepClearOfEachOther)
{
    // Three records ending in the same year at the same width: their end years would be
    // written over each other.
    std::vector<std::unique_ptr<TRecord>> keep;
    content.records.clear();
    for (const char *code : {"A1", "B2", "C3"}) {
        keep.push_back(swingingRecord(QString::fromLatin1(code), 1500, 200, 50, 50));
        content.records.append(keep.back().get());
    }
    for (TCoordinateSystem &cs : graph.Graph.CS) {
        cs.DisplayKeycode = true;
        cs.DisplayDate = true;
        cs.logarithmic = 1;
    }
    graph.fitToRecords(content.records, content.settings);
    render();
    QList<QRect> recordLabels = graph.labelRects().mid(graph.labelRects().size() - 6);
    ASSERT_EQ(recordLabels.size(), 6);
    for (qsizetype i = 0; i < recordLabels.size(); ++i)
        for (qsizetype j = i + 1; j < recordLabels.size(); ++j)
            EXPECT_FALSE(recordLabels[i].intersects(recordLabels[j])) << i << " " << j;
    // They stay near their curve: within three lines of it.
    const int y = graph.Graph.current().yOffset(50, graph.pixelSize().height());
    for (const QRect &r : recordLabels)
        EXPECT_LE(std::abs(r.center().y() - y), 3 * r.height());
}

// The stacked and the bar graph laid out for their records: every row between the axes,
// the rows spread from the top to the bottom of the height, and the zoom, distance and
// shift within the print window's controls; where the rows cannot fit, the values stop at
// the controls' limits.
TEST_F(PrintGraphDrawing, FittedRowsOfStackedAndBarGraphsShareTheHeight)
{
    struct Case
    {
        int type;
        uint8_t ordinate;
        int rows;
        bool page; // an A4 landscape page, else the fixture's 400 x 300 pixels
        bool fits;
    };
    const Case cases[] = {
        {1, 1, 1, true, true},     {1, 0, 1, false, true},    {1, 1, 4, true, true},
        {1, 0, 4, false, true},    {1, 2, 4, true, true},     {1, 1, 40, true, true},
        {1, 0, 60, false, true},   {1, 1, 400, false, false}, {2, 1, 1, true, true},
        {2, 0, 4, true, true},     {2, 1, 4, false, true},    {2, 1, 40, true, true},
        {2, 1, 400, false, false},
    };
    content.settings.PrintFontSize = 6;
    content.settings.PrintCSFontSize = 6;
    content.printingNow = true;
    for (const Case &c : cases) {
        const std::string what = "type " + std::to_string(c.type) + " ordinate " +
                                 std::to_string(c.ordinate) + " rows " + std::to_string(c.rows) +
                                 (c.page ? " on a page" : "");
        if (c.page)
            graph.fitToPage(QPageSize(QPageSize::A4).size(QPageSize::Millimeter), true);
        else {
            graph.setWidth(400 * 2.54 / 96);
            graph.setHeight(300 * 2.54 / 96);
        }
        std::vector<std::unique_ptr<TRecord>> keep;
        content.records.clear();
        for (int i = 0; i < c.rows; ++i) {
            // Rings from an eighth of their mean to nearly twice it, and quieter ones.
            const double low = i % 2 ? 20 : 60;
            const double high = i % 2 ? 300 : 90;
            keep.push_back(
                swingingRecord(QStringLiteral("R%1").arg(i), 1500 + 7 * (i % 9), 120, low, high));
            content.records.append(keep.back().get());
        }
        for (TCoordinateSystem &cs : graph.Graph.CS) {
            cs.DisplayKeycode = true;
            cs.DisplayDate = true;
            cs.logarithmic = c.ordinate;
        }
        graph.Graph.GraphType = c.type;
        graph.fitToRecords(content.records, content.settings);
        const TCoordinateSystem &cs = graph.Graph.current();
        EXPECT_GE(cs.yMul(), 2) << what;
        EXPECT_LE(cs.yMul(), 100) << what;
        EXPECT_GE(cs.StackSpace, 0) << what;
        EXPECT_LE(cs.StackSpace, 200) << what;
        if (c.type == 1) {
            EXPECT_GE(cs.OrdinateOffset, 2) << what;
            EXPECT_LE(cs.OrdinateOffset, 1000) << what;
        }
        if (!c.fits) {
            EXPECT_EQ(cs.yMul(), 2) << what;
            EXPECT_EQ(cs.StackSpace, 0) << what;
            continue;
        }
        for (auto &r : keep)
            r->BoundsRect[c.type] = QRect();
        const QImage image = render();
        const QRect plot(QPoint(cs.LeftMargin, cs.TopMargin),
                         QPoint(image.width() - cs.RightMargin, image.height() - cs.BottomMargin));
        int previous = -1;
        for (const auto &r : keep) {
            const QRect b = r->BoundsRect[c.type];
            const std::string row = what + " " + r->Keycode.toStdString();
            ASSERT_TRUE(b.isValid()) << row;
            EXPECT_GE(b.top(), plot.top()) << row;
            EXPECT_LE(b.bottom(), plot.bottom()) << row;
            EXPECT_GE(b.left(), plot.left()) << row;
            EXPECT_GT(b.top(), previous) << row; // in list order
            previous = b.top();
            EXPECT_GT(nonWhiteIn(image, b), 0) << row << " is not drawn";
        }
        // From the upper part of the height (the bars' rows are counted from 1: a row's
        // height stays free above the first) to its lower quarter; a single row is as high
        // as the zoom lets it, or half the height.
        const QRect first = keep.front()->BoundsRect[c.type];
        const QRect last = keep.back()->BoundsRect[c.type];
        if (c.rows > 1) {
            EXPECT_LT(first.top() - plot.top(), plot.height() / (c.type == 1 ? 4 : 3)) << what;
            EXPECT_GT(last.bottom() - plot.top(), plot.height() * 3 / 4) << what;
        } else if (c.type == 1 && cs.yMul() < 100) {
            EXPECT_GT(first.height(), plot.height() / 2) << what;
        }
    }
}
