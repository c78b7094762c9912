#pragma once

#include <QString>
#include <QStringList>

class TRecord;

// Reads ring widths typed or pasted as plain text into the record's active version:
// numbers separated by blanks, tabs, semicolons or line ends, with a point or a comma as
// the decimal separator, taken as they stand (no unit conversion). The series stays
// undated with its first ring in year 1.
//
// Every token must be a number: one that is not would shift the years of all rings after
// it, so nothing is read then and problems lists each such token with its line. False
// also when the text holds no number at all.
bool ReadRawValues(TRecord *record, const QString &text, QStringList *problems = nullptr);
