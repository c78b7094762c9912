/*
 * Holds worksheet values read from Excel workbooks, with helpers for cell names and date numbers.
 * ReadWorkbookFile checks the file's size and first bytes, then passes the whole file to the .xlsx
 * or .xls reader, which fills the sheets through setNumber and setText. Each sheet keeps one entry
 * vector per column and stores texts apart, referenced by index. cell() finds rows by binary
 * search, so finish() must run after the last value to sort each column and leave one entry per
 * row.
 */
#include "exchange/workbook.h"

#include "exchange/formaterror.h"
#include "exchange/xlsreader.h"
#include "exchange/xlsxreader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

QString TCellValue::displayText() const
{
    switch (kind) {
    case Kind::Empty:
        return QString();
    case Kind::Text:
        return text;
    case Kind::Number:
        break;
    }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Numbers print with 15 significant digits in the default locale, so 1234567.5 shows as
    // 1234567.5 (1234567,5 in a German locale) and 0.1+0.2 shows as 0.3.
    return locale.toString(number, 'g', 15);
}

const std::vector<TWorkbookSheet::Entry> &TWorkbookSheet::column(int column) const
{
    // A shared empty vector is returned for columns outside 1..columns(), so callers always get a
    // valid reference.
    static const std::vector<Entry> none;
    if (column < 1 || column > int(m_columns.size()))
        return none;
    return m_columns[size_t(column - 1)];
}

TCellValue TWorkbookSheet::value(const Entry &entry) const
{
    TCellValue v;
    if (entry.text < 0) {
        v.kind = TCellValue::Kind::Number;
        v.number = entry.number;
    } else {
        v.kind = TCellValue::Kind::Text;
        v.text = m_texts[size_t(entry.text)];
    }
    return v;
}

TCellValue TWorkbookSheet::cell(int row, int column) const
{
    const std::vector<Entry> &entries = this->column(column);
    // This binary search by row is correct only after finish() has sorted the column and removed
    // duplicate rows.
    const auto it = std::lower_bound(entries.begin(), entries.end(), row,
                                     [](const Entry &e, int r) { return e.row < r; });
    if (it == entries.end() || it->row != row)
        return TCellValue();
    return value(*it);
}

// Grows the column list up to the given column and the used rows up to the given row. cellCount
// counts every call, and finish() takes duplicates back off.
std::vector<TWorkbookSheet::Entry> &TWorkbookSheet::columnForWriting(int row, int column)
{
    if (column > int(m_columns.size()))
        m_columns.resize(size_t(column));
    m_rows = std::max(m_rows, row);
    ++m_cellCount;
    return m_columns[size_t(column - 1)];
}

void TWorkbookSheet::setNumber(int row, int column, double value)
{
    columnForWriting(row, column).push_back({row, -1, value});
}

void TWorkbookSheet::setText(int row, int column, const QString &text)
{
    // The entry records the index the text is about to get, and then the text is appended.
    columnForWriting(row, column).push_back({row, int(m_texts.size()), 0});
    m_texts.push_back(text);
}

void TWorkbookSheet::finish()
{
    for (std::vector<Entry> &entries : m_columns) {
        const auto byRow = [](const Entry &a, const Entry &b) { return a.row < b.row; };
        // Columns already in strict row order are left untouched.
        if (std::is_sorted(entries.begin(), entries.end(), byRow) &&
            std::adjacent_find(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
                return a.row == b.row;
            }) == entries.end())
            continue;
        // Rows out of order, or a cell given twice: the later value wins.
        std::stable_sort(entries.begin(), entries.end(), byRow);
        // stable_sort keeps the cells of one row in the order they were set, so replacing
        // kept.back() leaves the last one, and each replaced cell is taken off the count.
        std::vector<Entry> kept;
        kept.reserve(entries.size());
        for (const Entry &e : entries) {
            if (!kept.empty() && kept.back().row == e.row) {
                kept.back() = e;
                --m_cellCount;
            } else {
                kept.push_back(e);
            }
        }
        entries.swap(kept);
    }
}

bool ReadWorkbookFile(const QString &fileName, TWorkbook &workbook, TFormatError *error,
                      const TWorkbookLimits &limits)
{
    workbook = TWorkbook();
    const QString name = QFileInfo(fileName).fileName();
    const auto fail = [&](const QString &message) {
        if (error)
            *error = TFormatError(name, 0, message);
        return false;
    };
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The file cannot be opened: %1").arg(file.errorString()));
    // The size is checked before reading, so an oversized file is refused without being loaded;
    // the message gives the limit in whole MB, such as 256.
    if (file.size() > limits.maxFileBytes)
        return fail(QStringLiteral("The file is larger than %1 MB; it is not read.")
                        .arg(limits.maxFileBytes / (1024 * 1024)));
    // peek takes the first eight bytes without moving the read position, so readAll still returns
    // the whole file. A PK start goes to the .xlsx reader and the eight-byte signature below to
    // the .xls reader.
    const QByteArray head = file.peek(8);
    bool read = false;
    if (head.startsWith("PK")) {
        read = ReadXlsxData(file.readAll(), fileName, workbook, error, limits);
    } else if (head == QByteArray::fromHex("d0cf11e0a1b11ae1")) {
        read = ReadXlsData(file.readAll(), fileName, workbook, error, limits);
    } else {
        return fail(QStringLiteral("The file is no Excel workbook (.xlsx or .xls)."));
    }
    // FileName is set only after a successful read.
    if (read)
        workbook.FileName = fileName;
    return read;
}

QString ColumnName(int column)
{
    QString name;
    // There is no zero digit, so n-1 picks each letter and (n-1)/26 moves on to the next. For 28
    // this gives B, then n=1 gives A, making AB.
    for (int n = column; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString CellName(int column, int row)
{
    return ColumnName(column) + QString::number(row);
}

double SpreadsheetDateNumber(int year, int month, int day, bool from1904)
{
    const QDate date(year, month, day);
    // When counting from 1904, day 0 is 1904-01-01, so 1904-01-02 gives 1.
    if (from1904)
        return double(QDate(1904, 1, 1).daysTo(date));
    // The 1900 calendar counts a 29 February 1900 that never was.
    const qint64 days = QDate(1899, 12, 30).daysTo(date);
    // Dates before 1900-03-01 lose the counted leap day: 1900-02-28 is 60 days from 1899-12-30 and
    // becomes 59, 1900-01-01 becomes 1, and 1900-03-01 stays 61.
    return double(date < QDate(1900, 3, 1) ? days - 1 : days);
}
