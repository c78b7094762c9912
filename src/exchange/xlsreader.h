#pragma once

#include "exchange/workbook.h"

#include <QByteArray>

// Reads an .xls workbook (Excel 97 to 2003, BIFF5 and BIFF8) from a file: its worksheets
// with their numbers and texts; dates come as the numbers the workbook stores. False with
// the error set when the file is no such workbook, is damaged or protected by a password,
// or goes beyond the limits; the workbook is then empty.
//
// The workbook is read in a child process of its own (the reading library is not trusted
// with crafted files); what it read comes back as a stream of records, decoded here.
bool ReadXlsFile(const QString &fileName, TWorkbook &workbook, TFormatError *error,
                 const TWorkbookLimits &limits = {});

// Decodes the stream the reading process sends into the workbook; false with the message
// when it is cut short, malformed, says the file was refused, or goes beyond the limits.
bool DecodeXlsReaderStream(const QByteArray &stream, TWorkbook &workbook,
                           const TWorkbookLimits &limits, QString *message);
