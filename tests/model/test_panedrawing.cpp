#include "model/coordinatesystem.h"
#include "model/drawcontext.h"
#include "model/drawsettings.h"
#include "model/globals.h"
#include "model/graphsettings.h"
#include "model/group.h"
#include "model/panedrawing.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recorddrawing.h"
#include "model/recordtree.h"
#include "model/wincolor.h"

#include <QImage>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TRecord> series(const QString &code, int offset = 1900)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (int i = 0; i < 30; ++i)
        r->AddYear(float(100 + (i * 37) % 50), 1, 0, 0, QString(), false);
    r->DData()->Offset = offset;
    return r;
}

// project: r1, G{g1, g2, L{l1}}, r2
struct Fixture
{
    TProject project;
    TRecordTree &tree = project.Tree();
    TGroup *G = nullptr;
    TGroup *L = nullptr;
    TRecord *r1, *g1, *g2, *l1, *r2;
    TGraphSettings pane;
    Fixture()
    {
        Globals().reset();
        r1 = GetNodeObjectAs<TRecord>(tree.AddItem(nullptr, series(QStringLiteral("r1"))));
        auto g = std::make_unique<TGroup>();
        g->Name = QStringLiteral("G");
        TTreeNode *gn = tree.AddItem(nullptr, std::move(g));
        G = GetNodeObjectAs<TGroup>(gn);
        g1 = GetNodeObjectAs<TRecord>(tree.AddItem(gn, series(QStringLiteral("g1"))));
        g2 = GetNodeObjectAs<TRecord>(tree.AddItem(gn, series(QStringLiteral("g2"))));
        auto l = std::make_unique<TGroup>();
        l->Name = QStringLiteral("L");
        TTreeNode *ln = tree.AddItem(gn, std::move(l));
        L = GetNodeObjectAs<TGroup>(ln);
        l1 = GetNodeObjectAs<TRecord>(tree.AddItem(ln, series(QStringLiteral("l1"))));
        r2 = GetNodeObjectAs<TRecord>(tree.AddItem(nullptr, series(QStringLiteral("r2"))));
    }
    QStringList order(const TGroup *current = nullptr, bool duplicate = false)
    {
        QStringList out;
        for (const TPaneEntry &e : PaneDrawOrder(project, pane, current, duplicate))
            out.append(e.record->Keycode + QLatin1Char('@') + QString::number(e.row));
        return out;
    }
};

} // namespace

TEST(PaneDrawOrderTest, YTGraphDrawsReferenceAndSampleLast)
{
    Fixture f;
    EXPECT_EQ(f.order(), (QStringList{"r1@0", "g1@1", "g2@2", "l1@3", "r2@4"}));
    f.project.Reference = f.g1;
    f.project.Sample = f.r2;
    EXPECT_EQ(f.order(), (QStringList{"r1@0", "g2@2", "l1@3", "r2@5", "g1@5"}));
}

TEST(PaneDrawOrderTest, StackedDuplicateSampleBesideTheReference)
{
    Fixture f;
    f.pane.GraphType = 1;
    f.project.Reference = f.g1;
    f.project.Sample = f.r2;
    EXPECT_EQ(f.order(nullptr, true),
              (QStringList{"r1@0", "g1@1", "r2@2", "g2@3", "l1@4", "r2@5"}));
    EXPECT_EQ(f.order(nullptr, false), (QStringList{"r1@0", "g1@1", "g2@2", "l1@3", "r2@4"}));
}

TEST(PaneDrawOrderTest, LockedAndHiddenGroups)
{
    Fixture f;
    f.tree.showGroupAs(f.L, true);
    f.L->MeanValue->Keycode = QStringLiteral("meanL");
    f.L->Locked = true;
    // A locked mean is drawn, its members not, and what follows its subtree still is.
    EXPECT_EQ(f.order(), (QStringList{"r1@0", "g1@1", "g2@2", "meanL@3", "r2@4"}));
    // ...unless it is the active group.
    EXPECT_EQ(f.order(f.L),
              (QStringList{"r1@0", "g1@1", "g2@2", "meanL@3", "l1@4", "r2@5"}));
    f.L->Visible = false;
    EXPECT_EQ(f.order(), (QStringList{"r1@0", "g1@1", "g2@2", "r2@3"}));
    f.G->Visible = false;
    EXPECT_EQ(f.order(), (QStringList{"r1@0", "r2@1"}));
}

