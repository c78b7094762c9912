#include "test_scan_rwl.h"
#include "testsupport.h"

#include "stats/regression.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>

namespace {

std::vector<double> series(int n, const std::function<double(int)> &f)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = f(i);
    return v;
}

void expectCurve(const TFitCurve &fit, const std::vector<double> &expected, double tol)
{
    ASSERT_TRUE(fit.ok) << fit.error.toStdString();
    ASSERT_EQ(fit.curve.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(fit.curve[i], expected[i], tol) << "ring " << i;
}

} // namespace

// The straight line against the closed-form least-squares sums, missing rings left out.
TEST(Regression, LineMatchesClosedFormWithoutMissingRings)
{
    const std::vector<double> y{120, 0, 95, 104, 0, 80, 77, 60, 66, 0};
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < y.size(); ++i)
        if (y[i] != 0) {
            n += 1;
            sx += double(i);
            sy += y[i];
            sxx += double(i) * double(i);
            sxy += double(i) * y[i];
        }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / n;
    const TFitCurve fit = LineRegression(y);
    expectCurve(fit, series(10, [&](int i) { return intercept + slope * i; }), 1e-9);
    ASSERT_EQ(fit.coefficients.size(), 2u);
    EXPECT_NEAR(fit.coefficients[0], intercept, 1e-9);
    EXPECT_NEAR(fit.coefficients[1], slope, 1e-9);
    EXPECT_GT(fit.FitQual, 0.8);
    EXPECT_LT(fit.FitQual, 1.0);
}

TEST(Regression, PolynomialsAreReproducedExactly)
{
    auto cubic = [](int i) { return 300 - 12.5 * i + 0.4 * i * i - 0.004 * i * i * i; };
    std::vector<double> y = series(60, cubic);
    y[7] = 0; // a missing ring changes nothing for an exact curve
    const TFitCurve fit = PolyRegression(y, 3);
    expectCurve(fit, series(60, cubic), 1e-7);
    EXPECT_NEAR(fit.FitQual, 1, 1e-12);
    ASSERT_EQ(fit.coefficients.size(), 4u);
    EXPECT_NEAR(fit.coefficients[1], -12.5, 1e-7);
    EXPECT_NEAR(fit.coefficients[3], -0.004, 1e-10);
    // Degree 0 is the mean of the rings with data.
    expectCurve(PolyRegression({10, 0, 20, 30}, 0), {20, 20, 20, 20}, 1e-12);
}

// A growth curve with an asymptote, as the exponential fit must recover it.
TEST(Regression, ExponentialRecoversModifiedExponential)
{
    auto curve = [](int i) { return 40 + 220 * std::exp(-0.045 * i); };
    std::vector<double> y = series(150, curve);
    y[20] = 0;
    y[21] = 0;
    const TFitCurve fit = ExpRegression(y);
    expectCurve(fit, series(150, curve), 1e-4);
    ASSERT_EQ(fit.coefficients.size(), 3u);
    EXPECT_NEAR(fit.coefficients[0], 40, 1e-3);
    EXPECT_NEAR(fit.coefficients[1], 220, 1e-3);
    EXPECT_NEAR(fit.coefficients[2], -0.045, 1e-6);

    // A rising exponential and a straight line belong to the same family.
    auto rising = [](int i) { return 10 + 2 * std::exp(0.02 * i); };
    expectCurve(ExpRegression(series(80, rising)), series(80, rising), 1e-4);
    auto line = [](int i) { return 50 + 0.5 * i; };
    expectCurve(ExpRegression(series(40, line)), series(40, line), 1e-6);
}

namespace {

std::vector<double> lmo01a()
{
    for (const rwl::Series &s :
         rwl::read(testsupport::referenceDataDir() + "/tucson/dfio-alge001.rwl"))
        if (s.id == QLatin1String("LMO01A"))
            return s.values;
    return {};
}

} // namespace

// An index curve must stay positive over the series. Where the least-squares exponential
// would dive through 0 the series gets a straight line, and the fit says so; where even
// the line goes below 0, the mean.
TEST(Regression, ExponentialStaysPositiveOrFallsBackToALine)
{
    struct Case
    {
        const char *name;
        std::vector<double> values;
        enum { Exponential, Line, Mean } expected;
    };
    // Falls steeper and steeper, then stays at 5.
    std::vector<double> collapse = series(60, [](int i) { return 300 - 4 * std::exp(0.08 * i); });
    for (double &v : collapse)
        v = std::max(v, 5.0);
    const std::vector<Case> cases{
        {"LMO01A of alge001, rising then falling", lmo01a(), Case::Line},
        {"a collapse at the end", collapse, Case::Line},
        {"a plunge that no line follows",
         series(30, [](int i) { return i < 15 ? 300 : 2; }), Case::Mean},
        {"a decaying exponential", series(50, [](int i) { return 30 + 200 * std::exp(-0.1 * i); }),
         Case::Exponential},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.values.empty());
        const TFitCurve fit = ExpRegression(c.values);
        ASSERT_TRUE(fit.ok) << fit.error.toStdString();
        ASSERT_EQ(fit.curve.size(), c.values.size());
        EXPECT_GT(*std::min_element(fit.curve.begin(), fit.curve.end()), 0);
        switch (c.expected) {
        case Case::Exponential:
            EXPECT_TRUE(fit.note.isEmpty()) << fit.note.toStdString();
            break;
        case Case::Line:
            EXPECT_TRUE(fit.note.contains("straight line")) << fit.note.toStdString();
            expectCurve(fit, LineRegression(c.values).curve, 1e-9);
            break;
        case Case::Mean:
            EXPECT_TRUE(fit.note.contains("mean")) << fit.note.toStdString();
            expectCurve(fit, PolyRegression(c.values, 0).curve, 1e-9);
            break;
        }
    }
}

// Too few rings with data is an error, never a curve of inf or NaN.
TEST(Regression, RefusesUnderdeterminedFits)
{
    struct Case
    {
        const char *name;
        TFitCurve fit;
    };
    const std::vector<Case> cases{
        {"line on one ring", LineRegression({0, 12, 0})},
        {"line on no ring", LineRegression({0, 0, 0, 0})},
        {"line on nothing", LineRegression({})},
        {"exponential on two rings", ExpRegression({5, 0, 7})},
        {"degree 3 on three rings", PolyRegression({1, 2, 0, 3}, 3)},
        {"negative degree", PolyRegression({1, 2, 3}, -1)},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(c.fit.ok) << c.name;
        EXPECT_TRUE(c.fit.curve.empty()) << c.name;
        EXPECT_FALSE(c.fit.error.isEmpty()) << c.name;
    }
    // A constant series is fitted by a constant and is a perfect fit.
    const TFitCurve flat = ExpRegression({7, 7, 7, 7, 7});
    expectCurve(flat, {7, 7, 7, 7, 7}, 1e-9);
    EXPECT_DOUBLE_EQ(LineRegression({7, 7, 7}).FitQual, 1);
}

TEST(Regression, LeastSquaresRefusesRankDeficientDesign)
{
    std::vector<double> s;
    // Two equal columns.
    EXPECT_FALSE(regression::solveLeastSquares({1, 1, 2, 2, 3, 3}, {1, 2, 3}, 2, s));
    // An overdetermined system with an exact solution.
    ASSERT_TRUE(regression::solveLeastSquares({1, 0, 0, 1, 1, 1}, {2, 3, 5}, 2, s));
    EXPECT_NEAR(s[0], 2, 1e-12);
    EXPECT_NEAR(s[1], 3, 1e-12);
}
