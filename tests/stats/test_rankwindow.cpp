/*
 * Checks that TRankWindow and SpearmanFromWindows give the same Spearman coefficient as ALGLIB's
 * spearmancorr2 on the same slice, and that a constant stretch gets no coefficient. The data and
 * windows are fixed, so every run checks the same cases.
 */
#include "stats/rankwindow.h"

#include <libalglib/statistics.h>

#include <random>

#include <gtest/gtest.h>

// The sliding rank window must give ALGLIB's Spearman coefficient at every step, with ties,
// growing, shrinking and jumping windows.
TEST(RankWindow, MatchesAFreshRankingAtEveryStep)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> d(0, 20); // many ties
    std::vector<double> x(300), y(300);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = d(rng);
        // Adding half of x makes y depend on x, so the coefficients are not all near zero, and the
        // draws from 0..20 keep ties in both series.
        y[i] = d(rng) + 0.5 * x[i];
    }
    TRankWindow wx, wy;
    std::vector<double> rx, ry;
    // The windows are half-open [first, end). In order they grow, slide by one, shrink, jump far
    // ahead, cover all 300 values, and end with a one-value window, where n = 1 must be refused.
    const std::vector<std::pair<int, int>> windows{{0, 10},  {1, 12},   {3, 12},   {3, 60},
                                                   {50, 60}, {200, 260}, {201, 261}, {0, 2},
                                                   {0, 300}, {150, 151}};
    for (const auto &[first, end] : windows) {
        const int n = end - first;
        wx.moveTo(x.data(), first, end);
        wy.moveTo(y.data(), first + 0, end + 0);
        double r = 0;
        const bool ok = SpearmanFromWindows(wx, wy, rx, ry, r);
        if (n < 2) {
            EXPECT_FALSE(ok);
            continue;
        }
        alglib::real_1d_array ax, ay;
        // setcontent takes the n values from index first, so ALGLIB ranks the slice from scratch
        // for each window.
        ax.setcontent(n, x.data() + first);
        ay.setcontent(n, y.data() + first);
        const double expected = alglib::spearmancorr2(ax, ay, n);
        ASSERT_TRUE(ok) << first << ".." << end;
        EXPECT_NEAR(r, expected, 1e-12) << first << ".." << end;
    }
}

TEST(RankWindow, ConstantStretchHasNoCoefficient)
{
    const std::vector<double> flat(10, 4.0), other{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    TRankWindow a, b;
    std::vector<double> ra, rb;
    a.moveTo(flat.data(), 0, 10);
    b.moveTo(other.data(), 0, 10);
    double r = 0;
    // A flat series has no spread in its ranks, so no coefficient exists.
    EXPECT_FALSE(SpearmanFromWindows(a, b, ra, rb, r));
}
