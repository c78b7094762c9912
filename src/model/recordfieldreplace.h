#pragma once

#include <QString>

class TRecord;

// The new text of a field in a search and replace: `newString` when `oldStringDontCare`,
// else `text` with every occurrence of `oldString` replaced.
QString ReplacedFieldText(QString text, const QString &oldString, const QString &newString,
                          bool caseSensitive, bool oldStringDontCare);

// Replaces in one field of a record: "Keycode", "Species", "Location", or else the header
// line of that key (an empty result deletes the line). True when the record changed.
bool ReplaceInRecordField(TRecord &record, const QString &fieldName, const QString &oldString,
                          const QString &newString, bool caseSensitive, bool oldStringDontCare);
