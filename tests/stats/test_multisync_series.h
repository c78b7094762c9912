#pragma once

#include <cmath>
#include <random>
#include <vector>

// Ring-width series for the MultiSync tests: a common signal, and stretches of it with
// noise of their own (what a sample taken from the same wood looks like).
namespace multisynctest {

inline std::vector<double> signal(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, 0.35);
    std::vector<double> v(size_t(n), 0.0);
    for (double &x : v)
        x = 120.0 * std::exp(d(rng));
    return v;
}

// Rings [first, first + n) with multiplicative noise.
inline std::vector<double> cut(const std::vector<double> &v, int first, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, 0.08);
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
        out.push_back(v[size_t(first + i)] * std::exp(d(rng)));
    return out;
}

} // namespace multisynctest
