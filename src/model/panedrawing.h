#pragma once

#include "model/statresults.h"

#include <QList>
#include <QRegion>
#include <QString>

#include <vector>

class QImage;
class TCoordinateSystem;
struct TGraphSettings;
class TGroup;
class TProject;
class TRecord;
struct TDrawSettings;

// Drawing one graph pane of a project: which records are drawn, in which order and row,
// then the records, the axes and the overlays.

struct TPaneEntry
{
    TRecord *record = nullptr;
    int row = 0;
    bool operator==(const TPaneEntry &) const = default;
};

// The records of a pane in drawing order with their rows. Walks the project's record
// tree with the pane's filters (reference and sample only, active group only, checked
// only, hidden and locked groups); in the YT graph the sample and then the reference
// come last, on top. Resets each listed-or-walked record's hit box of this graph type
// and takes its selection from its tree node.
std::vector<TPaneEntry> PaneDrawOrder(TProject &project, const TGraphSettings &pane,
                                      const TGroup *currentGroup, bool drawDuplicateSample);

// What the window knows beyond the pane itself.
struct TPaneDrawState
{
    int paneIndex = 0;
    bool isCurrentGraph = false;
    const TGroup *currentGroup = nullptr;
    int cursorPos = 0;          // year under the mouse (shown year)
    int extendedYearCursor = 0; // 0 off, 1 all records, 2 current group, 3 its checked
    TYearStatResult yearStat;
    int catrasMinimum = -100000;
    int catrasMaximum = -100000;
    // The missing-ring editor's year (shown), drawn as a red line when set.
    bool missingRingCursor = false;
    int missingRingYear = 0;
    bool lastDrawSlow = false;
    bool fastYTDraw = false;
    bool drawDuplicateSample = false;
    bool displayFrameSpeed = false;
    bool useYearZero = false;
    double ticksPerMillisecond = 0;
};

struct TPaneDrawResult
{
    int drawn = 0; // records drawn
    bool scrollEnabled = false;
    int scrollMax = 0; // vertical scroll range (stacked and bar graphs)
    double elapsedMs = 0;
    bool slow = false; // took more than 300 ms
    QList<int> leftMarkers;
    QList<int> rightMarkers;
    std::vector<TPaneEntry> order;
    int stackBase = 0; // base offset of the stacked rows (stacked graph only)
};

// Draws the pane into the image (sized by the caller). The pane's coordinate system of
// the stacked graph gets its fixed ordinate offset; YPos returns to 0 when everything fits.
TPaneDrawResult DrawPane(QImage &image, TProject &project, TGraphSettings &pane,
                         const TPaneDrawState &state, const TDrawSettings &settings);

// DrawPane in two halves, so that a window can keep the pane without its overlays and lay
// the overlays that follow the mouse over it again without drawing the records. The first
// draws the records, the highlighted year range and the axes.
TPaneDrawResult DrawPaneBase(QImage &image, TProject &project, TGraphSettings &pane,
                             const TPaneDrawState &state, const TDrawSettings &settings);
// The second draws the overlays over it: the year cursor with its label and statistics
// box, the missing-ring cursor, the row markers and the drawing time of `drawn`, the frame
// of the current pane. With a clip, only the pixels inside it.
void DrawPaneOverlays(QImage &image, const TGraphSettings &pane, const TPaneDrawState &state,
                      const TDrawSettings &settings, const TPaneDrawResult &drawn,
                      const QRegion &clip = QRegion());
// Where the year cursor (with its label and box) and the missing-ring cursor lie in an
// image of the given size: the pixels that change when they move.
QRegion PaneCursorRegion(const QSize &image, const TGraphSettings &pane,
                         const TPaneDrawState &state, const TDrawSettings &settings);

// The horizontal scroll bar of a pane, in internal years.
struct TAbscissaRange
{
    int minimum = 0;
    int maximum = 0;
    int pageStep = 1;   // the years the pane shows
    int singleStep = 1; // a tenth of them
};

// The years the project's records span, with half a page to spare on either side (the
// records never leave the pane entirely), kept within the display limits; the pane's
// first year shown always lies inside, so that setting the range never moves the graph.
// Without records the display limits. `imageWidth` is the pane's drawing width.
TAbscissaRange AbscissaScrollRange(const TProject &project, const TCoordinateSystem &cs,
                                   int imageWidth, int limitLeft, int limitRight);

// The caption of a project window: "name - file", or "name - not saved", the name being
// the one the record tree shows for the project.
QString ProjectCaption(const TProject &project, bool displayFilename);
