#include "stats/spline.h"

#include "model/dendrodata.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using regression::Points;
using regression::presentRings;
const auto failedSpline = regression::failedFit;

// The four uniform cubic B-splines that are non-zero at fraction f of a knot interval.
void bsplineWeights(double f, double w[4])
{
    const double g = 1 - f;
    w[0] = g * g * g / 6;
    w[1] = (3 * f * f * f - 6 * f * f + 4) / 6;
    w[2] = (-3 * f * f * f + 3 * f * f + 3 * f + 1) / 6;
    w[3] = f * f * f / 6;
}

// Knot interval and fraction of position t for `pieces` even intervals over [0, span].
void locate(double t, double span, int pieces, int &interval, double &fraction)
{
    const double u = span > 0 ? t / span * pieces : 0;
    interval = std::clamp(int(std::floor(u)), 0, pieces - 1);
    fraction = u - interval;
}

bool fitBSplines(const Points &p, double span, int pieces, std::vector<double> &c)
{
    const int columns = pieces + 3;
    std::vector<double> a(p.index.size() * size_t(columns), 0.0);
    for (size_t r = 0; r < p.index.size(); ++r) {
        int j;
        double f, w[4];
        locate(p.index[r], span, pieces, j, f);
        bsplineWeights(f, w);
        for (int k = 0; k < 4; ++k)
            a[r * size_t(columns) + size_t(j + k)] = w[k];
    }
    return regression::solveLeastSquares(std::move(a), p.value, columns, c);
}

// Solves the symmetric positive definite five-band system (diagonal d, first and second
// off-diagonals e1, e2) by a banded Cholesky factorisation, in place on rhs.
bool solvePentadiagonal(std::vector<double> d, std::vector<double> e1, std::vector<double> e2,
                        std::vector<double> &rhs)
{
    const size_t n = d.size();
    // L has the diagonal l0, the sub-diagonals l1 (row i, column i-1) and l2 (i, i-2).
    std::vector<double> l0(n), l1(n, 0.0), l2(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        if (i >= 2)
            l2[i] = e2[i - 2] / l0[i - 2];
        if (i >= 1)
            l1[i] = (e1[i - 1] - (i >= 2 ? l2[i] * l1[i - 1] : 0)) / l0[i - 1];
        const double pivot = d[i] - l1[i] * l1[i] - l2[i] * l2[i];
        if (!(pivot > 0))
            return false;
        l0[i] = std::sqrt(pivot);
    }
    for (size_t i = 0; i < n; ++i) {
        double v = rhs[i];
        if (i >= 1)
            v -= l1[i] * rhs[i - 1];
        if (i >= 2)
            v -= l2[i] * rhs[i - 2];
        rhs[i] = v / l0[i];
    }
    for (size_t i = n; i-- > 0;) {
        double v = rhs[i];
        if (i + 1 < n)
            v -= l1[i + 1] * rhs[i + 1];
        if (i + 2 < n)
            v -= l2[i + 2] * rhs[i + 2];
        rhs[i] = v / l0[i];
    }
    return true;
}

} // namespace

TFitCurve CubicSpline(const std::vector<double> &values, int window)
{
    const Points p = presentRings(values);
    if (p.index.size() < 4)
        return failedSpline(QStringLiteral("At least 4 rings with data are needed for this fit"));
    const double span = double(values.size()) - 1;
    const int w = std::max(1, window);
    int pieces = std::max(1, int(std::ceil(span / w)));
    // Each piece adds one coefficient; the rings with data must carry them all.
    pieces = std::min(pieces, int(p.index.size()) - 3);
    std::vector<double> c;
    while (!fitBSplines(p, span, pieces, c)) {
        // Long runs of missing rings can leave a piece without data: use fewer pieces.
        if (pieces == 1)
            return failedSpline(QStringLiteral("The rings with data do not determine the fit"));
        --pieces;
    }
    TFitCurve r;
    r.curve.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        int j;
        double f, wts[4];
        locate(double(i), span, pieces, j, f);
        bsplineWeights(f, wts);
        double v = 0;
        for (int k = 0; k < 4; ++k)
            v += wts[k] * c[size_t(j + k)];
        r.curve[i] = v;
    }
    r.coefficients = c;
    r.FitQual = regression::fitQuality(values, r.curve);
    r.ok = true;
    return r;
}

