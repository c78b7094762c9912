/*
 * Parses positions from the Mitutoyo readout and keeps the rows of the Mitutoyo window. beginStart
 * appends a placeholder start row and sets m_waiting; the next receive fills it, and later
 * receives append ring rows that must lie beyond the previous row in the chosen direction. reIndex
 * runs after each ring is added and each row is deleted, so the ring numbers and widths follow the
 * row order. measuredRings leaves the start rows out.
 */
#include "devices/mitutoyoseries.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// More digits than this are no reading (and would overflow the mantissa).
constexpr int MaxMitutoyoDigits = 15;

} // namespace

std::optional<double> ParseMitutoyoPosition(const QByteArray &frame)
{
    // Three printable characters, a sign that is neither digit nor point, digits, and optional
    // decimals. The pattern is anchored only at the end, so noise before the reading is skipped.
    static const QRegularExpression reading(
        QStringLiteral("[!-~]{3}([^0-9.])([0-9]+)(?:\\.([0-9]+))?\\s*$"));
    const QRegularExpressionMatch m = reading.match(QString::fromLatin1(frame));
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    // The digit count is checked before converting, so a long number never reaches the mantissa.
    if (whole.size() + fraction.size() > MaxMitutoyoDigits)
        return std::nullopt;
    // The digits as one integer, then scaled by the reading's own decimals, so that
    // "12.53" is exactly 1253 hundredths.
    const double mantissa = (whole + fraction).toDouble();
    const int decimals = int(fraction.size());
    // "12.53" gives mantissa 1253 with 2 decimals, so 1253; "12.5" gives 125 × 10 = 1250;
    // "0012.345" gives 12345 / 10 = 1234.5.
    double hundredths = decimals <= 2 ? mantissa * std::pow(10.0, 2 - decimals)
                                      : mantissa / std::pow(10.0, decimals - 2);
    if (m.captured(1) != QLatin1String("+"))
        hundredths = -hundredths;
    return hundredths;
}

void TMitutoyoSeries::beginStart()
{
    // A second start request while one is waiting adds no second placeholder.
    if (m_waiting)
        return;
    TMyMeasurement start;
    start.IsStart = true;
    m_rows.push_back(start);
    m_waiting = true;
}

void TMitutoyoSeries::cancelStart()
{
    // The last row is removed only when it is a start row.
    if (m_waiting && !m_rows.empty() && m_rows.back().IsStart)
        m_rows.pop_back();
    m_waiting = false;
}

TMitutoyoSeries::Result TMitutoyoSeries::receive(double position, bool decreasing)
{
    if (m_waiting) {
        // A start position is taken as it comes, with no direction check.
        m_rows.back().RawValue = position;
        m_waiting = false;
        return Result::StartSet;
    }
    // A ring position is refused until a start exists.
    if (m_rows.empty())
        return Result::NoStart;
    const double last = m_rows.back().RawValue;
    // An equal position is refused both ways, and the negated comparison refuses a NaN too:
    // decreasing from 500, 480 is added and 500 is refused.
    if (decreasing ? !(position < last) : !(position > last))
        return Result::WrongDirection;
    TMyMeasurement ring;
    ring.RawValue = position;
    m_rows.push_back(ring);
    reIndex();
    return Result::Added;
}

void TMitutoyoSeries::deleteRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Cancelling can remove the last row, so the range is checked again.
    if (m_waiting)
        cancelStart();
    if (row >= rowCount())
        return;
    auto first = m_rows.begin() + row;
    auto last = first + 1;
    // A start row takes its rings with it, up to the next start row.
    if (first->IsStart) {
        while (last != m_rows.end() && !last->IsStart)
            ++last;
    }
    m_rows.erase(first, last);
    reIndex();
}

void TMitutoyoSeries::clear()
{
    m_rows.clear();
    m_waiting = false;
    m_count = 0;
}

void TMitutoyoSeries::setInfo(int row, const QString &info)
{
    if (row >= 0 && row < rowCount())
        m_rows[size_t(row)].Info = info;
}

void TMitutoyoSeries::reIndex()
{
    m_count = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        TMyMeasurement &row = m_rows[i];
        if (row.IsStart)
            continue;
        row.index = ++m_count;
        // The width is the distance from the row before, whether start or ring: start 1000, rings
        // 1150 and 1320 give widths 150 and 170. The first row gets 0.
        row.RingWidth = i > 0 ? std::abs(row.RawValue - m_rows[i - 1].RawValue) : 0;
    }
}

std::vector<TMeasuredRing> TMitutoyoSeries::measuredRings() const
{
    std::vector<TMeasuredRing> out;
    for (const TMyMeasurement &row : m_rows) {
        if (row.IsStart)
            continue;
        TMeasuredRing ring;
        ring.value = row.RingWidth;
        ring.info = row.Info;
        out.push_back(ring);
    }
    return out;
}
