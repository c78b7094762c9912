/*
 * Keeps a window's (value, ring) pairs sorted so that ranks come from one pass instead of a new
 * sort. moveTo shifts the window either by rebuilding and sorting, or by taking out and putting in
 * only the rings at its edges with binary searches. ranks turns the sorted order back into ring
 * order, giving tied values their mean rank. SpearmanFromWindows ranks two windows of the same
 * size and passes the ranks to PearsonAroundMeans.
 */
#include "stats/rankwindow.h"

#include "stats/pearson.h"

#include <algorithm>
#include <cmath>

void TRankWindow::insert(const double *values, int ring)
{
    const std::pair<double, int> item{values[ring], ring};
    // Pairs order by value, then by ring, so lower_bound finds the one slot where this pair
    // belongs, even among equal values.
    m_sorted.insert(std::lower_bound(m_sorted.begin(), m_sorted.end(), item), item);
}

void TRankWindow::remove(const double *values, int ring)
{
    const std::pair<double, int> item{values[ring], ring};
    const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), item);
    if (it != m_sorted.end() && *it == item)
        m_sorted.erase(it);
}

void TRankWindow::moveTo(const double *values, int first, int end)
{
    if (end < first)
        end = first;
    const bool disjoint = first >= m_end || end <= m_first || m_sorted.empty();
    // A window with no ring in common with the old one, or an empty old one, is rebuilt and sorted
    // from scratch.
    if (disjoint || (end - first) < (std::min(end, m_end) - std::max(first, m_first)) / 2) {
        m_sorted.clear();
        m_sorted.reserve(size_t(end - first));
        for (int i = first; i < end; ++i)
            m_sorted.emplace_back(values[i], i);
        std::sort(m_sorted.begin(), m_sorted.end());
    } else {
        // Takes out the old rings before `first` and from `end` on, then puts in the new rings at
        // both ends; moving [10, 20) to [12, 22) takes out 10 and 11 and puts in 20 and 21.
        for (int i = m_first; i < std::min(first, m_end); ++i)
            remove(values, i);
        for (int i = std::max(end, m_first); i < m_end; ++i)
            remove(values, i);
        for (int i = first; i < std::min(m_first, end); ++i)
            insert(values, i);
        for (int i = std::max(m_end, first); i < end; ++i)
            insert(values, i);
    }
    m_first = first;
    m_end = end;
}

void TRankWindow::ranks(std::vector<double> &out) const
{
    const size_t n = m_sorted.size();
    out.assign(n, 0.0);
    size_t i = 0;
    while (i < n) {
        size_t j = i + 1;
        while (j < n && m_sorted[j].first == m_sorted[i].first)
            ++j;
        // Tied values share the mean of their sorted positions: ties at positions 2, 3 and 4 all
        // get rank 3.
        const double rank = 0.5 * double(i + j - 1);
        for (size_t k = i; k < j; ++k)
            out[size_t(m_sorted[k].second - m_first)] = rank;
        i = j;
    }
}

bool SpearmanFromWindows(const TRankWindow &x, const TRankWindow &y, std::vector<double> &rx,
                         std::vector<double> &ry, double &r)
{
    const int n = x.size();
    if (n < 2 || y.size() != n)
        return false;
    x.ranks(rx);
    y.ranks(ry);
    // Both rank lists have the same mean (n - 1) / 2.
    const double mean = 0.5 * (n - 1);
    // Pearson's coefficient of the two rank lists is Spearman's coefficient.
    return PearsonAroundMeans(rx.data(), mean, ry.data(), mean, n, r);
}
