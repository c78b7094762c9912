#pragma once

#include <memory>

class TRecord;

// When one record of a pair is a mean value with the other among its members, the pair is
// compared without that member in the mean: this builds the mean of the other members
// (same kind, no infos), carrying the mean's key code. Null when neither contains the
// other. The records themselves are not changed.
std::unique_ptr<TRecord> LeaveOneOutMean(TRecord *a, TRecord *b, TRecord **replaced);
