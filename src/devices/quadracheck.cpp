#include "devices/quadracheck.h"

#include "base/numeric.h"

#include <QString>

#include <cmath>

std::optional<double> ParseQuadraCheckValue(const QByteArray &line)
{
    QString text = QString::fromLatin1(line).trimmed();
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    // The first ',' is the decimal separator as the first '.' is.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0 && text.indexOf(QLatin1Char('.')) < 0)
        text[comma] = QLatin1Char('.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    // No table travels a kilometre: a larger value is noise, and could not be a width.
    if (!ok || !std::isfinite(value) || std::abs(value) > 1e6)
        return std::nullopt;
    return value;
}

int QuadraCheckHundredths(double millimetres)
{
    // The value is held in single precision, as every measured width is, before it is
    // rounded: "2.005" held so lies just above 2.005 and gives 201.
    const float held = float(millimetres);
    return int(roundHalfEven(double(held) * 100));
}
