#pragma once

#include <QString>

// Numbers as lists, panels and reports show them: the user's decimal separator, and never
// a separator between thousands.

// Fixed notation with `decimals` decimals (1240.50, or 1240,50 in a German locale).
QString formatFixed(double value, int decimals);
// `decimals` after rounding to `digits` significant digits (halves to even).
QString formatSignificant(double value, int decimals, int digits = 3);
// The general format with 3 significant digits (4.567 as 4.57).
QString formatGeneral3(double value);
// The plain general format: `digits` significant digits, the locale's decimal separator,
// no separator between thousands (1244.2, or 1244,2 in a German locale).
QString formatGeneral(double value, int digits);
