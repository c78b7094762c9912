#pragma once

#include <algorithm>
#include <cmath>

// Pearson's coefficient of n value pairs around known means; false when either side has
// no spread. The one place the coefficient is formed from its sums.
inline bool PearsonAroundMeans(const double *x, double mx, const double *y, double my, int n,
                               double &r)
{
    double sxx = 0, syy = 0, sxy = 0;
    for (int k = 0; k < n; ++k) {
        const double dx = x[k] - mx;
        const double dy = y[k] - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    if (!(sxx > 0 && syy > 0))
        return false;
    r = std::clamp(sxy / (std::sqrt(sxx) * std::sqrt(syy)), -1.0, 1.0);
    return true;
}
