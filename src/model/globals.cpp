/*
 * Builds the single program-wide state object and its start-up values. The constructor runs reset,
 * so a fresh object and one that a test resets end up alike. Globals returns one function-local
 * instance, created on first use.
 */
#include "model/globals.h"

#include "model/wincolor.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {
QString chooseDefaultFontName()
{
    // Needs a GUI application for the font database; without one, the fallback.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
        QFontDatabase::hasFamily(QStringLiteral("Consolas")))
        return QStringLiteral("Consolas");
    // Also reached when a GUI application exists but the first family is not in the font database.
    return QStringLiteral("Lucida Console");
}
} // namespace

TGlobals::TGlobals()
{
    reset();
}

TGlobals::~TGlobals() = default;

std::array<int, ProgramColorCount> TGlobals::defaultProgramColors()
{
    std::array<int, ProgramColorCount> c{};
    // Each entry not set below, such as indices 8, 9 and 11 to 20, stays black.
    c.fill(wincolor::Black);
    c[ColorRole::Sample] = wincolor::rgb(255, 0, 0);
    c[ColorRole::Reference] = wincolor::rgb(0, 0, 255);
    c[ColorRole::MeanValue] = wincolor::rgb(0, 128, 0);
    c[ColorRole::Selected] = wincolor::rgb(0, 255, 0);
    c[ColorRole::GleichlaufBars] = wincolor::rgb(230, 254, 192);
    c[ColorRole::Background] = wincolor::White;
    c[ColorRole::Axes] = wincolor::Black;
    c[ColorRole::MainWindowBackground] = wincolor::rgb(240, 240, 240);
    return c;
}

void TGlobals::reset()
{
    Settings = TGlobalSettings();
    SpeciesCatalog.clear();
    LocationCatalog.clear();
    KeyfieldCatalog.clear();
    HeaderTemplateCatalog.clear();
    SpeciesCatalogModified = false;
    LocationCatalogModified = false;
    KeyfieldCatalogModified = false;
    ProgramColors = defaultProgramColors();
    for (size_t i = 0; i < TemplateCoordinateSystems.size(); ++i) {
        TemplateCoordinateSystems[i] = TCoordinateSystem();
        // Each template is reset and then given its own index as graph type, so entry i describes
        // graph type i.
        TemplateCoordinateSystems[i].CoordinateSystemType = uint8_t(i);
    }
    TemplateDisplaySettings = TDisplaySettings();
    SyncThresholdSet = TThresholds();
    MultiSyncThresholdSet = TThresholds();
    LastFilterSetting = TFilterSetting();
    // Six empty names.
    AdditionalColumnNames = QStringList(6);
    ChronologyIndexScale = 100;
    // Recomputed on every reset, so the choice depends on whether a GUI application exists at that
    // moment.
    DefaultFontName = chooseDefaultFontName();
    ProgramMajor = DORVA_VERSION_MAJOR;
    ProgramMinor = DORVA_VERSION_MINOR;
    ProgramBuild = DORVA_VERSION_BUILD;
    DataFolderPath.clear();
    TicksPerMillisecond = 0;
    VantrelSapwoodStart = -1;
    QuadraCheckSapwoodStart = -1;
}

TGlobals &Globals()
{
    static TGlobals globals;
    return globals;
}
