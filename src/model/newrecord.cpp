/*
 * Builds the records for the two record-creation commands: an empty one with a GUID, dated to year
 * 1, or one filled with a fixed or uniformly drawn value per ring. Both have their statistics
 * computed before they are returned.
 */
#include "model/newrecord.h"

#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"

#include <algorithm>

namespace {
const QString NewRecordName = QStringLiteral("New record");
} // namespace

std::unique_ptr<TRecord> NewEmptyRecord()
{
    auto record = std::make_unique<TRecord>();
    EnsureRecordGUID(record.get());
    record->Keycode = NewRecordName;
    record->DData()->SetDate(1);
    RecalcStatistics(record.get());
    return record;
}

std::unique_ptr<TRecord> NewRecordWithData(const TNewRecordData &data, std::mt19937 &generator)
{
    auto record = std::make_unique<TRecord>();
    record->Keycode = data.keycode.isEmpty() ? NewRecordName : data.keycode;
    const int low = std::min(data.minValue, data.maxValue);
    const int high = std::max(data.minValue, data.maxValue);
    // The bounds are put in order first, and high - 1 makes the draw half-open: 10 and 100 give
    // 10..99. Equal bounds such as 50 and 50 would give 50..49, so max keeps the range at 50.
    std::uniform_int_distribution<int> draw(low, std::max(low, high - 1));
    // A negative length gives no rings, and a negative value is stored as 0.
    for (int i = 0; i < std::max(data.length, 0); ++i) {
        const int value = data.random ? draw(generator) : data.value;
        record->AddYear(float(std::max(value, 0)), 1, 0, 0, QString(), false);
    }
    record->DData()->SetDate(data.date);
    RecalcStatistics(record.get());
    return record;
}
