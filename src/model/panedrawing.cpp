/*
 * Renders one graph pane of a project into an image in two layers. DrawPaneBase fills the
 * background and takes the records and their rows from PaneDrawOrder. It draws them with a
 * TRecordPainter, shades the catrasMinimum..catrasMaximum band and draws the axes and margin
 * labels, then returns the order, the vertical scroll range, the edge markers and the time taken.
 * DrawPaneOverlays paints the year cursor, the missing-ring cursor, the statistics box, the
 * markers, the current-pane frame and the frame time over that; PaneCursorRegion gives the strips
 * those cursors cover. Drawing also writes BoundsRect, Selected and PosInGraph into records.
 */
#include "model/panedrawing.h"

#include "model/coordinatesystem.h"
#include "model/drawcontext.h"
#include "model/drawsettings.h"
#include "model/globals.h"
#include "model/graphbackground.h"
#include "model/graphsettings.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recorddrawing.h"
#include "model/recordtree.h"
#include "model/timing.h"
#include "model/wincolor.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Written to both corners of each walked record's BoundsRect for this graph type before drawing,
// so a walked record that is not drawn keeps no bounds from an earlier draw.
constexpr int kNoBounds = -99999;

// Walks the tree in order; a visitor returning false skips the node's subtree.
void walk(TTreeNode *node, const std::function<bool(TTreeNode *)> &visit)
{
    // Depth-first and pre-order: each child is visited before its own children, and the node
    // passed in is never visited itself.
    for (const auto &child : node->children()) {
        if (visit(child.get()))
            walk(child.get(), visit);
    }
}

// Without a current group, or with one that has no node, every record passes. A mean value passes
// when its own group, or the group holding it, is the current group or lies below that group's
// node; one with no group fails. Any other record passes only when its node lies below the current
// group's node.
bool passesCurrentGroupFilter(const TRecordTree &tree, const TRecord *r, const TGroup *currentGroup)
{
    if (!currentGroup || !currentGroup->Node)
        return true;
    if (r->IsMeanValue) {
        const TGroup *g = r->Group;
        if (!g)
            return false;
        // A mean value's node is its group's node, so its parent group needs no tree walk.
        const TGroup *parent = tree.GetGroup(r);
        const auto inside = [&](const TGroup *x) {
            return x && (x == currentGroup || (x->Node && IsBelow(x->Node, currentGroup->Node)));
        };
        return inside(g) || inside(parent);
    }
    return r->Node && IsBelow(r->Node, currentGroup->Node);
}

// One colour of a stipple, for this many pixels in a row.
struct TStippleRun
{
    QColor color;
    int pixels;
};

// A one-pixel frame on the border pixels of the rectangle whose pattern runs on round the
// corners: clockwise from the top left, `first` for its pixels, then `second`, and again. Laid
// pixel by pixel, so that no pixel of the frame is left out or drawn twice, as a dashed pen may
// do at the corners.
void DrawStippledFrame(QPainter &p, const QRect &r, const TStippleRun &first,
                       const TStippleRun &second)
{
    const int period = first.pixels + second.pixels;
    // Two zero run lengths would make the modulo below divide by zero, and negative ones give no
    // valid phase, so such frames draw nothing.
    if (r.isEmpty() || first.pixels < 0 || second.pixels < 0 || period == 0)
        return;
    int along = 0; // pixels of the frame laid so far
    const auto side = [&](QPoint from, QPoint step, int count) {
        for (int done = 0; done < count;) {
            const int phase = along % period;
            const bool inFirst = phase < first.pixels;
            // n reaches the end of the current colour or of the side, whichever comes first. With
            // runs of 5 and 2 (period 7) and along = 10, phase is 3, so 2 more first-colour pixels
            // are laid, then the second colour starts at phase 5.
            const int n = std::min((inFirst ? first.pixels : period) - phase, count - done);
            const QPoint a = from + step * done;
            const QPoint b = from + step * (done + n - 1);
            // One fillRect per run, over the rectangle spanned by its first and last pixel, covers
            // the run whether the side steps forward or backward.
            p.fillRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                             QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))),
                       inFirst ? first.color : second.color);
            done += n;
            along += n;
        }
    };
    // Top row in full, right column without its top pixel, bottom row without its right pixel,
    // left column without both corners: each border pixel is laid once, so a 10×4 rectangle gives
    // 10 + 3 + 9 + 2 = 24. The checks stop a one-row or one-column rectangle from being laid
    // again.
    side(r.topLeft(), {1, 0}, r.width());
    side({r.right(), r.top() + 1}, {0, 1}, r.height() - 1);
    if (r.height() > 1)
        side({r.right() - 1, r.bottom()}, {-1, 0}, r.width() - 1);
    if (r.width() > 1)
        side({r.left(), r.bottom() - 1}, {0, -1}, r.height() - 2);
}

} // namespace

