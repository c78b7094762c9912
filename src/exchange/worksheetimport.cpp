/*
 * Turns one worksheet column into a record. Rows given a role by TWorksheetRoles fill the header
 * fields and the end year, and every other cell that parses as a number is appended as a ring, in
 * row order. WorksheetRecords calls WorksheetColumnRecord for each column and keeps the non-null
 * results. The two helpers at the top turn a cell value into a year or a ring value.
 */
#include "exchange/worksheetimport.h"

#include "base/texttools.h"
#include "exchange/workbook.h"
#include "model/recalcstatistics.h"
#include "model/record.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// A number must be whole and within int's magnitude: 1987.0 gives 1987 and 1987.5 gives nothing.
// NaN fails the floor test and infinity fails the range test. Any other kind is read as trimmed
// text, so " 1987 " also gives 1987.
std::optional<int> worksheetYear(const TCellValue &value)
{
    if (value.kind == TCellValue::Kind::Number) {
        const double v = value.number;
        if (v != std::floor(v) || std::fabs(v) > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(v);
    }
    bool ok = false;
    const int year = value.text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(year) : std::nullopt;
}

// A non-finite number gives no ring. Text goes through tryParseReal, and text it rejects gives no
// ring either.
std::optional<double> worksheetRingValue(const TCellValue &value)
{
    if (value.kind == TCellValue::Kind::Number)
        return std::isfinite(value.number) ? std::optional<double>(value.number) : std::nullopt;
    double v = 0;
    if (tryParseReal(value.text, &v))
        return v;
    return std::nullopt;
}

} // namespace

QString WorksheetRoleName(TWorksheetRole role)
{
    switch (role) {
    case TWorksheetRole::Ignore:
        return QStringLiteral("Ignore");
    case TWorksheetRole::Keycode:
        return QStringLiteral("Keycode");
    case TWorksheetRole::Species:
        return QStringLiteral("Species");
    case TWorksheetRole::Location:
        return QStringLiteral("Location");
    case TWorksheetRole::Date:
        break;
    }
    return QStringLiteral("Date");
}

// The loop does not stop at the first match, so each later matching role overwrites *role. Rows of
// 0 or below never match, so unset roles, which hold -1, name no row.
bool TWorksheetRoles::roleOfRow(int row, TWorksheetRole *role) const
{
    bool found = false;
    for (int i = 0; i < WorksheetRoleCount; ++i) {
        if (row > 0 && rows[size_t(i)] == row) {
            *role = TWorksheetRole(i);
            found = true;
        }
    }
    return found;
}

std::unique_ptr<TRecord> WorksheetColumnRecord(const TWorkbookSheet &sheet, int column,
                                               const TWorksheetRoles &roles,
                                               const TExchangeSettings &settings)
{
    const std::vector<TWorkbookSheet::Entry> &entries = sheet.column(column);
    if (entries.empty())
        return nullptr;
    auto record = std::make_unique<TRecord>();
    record->ClearData(-1);
    TDendroData *data = record->DData();
    // The row > 0 test keeps unset roles (-1 or 0) from matching any row.
    const auto is = [&roles](int row, TWorksheetRole role) {
        return row > 0 && roles.row(role) == row;
    };
    std::optional<int> endYear;
    int firstDataRow = 0;
    // An Ignore row is skipped before any other role is looked at. A row named by several other
    // roles fills each of their fields and still gives no ring.
    for (const TWorkbookSheet::Entry &entry : entries) {
        const int row = entry.row;
        if (is(row, TWorksheetRole::Ignore))
            continue;
        const TCellValue value = sheet.value(entry);
        bool header = false;
        if (is(row, TWorksheetRole::Keycode)) {
            record->Keycode = value.displayText();
            header = true;
        }
        if (is(row, TWorksheetRole::Species)) {
            record->Species = value.displayText();
            header = true;
        }
        if (is(row, TWorksheetRole::Location)) {
            record->Location = value.displayText();
            header = true;
        }
        if (is(row, TWorksheetRole::Date)) {
            // A date cell that is not a whole number leaves endYear empty, so the fallback end
            // year below is used.
            endYear = worksheetYear(value);
            header = true;
        }
        if (header)
            continue;
        // The first non-header row counts here even when its cell is text that gives no ring.
        if (firstDataRow == 0)
            firstDataRow = row;
        if (const auto ring = worksheetRingValue(value))
            data->appendRing(*ring, 1, 1);
    }
    // Example: key code in row 1, first data row 2, no date row and data->length() of 30 give
    // SetDate(32).
    data->SetDate(endYear ? *endYear : firstDataRow + data->length(), settings.UseYearZero);
    // Example: column 3 of sheet "Site" gets the key code "Site_3".
    if (record->Keycode.isEmpty())
        record->Keycode = sheet.Name + QLatin1Char('_') + QString::number(column);
    RecalcStatistics(record.get());
    return record;
}

TRecordList WorksheetRecords(const TWorkbookSheet &sheet, const TWorksheetRoles &roles,
                             const TExchangeSettings &settings)
{
    TRecordList records;
    // Columns run from 1 up to and including columns().
    for (int column = 1; column <= sheet.columns(); ++column) {
        if (auto record = WorksheetColumnRecord(sheet, column, roles, settings))
            records.push_back(std::move(record));
    }
    return records;
}
