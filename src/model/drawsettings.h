#pragma once

#include <QString>

// The user's settings that the axes and the record drawing read. The settings store fills
// one of these; drawing code never reads the store itself, so a pane, the print window
// and the tests can each draw with their own values. Member defaults are the program's
// defaults. An empty font name stands for the program's default font.
struct TDrawSettings
{
    // Axes and grids.
    QString CS_FontName;
    int CS_FontSize = 9;
    QString PrintCSFontName;
    int PrintCSFontSize = 6;
    bool FineGridH = true;
    bool FineGridV = true;

    // Records.
    int ApplyLightColor = 60;
    bool BlackWhite = false;
    int AntiAliasing = 2; // 0 draws the curves without antialiasing
    QString Draw_FontName;
    int Draw_FontSize = 9;
    QString PrintFontName;
    int PrintFontSize = 6;
    int RingInfoAngle = 45;
    int WeiserMinimalPercentage = 75;
    bool Ext_DrawMissingMarker = true;
    bool Bar_DrawMissingMarker = true;
    bool Bar_DrawTransparent = true;
    bool BarGraphAdjustFontSize = true;
    bool MinimaTransparency = true;
    bool AlternateSelection_Stack = false;
    bool AlternateSelection_Bar = false;
    int SkeletonType = 0;
    int SkeletonThreshold1 = 75;
    int SkeletonThreshold2 = 75;
    int SkeletonBarWidth = 5;
    bool SkeletonUseColors = true;
    bool SkeletonDrawBackground = true;
    bool ReplicationDrawFilled = false;
};

// The font family to use for a font-name setting: the setting, or the default font.
QString drawFontFamily(const QString &settingName);

// Graphs on paper are laid out in pixels of 1/96 inch, whatever the resolution of the
// device they land on (a printer, a PDF or SVG file, a preview); fonts are sized in those
// pixels too, so that text keeps its size relative to the graph. The pixel size of a
// font of the given point size there.
constexpr int PaperDpi = 96;
int PaperPixelSize(int pointSize);

// The drawing settings as the program's global settings have them now.
TDrawSettings DrawSettingsFromGlobals();
