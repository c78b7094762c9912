#include "stats/regression.h"

#include "model/dendrodata.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace regression {

bool solveLeastSquares(std::vector<double> a, std::vector<double> y, int columns,
                       std::vector<double> &solution)
{
    const int rows = int(y.size());
    if (columns < 1 || rows < columns || a.size() != size_t(rows) * size_t(columns))
        return false;
    auto at = [&](int r, int c) -> double & { return a[size_t(r) * size_t(columns) + size_t(c)]; };

    // Householder QR, applied to y as it goes. Column norms are compared against the
    // largest one so that a rank-deficient design is refused instead of divided by ~0.
    double largestNorm = 0;
    for (int c = 0; c < columns; ++c) {
        double norm = 0;
        for (int r = 0; r < rows; ++r)
            norm = std::hypot(norm, at(r, c));
        largestNorm = std::max(largestNorm, norm);
    }
    if (largestNorm == 0)
        return false;
    std::vector<double> diagonal(size_t(columns), 0.0);
    for (int k = 0; k < columns; ++k) {
        double norm = 0;
        for (int r = k; r < rows; ++r)
            norm = std::hypot(norm, at(r, k));
        if (norm <= largestNorm * 1e-12)
            return false;
        const double alpha = at(k, k) > 0 ? -norm : norm;
        at(k, k) -= alpha;
        double vNorm2 = 0;
        for (int r = k; r < rows; ++r)
            vNorm2 += at(r, k) * at(r, k);
        diagonal[size_t(k)] = alpha;
        if (vNorm2 == 0)
            continue;
        for (int c = k + 1; c < columns; ++c) {
            double dot = 0;
            for (int r = k; r < rows; ++r)
                dot += at(r, k) * at(r, c);
            const double f = 2 * dot / vNorm2;
            for (int r = k; r < rows; ++r)
                at(r, c) -= f * at(r, k);
        }
        double dot = 0;
        for (int r = k; r < rows; ++r)
            dot += at(r, k) * y[size_t(r)];
        const double f = 2 * dot / vNorm2;
        for (int r = k; r < rows; ++r)
            y[size_t(r)] -= f * at(r, k);
    }
    solution.assign(size_t(columns), 0.0);
    for (int k = columns - 1; k >= 0; --k) {
        double sum = y[size_t(k)];
        for (int c = k + 1; c < columns; ++c)
            sum -= at(k, c) * solution[size_t(c)];
        solution[size_t(k)] = sum / diagonal[size_t(k)];
    }
    return std::all_of(solution.begin(), solution.end(), [](double v) { return std::isfinite(v); });
}

double fitQuality(const std::vector<double> &values, const std::vector<double> &curve)
{
    double sum = 0;
    int n = 0;
    for (double v : values)
        if (!isMissingRing(v)) {
            sum += v;
            ++n;
        }
    if (n == 0)
        return 0;
    const double mean = sum / n;
    double total = 0;
    double residual = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (isMissingRing(values[i]))
            continue;
        total += (values[i] - mean) * (values[i] - mean);
        residual += (values[i] - curve[i]) * (values[i] - curve[i]);
    }
    // A constant series that is met (up to rounding) is a perfect fit.
    const double scale = mean * mean * n;
    if (total <= 1e-24 * scale)
        return residual <= 1e-20 * scale ? 1 : 0;
    return 1 - residual / total;
}

} // namespace regression

namespace regression {

Points presentRings(const std::vector<double> &values)
{
    Points p;
    for (size_t i = 0; i < values.size(); ++i)
        if (!isMissingRing(values[i])) {
            p.index.push_back(double(i));
            p.value.push_back(values[i]);
        }
    return p;
}

TFitCurve failedFit(const QString &message)
{
    TFitCurve r;
    r.error = message;
    return r;
}

} // namespace regression

