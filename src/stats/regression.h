#pragma once

#include <QString>

#include <vector>

// A curve fitted to a ring series: one value per ring, the same count as the series.
// Missing rings (value 0) never take part in a fit; the curve is still evaluated at
// their positions so that callers can index every ring alike.
struct TFitCurve
{
    bool ok = false;
    QString error;             // why no curve could be fitted (ok false)
    QString note;              // a fit other than the one asked for was made, and why
    std::vector<double> curve; // fitted value at every ring (empty when ok is false)
    std::vector<double> coefficients;
    double FitQual = 0; // coefficient of determination over the rings that hold data
};

// Least-squares straight line y = LRD + LRK · i over the rings that hold data.
// Coefficients: {LRD, LRK}. Needs two rings with data.
TFitCurve LineRegression(const std::vector<double> &values);

// Least-squares exponential with a free asymptote (the modified exponential of growth
// curves): y = ERK0 + ERK1 · exp(ERK2 · i). Coefficients: {ERK0, ERK1, ERK2}. Needs
// three rings with data. A straight line is the limit ERK2 -> 0 of this family; a
// series that is best described by a line gets that line, with the coefficients
// {intercept, slope, 0}.
// The curve is an index curve, so it must stay positive over the series: the fit is
// taken among the curves that do. When the best of them would reach 0 at an end, no such
// fit exists; the series then gets the least-squares line (or its mean, when the line
// is not positive either), and `note` says so.
TFitCurve ExpRegression(const std::vector<double> &values);

// Least-squares polynomial of the given degree (0 or more) over the rings that hold
// data. Coefficients in powers of the ring index. Needs degree + 1 rings with data.
TFitCurve PolyRegression(const std::vector<double> &values, int degree);

namespace regression {

// The rings that hold data, as positions (ring indexes) and values: what every fit sees.
struct Points
{
    std::vector<double> index;
    std::vector<double> value;
};
Points presentRings(const std::vector<double> &values);

// A fit that could not be made, with its reason.
TFitCurve failedFit(const QString &message);

// Solves the linear least-squares problem min |A c - y| by Householder QR. A is given
// row-major with `columns` columns. Returns false when A does not have full column rank.
bool solveLeastSquares(std::vector<double> a, std::vector<double> y, int columns,
                       std::vector<double> &solution);

// Coefficient of determination of `curve` against the rings of `values` that hold data.
double fitQuality(const std::vector<double> &values, const std::vector<double> &curve);

} // namespace regression