std::vector<TPaneEntry> PaneDrawOrder(TProject &project, const TGraphSettings &pane,
                                      const TGroup *currentGroup, bool drawDuplicateSample)
{
    // The clamped type also selects the slot of each record's BoundsRect that is reset below.
    const int type = std::clamp(pane.GraphType, 0, 4);
    const TCoordinateSystem &cs = pane.current();
    std::vector<TRecord *> list;

    // Graph type 3, or DF_RefSam in any type but 2, shows only the sample and then the reference,
    // without walking the tree.
    const bool refSamOnly = type == 3 || (cs.DF_RefSam && type != 2);
    if (refSamOnly) {
        if (project.Sample)
            list.push_back(project.Sample);
        if (project.Reference)
            list.push_back(project.Reference);
    } else {
        TRecordTree &tree = project.Tree();
        tree.UpdateRecordVisibility();
        if (cs.DF_CurGrp && currentGroup)
            tree.UpdateNodes(); // once, so the current-group filter can read nodes directly
        // The visitor's result decides whether a node's children are walked. Nodes that are not
        // records are always entered. A mean value whose group is hidden, or is locked and not the
        // current group, keeps the nodes below it off the pane, and a hidden group keeps the mean
        // value off as well.
        walk(tree.root(), [&](TTreeNode *node) {
            TRecord *r = GetNodeObjectAs<TRecord>(node);
            if (!r)
                return true;
            r->BoundsRect[size_t(type)] =
                QRect(QPoint(kNoBounds, kNoBounds), QPoint(kNoBounds, kNoBounds));
            r->Selected = node->selected;
            bool members = true;
            bool drawn = true;
            if (r->IsMeanValue && r->Group) {
                if (r->Group->Locked && r->Group != currentGroup)
                    members = false;
                if (!r->Group->Visible) {
                    drawn = false;
                    members = false;
                }
            }
            // The reference and the sample bypass the checked and current-group filters, but not
            // their own visibility or a hidden group.
            const bool pair = r == project.Reference || r == project.Sample;
            if (drawn && !r->IsVisible)
                drawn = false;
            if (drawn && cs.DF_checked && !pair && !node->checked)
                drawn = false;
            if (drawn && cs.DF_CurGrp && currentGroup && !pair &&
                !passesCurrentGroupFilter(tree, r, currentGroup))
                drawn = false;
            if (drawn) {
                list.push_back(r);
                // In graph type 1 with drawDuplicateSample, the sample is listed again right after
                // the reference, so it can appear twice in the order.
                if (r == project.Reference && drawDuplicateSample && project.Sample && type == 1)
                    list.push_back(project.Sample);
            }
            return members;
        });
    }

    std::vector<TPaneEntry> order;
    order.reserve(list.size());
    // Rows keep the list position, so the pair's rows stay empty and both go last with the row
    // after the list: [A, reference, B, sample] gives A 0, B 2, sample 4, reference 4.
    if (type == 0) {
        // The reference on top of everything, the sample right below it.
        int row = 0;
        for (TRecord *r : list) {
            if (r != project.Reference && r != project.Sample)
                order.push_back({r, row});
            ++row;
        }
        const int last = int(list.size());
        const auto contains = [&list](const TRecord *r) {
            return r && std::find(list.begin(), list.end(), r) != list.end();
        };
        if (contains(project.Sample))
            order.push_back({project.Sample, last});
        if (contains(project.Reference))
            order.push_back({project.Reference, last});
    } else {
        for (int i = 0; i < int(list.size()); ++i)
            order.push_back({list[size_t(i)], i});
    }
    return order;
}

