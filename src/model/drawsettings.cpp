/*
 * Turns font-name and point-size settings into what drawing uses, and copies the global settings
 * into a TDrawSettings so drawing code reads no global state.
 */
#include "model/drawsettings.h"

#include "model/globals.h"

#include <algorithm>

QString drawFontFamily(const QString &settingName)
{
    return settingName.isEmpty() ? Globals().DefaultFontName : settingName;
}

int PaperPixelSize(int pointSize)
{
    // Rounds to the nearest pixel at 96 per inch: 9 pt gives (864+36)/72 = 12, and 5 pt gives
    // 516/72 = 7. Sizes below 1 point count as 1, and the result is at least 1.
    return std::max(1, (std::max(1, pointSize) * PaperDpi + 36) / 72);
}

TDrawSettings DrawSettingsFromGlobals()
{
    const TGlobalSettings &g = Globals().Settings;
    // Several values pass through the settings' clamped accessors; the print font names and sizes
    // are not copied and keep the struct's defaults.
    TDrawSettings s;
    s.CS_FontName = g.CS_FontName;
    s.CS_FontSize = g.clampedCSFontSize();
    s.FineGridH = g.FineGridH;
    s.FineGridV = g.FineGridV;
    s.ApplyLightColor = g.clampedApplyLightColor();
    s.BlackWhite = g.BlackWhite;
    s.AntiAliasing = g.clampedAntiAliasing();
    s.Draw_FontName = g.Draw_FontName;
    s.Draw_FontSize = g.clampedDrawFontSize();
    s.RingInfoAngle = g.RingInfoAngle;
    s.WeiserMinimalPercentage = g.WeiserMinimalPercentage;
    s.Ext_DrawMissingMarker = g.Ext_DrawMissingMarker;
    s.Bar_DrawMissingMarker = g.Bar_DrawMissingMarker;
    s.Bar_DrawTransparent = g.Bar_DrawTransparent;
    s.BarGraphAdjustFontSize = g.BarGraphAdjustFontSize;
    s.MinimaTransparency = g.MinimaTransparency;
    s.AlternateSelection_Stack = g.AlternateSelection_Stack;
    s.AlternateSelection_Bar = g.AlternateSelection_Bar;
    s.SkeletonType = g.clampedSkeletonType();
    s.SkeletonThreshold1 = g.SkeletonThreshold1;
    s.SkeletonThreshold2 = g.SkeletonThreshold2;
    s.SkeletonBarWidth = g.clampedSkeletonBarWidth();
    s.SkeletonUseColors = g.SkeletonUseColors;
    s.SkeletonDrawBackground = g.SkeletonDrawBackground;
    s.ReplicationDrawFilled = g.ReplicationDrawFilled;
    return s;
}
