#pragma once

#include "model/coordinatesystem.h"
#include "model/displaysettings.h"

// The graph actions that the project window's panes and the print window share: their
// object names, captions, icons and the switches they stand for.
namespace graphactions {

// A check action of the graph bar and the switch it stands for (none for the linked
// abscissas, which belong to the window).
template <typename Settings> struct Toggle
{
    const char *name;
    const char *caption;
    bool Settings::*field;
    const char *icon;
    bool filter; // a record filter: on the filter bar, not among the display features
};

// Switches of the current coordinate system, then of the pane's display settings.
inline constexpr Toggle<TCoordinateSystem> kCsToggles[] = {
    {"A_DisplayKeycode", "Keycode", &TCoordinateSystem::DisplayKeycode, nullptr, false},
    {"A_DisplayDate", "Date", &TCoordinateSystem::DisplayDate, nullptr, false},
    {"A_DisplayInfo", "Ring info markers", &TCoordinateSystem::DisplayInfo, nullptr, false},
    {"A_DisplayInfoText", "Ring info text", &TCoordinateSystem::DisplayInfoText, nullptr, false},
    {"A_DisplayMeanLine", "Mean value line", &TCoordinateSystem::DisplayMeanLine, nullptr, false},
    {"A_DisplayWeiser", "Pointer years", &TCoordinateSystem::DisplayWeiser, nullptr, false},
    {"A_DisplayMinimaAccentuation", "Minima accentuation", &TCoordinateSystem::DisplayMinima,
     nullptr, false},
    {"A_DisplayPith", "Pith", &TCoordinateSystem::DisplayPith, nullptr, false},
    {"A_DisplaySapwood", "Sapwood", &TCoordinateSystem::DisplaySapwood, nullptr, false},
    {"A_RefSam", "Display Reference and Sample only", &TCoordinateSystem::DF_RefSam,
     "filter-refsam", true},
    {"A_CurGroup", "Display active group content only", &TCoordinateSystem::DF_CurGrp,
     "filter-group", true},
    {"A_Checked", "Display checked records", &TCoordinateSystem::DF_checked, "filter-checked",
     true},
};
inline constexpr Toggle<TDisplaySettings> kDsToggles[] = {
    {"A_VGrid", "Toggle vertical grid", &TDisplaySettings::DisplayVerGrid, "graph-vgrid", false},
    {"A_HGrid", "Toggle horizontal grid", &TDisplaySettings::DisplayHorGrid, "graph-hgrid", false},
    {"A_Points", "Toggle points", &TDisplaySettings::DisplayPoints, "graph-points", false},
    {"A_YearCursor", "Toggle year cursor", &TDisplaySettings::DisplayYearCursor, "graph-yearcursor",
     false},
    {"A_GLBars", "Display Gleichlauf bars", &TDisplaySettings::DisplayGLBars, "graph-glbars",
     false},
    {"A_HLock", "Lock horizontal scaling", &TDisplaySettings::HLock, "graph-hlock", false},
    {"A_VLock", "Lock vertical scaling", &TDisplaySettings::VLock, "graph-vlock", false},
    {"A_LinkedAbszissa", "Link the abszissas of all graphs", nullptr, "graph-link", false},
};

struct TGraphTypeDesign
{
    const char *name;
    const char *caption;
    const char *icon;
};

inline constexpr TGraphTypeDesign kGraphTypes[] = {
    {"A_YTGraph", "YT Graph", "graph-yt"},
    {"A_StackedGraph", "Stacked Graph", "graph-stacked"},
    {"A_BarGraph", "Bar Graph", "graph-bar"},
    {"A_SkeletonPlot", "Skeleton plot", "graph-skeleton"},
    {"A_ReplicationPlot", "Replication plot", "graph-replication"},
};

// The ordinate types 0, 1, 2.
inline constexpr const char *kOrdinateCaptions[] = {"Decimal", "Logarithmic", "2xLogarithmic"};

} // namespace graphactions
