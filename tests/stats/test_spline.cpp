#include "stats/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// Amplitude of the component of period `period` in values[from, to) (a whole number of
// periods), by projection onto sine and cosine.
double amplitude(const std::vector<double> &values, int period, int from, int to)
{
    double s = 0, c = 0;
    for (int i = from; i < to; ++i) {
        s += values[size_t(i)] * std::sin(2 * pi * i / period);
        c += values[size_t(i)] * std::cos(2 * pi * i / period);
    }
    return 2 * std::hypot(s, c) / (to - from);
}

// Response of the smoothing spline for rings one year apart, from its two penalty
// matrices' symbols: second differences and the spline's tridiagonal (1, 4, 1).
double analyticResponse(int cutOff, double wavePeriod)
{
    const double lambda = smoothingSplineLambda(cutOff);
    const double c = std::cos(2 * pi / wavePeriod);
    const double roughness = 4 * (1 - c) * (1 - c);
    const double tri = lambda * (4 + 2 * c);
    return tri / (roughness + tri);
}

// The banded recurrences for a series without missing rings, written out literally in
// single precision: an independent route to the same smooth curve.
std::vector<double> literalSmooth(const std::vector<double> &x, int period)
{
    const int n = int(x.size());
    std::vector<float> p(size_t(n) + 2, 0), q(size_t(n) + 2, 0), r(size_t(n) + 2, 0),
        s(size_t(n) + 2, 0);
    const float d = float(std::cos(2 * pi / period));
    const float lambda = 2 * (d - 1) * (d - 1) / (d + 2);
    for (int k = 3; k <= n - 2; ++k)
        p[size_t(k + 1)] = 1;
    for (int k = 2; k <= n - 2; ++k)
        q[size_t(k + 1)] = lambda - 4;
    for (int l = 1; l <= n - 2; ++l)
        r[size_t(l + 1)] = 4 * lambda + 6;
    for (int l = 1; l <= n - 2; ++l)
        s[size_t(l + 1)] = float(x[size_t(l - 1)] + x[size_t(l + 1)] - 2 * x[size_t(l)]);
    for (int l = 1; l <= n - 2; ++l) {
        const size_t j = size_t(l + 1);
        p[j] = p[j] * r[j - 2];
        q[j] = (q[j] - p[j] * q[j - 1]) * r[j - 1];
        r[j] = 1 / std::sqrt(r[j] - p[j] * p[j] - q[j] * q[j]);
        s[j] = (s[j] - s[j - 2] * p[j] - s[j - 1] * q[j]) * r[j];
    }
    for (int j = n - 2; j >= 1; --j) {
        const size_t k = size_t(j + 1);
        s[k] = (s[k] - s[k + 1] * q[k + 1] - s[k + 2] * p[k + 2]) * r[k];
    }
    std::vector<double> z(x.size());
    for (int l = 0; l < n; ++l)
        z[size_t(l)] = x[size_t(l)] - (s[size_t(l)] - 2 * s[size_t(l + 1)] + s[size_t(l + 2)]);
    return z;
}

} // namespace

// Waves at the cut-off period keep half their amplitude; longer waves more, shorter less,
// as the spline's transfer function says.
TEST(SmoothingSpline, HalfResponseAtTheCutOffPeriod)
{
    for (int cutOff : {10, 32, 67}) {
        for (double factor : {0.5, 1.0, 2.0}) {
            const int wave = int(std::lround(cutOff * factor));
            const int n = 40 * wave + 400;
            std::vector<double> x(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                x[size_t(i)] = 200 + 50 * std::sin(2 * pi * i / wave + 0.3);
            const TFitCurve fit = SmoothingSpline(x, cutOff);
            ASSERT_TRUE(fit.ok);
            // Far from the ends, over whole periods.
            const double gain = amplitude(fit.curve, wave, 200, 200 + 40 * wave) / 50;
            EXPECT_NEAR(gain, analyticResponse(cutOff, wave), 2e-3)
                << "cut-off " << cutOff << ", wave " << wave;
            if (factor == 1.0) {
                EXPECT_NEAR(gain, 0.5, 2e-3) << cutOff;
            }
        }
    }
}

TEST(SmoothingSpline, AgreesWithTheBandedRecurrences)
{
    std::vector<double> x;
    for (int i = 0; i < 120; ++i)
        x.push_back(150 + 60 * std::exp(-0.03 * i) + 15 * std::sin(i * 0.7) + (i % 5) * 3);
    for (int period : {2, 7, 30, 100}) {
        const TFitCurve fit = SmoothingSpline(x, period);
        const std::vector<double> z = literalSmooth(x, period);
        ASSERT_TRUE(fit.ok);
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(fit.curve[i], z[i], 0.05) << "period " << period << " ring " << i;
    }
}

// Missing rings stay out: a straight line with gaps is met exactly, and the curve runs on
// through the gaps and beyond missing rings at the ends.
TEST(SmoothingSpline, LeavesMissingRingsOut)
{
    std::vector<double> x;
    for (int i = 0; i < 30; ++i)
        x.push_back(100 + 2 * i);
    for (int i : {0, 1, 10, 11, 12, 29})
        x[size_t(i)] = 0;
    const TFitCurve fit = SmoothingSpline(x, 10);
    ASSERT_TRUE(fit.ok);
    for (int i = 0; i < 30; ++i)
        EXPECT_NEAR(fit.curve[size_t(i)], 100 + 2 * i, 1e-8) << i;
}

TEST(SmoothingSpline, FewRingsAreTheirOwnCurve)
{
    const TFitCurve fit = SmoothingSpline({0, 40, 0, 60}, 20);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.curve, (std::vector<double>{0, 40, 0, 60}));
}

// The least-squares cubic spline holds every cubic, whatever its knot spacing, and
// follows a curve more closely with shorter pieces.
TEST(CubicSplineFit, ReproducesCubicsAndFollowsTheWindow)
{
    auto cubic = [](int i) { return 80 + 3 * i - 0.05 * i * i + 0.0004 * i * i * i; };
    std::vector<double> x;
    for (int i = 0; i < 90; ++i)
        x.push_back(cubic(i));
    x[40] = 0;
    for (int window : {1, 7, 25, 200}) {
        const TFitCurve fit = CubicSpline(x, window);
        ASSERT_TRUE(fit.ok) << window;
        for (int i = 0; i < 90; ++i)
            EXPECT_NEAR(fit.curve[size_t(i)], cubic(i), 1e-6) << window << " ring " << i;
    }

    std::vector<double> wave;
    for (int i = 0; i < 200; ++i)
        wave.push_back(100 + 30 * std::sin(2 * pi * i / 40));
    auto residual = [&](int window) {
        const TFitCurve fit = CubicSpline(wave, window);
        double sum = 0;
        for (size_t i = 0; i < wave.size(); ++i)
            sum += std::abs(fit.curve[i] - wave[i]);
        return sum / double(wave.size());
    };
    EXPECT_LT(residual(10), 0.5);
    EXPECT_GT(residual(200), 10);
    EXPECT_FALSE(CubicSpline({1, 2, 0, 3}, 5).ok);
}
