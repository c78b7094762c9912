#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <vector>

class TWorkbookSheet;

// What reading one worksheet part of an .xlsx workbook needs from the rest of it.
struct TXlsxSheetContext
{
    QString partName;
    const std::vector<QString> *sharedStrings = nullptr;
    bool date1904 = false;
    // Values still allowed in the whole workbook; counted down.
    qint64 *cellBudget = nullptr;
};

// Reads the cells of a worksheet part into the sheet. A quick scanner reads the plain
// form that spreadsheet programs write; anything else in the part (comments, rich text,
// unusual markup, a fault) goes to the full XML reader, which gives the same cells or the
// message. quick = false uses the full reader alone (for comparing the two).
bool ReadXlsxSheetXml(const QByteArray &xml, const TXlsxSheetContext &context,
                      TWorkbookSheet &sheet, QString *message, bool quick = true);

// Helpers of the .xlsx parts' readers.

// True (with the message) when the token is a DTD, which no workbook part may declare.
bool XlsxRefuseDtd(QXmlStreamReader::TokenType token, const QString &partName, QString *message);
// True (with the message) when the reader stopped at an XML fault.
bool XlsxXmlFailed(const QXmlStreamReader &xml, const QString &partName, QString *message);
// The text of a shared or inline string at the reader's start element: its own <t>, or
// the <t> of its runs, phonetic readings left out.
QString ReadXlsxStringItem(QXmlStreamReader &xml);
