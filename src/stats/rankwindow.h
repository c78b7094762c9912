#pragma once

#include <utility>
#include <vector>

// The values of a stretch of a series kept sorted while the stretch slides along it, so
// that rank correlations at every position of a scan cost a linear pass instead of a sort.
class TRankWindow
{
public:
    // Moves the window to the rings [first, end) of `values`; rings that stay keep their
    // place, the others are taken out or put in.
    void moveTo(const double *values, int first, int end);
    // Ranks of the window's rings (0-based, ties share their mean rank), in ring order.
    void ranks(std::vector<double> &out) const;
    int first() const { return m_first; }
    int size() const { return int(m_sorted.size()); }

private:
    void insert(const double *values, int ring);
    void remove(const double *values, int ring);
    std::vector<std::pair<double, int>> m_sorted;
    int m_first = 0;
    int m_end = 0;
};

// Spearman's coefficient of two equally long stretches from their rank windows; false
// when either has no spread.
bool SpearmanFromWindows(const TRankWindow &x, const TRankWindow &y, std::vector<double> &rx,
                         std::vector<double> &ry, double &r);