TEST(PaneDrawOrderTest, FiltersOfThePane)
{
    Fixture f;
    f.project.Sample = f.r1;
    f.project.Reference = f.r2;
    f.pane.current().DF_checked = true;
    f.g2->Node->checked = true;
    // Unchecked reference and sample are still drawn.
    EXPECT_EQ(f.order(), (QStringList{"g2@1", "r1@3", "r2@3"}));
    f.pane.current().DF_checked = false;
    f.pane.current().DF_CurGrp = true;
    EXPECT_EQ(f.order(f.G), (QStringList{"g1@1", "g2@2", "l1@3", "r1@5", "r2@5"}));
    f.pane.current().DF_CurGrp = false;
    f.pane.current().DF_RefSam = true;
    EXPECT_EQ(f.order(), (QStringList{"r1@2", "r2@2"}));
    // The skeleton plot always shows just the pair; the bar graph ignores the switch.
    f.pane.GraphType = 3;
    EXPECT_EQ(f.order(), (QStringList{"r1@0", "r2@1"}));
    f.pane.GraphType = 2;
    f.pane.current().DF_RefSam = true;
    EXPECT_EQ(f.order().size(), 5);
}

TEST(PaneDrawing, ScrollRangeAndCaption)
{
    Fixture f;
    f.pane.GraphType = 1;
    f.pane.current().YPos = 40;
    QImage image(800, 2000, QImage::Format_ARGB32_Premultiplied);
    TPaneDrawState state;
    const TPaneDrawResult fits = DrawPane(image, f.project, f.pane, state, TDrawSettings());
    EXPECT_EQ(fits.drawn, 5);
    EXPECT_FALSE(fits.scrollEnabled);
    EXPECT_EQ(f.pane.current().YPos, 0);
    EXPECT_EQ(f.r2->PosInGraph[0], 4);

    f.pane.current().StackSpace = 60;
    QImage small(800, 120, QImage::Format_ARGB32_Premultiplied);
    const TPaneDrawResult tight = DrawPane(small, f.project, f.pane, state, TDrawSettings());
    EXPECT_TRUE(tight.scrollEnabled);
    EXPECT_GT(tight.scrollMax, 0);

    // The caption names the project as the record tree does: by its file once it has one,
    // when the file name is shown there.
    f.project.Name = QStringLiteral("New Project 1");
    EXPECT_EQ(ProjectCaption(f.project, true), QStringLiteral("New Project 1 - not saved"));
    f.project.Filename = QStringLiteral("/d/x.d4p");
    EXPECT_EQ(ProjectCaption(f.project, false), QStringLiteral("New Project 1 - /d/x.d4p"));
    EXPECT_EQ(ProjectCaption(f.project, true), QStringLiteral("x.d4p - /d/x.d4p"));
}

TEST(PaneDrawing, CurrentPaneFrameAndRecordsDrawn)
{
    Fixture f;
    QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
    TPaneDrawState state;
    state.isCurrentGraph = true;
    for (TCoordinateSystem &cs : f.pane.CS)
        cs.XPos = 1890;
    DrawPane(image, f.project, f.pane, state, TDrawSettings());
    EXPECT_EQ(QColor(image.pixel(0, 150)), QColor(128, 128, 128));
    // Every drawn record has a hit box now; none of them is at the reset value.
    for (TRecord *r : {f.r1, f.g1, f.l1})
        EXPECT_NE(r->BoundsRect[0].left(), -99999) << r->Keycode.toStdString();
}

