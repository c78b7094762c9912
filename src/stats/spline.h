#pragma once

#include "stats/regression.h"

#include <vector>

// Least-squares cubic spline (a regression spline): a twice continuously differentiable
// piecewise cubic whose knots lie evenly spaced, about `window` rings apart, fitted to the
// rings that hold data. A window of at least the series length gives one cubic. The knot
// count is lowered where the rings with data cannot carry that many pieces.
TFitCurve CubicSpline(const std::vector<double> &values, int window);

// Cubic smoothing spline whose frequency response is one half at the cut-off period
// (in rings): waves of that period keep half their amplitude, longer ones more, shorter
// ones less. Missing rings are left out: the spline runs through the years of the rings
// with data (the knots then lie unevenly), and is evaluated at every ring. With fewer
// than three rings with data the curve is the series itself.
TFitCurve SmoothingSpline(const std::vector<double> &values, int period);

// The weight of the roughness penalty that gives the response one half at `period`
// for rings one year apart.
double smoothingSplineLambda(int period);
