#pragma once

#include "exchange/workbook.h"

#include <QByteArray>

// Reads an .xls workbook (Excel 97 to 2003, BIFF8, and Excel 5 and 95, BIFF5) held in
// memory: its worksheets with their numbers and texts, and the value each formula had
// when the workbook was last calculated (a number, a text, TRUE or FALSE, or an error
// such as #DIV/0! as text). Dates come as the numbers the workbook stores. fileName only
// names the messages. False with the error set when the bytes are no such workbook, are
// damaged or protected by a password, or go beyond the limits; the workbook is then
// empty. A cell that cannot be read refuses the workbook: it never leaves a gap that
// would move the values below it.
bool ReadXlsData(const QByteArray &bytes, const QString &fileName, TWorkbook &workbook,
                 TFormatError *error, const TWorkbookLimits &limits = {});
