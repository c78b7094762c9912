#pragma once

#include <QList>
#include <QString>

#include <array>

class TRecord;

// The columns of the descriptive statistics report, in the order they are written.
enum class TStatReportColumn {
    Keycode,
    Length,
    Start,
    End,
    MinVal,
    MaxVal,
    Mean,
    StdDev,
    AutoCorr,
    MeanSens1,
    MeanSens2,
};
constexpr int StatReportColumnCount = 11;
using TStatReportColumns = std::array<bool, StatReportColumnCount>;

// The header text of a column ("Keycode", "Length", ..., "AC", "MS1", "MS2").
QString StatReportHeader(TStatReportColumn column);

// One line of the report for the record's active version, or with `header` the header
// line: the key code when that column is checked, then a tab and the text of every
// further checked column. Integers in decimal, reals with two decimals after rounding to
// four significant digits.
QString CreateStatLine(const TRecord *record, const TStatReportColumns &checked, bool header);

// The header line and one line per record, in list order, joined by line breaks.
QString StatReportText(const QList<TRecord *> &records, const TStatReportColumns &checked);
