#pragma once

#include <QByteArray>
#include <QString>

class TSheetTable;

// The table as delimited text (tab- or comma-separated), UTF-8, CRLF line ends: one line
// per row, its cells joined by the separator. A cell that holds the separator, a quote or
// a line break is quoted with its quotes doubled (RFC 4180), so that a value with a
// decimal comma stays one field.
QByteArray SheetTableDelimited(const TSheetTable &table, char separator);

// The table as an HTML document (UTF-8, every text escaped) as the grid shows it: record
// columns with a first row of column names and a first column of row numbers, the header
// list with its captions on top.
QByteArray SheetTableHtml(const TSheetTable &table, const QString &title);

// Writes the table as an .xlsx workbook of one sheet from A1, numbers as numbers, texts
// as texts, the columns wide enough for their texts. The file is replaced only when the
// whole workbook was written. False with a message when it could not be written.
bool WriteSheetTableXlsx(const TSheetTable &table, const QString &path, QString *message);