double smoothingSplineLambda(int period)
{
    const double d = std::cos(2 * std::numbers::pi / std::max(1, period));
    return 2 * (d - 1) * (d - 1) / (d + 2);
}

TFitCurve SmoothingSpline(const std::vector<double> &values, int period)
{
    TFitCurve r;
    r.ok = true;
    r.curve = values;
    const Points p = presentRings(values);
    const size_t m = p.index.size();
    if (m < 3) {
        r.FitQual = regression::fitQuality(values, r.curve);
        return r;
    }
    // Reinsch's form of the smoothing spline over the knots t (the years with data):
    // (Q'Q + 6 lambda R) s = Q'y, smooth values g = y - Q s, second derivatives 6 lambda s.
    // For knots one year apart, lambda from the period puts the response at one half.
    const double lambda = smoothingSplineLambda(period);
    const size_t k = m - 2;
    std::vector<double> h(m - 1);
    for (size_t i = 0; i + 1 < m; ++i)
        h[i] = p.index[i + 1] - p.index[i];
    // Column j of Q belongs to the inner knot j + 1: entries at rows j, j+1, j+2.
    std::vector<double> qa(k), qb(k), qc(k);
    for (size_t j = 0; j < k; ++j) {
        qa[j] = 1 / h[j];
        qc[j] = 1 / h[j + 1];
        qb[j] = -qa[j] - qc[j];
    }
    std::vector<double> d(k), e1(k > 1 ? k - 1 : 0), e2(k > 2 ? k - 2 : 0), s(k);
    for (size_t j = 0; j < k; ++j) {
        d[j] = qa[j] * qa[j] + qb[j] * qb[j] + qc[j] * qc[j] + 2 * lambda * (h[j] + h[j + 1]);
        if (j + 1 < k)
            e1[j] = qb[j] * qa[j + 1] + qc[j] * qb[j + 1] + lambda * h[j + 1];
        if (j + 2 < k)
            e2[j] = qc[j] * qa[j + 2];
        s[j] = qa[j] * p.value[j] + qb[j] * p.value[j + 1] + qc[j] * p.value[j + 2];
    }
    if (!solvePentadiagonal(std::move(d), std::move(e1), std::move(e2), s))
        return failedSpline(QStringLiteral("The smoothing spline could not be computed"));

    std::vector<double> g(p.value);
    std::vector<double> gamma(m, 0.0);
    for (size_t j = 0; j < k; ++j) {
        g[j] -= qa[j] * s[j];
        g[j + 1] -= qb[j] * s[j];
        g[j + 2] -= qc[j] * s[j];
        gamma[j + 1] = 6 * lambda * s[j];
    }
    // The curve at every ring: the knots take g; rings between knots (missing rings) lie
    // on the cubic of their interval; before the first and after the last knot the
    // natural spline continues as a straight line.
    size_t knot = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double t = double(i);
        while (knot + 2 < m && p.index[knot + 1] <= t)
            ++knot;
        const double hk = p.index[knot + 1] - p.index[knot];
        const double slopeHere = (g[knot + 1] - g[knot]) / hk;
        if (t <= p.index[0]) {
            const double slope = slopeHere - hk * (2 * gamma[0] + gamma[1]) / 6;
            r.curve[i] = g[0] + slope * (t - p.index[0]);
        } else if (t >= p.index[m - 1]) {
            const double slope = slopeHere + hk * (gamma[knot] + 2 * gamma[knot + 1]) / 6;
            r.curve[i] = g[m - 1] + slope * (t - p.index[m - 1]);
        } else {
            const double a = (p.index[knot + 1] - t) / hk;
            const double b = 1 - a;
            r.curve[i] =
                a * g[knot] + b * g[knot + 1] +
                ((a * a * a - a) * gamma[knot] + (b * b * b - b) * gamma[knot + 1]) * hk * hk / 6;
        }
    }
    r.coefficients = {lambda};
    r.FitQual = regression::fitQuality(values, r.curve);
    return r;
}