namespace {

using regression::Points;
using regression::presentRings;
const auto failed = regression::failedFit;

QString tooFewRings(int needed)
{
    return QStringLiteral("At least %1 rings with data are needed for this fit").arg(needed);
}

// Ring index mapped onto [-1, 1] so that polynomial columns stay well scaled.
struct Scale
{
    double centre = 0;
    double halfWidth = 1;
    double operator()(double i) const { return (i - centre) / halfWidth; }
};

Scale scaleFor(size_t length)
{
    Scale s;
    s.centre = (double(length) - 1) / 2;
    s.halfWidth = std::max(1.0, s.centre);
    return s;
}

// Least squares of y on the columns 1, t, t², ... in the scaled ring index; returns the
// coefficients in powers of the scaled index.
bool fitPolynomialScaled(const Points &p, const Scale &scale, int degree,
                         std::vector<double> &coefficients)
{
    const int columns = degree + 1;
    std::vector<double> a(p.index.size() * size_t(columns));
    for (size_t r = 0; r < p.index.size(); ++r) {
        const double t = scale(p.index[r]);
        double power = 1;
        for (int c = 0; c < columns; ++c) {
            a[r * size_t(columns) + size_t(c)] = power;
            power *= t;
        }
    }
    return regression::solveLeastSquares(std::move(a), p.value, columns, coefficients);
}

double evalScaled(const std::vector<double> &coefficients, double t)
{
    double v = 0;
    for (size_t k = coefficients.size(); k-- > 0;)
        v = v * t + coefficients[k];
    return v;
}

// Coefficients in powers of the scaled index turned into powers of the raw ring index.
std::vector<double> unscalePolynomial(const std::vector<double> &scaled, const Scale &scale)
{
    // p(t) with t = (i - c) / h, expanded by Horner steps on polynomials in i.
    std::vector<double> result{0.0};
    for (size_t k = scaled.size(); k-- > 0;) {
        std::vector<double> next(result.size() + 1, 0.0);
        for (size_t j = 0; j < result.size(); ++j) {
            next[j + 1] += result[j] / scale.halfWidth;
            next[j] -= result[j] * scale.centre / scale.halfWidth;
        }
        next[0] += scaled[k];
        result = std::move(next);
    }
    result.resize(scaled.size());
    return result;
}

TFitCurve polynomialCurve(const std::vector<double> &values, int degree)
{
    const Points p = presentRings(values);
    if (int(p.index.size()) < degree + 1)
        return failed(tooFewRings(degree + 1));
    const Scale scale = scaleFor(values.size());
    std::vector<double> c;
    if (!fitPolynomialScaled(p, scale, degree, c))
        return failed(QStringLiteral("The rings with data do not determine the fit"));
    TFitCurve r;
    r.curve.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        r.curve[i] = evalScaled(c, scale(double(i)));
    r.coefficients = unscalePolynomial(c, scale);
    r.FitQual = regression::fitQuality(values, r.curve);
    r.ok = true;
    return r;
}

// (exp(c t) - 1) / c, which tends to t as c -> 0: the exponential family then contains
// the straight line and the fit stays well conditioned near it.
double expBasis(double c, double t)
{
    if (c == 0)
        return t;
    return std::expm1(c * t) / c;
}

struct ExpFit
{
    double rss = std::numeric_limits<double>::infinity();
    double a = 0;
    double b = 0;
    // The best curve of this rate that stays positive over the series reaches 0 at one
    // of its ends: no curve of this rate is both positive and a least-squares fit.
    bool touchesZero = false;
};

double residualSum(const Points &p, const std::vector<double> &basis, double a, double b)
{
    double rss = 0;
    for (size_t r = 0; r < p.index.size(); ++r) {
        const double e = p.value[r] - (a + b * basis[r]);
        rss += e * e;
    }
    return rss;
}

// Least squares of y on one column through the origin: y ≈ b · g.
double throughOrigin(const Points &p, const std::vector<double> &g)
{
    double gy = 0;
    double gg = 0;
    for (size_t r = 0; r < p.index.size(); ++r) {
        gy += g[r] * p.value[r];
        gg += g[r] * g[r];
    }
    return gg > 0 ? gy / gg : 0;
}

// The best curve a + b · expBasis(c, t) of one rate among those that are not negative
// anywhere over the series. The curve is monotone, so that means not negative at the
// first ring (t = 0, where it is a) and at the last (t = 1, where it is a + b · end). The
// problem is a convex one in (a, b): either the free least-squares solution is strictly
// positive, or the best admissible curve lies on an edge where it is 0 at an end.
ExpFit fitForRate(const Points &p, double span, double c)
{
    ExpFit f;
    std::vector<double> basis(p.index.size());
    std::vector<double> a(p.index.size() * 2);
    for (size_t r = 0; r < p.index.size(); ++r) {
        basis[r] = expBasis(c, p.index[r] / span);
        a[2 * r] = 1;
        a[2 * r + 1] = basis[r];
    }
    std::vector<double> s;
    if (!regression::solveLeastSquares(a, p.value, 2, s))
        return f;
    const double end = expBasis(c, 1);
    if (s[0] > 0 && s[0] + s[1] * end > 0) {
        f.a = s[0];
        f.b = s[1];
        f.rss = residualSum(p, basis, f.a, f.b);
        return f;
    }
    f.touchesZero = true;
    const auto consider = [&](double ca, double cb) {
        if (ca < 0 || ca + cb * end < 0)
            return;
        const double rss = residualSum(p, basis, ca, cb);
        if (rss < f.rss) {
            f.rss = rss;
            f.a = ca;
            f.b = cb;
        }
    };
    // 0 at the first ring.
    consider(0, throughOrigin(p, basis));
    // 0 at the last ring: a = -b · end.
    std::vector<double> shifted(basis);
    for (double &g : shifted)
        g -= end;
    const double b = throughOrigin(p, shifted);
    consider(-b * end, b);
    consider(0, 0);
    return f;
}

// A straight line in place of an exponential: the least-squares line when it stays
// positive over the series, else the mean of the rings with data.
TFitCurve lineInsteadOfExponential(const std::vector<double> &values)
{
    TFitCurve r = polynomialCurve(values, 1);
    const bool positive = r.ok && std::all_of(r.curve.begin(), r.curve.end(),
                                              [](double v) { return v > 0; });
    if (!positive)
        r = polynomialCurve(values, 0);
    if (!r.ok)
        return r;
    r.coefficients.resize(2, 0.0);
    r.coefficients.push_back(0);
    r.note = positive ? QStringLiteral("No exponential curve stays positive over this series: "
                                       "a straight line was fitted instead.")
                      : QStringLiteral("No exponential curve and no sloping line stay positive "
                                       "over this series: the mean was taken instead.");
    return r;
}

} // namespace

