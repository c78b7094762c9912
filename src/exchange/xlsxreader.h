#pragma once

#include "exchange/workbook.h"

#include <QByteArray>

// Reads an .xlsx workbook (Office Open XML) held in memory: the worksheets named in the
// workbook part, with shared strings, inline strings, the cached values of formulas, and
// dates as the numbers the workbook stores. fileName only names the messages. False with
// the error set when the bytes are no such workbook, are damaged, or go beyond the
// limits; the workbook is then empty.
bool ReadXlsxData(const QByteArray &bytes, const QString &fileName, TWorkbook &workbook,
                  TFormatError *error, const TWorkbookLimits &limits = {});
