/*
 * Lays records out as a spreadsheet grid that is worked out cell by cell when asked for. The two
 * factories fix the shape: the rows, the columns, the header fields and the first year. cell()
 * then maps a row and column back to a record, and from there to either a header field or a ring
 * index. The table keeps only record pointers and options, so every cell is rebuilt from the
 * records each time.
 */
#include "exchange/sheettable.h"

#include "base/numeric.h"
#include "model/record.h"
#include "model/yearrule.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace {

// When integers is set, the number and its text are rounded the same way, so a workbook cell holds
// the value its text shows.
TSheetTableCell sheetNumberCell(double value, bool integers)
{
    TSheetTableCell cell;
    cell.isNumber = true;
    cell.number = integers ? double(roundHalfEven(value)) : value;
    cell.text = TSheetTable::valueText(value, integers);
    return cell;
}

TSheetTableCell sheetTextCell(const QString &text)
{
    TSheetTableCell cell;
    cell.text = text;
    return cell;
}

TSheetTableCell sheetIntegerCell(int value)
{
    TSheetTableCell cell;
    cell.isNumber = true;
    cell.number = value;
    cell.text = QString::number(value);
    return cell;
}

} // namespace

// Species is returned after the switch so that every path returns a value, and any value outside
// the enum also gives "Species".
QString SheetHeaderFieldName(TSheetHeaderField field)
{
    switch (field) {
    case TSheetHeaderField::Keycode:
        return QStringLiteral("Keycode");
    case TSheetHeaderField::Length:
        return QStringLiteral("Length");
    case TSheetHeaderField::StartYear:
        return QStringLiteral("Start year");
    case TSheetHeaderField::EndYear:
        return QStringLiteral("End year");
    case TSheetHeaderField::Location:
        return QStringLiteral("Location");
    case TSheetHeaderField::Species:
        break;
    }
    return QStringLiteral("Species");
}

// Because OmitGroupSeparator is set, 12345.6 becomes "12346" with no grouping, and 123.456 becomes
// "123.46", or "123,46" in a locale with a decimal comma.
QString TSheetTable::valueText(double value, bool integers)
{
    if (integers)
        return QString::number(roundHalfEven(value));
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 5);
}

TSheetTable TSheetTable::recordColumns(const std::vector<const TRecord *> &records,
                                       const TSheetTableOptions &options)
{
    TSheetTable table;
    table.m_records = records;
    table.m_options = options;
    // Header fields are taken in enum order, whatever the caller meant, and their count becomes
    // headerRows().
    for (int f = 0; f < SheetHeaderFieldCount; ++f) {
        if (options.header[size_t(f)])
            table.m_fields.push_back(TSheetHeaderField(f));
    }
    // With no records the table has no rows and no columns, even when header fields were chosen.
    if (records.empty())
        return table;
    table.m_columns = int(records.size());
    int longest = 0;
    int first = INT_MAX;
    int last = INT_MIN;
    for (const TRecord *r : records) {
        const TDendroData *d = r->DData();
        longest = std::max(longest, d->length());
        // Internal years, so that a table across year 0 has no row for a year that the
        // shown calendar lacks.
        if (d->length() > 0) {
            first = std::min(first, d->Offset);
            last = std::max(last, d->Offset + d->length() - 1);
        }
    }
    // Take one record with Offset 100 and 50 rings (years 100 to 149) and one with Offset 120 and
    // 60 rings (years 120 to 179). Ring by ring they give 60 value rows; with dates they give 80,
    // starting at year 100. If all records are empty, first stays above last and there are no
    // value rows.
    int valueRows = longest;
    if (options.useDates) {
        valueRows = first <= last ? last - first + 1 : 0;
        table.m_firstYear = first;
    }
    table.m_rows = table.headerRows() + valueRows;
    return table;
}

TSheetTable TSheetTable::headerList(const std::vector<const TRecord *> &records, bool useYearZero)
{
    TSheetTable table;
    table.m_headerList = true;
    table.m_records = records;
    table.m_options.useYearZero = useYearZero;
    table.m_rows = int(records.size());
    table.m_columns = SheetHeaderFieldCount;
    return table;
}

QStringList TSheetTable::captions() const
{
    if (!m_headerList)
        return {};
    return {QStringLiteral("Keycode"),  QStringLiteral("Length"),   QStringLiteral("Start Year"),
            QStringLiteral("End year"), QStringLiteral("Location"), QStringLiteral("Species")};
}

TSheetTableCell TSheetTable::headerCell(const TRecord &record, TSheetHeaderField field) const
{
    const TDendroData *d = record.DData();
    const bool zero = m_options.useYearZero;
    switch (field) {
    case TSheetHeaderField::Keycode:
        return sheetTextCell(record.Keycode);
    case TSheetHeaderField::Length:
        return sheetIntegerCell(d->length());
    // The header list takes its years from GetStartYear and GetEndYear. Record columns take them
    // from the internal offset and from Date. Both use the chosen year-zero rule.
    case TSheetHeaderField::StartYear:
        return sheetIntegerCell(m_headerList ? d->GetStartYear(zero)
                                             : yearrule::shownFromInternal(d->Offset, zero));
    case TSheetHeaderField::EndYear:
        return sheetIntegerCell(m_headerList ? d->GetEndYear(zero) : d->Date(zero));
    case TSheetHeaderField::Location:
        return sheetTextCell(record.Location);
    case TSheetHeaderField::Species:
        break;
    }
    return sheetTextCell(record.Species);
}

TSheetTableCell TSheetTable::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return {};
    if (m_headerList)
        return headerCell(*m_records[size_t(row)], TSheetHeaderField(column));
    const TRecord &record = *m_records[size_t(column)];
    if (row < headerRows())
        return headerCell(record, m_fields[size_t(row)]);
    const TDendroData *d = record.DData();
    int index = row - headerRows();
    // With dates, value rows count years from m_firstYear. With first year 100 and a record at
    // Offset 120, value row 25 reads ring 5. Value row 10 gives -10, which is an empty cell before
    // the record starts.
    if (m_options.useDates)
        index = m_firstYear + index - d->Offset;
    if (index < 0 || index >= d->length())
        return {};
    return sheetNumberCell(d->Data.values()[size_t(index)], m_options.integers);
}
