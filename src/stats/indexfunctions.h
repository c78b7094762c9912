#pragma once

#include "model/filtersetting.h"

#include <QList>
#include <QString>

#include <vector>

class TDendroData;

// The seventeen index functions as pure kernels over a copy of a series: no record is
// touched here, so a run can work on values taken at its start.

inline constexpr int IndexFunctionCount = 17;

// Short code (shown in the record trees) and display name of a function; null texts for
// numbers outside 0..16.
QString IndexFunctionCode(int number);
QString IndexFunctionName(int number);
// The same, leaving `text` unchanged for numbers outside 0..16.
void GetIndexFunctionName(int number, QString &text);

// One line of the list of selectable functions: its text and function number (-1 for the
// line that selects none, 0 for a heading).
struct TIndexFunctionLine
{
    QString text;
    int number = 0;
};
// The functions the index dialog offers, under two headings; the 11- and 21-year moving
// averages are not among them.
void FillIndexFunctionList(QList<TIndexFunctionLine> &lines);

// Mean and sample standard deviation of the rings that hold data in the evaluated range
// of a version (the valid-ring markers narrow it when UseMarker is on), read from its raw
// values. The index functions scale by these.
struct TSeriesMoments
{
    double mean = 0;
    double stdDev = 0;
    int count = 0;
};
TSeriesMoments RawSeriesMoments(const TDendroData &version);
TSeriesMoments SeriesMoments(const std::vector<double> &values);

struct TIndexResult
{
    bool ok = false;
    QString error;              // the reason, in the program's words, when ok is false
    QString note;               // the function had to fit another curve than its own, and why
    std::vector<double> values; // the index series (same length as the input)
    std::vector<double> curve;  // the fitted curve of the regression and spline functions
};

// Applies function setting.FilterIndex to the raw series. Missing rings (0) stay missing
// and never enter a fit or an average. A result that would need a division by zero, or
// a series without data for a function that scales by it, is an error, never inf or NaN.
TIndexResult IndexSeries(const std::vector<double> &raw, const TFilterSetting &setting,
                         const TSeriesMoments &moments);

// Reads a list of decimal numbers separated by blanks, with a decimal comma or point.
// Refuses a text that is no number; an empty text gives an empty list.
bool ReadWeightNumbers(const QString &text, std::vector<double> &weights, QString &error);

// Reads the weights of the weighted moving average: decimal numbers separated by blanks,
// with a decimal comma or point. Refuses an empty list, a text that is no number and an
// even count (the filter needs a centre weight).
bool ParseWeights(const QString &text, std::vector<double> &weights, QString &error);