// The highlighted year range is outlined by a stipple of 5 blue pixels and 2 light ones
// (236, 233, 216 at 64/255) that runs on round the corners: no pixel of the outline is left as
// the fill alone.
TEST(PaneDrawing, HighlightedRangeOutlineIsBlueAndLightWithoutGaps)
{
    Globals().reset();
    TProject project;
    TGraphSettings pane;
    pane.DS.DisplayVerGrid = false;
    pane.DS.DisplayHorGrid = false;
    for (TCoordinateSystem &cs : pane.CS)
        cs.XPos = 1890;
    QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
    TPaneDrawState state;
    state.catrasMinimum = 1900;
    state.catrasMaximum = 1960;
    DrawPane(image, project, pane, state, TDrawSettings());
    const TCoordinateSystem &cs = pane.current();
    const int x1 = cs.xOffset(state.catrasMinimum);
    const int x2 = cs.xOffset(state.catrasMaximum);
    const int y1 = cs.TopMargin;
    const int y2 = image.height() - cs.BottomMargin;
    ASSERT_GT(x2 - x1, 100);
    const QColor fill = image.pixelColor(x1 + 10, y1 + 10);
    const auto blend = [&fill](int channel, int over) {
        return (channel * 64 + over * (255 - 64)) / 255;
    };
    const QColor light(blend(236, fill.red()), blend(233, fill.green()), blend(216, fill.blue()));
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    // B blue, L light, . anything else.
    const auto kind = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.blue() > c.red() + 60 ? QLatin1Char('B')
               : near(c, light)       ? QLatin1Char('L')
                                      : QLatin1Char('.');
    };
    // Clockwise from the top left corner along the top and the right side (the bottom row is
    // the abscissa's), and the left side on its own.
    QString topAndRight;
    for (int x = x1; x <= x2; ++x)
        topAndRight += kind(x, y1);
    for (int y = y1 + 1; y < y2; ++y)
        topAndRight += kind(x2, y);
    QString left;
    for (int y = y1 + 1; y < y2; ++y)
        left += kind(x1, y);
    EXPECT_FALSE(topAndRight.contains(QLatin1Char('.'))) << topAndRight.toStdString();
    EXPECT_FALSE(left.contains(QLatin1Char('.'))) << left.toStdString();
    const QString period = QStringLiteral("BBBBBLL");
    for (qsizetype i = 0; i + 7 <= topAndRight.size(); i += 7)
        ASSERT_EQ(topAndRight.mid(i, 7), period) << "at " << i << ": " << topAndRight.toStdString();
}

TEST(PaneDrawing, AbscissaScrollRangeFollowsTheProjectsSpan)
{
    // A drawing width of 1265 pixels less the margins (55 + 10) at the default zoom of 5
    // pixels a year: a page of 240 years, half a page of slack on either side.
    struct Span
    {
        int offset;
        int length;
    };
    struct Case
    {
        const char *what;
        std::vector<Span> records;
        int xpos;
        int limitLeft;
        int limitRight;
        int minimum;
        int maximum;
    };
    const Case cases[] = {
        {"no records: the display limits", {}, 10, -9999, 9999, -9999, 9999},
        {"a century and a half", {{1900, 30}, {1950, 100}}, 1800, -9999, 9999, 1780, 1929},
        {"shorter than a page", {{1900, 30}}, 1790, -9999, 9999, 1780, 1809},
        {"longer than a page", {{1000, 500}, {1400, 600}}, 1500, -9999, 9999, 880, 1879},
        // The pane shows 1 to 240: the range reaches back to the records.
        {"years before Christ", {{-176, 158}}, 1, -9999, 9999, -296, 1},
        {"cut by the limits", {{-176, 158}, {1900, 100}}, 1000, -200, 1900, -200, 1879},
    };
    for (const Case &c : cases) {
        TProject project;
        for (const Span &s : c.records) {
            auto r = series(QStringLiteral("r"), s.offset);
            while (r->DData()->length() < s.length)
                r->AddYear(100, 1, 0, 0, QString(), false);
            while (r->DData()->length() > s.length)
                r->DData()->removeRing(r->DData()->length() - 1);
            project.Tree().AddItem(nullptr, std::move(r));
        }
        TCoordinateSystem cs;
        cs.XPos = c.xpos;
        const TAbscissaRange range =
            AbscissaScrollRange(project, cs, 1265, c.limitLeft, c.limitRight);
        EXPECT_EQ(range.pageStep, 240) << c.what;
        EXPECT_EQ(range.singleStep, 24) << c.what;
        EXPECT_EQ(range.minimum, c.minimum) << c.what;
        EXPECT_EQ(range.maximum, c.maximum) << c.what;
        EXPECT_TRUE(range.minimum <= c.xpos && c.xpos <= range.maximum) << c.what;
    }
}

