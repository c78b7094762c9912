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

// A value of the readout as a ring width: the value held in single precision, in whole
// hundredths of a millimetre, halves to even.
// The readout is zeroed when measuring starts and after every ring, so its value is the
// width of the ring being measured.
int QuadraCheckHundredths(double millimetres);
