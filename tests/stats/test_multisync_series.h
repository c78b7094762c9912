#pragma once

#include "model/recalcstatistics.h"
#include "model/record.h"

#include <QList>

#include <cmath>
#include <memory>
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

// A record of these rings from internal year `offset` (replication 1 unless given), with
// its statistics.
inline std::unique_ptr<TRecord> seriesRecord(int offset, const std::vector<double> &values,
                                             const std::vector<int> &replication = {})
{
    auto r = std::make_unique<TRecord>();
    TDendroData *v = r->DData();
    for (size_t i = 0; i < values.size(); ++i)
        v->appendRing(values[i], replication.empty() ? 1 : replication[i]);
    v->Offset = offset;
    RecalcStatistics(r.get());
    return r;
}

// The members of a mean, owned by the test.
struct OwnedRecords
{
    std::vector<std::unique_ptr<TRecord>> owned;
    QList<TRecord *> members;
    TRecord *add(std::unique_ptr<TRecord> r)
    {
        members.append(r.get());
        owned.push_back(std::move(r));
        return members.back();
    }
};

} // namespace multisynctest
