#pragma once

#include <QString>

#include <array>
#include <vector>

class TRecord;

// The header fields a table can show above the ring values, in list order.
enum class TSheetHeaderField
{
    Keycode,
    Length,
    StartYear,
    EndYear,
    Location,
    Species
};
inline constexpr int SheetHeaderFieldCount = 6;

// "Keycode", "Length", "Start year", "End year", "Location", "Species".
QString SheetHeaderFieldName(TSheetHeaderField field);

struct TSheetTableOptions
{
    // Which header fields are shown, by TSheetHeaderField.
    std::array<bool, SheetHeaderFieldCount> header{};
    // Value rows year by year over all records instead of ring by ring.
    bool useDates = false;
    // Values rounded to integers (halves to even).
    bool integers = false;
    bool useYearZero = false;
};

// One cell: its text as shown, and for numbers the value itself, which a workbook keeps
// at full precision.
struct TSheetTableCell
{
    QString text;
    bool isNumber = false;
    double number = 0;

    bool isEmpty() const { return !isNumber && text.isEmpty(); }
};

// Records laid out as a table for a spreadsheet. Cells are made when asked for, so a
// large table costs no memory of its own; the records must outlive it.
//
// Record columns: one column per record, the chosen header fields on top, then ring 1 to
// the longest ring count, or with dates every year from the earliest first year to the
// latest last year. Header list: one row per record with its key code, length, first and
// last year, location and species.
class TSheetTable
{
public:
    TSheetTable() = default;
    static TSheetTable recordColumns(const std::vector<const TRecord *> &records,
                                     const TSheetTableOptions &options);
    static TSheetTable headerList(const std::vector<const TRecord *> &records,
                                  bool useYearZero);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    // Rows 0 .. rows() - 1, columns 0 .. columns() - 1; empty outside the table.
    TSheetTableCell cell(int row, int column) const;
    // The column captions of the header list (empty for record columns).
    QStringList captions() const;
    int headerRows() const { return int(m_fields.size()); }

    // A ring value as the table writes it: an integer, or the general format with five
    // significant digits in the user's locale.
    static QString valueText(double value, bool integers);

private:
    TSheetTableCell headerCell(const TRecord &record, TSheetHeaderField field) const;

    bool m_headerList = false;
    std::vector<const TRecord *> m_records;
    std::vector<TSheetHeaderField> m_fields;
    TSheetTableOptions m_options;
    int m_rows = 0;
    int m_columns = 0;
    // Internal year of the first value row with dates.
    int m_firstYear = 0;
};
