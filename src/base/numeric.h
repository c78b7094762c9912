#pragma once

#include <cmath>

// Rounding as the stored data and the original program's figures expect it: to the
// nearest integer, halves to the even neighbour. Every place that rounds uses this.
inline long long roundHalfEven(double value)
{
    return std::llrint(std::nearbyint(value));
}