TEST(PaneDrawing, AbscissaPageOfAZeroOrHugeZoom)
{
    TProject project;
    project.Tree().AddItem(nullptr, series(QStringLiteral("r"), 1900));
    TCoordinateSystem cs;
    cs.XMul[0] = 0;
    EXPECT_EQ(AbscissaScrollRange(project, cs, 1265, -9999, 9999).pageStep, 1);
    cs.XMul[0] = 250; // 25 pixels a year
    cs.XPos = 1900;
    const TAbscissaRange r = AbscissaScrollRange(project, cs, 1265, -9999, 9999);
    EXPECT_EQ(r.pageStep, 48);
    EXPECT_EQ(r.singleStep, 4);
    // Reversed limits are taken as a range all the same.
    const TAbscissaRange reversed = AbscissaScrollRange(project, cs, 1265, 9999, -9999);
    EXPECT_EQ(reversed.minimum, 1900 - 24);
}

TEST(PaneDrawing, StackedScrollRangeReachesTheLastRow)
{
    // Sixty rows in a pane of 400 pixels, with both ordinates: scrolled to the end of the
    // range, the last row is drawn.
    for (const uint8_t ordinate : {uint8_t(0), uint8_t(1)}) {
        TProject project;
        TRecord *last = nullptr;
        for (int i = 0; i < 60; ++i)
            last = GetNodeObjectAs<TRecord>(
                project.Tree().AddItem(nullptr, series(QStringLiteral("r%1").arg(i), 1900 + i)));
        for (TRecord *r : project.Tree().allRecords())
            RecalcStatistics(r);
        TGraphSettings pane;
        pane.GraphType = 1;
        pane.CS[1].logarithmic = ordinate;
        pane.CS[1].YMul[1] = 20;
        pane.CS[1].StackSpace = 20;
        pane.CS[1].XPos = 1890;
        QImage image(800, 400, QImage::Format_ARGB32_Premultiplied);
        const TPaneDrawState state;
        const TPaneDrawResult first = DrawPane(image, project, pane, state, TDrawSettings());
        ASSERT_TRUE(first.scrollEnabled) << int(ordinate);
        EXPECT_GE(first.scrollMax, std::abs(first.stackBase) + 21 * 60 - 400) << int(ordinate);
        pane.CS[1].YPos = first.scrollMax;
        DrawPane(image, project, pane, state, TDrawSettings());
        EXPECT_NE(last->BoundsRect[1].top(), -99999) << "ordinate " << int(ordinate);
    }
}