// pageStep is the span from XPos to the extent of the plot width, and singleStep a tenth of it,
// both at least 1. The range runs from the first year of data less half a page to the last year
// less half a page: years 1500..1900 with a page of 200 give 1400..1800. Both ends are clamped to
// the limits, which may come in either order.
TAbscissaRange AbscissaScrollRange(const TProject &project, const TCoordinateSystem &cs,
                                   int imageWidth, int limitLeft, int limitRight)
{
    TAbscissaRange range;
    const int width = std::max(0, imageWidth - cs.LeftMargin - cs.RightMargin);
    range.pageStep = std::max(1, cs.GetXExtent(width) - cs.XPos);
    range.singleStep = std::max(1, range.pageStep / 10);
    long long first = std::numeric_limits<long long>::max();
    long long last = std::numeric_limits<long long>::min();
    project.Tree().forEachNode([&](TTreeNode *node) {
        const TRecord *r = GetNodeObjectAs<TRecord>(node);
        const TDendroData *d = r ? r->DData() : nullptr;
        if (d && d->length() > 0) {
            first = std::min<long long>(first, d->Offset);
            // long long keeps Offset + length - 1 and the half-page sums from overflowing int.
            last = std::max<long long>(last, static_cast<long long>(d->Offset) + d->length() - 1);
        }
        return true;
    });
    const long long left = std::min(limitLeft, limitRight);
    const long long right = std::max(limitLeft, limitRight);
    long long lo = left;
    long long hi = right;
    // With no record holding data, the range is the limits themselves.
    if (first <= last) {
        const long long half = range.pageStep / 2;
        lo = std::clamp(first - half, left, right);
        hi = std::clamp(std::max(first - half, last - half), left, right);
    }
    // Widened to include XPos, so the current position always lies within the range.
    range.minimum = int(std::min<long long>(lo, cs.XPos));
    range.maximum = int(std::max<long long>(hi, cs.XPos));
    return range;
}

QString ProjectCaption(const TProject &project, bool displayFilename)
{
    const QString name = project.ShownName(displayFilename);
    if (!project.Filename.isEmpty())
        return name + QStringLiteral(" - ") + project.Filename;
    return name + QStringLiteral(" - not saved");
}

