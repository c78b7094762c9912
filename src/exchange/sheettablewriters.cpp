/*
 * Turns a TSheetTable into delimited text, an HTML page or an .xlsx workbook written through
 * libxlsxwriter. Each writer walks the cells row by row and reads only rows(), columns(), cell()
 * and captions(), so the table's layout alone decides the output. The workbook goes to a temporary
 * file in the target's directory. It is renamed over the target only after the library has closed
 * it without an error.
 */
#include "exchange/sheettablewriters.h"

#include "exchange/sheettable.h"
#include "exchange/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Quotes are added only when needed. With ',' as the separator, 1,5 becomes "1,5" and a"b becomes
// "a""b", while 12.5 stays as it is.
QByteArray delimitedField(const QString &text, char separator)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(separator) || bytes.contains('"') || bytes.contains('\n') ||
        bytes.contains('\r')) {
        bytes.replace("\"", "\"\"");
        bytes.prepend('"');
        bytes.append('"');
    }
    return bytes;
}

void htmlRow(QByteArray &out, const QStringList &cells, bool headerRow)
{
    const char *open = headerRow ? "<th>" : "<td>";
    const char *close = headerRow ? "</th>" : "</td>";
    out += "<tr>";
    for (const QString &cell : cells)
        out += open + cell.toHtmlEscaped().toUtf8() + close;
    out += "</tr>\n";
}

// Excel's column width unit is about one digit: the longest text plus a little room.
double xlsxColumnWidth(int characters)
{
    // A three-character text gives width 8 and ten characters give 12. Anything from 58 characters
    // on gives 60.
    return std::clamp(characters + 2, 8, 60);
}

} // namespace

QByteArray SheetTableDelimited(const TSheetTable &table, char separator)
{
    QByteArray out;
    for (int r = 0; r < table.rows(); ++r) {
        for (int c = 0; c < table.columns(); ++c) {
            if (c > 0)
                out += separator;
            // Only the text is written, so numbers appear as valueText formatted them. Every row
            // ends in CRLF, the last one too.
            out += delimitedField(table.cell(r, c).text, separator);
        }
        out += "\r\n";
    }
    return out;
}

QByteArray SheetTableHtml(const TSheetTable &table, const QString &title)
{
    QByteArray out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                     title.toHtmlEscaped().toUtf8() +
                     "</title>\n</head>\n<body>\n<table border=\"1\">\n";
    // Only a header list has captions, so an empty caption list marks record columns.
    const bool headerList = !table.captions().isEmpty();
    if (headerList) {
        htmlRow(out, table.captions(), true);
    } else if (table.columns() > 0) {
        // The empty first name sits above the column of row numbers.
        QStringList names{QString()};
        for (int c = 1; c <= table.columns(); ++c)
            names.append(ColumnName(c));
        htmlRow(out, names, true);
    }
    for (int r = 0; r < table.rows(); ++r) {
        QStringList cells;
        if (!headerList)
            cells.append(QString::number(r + 1));
        for (int c = 0; c < table.columns(); ++c)
            cells.append(table.cell(r, c).text);
        htmlRow(out, cells, false);
    }
    out += "</table>\n</body>\n</html>\n";
    return out;
}

bool WriteSheetTableXlsx(const TSheetTable &table, const QString &path, QString *message)
{
    // This is checked before any file is touched, so a table that is too large leaves the target
    // as it was.
    if (table.columns() > XlsxMaxColumns || table.rows() > XlsxMaxRows) {
        *message = QStringLiteral("The table has %1 rows and %2 columns; a workbook holds at "
                                  "most %3 rows and %4 columns.")
                       .arg(table.rows())
                       .arg(table.columns())
                       .arg(XlsxMaxRows)
                       .arg(XlsxMaxColumns);
        return false;
    }
    // Written beside the target first, which is replaced only by a whole workbook.
    const QFileInfo target(path);
    // QTemporaryFile replaces XXXXXX with a unique part. Because the file sits in the target's
    // directory, the final rename stays within one file system.
    QTemporaryFile temporary(QDir(target.absolutePath()).filePath(QStringLiteral(".XXXXXX.xlsx")));
    if (!temporary.open()) {
        *message = QStringLiteral("The file %1 cannot be written: %2")
                       .arg(path, temporary.errorString());
        return false;
    }
    // A temporary file is private to its owner; the workbook gets the usual rights, or
    // those of the file it replaces.
    temporary.setPermissions(target.exists()
                                 ? target.permissions()
                                 : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
    // Closing frees the handle so that libxlsxwriter can open the path itself, while the temporary
    // object keeps the name reserved.
    temporary.close();

    lxw_workbook_options options{};
    // Rows go out one after the other, so a large table does not stay in memory.
    options.constant_memory = LXW_TRUE;
    // This byte array must live until the workbook is closed, because the options hold a pointer
    // into it.
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *workbook = workbook_new_opt(temporaryName.constData(), &options);
    if (!workbook) {
        *message = QStringLiteral("The file %1 cannot be written.").arg(path);
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_error failure = LXW_NO_ERROR;
    std::vector<int> widths(size_t(table.columns()), 0);
    // The first error stops all later writes; both the cell loop and the width loop check it.
    for (int r = 0; r < table.rows() && failure == LXW_NO_ERROR; ++r) {
        for (int c = 0; c < table.columns() && failure == LXW_NO_ERROR; ++c) {
            const TSheetTableCell cell = table.cell(r, c);
            if (cell.isEmpty())
                continue;
            // The width counts characters of the shown text, not of the stored number. Skipped
            // empty cells add nothing.
            widths[size_t(c)] = std::max(widths[size_t(c)], int(cell.text.size()));
            if (cell.isNumber) {
                failure = worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.number,
                                                 nullptr);
            } else {
                // A cell holds at most 32767 characters.
                const QByteArray text = cell.text.left(32767).toUtf8();
                failure = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                                 text.constData(), nullptr);
            }
        }
    }
    for (int c = 0; c < table.columns() && failure == LXW_NO_ERROR; ++c)
        failure = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                                       xlsxColumnWidth(widths[size_t(c)]), nullptr);
    // The workbook is closed even after a failed write so that its resources are released. An
    // earlier write error wins over the result of the close.
    const lxw_error closed = workbook_close(workbook);
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR) {
        QFile::remove(QFile::decodeName(temporaryName));
        *message = QStringLiteral("The file %1 cannot be written: %2")
                       .arg(path, QString::fromUtf8(lxw_strerror(failure)));
        return false;
    }
    // Only here does the workbook take the target's name; if the rename fails, the temporary file
    // is removed.
    if (std::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(QFile::decodeName(temporaryName));
        *message = QStringLiteral("The file %1 cannot be written.").arg(path);
        return false;
    }
    return true;
}
