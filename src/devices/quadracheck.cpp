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
    if (!ok || !std::isfinite(value) || std::abs(value) > 1e9)
        return std::nullopt;
    return value;
}

namespace {

long long quadraHundredths(double millimetres)
{
    return roundHalfEven(millimetres * 100);
}

} // namespace

int TQuadraCheckTravel::widthTo(double millimetres) const
{
    return int(quadraHundredths(millimetres) - m_boundary);
}

void TQuadraCheckTravel::boundaryAt(double millimetres)
{
    m_boundary = quadraHundredths(millimetres);
}