namespace {

// Where the year cursor of a pane stands and what goes around it: the line, the label box
// below the axis and the statistics box above it.
struct YearCursorLayout
{
    int x = 0;
    int base = 0; // the line of the abscissa: image height less the bottom margin
    QFont font;   // of the label
    QFont small;  // of the statistics box
    int smallHeight = 0;
    int labelWidth = 0;
    QRect label;
    QRect statBox;
    QString text;
};

// Without year zero, a negative cursor position is placed one year right: cursorPos -1 stands at
// the column of year 0 while the label still reads -1. No layout is returned when that column is
// at or left of the left margin. The statistics box is the width of a sample text plus 5 pixels a
// side and three small lines tall, ending one pixel below the axis. The label starts 7 pixels
// below the axis.
std::optional<YearCursorLayout> yearCursorLayout(int imageHeight, const TCoordinateSystem &cs,
                                                 const TPaneDrawState &state,
                                                 const TDrawSettings &settings)
{
    const int year =
        (!state.useYearZero && state.cursorPos < 0) ? state.cursorPos + 1 : state.cursorPos;
    YearCursorLayout l;
    l.x = cs.xOffset(year);
    if (l.x <= cs.LeftMargin)
        return std::nullopt;
    l.base = imageHeight - cs.BottomMargin;
    l.small = QFont(drawFontFamily(settings.CS_FontName), std::max(1, settings.CS_FontSize - 2));
    const QFontMetrics smallMetrics(l.small);
    l.smallHeight = smallMetrics.height();
    const int w = smallMetrics.horizontalAdvance(QStringLiteral(" 000100 "));
    l.statBox = QRect(QPoint(l.x - w / 2 - 5, l.base - 3 * l.smallHeight),
                      QPoint(l.x + w / 2 + 5, l.base + 1));
    l.font = QFont(drawFontFamily(settings.CS_FontName), std::max(1, settings.CS_FontSize));
    l.text = QString::number(state.cursorPos);
    const QFontMetrics fm(l.font);
    l.labelWidth = fm.horizontalAdvance(l.text);
    l.label = QRect(QPoint(l.x - l.labelWidth / 2 - 5, l.base + 7),
                    QPoint(l.x + l.labelWidth / 2 + 5, l.base + fm.height() + 3));
    return l;
}

// With the statistics box, the line stops at the box's top and goes on as a 7-pixel tick below the
// axis. Without the box, it runs from the top margin to the label's top edge at base + 7.
void drawYearCursor(QPainter &p, const YearCursorLayout &l, const TCoordinateSystem &cs,
                    bool withBox)
{
    const QColor axis = wincolor::toQColor(Globals().ProgramColors[ColorRole::Axes]);
    const QColor background = wincolor::toQColor(Globals().ProgramColors[ColorRole::Background]);
    p.setPen(axis);
    if (withBox) {
        p.drawLine(l.x, cs.TopMargin, l.x, l.base - 3 * l.smallHeight);
        p.drawLine(l.x, l.base, l.x, l.base + 7);
    } else {
        p.drawLine(l.x, cs.TopMargin, l.x, l.base + 7);
    }
    p.setFont(l.font);
    p.fillRect(l.label, background);
    p.setPen(axis);
    p.drawRect(l.label);
    p.drawText(QPoint(l.x - l.labelWidth / 2, l.base + 5 + QFontMetrics(l.font).ascent()), l.text);
}

// The three lines of the statistics box, by `ExtendedYearCursor`.
QStringList yearStatLines(const TPaneDrawState &state)
{
    float inc = 0;
    float dec = 0;
    int count = 0;
    const TYearStatResult &y = state.yearStat;
    switch (state.extendedYearCursor) {
    case 1:
        inc = y.INC_AllRecords;
        dec = y.DEC_AllRecords;
        count = y.DS_AllRecords;
        break;
    case 2:
        inc = y.INC_CurrentGroup;
        dec = y.DEC_CurrentGroup;
        count = y.DS_CurrentGroup;
        break;
    default:
        inc = y.INC_CurrentGroupChecked;
        dec = y.DEC_CurrentGroupChecked;
        count = y.DS_CurrentGroupChecked;
        break;
    }
    const auto pct = [](float v) { return QString::number(double(v), 'f', 1); };
    return {QStringLiteral("\u2191 ") + pct(inc) + QStringLiteral("%"),
            QStringLiteral("\u2193 ") + pct(dec) + QStringLiteral("%"),
            QStringLiteral("\u03a3 ") + QString::number(count)};
}

// Line k has its baseline one ascent below base - (3 - k) × smallHeight, so the three lines fill
// the box row by row down to the axis.
void drawYearStatBox(QPainter &p, const YearCursorLayout &l, const TPaneDrawState &state)
{
    p.fillRect(l.statBox, QColor(255, 255, 0, 90));
    p.setPen(QColor(128, 128, 128));
    p.drawRect(l.statBox);
    p.setFont(l.small);
    p.setPen(wincolor::toQColor(Globals().ProgramColors[ColorRole::Axes]));
    const int ascent = QFontMetrics(l.small).ascent();
    const int left = l.statBox.left() + 5;
    const QStringList lines = yearStatLines(state);
    for (int k = 0; k < 3; ++k)
        p.drawText(QPoint(left, l.base - (3 - k) * l.smallHeight + ascent), lines[k]);
}

// The column of the missing-ring editor's year, when its cursor shows.
std::optional<int> missingRingColumn(const TCoordinateSystem &cs, const TPaneDrawState &state)
{
    // Negative years get the same shift as the year cursor when year zero is off, and nothing
    // shows at or left of the left margin.
    if (!state.missingRingCursor)
        return std::nullopt;
    const int year = (!state.useYearZero && state.missingRingYear < 0) ? state.missingRingYear + 1
                                                                       : state.missingRingYear;
    const int x = cs.xOffset(year);
    if (x <= cs.LeftMargin)
        return std::nullopt;
    return x;
}

bool showsYearStatBox(const TGraphSettings &pane, const TPaneDrawState &state)
{
    // PaneCursorRegion uses this same test, so its strips cover the box exactly when
    // DrawPaneOverlays draws it.
    return state.extendedYearCursor > 0 && state.isCurrentGraph && pane.DS.DisplayYearCursor;
}

} // namespace

TPaneDrawResult DrawPaneBase(QImage &image, TProject &project, TGraphSettings &pane,
                             const TPaneDrawState &state, const TDrawSettings &settings)

