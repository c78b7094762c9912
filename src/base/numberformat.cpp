#include "base/numberformat.h"

#include "base/numeric.h"

#include <QLocale>

#include <cmath>

namespace {

// The user's locale for its decimal separator and signs, without its digit grouping: a
// column of "1,240.0" reads as two numbers, and a grouped German "1.240,0" as 1.24.
QLocale ungroupedLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

QString formatGeneral3(double value)
{
    return formatGeneral(value, 3);
}

QString formatGeneral(double value, int digits)
{
    return ungroupedLocale().toString(value, 'g', digits);
}

QString formatFixed(double value, int decimals)
{
    return ungroupedLocale().toString(value, 'f', decimals);
}

QString formatSignificant(double value, int decimals, int digits)
{
    if (value == 0 || !std::isfinite(value))
        return formatFixed(0.0, decimals);
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    const double scale = std::pow(10.0, digits - 1 - magnitude);
    const double rounded = double(roundHalfEven(value * scale)) / scale;
    return formatFixed(rounded, decimals);
}
