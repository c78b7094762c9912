#pragma once

#include <QStringList>

class TRecord;

// Results of the Hemmenhofen writer besides 0 (written).
namespace hemmenhofenwrite {
inline constexpr int DoesNotFit = 1; // a number is too wide for its field: nothing written
} // namespace hemmenhofenwrite

// Appends the head line and the value lines of the record's active data version as one
// series of a Hemmenhofen file: chronologies in the chronology layout when chronoLayout
// is set, values in thousandths of a millimetre (marked on the head line) when
// thousandths is set. Text fields are cut to their columns, so that every field stays in
// its place; cuts that lose more than the format's own limits are noted in notes.
// Returns 0, or DoesNotFit with the reason in notes.
int WriteHemmenhofenRecord(const TRecord *record, QStringList &lines, bool chronoLayout,
                           bool thousandths, QStringList *notes = nullptr);