{
    TPaneDrawResult result;
    const uint64_t start = ReadTimeStampCounter();
    const int type = std::clamp(pane.GraphType, 0, 4);
    pane.CS[1].OrdinateOffset = 500;
    TCoordinateSystem &cs = pane.current();
    image.fill(wincolor::toQColor(Globals().ProgramColors[ColorRole::Background]));

    TDrawContext context;
    context.Project = &project;
    context.LastDrawSlow = state.lastDrawSlow;
    {
        // The record painter lives only in this block, so it is gone before QPainter p and cs.Draw
        // paint on the image below.
        TRecordPainter painter(image, settings, context);
        painter.setDeferredCurves(true);
        painter.setCurveArea(cs.ScreenPlotArea(image, settings));
        if (pane.DS.DisplayGLBars)
            DrawGleichlaufBars(&project, painter.painter(), image.width(), image.height(), cs,
                               pane.DS);
        if (type == 3 && settings.SkeletonDrawBackground)
            DrawSkeletonGrid(painter.painter(), image.width(), image.height(), cs);
        result.order = PaneDrawOrder(project, pane, state.currentGroup, state.drawDuplicateSample);
        // Clamped to 0..6 to index PosInGraph; the row is stored even when drawing the record
        // threw.
        const size_t paneIndex = size_t(std::clamp(state.paneIndex, 0, 6));
        for (const TPaneEntry &e : result.order) {
            try {
                painter.Draw(*e.record, cs, pane.DS, e.row, state.fastYTDraw);
            } catch (const std::exception &) {
                // One broken record must not cost the axes and the overlays.
            }
            e.record->PosInGraph[paneIndex] = e.row;
        }
    }
    result.drawn = int(result.order.size());
    result.stackBase = context.StackBase;

    // Vertical scroll range of the stacked and bar graphs.
    const int available = image.height() - cs.TopMargin - cs.BottomMargin;
    // In type 1 the needed height is the stack base's distance plus StackSpace + 1 per record,
    // raised to reach the last row's zero line and capped at half of INT_MAX. With StackBase -200,
    // StackSpace 49, OrdinateOffset 500 and 10 records: 700 is raised to 450 + 200 + 500 = 1150,
    // so 400 pixels available give scrollMax 750.
    if (type == 1) {
        int needed = std::abs(context.StackBase) + (cs.StackSpace + 1) * result.drawn;
        if (result.drawn > 0) {
            // With a linear ordinate the stack base lies far below the top and the rule
            // above falls short of the last rows: the range reaches at least down to the
            // line of the value 0 in the last row (the record drawing's row geometry).
            const long long lastZero =
                static_cast<long long>(cs.StackSpace + 1) * (result.drawn - 1) - context.StackBase +
                cs.OrdinateOffset;
            needed = int(std::clamp<long long>(std::max<long long>(needed, lastZero), 0,
                                               std::numeric_limits<int>::max() / 2));
        }
        if (available >= needed) {
            // When all rows fit, the vertical position goes back to 0, so an earlier scroll offset
            // cannot hide rows.
            cs.YPos = 0;
        } else {
            result.scrollEnabled = true;
            result.scrollMax = needed - available;
        }
    } else if (type == 2) {
        // Bar graphs need yMul + StackSpace per record, and their scroll range gets 50 pixels
        // more.
        const int needed = (cs.yMul() + cs.StackSpace) * result.drawn;
        if (available < needed) {
            result.scrollEnabled = true;
            result.scrollMax = needed - available + 50;
        } else {
            cs.YPos = 0;
        }
    }

    QPainter p(&image);
    // -100000 means no band. Otherwise the columns of the two years get a translucent fill and a
    // frame of 5 blue and 2 pale pixels in turn.
    if (state.catrasMinimum != -100000) {
        const int x1 = cs.xOffset(state.catrasMinimum);
        const int x2 = cs.xOffset(state.catrasMaximum);
        const QRect r(QPoint(x1, cs.TopMargin), QPoint(x2, image.height() - cs.BottomMargin));
        p.fillRect(r, QColor(247, 209, 62, 66));
        DrawStippledFrame(p, r, {QColor(0, 0, 255, 128), 5}, {QColor(236, 233, 216, 64), 2});
    }
    // Ended before cs.Draw and DrawMarginLabels, which take the image itself.
    p.end();

    cs.Draw(image, pane.DS, settings);
    DrawMarginLabels(image, context);

    result.leftMarkers = context.LeftMarkerList;
    result.rightMarkers = context.RightMarkerList;
    const uint64_t elapsed = ReadTimeStampCounter() - start;
    // A non-positive tick rate reports 0 ms instead of dividing by it, and a draw over 300 ms is
    // flagged slow.
    result.elapsedMs =
        state.ticksPerMillisecond > 0 ? double(elapsed) / state.ticksPerMillisecond : 0;
    result.slow = result.elapsedMs > 300;
    return result;
}

