#pragma once

#include <QString>
#include <QStringList>

class TRecord;

// Appends the lines of the record's active data version as one series of a Tucson
// ring-width file with the given series ID (at most seven characters are written).
// Returns 0; 1 when a year does not fit the four-digit year field and 2 when a value
// does not fit its six columns (nothing is written then). A series with a value that would read
// back as the 999 stop mark of hundredths is written in thousandths, which the stop mark of each
// series tells.
int WriteTucsonRecord(const TRecord *record, const QString &id, QStringList &lines,
                      bool thousandths);
// Whether WriteTucsonRecord writes the record in thousandths: when asked to, or when one of
// its values would read back as the stop mark of hundredths.
bool TucsonWritesThousandths(const TRecord *record, bool thousandths);

// The series IDs of a Tucson export, one per key code in order: with autoId the prefix
// and a running number from startWith (the number padded with zeros to six characters
// with the prefix, the last six characters kept), else the first six characters of the
// key code. The IDs come back as they are written (padded with zeros to six
// characters). IDs that would be written alike are made unique by a number at their end;
// each such change adds a warning.
QStringList TucsonSeriesIds(const QStringList &keycodes, bool autoId, const QString &prefix,
                            int startWith, QStringList *warnings = nullptr);
