#pragma once

#include <algorithm>
#include <cstddef>

// Selection of the k-th smallest value in place, for the medians of ring widths: a
// quickselect with a median-of-three pivot whose partitions have no branches on the data.
// Ring widths give a branch predictor nothing to learn, so a partition that swaps
// unconditionally runs several times faster than one that branches on each comparison.
namespace quickselect {

// Moves the values below `pivot` to the front of [lo, hi) and returns where they end.
template <typename T>
std::ptrdiff_t partitionBelow(T *a, std::ptrdiff_t lo, std::ptrdiff_t hi, T pivot)
{
    std::ptrdiff_t j = lo;
    for (std::ptrdiff_t i = lo; i < hi; ++i) {
        const T x = a[i];
        const std::ptrdiff_t smaller = x < pivot;
        a[i] = a[j];
        a[j] = x;
        j += smaller;
    }
    return j;
}

// The same for the values not above `pivot`.
template <typename T>
std::ptrdiff_t partitionNotAbove(T *a, std::ptrdiff_t lo, std::ptrdiff_t hi, T pivot)
{
    std::ptrdiff_t j = lo;
    for (std::ptrdiff_t i = lo; i < hi; ++i) {
        const T x = a[i];
        const std::ptrdiff_t notAbove = x <= pivot;
        a[i] = a[j];
        a[j] = x;
        j += notAbove;
    }
    return j;
}

// Puts the k-th smallest of the n values at a[k], the smaller ones before it and the
// others after it. Values equal to a pivot that is the smallest of the stretch are split
// off, so that runs of equal values (common in ring widths) cannot make it quadratic.
template <typename T> void selectKth(T *a, std::ptrdiff_t n, std::ptrdiff_t k)
{
    std::ptrdiff_t lo = 0;
    std::ptrdiff_t hi = n;
    while (hi - lo > 1) {
        const T x = a[lo];
        const T y = a[lo + (hi - lo) / 2];
        const T z = a[hi - 1];
        const T pivot = std::max(std::min(x, y), std::min(std::max(x, y), z));
        const std::ptrdiff_t below = partitionBelow(a, lo, hi, pivot);
        if (k < below) {
            hi = below; // the pivot itself is not below it, so this shrinks
        } else if (below > lo) {
            lo = below;
        } else {
            // Nothing lies below the pivot: split off the values equal to it.
            const std::ptrdiff_t equalEnd = partitionNotAbove(a, lo, hi, pivot);
            // equalEnd == lo only for a pivot that equals nothing, a NaN from a damaged
            // list: stop rather than loop for ever.
            if (k < equalEnd || equalEnd == lo)
                return;
            lo = equalEnd;
        }
    }
}

// The middle value of n > 0 values, or the mean of the two middle values for an even
// count, in the type's own precision for the mean; reorders the values.
template <typename T, typename Mean = double> Mean middleOf(T *a, std::ptrdiff_t n)
{
    const std::ptrdiff_t k = (n - 1) / 2;
    selectKth(a, n, k);
    if (n % 2 == 1)
        return Mean(a[k]);
    T upper = a[k + 1];
    for (std::ptrdiff_t i = k + 2; i < n; ++i)
        upper = std::min(upper, a[i]);
    return (Mean(a[k]) + Mean(upper)) / 2;
}

} // namespace quickselect
