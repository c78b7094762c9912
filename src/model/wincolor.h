#pragma once

#include <QColor>

#include <cstdint>

// Colours are kept in data and files as 0x00BBGGRR integers (red in the low byte), as
// the stored projects and settings have them; this is the one place they meet QColor.
namespace wincolor {

constexpr int rgb(int r, int g, int b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr int red(int c) { return c & 0xFF; }
constexpr int green(int c) { return (c >> 8) & 0xFF; }
constexpr int blue(int c) { return (c >> 16) & 0xFF; }

inline QColor toQColor(int c)
{
    return QColor(red(c), green(c), blue(c));
}

inline QColor toQColor(int c, int alpha)
{
    return QColor(red(c), green(c), blue(c), alpha);
}

inline int fromQColor(const QColor &c)
{
    return rgb(c.red(), c.green(), c.blue());
}

constexpr int White = rgb(255, 255, 255);
constexpr int Black = 0;

} // namespace wincolor

// Mixes a colour with white: 100 keeps it, 0 gives white. Rounds half to even.
int LightenColor(int color, int percent);
