#pragma once

#include "model/dendrodata.h"
#include "model/record.h"

#include <memory>

// A pair small enough to work out by hand, with the sample ending on the reference's last
// year, 1007.
//
// Reference: a chronology of 8 years, 1000..1007, values 10 12 11 13 12 14 13 15, pointer-year
// percentages 0 80 90 50 100 76 75 95: above 75 (75 itself does not count) are 1001, 1002,
// 1004, 1005 and 1007. Sample: 6 rings, 5 6 5 6 5 6, ending in 1007 (1002..1007).
//
// Overlap 1002..1007, 6 years. Pointer years in it: 1002, 1004, 1005, 1007, so NumPtr = 4.
// Direction against the year before, equal counting as rising: the sample's first ring
// (1002) has none; 1004 falls in both (5 < 6, 12 < 13); 1005 rises in both (6 > 5, 14 > 12);
// 1007 rises in both (6 > 5, 15 > 13). 3 of 4 agree: GlSig = 75.
// GL over all 6 years: 1002 is a tie (the sample's first ring), the other 5 agree:
// (5 + 1/2) / 6 = 91.67 %, shown with three significant digits as "91.70"; 50 + 82.7/sqrt(6)
// = 83.8 <= 91.67 < 50 + 116.3/sqrt(6) = 97.5 gives the mark "  #".
namespace signaturepair {

inline std::unique_ptr<TRecord> reference(bool chronology)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = QStringLiteral("CHRONO");
    const double values[] = {10, 12, 11, 13, 12, 14, 13, 15};
    const int pointer[] = {0, 80, 90, 50, 100, 76, 75, 95};
    for (int i = 0; i < 8; ++i)
        r->AddYear(float(values[i]), 5, 0, 0, QString(), false);
    for (int i = 0; i < 8; ++i)
        r->DData()->Weiser.PutItem(i, pointer[i]);
    r->DData()->SetDate(1007);
    r->IsChrono = chronology;
    return r;
}

inline std::unique_ptr<TRecord> sample(int endYear)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = QStringLiteral("SAMPLE");
    for (double x : {5, 6, 5, 6, 5, 6})
        r->AddYear(float(x), 1, 1, 0, QString(), false);
    r->DData()->SetDate(endYear);
    return r;
}

} // namespace signaturepair
