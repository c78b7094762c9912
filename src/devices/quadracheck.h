#pragma once

#include <QByteArray>

#include <optional>

// The QuadraCheck QC readout's serial protocol: lines ended by LF (a CR before it allowed).
// "@16" asks for the current value, "@3" sets it to zero; the readout answers a value with
// a decimal number in millimetres.
inline const QByteArray QuadraCheckSendValue = QByteArrayLiteral("@16\n");
inline const QByteArray QuadraCheckZero = QByteArrayLiteral("@3\n");

// The distance in one answer, in millimetres, whichever of ',' and '.' it uses as decimal
// separator; nothing when it is no number.
std::optional<double> ParseQuadraCheckValue(const QByteArray &line);

// Turns the readout's values into ring widths without losing travel. The readout is zeroed
// when measuring starts and when the user resets the ring width, never between rings: a
// ring is the distance from the value at the last ring boundary, so table travel between
// a reading and a zeroing cannot fall between two rings.
class TQuadraCheckTravel
{
public:
    // Hundredths of a millimetre from the last boundary to this value (whole hundredths,
    // halves to even).
    int widthTo(double millimetres) const;
    // The value becomes the boundary the next ring is measured from.
    void boundaryAt(double millimetres);
    // The readout was zeroed.
    void zeroed() { m_boundary = 0; }
    long long boundary() const { return m_boundary; }

private:
    // In hundredths, so that widths add up exactly.
    long long m_boundary = 0;
};
