#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

// How single values are spelled inside a project file, shared by its reader and writer.
namespace projectfiletext {

QString boolText(bool value);
// "true"/"false" in any letter case, or a number (0 false, else true); else the default.
bool parseBool(QStringView text, bool defaultValue);
// A decimal integer (surrounding blanks allowed); the default for anything else,
// including numbers outside the int range.
int parseInt(QStringView text, int defaultValue);
// A real in the general format with at most 15 significant digits and the given
// decimal separator.
QString realText(double value, QChar decimalSeparator);
// The same into a buffer of at least 32 characters; returns the length.
int formatReal(char *buffer, double value, char decimalSeparator);
// A finite real written with either decimal separator; nullopt-like false otherwise.
bool parseReal(QStringView text, double *value);
double parseRealDef(QStringView text, double defaultValue);

// Text that XML 1.0 cannot carry (control characters, non-characters, unpaired
// surrogates), and line breaks where a line must stay one line, are written as a
// private-use marker followed by four hex digits of the code unit; the marker itself is
// escaped the same way, so every text comes back exactly.
QString escapeText(const QString &text, bool escapeLineBreaks);
QString unescapeText(const QString &text);

// Splits at CR LF, LF or a lone CR; a line end after the last line adds no line.
QStringList splitLines(const QString &text);
// Lines each ended by CR LF.
QString joinLines(const QStringList &lines);

// Base64 of the text's single-byte (Windows-1252) form, and back. Bytes without a
// character in that code page survive the trip too, so untouched notes are written back
// byte for byte.
QString encodeBase64Text(const QString &text);
bool decodeBase64Text(const QString &base64, QString *text);

} // namespace projectfiletext
