#pragma once

// Three short series for the grid report and the neighbour check, with their pairwise
// statistics worked out by hand from the definitions (log Baillie-Pilcher values and
// Hollstein values correlated over the overlap, t = r sqrt(n - 2) / sqrt(1 - r^2); the
// Gleichläufigkeit counted year by year; Pearson's r of the ring widths):
//
//   A 1900-1909, B 1903-1912, C 1905-1912
//   A-B: 7 years, r_BP 0.99314, r_HO 0.96237, 6 agreements, 1 tie, no disagreement
//   A-C: 5 years, too short for the t-test: an empty cell
//   B-C: 8 years, r_BP 0.92826, r_HO 0.71252, 7 agreements, 1 tie, no disagreement

#include "model/record.h"
#include "model/recordtools.h"

#include <memory>
#include <vector>

namespace gridfixture {

struct Expected
{
    int reference;
    int sample;
    bool error;
    int overlap;
    double bp, ho, gl, cc;
    const char *marks;
};

// Cells of the matrix, reference before sample.
inline const std::vector<Expected> &expectedCells()
{
    static const std::vector<Expected> cells = {
        {0, 1, false, 7, 18.98505, 7.91947, 92.85714, 0.99148, "  #"},
        {0, 2, true, 5, 0, 0, 0, 0, ""},
        {1, 2, false, 8, 6.11346, 2.48746, 93.75, 0.93846, " ##"},
    };
    return cells;
}

inline std::unique_ptr<TRecord> makeSeries(const QString &code, int offset,
                                           const std::vector<float> &values)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (float v : values)
        r->AddYear(v, 1, 0, 0, QString(), false);
    r->DData()->Offset = offset;
    EnsureRecordGUID(r.get());
    return r;
}

inline std::vector<std::unique_ptr<TRecord>> threeSeries()
{
    std::vector<std::unique_ptr<TRecord>> out;
    out.push_back(
        makeSeries(QStringLiteral("A"), 1900, {100, 120, 90, 110, 130, 80, 95, 105, 140, 100}));
    out.push_back(makeSeries(QStringLiteral("B"), 1903, {55, 68, 41, 50, 52, 72, 49, 60, 62, 48}));
    out.push_back(makeSeries(QStringLiteral("C"), 1905, {200, 230, 260, 330, 240, 250, 300, 210}));
    return out;
}

} // namespace gridfixture
