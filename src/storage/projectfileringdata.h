#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

class TRecord;

// The ring lines of a data version as the project file carries them: one ring a line,
// value, members, ascending, late wood, backup value and info, TAB-separated, each line
// ended by CR LF.

// Empties a data version and fills it from ring lines; either decimal separator is
// read. A line that cannot be read becomes a ring of zeros with the info "Error" and is
// logged. Returns the number of such lines.
int TextToRingData(TRecord *record, const QString &text, int versionIndex);

// The ring lines of one data version, reals with at most 15 digits and the given
// decimal separator.
QString RingDataToText(const TRecord *record, int versionIndex, QChar decimalSeparator);
// The same as UTF-8; `hasInfo` (when given) is set when some ring has an info text.
QByteArray RingDataToUtf8(const TRecord *record, int versionIndex, QChar decimalSeparator,
                          bool *hasInfo = nullptr);
