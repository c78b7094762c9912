#pragma once

#include <QString>

#include <vector>

class TFormatError;

// One cell value of a worksheet.
struct TCellValue
{
    enum class Kind
    {
        Empty,
        Number,
        Text
    };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text;

    bool isEmpty() const { return kind == Kind::Empty; }
    // The value as the grid shows it: numbers in the user's locale without group
    // separators, up to 15 significant digits.
    QString displayText() const;
};

// The values of one worksheet, kept column by column: only the cells that hold a value
// take memory, so a sheet whose few values lie far apart costs no more than a small one.
// Rows and columns count from 1, as the spreadsheet program numbers them.
class TWorkbookSheet
{
public:
    struct Entry
    {
        int row;
        // Index into the sheet's texts, or -1 for a number.
        int text;
        double number;
    };

    QString Name;

    // The used range from A1: the last row and the last column that hold a value.
    int rows() const { return m_rows; }
    int columns() const { return int(m_columns.size()); }
    qint64 cellCount() const { return m_cellCount; }

    // The values of a column (from 1) in row order; empty outside the used range.
    const std::vector<Entry> &column(int column) const;
    TCellValue value(const Entry &entry) const;
    TCellValue cell(int row, int column) const;

    // Building. A later value for the same cell replaces the earlier one.
    void setNumber(int row, int column, double value);
    void setText(int row, int column, const QString &text);
    // Puts every column in row order; call once after the last value.
    void finish();

private:
    std::vector<Entry> &columnForWriting(int row, int column);

    std::vector<std::vector<Entry>> m_columns;
    std::vector<QString> m_texts;
    int m_rows = 0;
    qint64 m_cellCount = 0;
};

// A workbook read from a file: its worksheets in workbook order (chart sheets left out).
struct TWorkbook
{
    QString FileName;
    std::vector<TWorkbookSheet> Sheets;
};

// What a workbook may hold before it is refused: a damaged or crafted file (a zip bomb, a
// sheet of a billion cells) must not exhaust the machine.
struct TWorkbookLimits
{
    qint64 maxFileBytes = 256LL * 1024 * 1024;
    // Unpacked size of one part of an .xlsx file, and of all parts read together.
    qint64 maxPartBytes = 256LL * 1024 * 1024;
    qint64 maxTotalBytes = 512LL * 1024 * 1024;
    int maxParts = 10000;
    int maxSheets = 1000;
    // Cells holding a value, in all sheets together (shared strings count too).
    qint64 maxCells = 4'000'000;
};

// The workbook formats' own bounds.
inline constexpr int XlsxMaxRows = 1048576;
inline constexpr int XlsxMaxColumns = 16384;

// Reads an Excel workbook, .xlsx or .xls (told by their first bytes, not by the name).
// False with the error set when the file cannot be read, is no workbook, is damaged or
// protected, or goes beyond the limits; the workbook is then empty.
bool ReadWorkbookFile(const QString &fileName, TWorkbook &workbook, TFormatError *error,
                      const TWorkbookLimits &limits = {});

// Column names as the spreadsheet program shows them: 1 is A, 26 Z, 27 AA, 702 ZZ,
// 703 AAA. Empty below 1.
QString ColumnName(int column);
// The name of a cell: column 28, row 3 is AB3.
QString CellName(int column, int row);

// Days since the spreadsheet calendar's day 0 of a date (1899-12-30, or 1904-01-01 in
// workbooks that count from 1904), as workbooks store dates.
double SpreadsheetDateNumber(int year, int month, int day, bool from1904);
