#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252 ("ANSI") text, as fixed-column ring-width files and Base64 notes hold it.
namespace windows1252 {

// Characters outside the code page become '?'. What decode() gives comes back as the same
// bytes, the five unassigned ones included.
QByteArray encode(const QString &text);
// False for a character that encode() can only write as '?'.
bool canEncode(QChar ch);
QString decode(const QByteArray &bytes);

// Decodes text read from a file: a UTF-8 BOM or valid UTF-8 wins, else Windows-1252.
QString decodeAuto(const QByteArray &bytes);

} // namespace windows1252
