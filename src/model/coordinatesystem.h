#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>

class QImage;
class QPainter;
class TLineRasterizer;
struct TDisplaySettings;
struct TDrawSettings;

// Layout and scaling of one graph type of a pane: the first year shown, the margins,
// the zoom factors and the switches of what is drawn with each record. Maps internal
// years and ring values to pixels and back, and draws the empty graph (margins, axes,
// labels, grids). Zoom factors come from files and spin edits, so every mapping copes
// with 0 and out-of-range values: no division by zero, no loop that cannot end.
class TCoordinateSystem
{
public:
    static constexpr int GraphTypeCount = 5;

    uint8_t logarithmic = 0;          // 0 linear, 1 ln, 2 ln(ln)
    uint8_t CoordinateSystemType = 0; // 0 YT, 1 stacked, 2 bar, 3 skeleton, 4 replication
    int XPos = 10;
    int YPos = 0;
    int LeftMargin = 55;
    int RightMargin = 10;
    int TopMargin = 10;
    int BottomMargin = 0;
    int OrdinateOffset = 0;
    int StackSpace = 10;
    std::array<int, GraphTypeCount> XMul{50, 50, 50, 0, 0};
    std::array<int, GraphTypeCount> YMul{50, 50, 50, 0, 0};
    bool DisplayKeycode = false;
    bool DisplayDate = false;
    bool DisplayMeanLine = false;
    bool DisplayWeiser = false;
    bool DisplayMinima = false;
    bool DisplayInfo = false;
    bool DisplayInfoText = false;
    bool DisplayPith = false;
    bool DisplaySapwood = false;
    bool DF_RefSam = false;
    bool DF_CurGrp = false;
    bool DF_checked = false;

    // Graph type clamped to 0..4 and its horizontal zoom; the YMul entry of the ordinate.
    int graphType() const;
    int xMul() const;
    int yMul() const;

    // Pixel column of an internal year.
    int xOffset(int year) const;
    // Pixel row of a value in a drawing area of height aHeight.
    int yOffset(double value, int aHeight) const;
    // The points of consecutive years from firstYear holding the given values, moved down
    // by shift: xOffset and yOffset of a whole series at once.
    void MapRings(int firstYear, const double *values, int n, int aHeight, int shift,
                  QPoint *out) const;
    // Pixel row of a value relative to a stacked row's base line.
    int StackOffset(double value) const;
    // How high the ordinate puts a value above its base, in steps of the vertical zoom:
    // the value / 5, its logarithm or the logarithm of that (values <= 0 taken as the
    // ordinate takes them).
    double ordinateUnits(double value) const;
    // Year at pixel distance aWidth from the left edge.
    int GetXExtent(int aWidth) const;
    // Year step of the abscissa labels for the current zoom.
    int LabelStep() const;

    // Empty graph on the screen bitmap; sets BottomMargin from the axis font.
    void Draw(QImage &image, const TDisplaySettings &DS, const TDrawSettings &settings);
    // Where the graph on the screen bitmap shows: Draw paints the margins around it over
    // with the background, with the bottom margin it is about to set.
    QRect ScreenPlotArea(const QImage &image, const TDrawSettings &settings) const;
    // The same on a printer or vector canvas of the given size; the boxes of the labels
    // it writes go to `labels` when given.
    void Draw(QPainter &painter, int width, int height, const TDisplaySettings &DS,
              const TDrawSettings &settings, QList<QRect> *labels = nullptr);

    // Shown year (x) and value (y) under a point of a drawing area of the given size.
    QPoint GetCursorPosition(QPoint p, int aWidth, int aHeight) const;

private:
    void drawAxes(QPainter &painter, int width, int height, const TDisplaySettings &DS,
                  const TDrawSettings &settings, TLineRasterizer *raster, bool printing = false,
                  QList<QRect> *labels = nullptr);
    double ordinateHeight(double value) const;
};

// Pixel arithmetic of the mappings: far beyond any drawing area, yet safe for QPainter and
// int arithmetic; rounding half to even (the default rounding mode) like roundHalfEven.
namespace coordinatepixels {
inline constexpr double PixelLimit = 1.0e7;

inline int toPixel(double value)
{
    if (std::isnan(value))
        return 0;
    const double v = std::clamp(value, -PixelLimit, PixelLimit);
#if defined(__SSE2__)
    // The processor's conversion in the current rounding mode: what lrint does, without
    // the library call.
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return int(std::lrint(v));
#endif
}

inline int clampPixel(long long value)
{
    constexpr auto limit = static_cast<long long>(PixelLimit);
    return int(std::clamp<long long>(value, -limit, limit));
}
} // namespace coordinatepixels

// The mappings run for every ring of every record drawn, so they are inline.

inline int TCoordinateSystem::graphType() const
{
    return std::min<int>(CoordinateSystemType, GraphTypeCount - 1);
}

inline int TCoordinateSystem::xMul() const
{
    return XMul[size_t(graphType())];
}

inline int TCoordinateSystem::yMul() const
{
    return YMul[size_t(std::min<int>(logarithmic, GraphTypeCount - 1))];
}

inline int TCoordinateSystem::xOffset(int year) const
{
    // Truncating division, as the stored zoom factors were tuned with it.
    const long long x =
        (static_cast<long long>(xMul()) * (static_cast<long long>(year) - XPos)) / 10 + LeftMargin;
    return coordinatepixels::clampPixel(x);
}

inline double TCoordinateSystem::ordinateUnits(double value) const
{
    switch (logarithmic) {
    case 1:
        if (!(value > 0))
            value = 0.001;
        return std::log(value);
    case 2: {
        if (!(value > 0))
            value = 0.001;
        float a = float(std::log(value));
        if (!(a > 0))
            a = 0.001f;
        return std::log(double(a));
    }
    default:
        return value / 5.0;
    }
}

inline double TCoordinateSystem::ordinateHeight(double value) const
{
    const int ym = yMul();
    // The linear ordinate multiplies first, as its rows were always rounded that way.
    if (logarithmic != 1 && logarithmic != 2)
        return value * ym / 5.0;
    return ordinateUnits(value) * ym;
}

inline int TCoordinateSystem::yOffset(double value, int aHeight) const
{
    using namespace coordinatepixels;
    const long long base = static_cast<long long>(aHeight) - BottomMargin;
    if (graphType() == 4)
        return clampPixel(base - toPixel(value * yMul() / 10.0));
    // A linear ordinate has no place for values <= 0: they go to the top of the area.
    if (logarithmic != 1 && logarithmic != 2 && !(value > 0))
        return 0;
    return clampPixel(base - toPixel(ordinateHeight(value)) + OrdinateOffset);
}

inline int TCoordinateSystem::StackOffset(double value) const
{
    using namespace coordinatepixels;
    if (logarithmic != 1 && logarithmic != 2 && !(value > 0))
        return 0;
    return clampPixel(-static_cast<long long>(toPixel(ordinateHeight(value))) + OrdinateOffset);
}
