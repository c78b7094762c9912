#pragma once

// The one rule by which ring indexes, internal years and the years shown to the user are
// converted. Internally years count with a year 0 (0 = 1 BC, -1 = 2 BC). Unless
// UseYearZero is on, the shown calendar has no year 0: ..., -2, -1, 1, 2, ...
namespace yearrule {

// Shown year of an internal year.
constexpr int shownFromInternal(int internalYear, bool useYearZero)
{
    return (useYearZero || internalYear > 0) ? internalYear : internalYear - 1;
}

// Internal year of an entered (shown) year. A year 0 entered with UseYearZero off is
// taken as internal 0.
constexpr int internalFromShown(int shownYear, bool useYearZero)
{
    return (useYearZero || shownYear >= 0) ? shownYear : shownYear + 1;
}

// Offset that puts the last of `length` rings on the shown end year `date`.
constexpr int offsetForDate(int date, int length, bool useYearZero)
{
    if (useYearZero || date > 0)
        return date - length + 1;
    return date - length + 2;
}

// Shown year `steps` years after the shown year `from`, stepping over the missing
// year 0 when UseYearZero is off.
constexpr int addYears(int from, int steps, bool useYearZero)
{
    return shownFromInternal(internalFromShown(from, useYearZero) + steps, useYearZero);
}

} // namespace yearrule