// The pane leaves out the curves' pixels in the margins, which the coordinate system
// paints over: the picture is the one drawing every curve whole gives. The fixture's
// curves run through all four margins, one with missing rings, one of a single ring and
// one of two, and a mean value over them.
TEST(PaneDrawing, CurvesLeftOutOfTheMarginsLookTheSame)
{
    Fixture f;
    const auto fill = [](TRecord *r, int offset, int n, int phase) {
        TDendroData *d = r->DData();
        d->Clear();
        for (int i = 0; i < n; ++i) {
            const bool missing = phase == 2 && i % 9 == 4;
            r->AddYear(missing ? 0.0f : float(1 + ((i * 53 + phase * 31) % 7) * 9), 1, 0, 0,
                       QString(), false);
        }
        d->Offset = offset;
        RecalcStatistics(r);
    };
    fill(f.r1, 1850, 160, 0);
    fill(f.g1, 1880, 90, 1);
    fill(f.g2, 1860, 140, 2);
    fill(f.l1, 1930, 1, 3);
    fill(f.r2, 1990, 2, 4);
    f.tree.showGroupAs(f.G, true);
    f.pane.DS.DisplayGLBars = false;
    for (TCoordinateSystem &cs : f.pane.CS) {
        cs.XPos = 1880;
        cs.XMul.fill(40);
        cs.YMul.fill(28);
        cs.OrdinateOffset = 45;
    }
    TDrawSettings settings;
    settings.CS_FontSize = 15;
    const QSize size(420, 260);
    QImage pane(size, QImage::Format_ARGB32_Premultiplied);
    TPaneDrawState state;
    // The first draw sets the bottom margin that maps the rings of the second.
    DrawPaneBase(pane, f.project, f.pane, state, settings);
    DrawPaneBase(pane, f.project, f.pane, state, settings);

    // Every curve drawn whole, then the coordinate system over it.
    TCoordinateSystem &cs = f.pane.current();
    QImage whole(size, QImage::Format_ARGB32_Premultiplied);
    whole.fill(wincolor::toQColor(Globals().ProgramColors[ColorRole::Background]));
    TDrawContext context;
    context.Project = &f.project;
    {
        TRecordPainter painter(whole, settings, context);
        painter.setDeferredCurves(true);
        for (const TPaneEntry &e : PaneDrawOrder(f.project, f.pane, nullptr, false))
            painter.Draw(*e.record, cs, f.pane.DS, e.row, false);
    }
    const QRect area = cs.ScreenPlotArea(whole, settings);
    const QImage background = [&] {
        QImage b(size, QImage::Format_ARGB32_Premultiplied);
        b.fill(wincolor::toQColor(Globals().ProgramColors[ColorRole::Background]));
        return b;
    }();
    // The curves do cross every margin.
    EXPECT_NE(whole.copy(0, 0, size.width(), area.top()),
              background.copy(0, 0, size.width(), area.top()));
    const int below = area.bottom() + 1;
    EXPECT_NE(whole.copy(0, below, size.width(), size.height() - below),
              background.copy(0, below, size.width(), size.height() - below));
    EXPECT_NE(whole.copy(0, 0, area.left(), size.height()),
              background.copy(0, 0, area.left(), size.height()));
    const int right = area.right() + 1;
    EXPECT_NE(whole.copy(right, 0, size.width() - right, size.height()),
              background.copy(right, 0, size.width() - right, size.height()));
    cs.Draw(whole, f.pane.DS, settings);
    EXPECT_EQ(pane, whole);
}

namespace {

// The columns left of `right` where the pane shows the record's (reddish) ink: how many.
int reddishColumns(const QImage &image, int right)
{
    int columns = 0;
    for (int x = 0; x < right; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) - qGreen(p) > 40 && qRed(p) - qBlue(p) > 40) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

} // namespace

// A record whose first ring lies just right of the pane's left margin: its key code, which
// reaches into the margin, shows whole over the axes in the YT, stacked and bar graphs, as
// wide as where it has room.
TEST(PaneDrawingTest, KeycodesNearThePanesLeftEdgeShowWholeOverTheAxes)
{
    Globals().reset();
    TProject project;
    auto record = std::make_unique<TRecord>();
    record->Keycode = QStringLiteral("642143");
    for (int i = 0; i < 60; ++i)
        record->AddYear(float(10 + (i * 37) % 40), 1, 0, 0, QString(), false);
    record->DData()->Offset = 1204;
    record->Color = wincolor::rgb(255, 0, 0);
    RecalcStatistics(record.get());
    project.Tree().AddItem(nullptr, std::move(record));

    TDrawSettings settings;
    const QSize size(500, 300);
    for (const int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        TGraphSettings pane;
        pane.GraphType = type;
        pane.DS.DisplayGLBars = false;
        TCoordinateSystem &cs = pane.current();
        cs.XMul.fill(40);                                  // four pixels a year
        cs.YMul.fill(type == 0 ? 28 : type == 1 ? 5 : 14); // every row within the pane
        cs.OrdinateOffset = 45;
        cs.DisplayKeycode = true;
        cs.DisplayDate = false;
        const auto draw = [&](int firstYearShown) {
            cs.XPos = firstYearShown;
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            TPaneDrawState state;
            DrawPaneBase(image, project, pane, state, settings);
            DrawPaneBase(image, project, pane, state, settings);
            return image;
        };
        // With room, the key code ends 5 pixels before the first ring.
        const QImage roomy = draw(1204 - 100);
        const int width = reddishColumns(roomy, cs.xOffset(1204) - 2);
        ASSERT_GT(width, 20);
        // Scrolled to 1201: the first ring 12 pixels right of the margin.
        const QImage near = draw(1201);
        ASSERT_LT(cs.xOffset(1204) - cs.LeftMargin, width);
        // (The YT graph's ordinate line may cross it.)
        EXPECT_GE(reddishColumns(near, cs.xOffset(1204) - 2), width - 1);
    }
}