TFitCurve LineRegression(const std::vector<double> &values)
{
    TFitCurve r = polynomialCurve(values, 1);
    if (r.ok) // {LRD, LRK}
        r.coefficients.resize(2);
    return r;
}

TFitCurve PolyRegression(const std::vector<double> &values, int degree)
{
    if (degree < 0)
        return failed(QStringLiteral("The polynomial degree must not be negative"));
    return polynomialCurve(values, degree);
}

TFitCurve ExpRegression(const std::vector<double> &values)
{
    const Points p = presentRings(values);
    if (p.index.size() < 3)
        return failed(tooFewRings(3));
    // For a fixed rate the model is linear in its two other coefficients, so the fit is a
    // one-dimensional search over the rate (in units of the whole series length): a
    // coarse scan finds the basin, a golden-section search refines it.
    const double span = std::max(1.0, double(values.size()) - 1);
    constexpr double limit = 30;
    constexpr double step = 0.25;
    double bestRate = 0;
    ExpFit best = fitForRate(p, span, 0);
    for (double c = -limit; c <= limit + 1e-9; c += step) {
        const ExpFit f = fitForRate(p, span, c);
        if (f.rss < best.rss) {
            best = f;
            bestRate = c;
        }
    }
    if (!std::isfinite(best.rss))
        return failed(QStringLiteral("The rings with data do not determine the fit"));
    double lo = std::max(-limit, bestRate - step);
    double hi = std::min(limit, bestRate + step);
    const double g = (std::sqrt(5.0) - 1) / 2;
    double x1 = hi - g * (hi - lo);
    double x2 = lo + g * (hi - lo);
    double f1 = fitForRate(p, span, x1).rss;
    double f2 = fitForRate(p, span, x2).rss;
    for (int it = 0; it < 80 && hi - lo > 1e-10; ++it) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = fitForRate(p, span, x1).rss;
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = fitForRate(p, span, x2).rss;
        }
    }
    const double refined = f1 <= f2 ? x1 : x2;
    const ExpFit rf = fitForRate(p, span, refined);
    if (rf.rss <= best.rss) {
        best = rf;
        bestRate = refined;
    }
    // The best positive curve would have to reach 0 at an end, where every index would
    // explode: there is no exponential fit for this series.
    if (best.touchesZero)
        return lineInsteadOfExponential(values);

    TFitCurve r;
    r.curve.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        r.curve[i] = best.a + best.b * expBasis(bestRate, double(i) / span);
    if (bestRate == 0)
        r.coefficients = {best.a, best.b / span, 0};
    else
        r.coefficients = {best.a - best.b / bestRate, best.b / bestRate, bestRate / span};
    r.FitQual = regression::fitQuality(values, r.curve);
    r.ok = std::all_of(r.curve.begin(), r.curve.end(), [](double v) { return std::isfinite(v); });
    if (!r.ok) {
        r.curve.clear();
        r.error = QStringLiteral("The rings with data do not determine the fit");
    }
    return r;
}