void DrawPaneOverlays(QImage &image, const TGraphSettings &pane, const TPaneDrawState &state,
                      const TDrawSettings &settings, const TPaneDrawResult &drawn,
                      const QRegion &clip)
{
    const int type = std::clamp(pane.GraphType, 0, 4);
    const TCoordinateSystem &cs = pane.current();
    QPainter p(&image);
    // An empty region leaves the painter unclipped.
    if (!clip.isEmpty())
        p.setClipRegion(clip);
    const bool statBox = showsYearStatBox(pane, state);
    const std::optional<YearCursorLayout> cursor =
        pane.DS.DisplayYearCursor ? yearCursorLayout(image.height(), cs, state, settings)
                                  : std::nullopt;
    // The red missing-ring line is drawn over the year cursor, and the statistics box over both
    // lines.
    if (cursor)
        drawYearCursor(p, *cursor, cs, statBox);
    if (const std::optional<int> x = missingRingColumn(cs, state)) {
        p.setPen(QColor(Qt::red));
        p.drawLine(*x, cs.TopMargin, *x, image.height() - cs.BottomMargin + 7);
    }
    if (statBox && cursor)
        drawYearStatBox(p, *cursor, state);
    // Stacked and bar graphs show the base layer's marker heights as '<' at the left and '>' at
    // the right, in the background colour. Left markers at or below the bottom margin line are
    // skipped, and '>' ends one pixel inside the right edge.
    if (type == 1 || type == 2) {
        QFont f = p.font();
        f.setPointSize(8);
        p.setFont(f);
        p.setPen(wincolor::toQColor(Globals().ProgramColors[ColorRole::Background]));
        const QFontMetrics fm(f);
        for (int y : drawn.leftMarkers) {
            if (y < image.height() - cs.BottomMargin)
                p.drawText(QPoint(5, y), QStringLiteral("<"));
        }
        const int gx = image.width() - fm.horizontalAdvance(QLatin1Char('>')) - 1;
        for (int y : drawn.rightMarkers)
            p.drawText(QPoint(gx, y), QStringLiteral(">"));
    }
    if (state.isCurrentGraph) {
        p.setPen(QColor(128, 128, 128));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    }
    if (state.displayFrameSpeed) {
        QFont f = p.font();
        f.setPointSize(8);
        p.setFont(f);
        p.setPen(QColor(128, 128, 128));
        p.drawText(QPoint(5, image.height() - 12),
                   QString::number(drawn.elapsedMs, 'f', 2) + QStringLiteral(" ms"));
    }
}

QRegion PaneCursorRegion(const QSize &image, const TGraphSettings &pane,
                         const TPaneDrawState &state, const TDrawSettings &settings)
{
    // Whole-height strips: a few pixels to spare beside the lines, boxes and texts, whose
    // glyphs may reach past the boxes.
    const TCoordinateSystem &cs = pane.current();
    QRegion region;
    const auto strip = [&](int left, int right) {
        region += QRect(QPoint(left - 4, 0), QPoint(right + 4, image.height() - 1));
    };
    if (pane.DS.DisplayYearCursor) {
        if (const std::optional<YearCursorLayout> l =
                yearCursorLayout(image.height(), cs, state, settings)) {
            // The strip spans the label and the line. With the statistics box it also spans the
            // box and each statistics line measured from where its text starts, since a line may
            // be wider than the box.
            int left = std::min(l->label.left(), l->x);
            int right = std::max(l->label.right(), l->x);
            if (showsYearStatBox(pane, state)) {
                const QFontMetrics fm(l->small);
                left = std::min(left, l->statBox.left());
                right = std::max(right, l->statBox.right());
                for (const QString &line : yearStatLines(state))
                    right = std::max(right, l->statBox.left() + 5 + fm.horizontalAdvance(line));
            }
            strip(left, right);
        }
    }
    if (const std::optional<int> x = missingRingColumn(cs, state))
        strip(*x, *x);
    // Cut to the image, as the 4-pixel margins may reach past its edges.
    return region & QRect(QPoint(), image);
}

TPaneDrawResult DrawPane(QImage &image, TProject &project, TGraphSettings &pane,
                         const TPaneDrawState &state, const TDrawSettings &settings)
{
    const TPaneDrawResult result = DrawPaneBase(image, project, pane, state, settings);
    DrawPaneOverlays(image, pane, state, settings, result);
    return result;
}
