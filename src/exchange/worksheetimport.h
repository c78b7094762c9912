#pragma once

#include "exchange/exchangesettings.h"

#include <QString>

#include <array>
#include <memory>

class TRecord;
class TWorkbookSheet;

// What a worksheet row may hold instead of ring values.
enum class TWorksheetRole
{
    Ignore,
    Keycode,
    Species,
    Location,
    Date
};
inline constexpr int WorksheetRoleCount = 5;

// The role names as the grid shows them, in role order.
QString WorksheetRoleName(TWorksheetRole role);

// The row (from 1) of each role; 0 or below when the role names no row.
struct TWorksheetRoles
{
    std::array<int, WorksheetRoleCount> rows{-1, -1, -1, -1, -1};

    int row(TWorksheetRole role) const { return rows[size_t(role)]; }
    void set(TWorksheetRole role, int row) { rows[size_t(role)] = row; }
    // The role a row is shown with: when several name it, the last in role order.
    bool roleOfRow(int row, TWorksheetRole *role) const;
};

// The record a worksheet column (from 1) becomes: the role rows give its key code,
// species, location and end year; every other cell that holds a number (in either decimal
// separator) is one ring. Without an end year the last ring falls on the first ring row's
// number plus the ring count, so the columns of one sheet keep their row alignment. An
// empty key code becomes the sheet's name, "_" and the column number. Null for a column
// without any value.
std::unique_ptr<TRecord> WorksheetColumnRecord(const TWorkbookSheet &sheet, int column,
                                               const TWorksheetRoles &roles,
                                               const TExchangeSettings &settings = {});

// The records of every column of the sheet that holds a value, in column order.
TRecordList WorksheetRecords(const TWorkbookSheet &sheet, const TWorksheetRoles &roles,
                             const TExchangeSettings &settings = {});
