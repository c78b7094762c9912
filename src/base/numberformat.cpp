#include "base/numberformat.h"

#include "base/numeric.h"

#include <QLocale>

#include <cmath>

QString formatGeneral3(double value)
{
    return QLocale().toString(value, 'g', 3);
}

QString formatGeneral(double value, int digits)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', digits);
}

QString formatSignificant(double value, int decimals, int digits)
{
    if (value == 0 || !std::isfinite(value))
        return QLocale().toString(0.0, 'f', decimals);
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    const double scale = std::pow(10.0, digits - 1 - magnitude);
    const double rounded = double(roundHalfEven(value * scale)) / scale;
    return QLocale().toString(rounded, 'f', decimals);
}
