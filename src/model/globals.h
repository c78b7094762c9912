#pragma once

#include "base/globalsettings.h"
#include "model/catalogs.h"
#include "model/coordinatesystem.h"
#include "model/displaysettings.h"
#include "model/filtersetting.h"
#include "model/statresults.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// Roles of the entries of ProgramColors.
namespace ColorRole {
enum : int {
    DefaultSeries = 0,
    Sample = 1,
    Reference = 2,
    MeanValue = 3,
    Selected = 4,
    GleichlaufBars = 5,
    Background = 6,
    Axes = 7,
    MainWindowBackground = 10,
};
}

inline constexpr int ProgramColorCount = 21;

// Everything the program keeps program-wide, in one object. The program has exactly one
// (Globals()); tests call Globals().reset() to start from the start-up state.
class TGlobals
{
public:
    TGlobals();
    ~TGlobals();
    TGlobals(const TGlobals &) = delete;
    TGlobals &operator=(const TGlobals &) = delete;

    // Back to the state right after start-up: default settings, empty catalogues,
    // start colours, default thresholds and templates.
    void reset();

    TGlobalSettings Settings;

    std::vector<std::unique_ptr<TSpecies>> SpeciesCatalog;
    std::vector<std::unique_ptr<TLocation>> LocationCatalog;
    std::vector<std::unique_ptr<THeaderProperty>> KeyfieldCatalog;
    std::vector<std::unique_ptr<THeaderTemplate>> HeaderTemplateCatalog;
    // Set by the list editors, cleared when a list is loaded from or saved to its file.
    bool SpeciesCatalogModified = false;
    bool LocationCatalogModified = false;
    bool KeyfieldCatalogModified = false;

    std::array<int, ProgramColorCount> ProgramColors{};
    // Graph settings carried from pane to pane and from run to run; index = graph type.
    std::array<TCoordinateSystem, TCoordinateSystem::GraphTypeCount> TemplateCoordinateSystems;
    TDisplaySettings TemplateDisplaySettings;
    TThresholds SyncThresholdSet;
    TThresholds MultiSyncThresholdSet;
    TFilterSetting LastFilterSetting;
    QStringList AdditionalColumnNames;
    int ChronologyIndexScale = 100;
    QString DefaultFontName;
    int ProgramMajor = 0;
    int ProgramMinor = 0;
    int ProgramBuild = 0;

    // The data folder of this run (documents folder + "DORVA5"), set at start-up.
    QString DataFolderPath;
    // Time-stamp-counter ticks per millisecond, measured once at start-up.
    double TicksPerMillisecond = 0;
    // The sapwood start (1-based ring, -1 none) of the measuring-table windows and, a value
    // of its own, of the QuadraCheck windows: it goes on into the next window of its kind
    // until the user sets or resets it.
    int VantrelSapwoodStart = -1;
    int QuadraCheckSapwoodStart = -1;

    // Start colours of ProgramColors.
    static std::array<int, ProgramColorCount> defaultProgramColors();
};

TGlobals &Globals();
