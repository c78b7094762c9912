/*
 * Search-and-replace on one record field. ReplacedFieldText computes the new text, and
 * ReplaceInRecordField applies it either to Keycode, Species or Location or to the header line of
 * that key. The result reports whether the record actually changed.
 */
#include "model/recordfieldreplace.h"

#include "model/record.h"
#include "model/recordtools.h"

QString ReplacedFieldText(QString text, const QString &oldString, const QString &newString,
                          bool caseSensitive, bool oldStringDontCare)
{
    // With oldStringDontCare the whole field becomes newString; an empty oldString leaves the text
    // as it is instead of matching everywhere.
    if (oldStringDontCare)
        return newString;
    if (oldString.isEmpty())
        return text;
    return text.replace(oldString, newString,
                        caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool ReplaceInRecordField(TRecord &record, const QString &fieldName, const QString &oldString,
                          const QString &newString, bool caseSensitive, bool oldStringDontCare)
{
    const auto replaceIn = [&](QString &field) {
        QString next =
            ReplacedFieldText(field, oldString, newString, caseSensitive, oldStringDontCare);
        // Unchanged text returns false, so callers count only real changes.
        if (next == field)
            return false;
        field = next;
        return true;
    };
    if (fieldName == QLatin1String("Keycode"))
        return replaceIn(record.Keycode);
    if (fieldName == QLatin1String("Species"))
        return replaceIn(record.Species);
    if (fieldName == QLatin1String("Location"))
        return replaceIn(record.Location);
    const QString old = GetHeaderValue(record.Header, fieldName);
    const QString next =
        ReplacedFieldText(old, oldString, newString, caseSensitive, oldStringDontCare);
    if (next == old)
        return false;
    // The line keeps its key as the header spells it; only the value changes.
    QString key = fieldName;
    // The header is searched from its last line backwards; the first line whose key matches
    // case-insensitively and is followed by '=' supplies the key's spelling. For example,
    // fieldName "site" with a line "Site=Oak" writes under "Site". With no match, fieldName is
    // used as given.
    for (qsizetype i = record.Header.size() - 1; i >= 0; --i) {
        const QString &line = record.Header.at(i);
        if (line.size() > key.size() && line.at(key.size()) == QLatin1Char('=') &&
            line.startsWith(key, Qt::CaseInsensitive)) {
            key = line.left(key.size());
            break;
        }
    }
    SetHeaderValue(record.Header, key, next);
    return true;
}
