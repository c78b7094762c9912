#pragma once

#include <QString>
#include <QStringList>

// Small text helpers shared across the program.

// Splits the text at every separator: consecutive separators give empty entries, a
// trailing separator gives no extra one, an empty text an empty list. The separator
// must not be empty (an empty one leaves the text whole as the only entry).
void SplitToList(QStringList &list, const QString &text, const QString &separator);

// The n-th token (from 1) of a text, tokenised as identifiers, numbers, quoted strings
// ('x', with '' for a quote and #nn for a character code) and single symbols; empty when
// the text has fewer than n tokens. Strings come back without their quotes.
QString GetToken(const QString &text, int n);

// A number in either decimal separator ("3.5" or "3,5"), or the default when the text
// holds no number.
double StrToExtendedDef(const QString &text, double defaultValue);
// The same, telling whether the text was a number.
bool tryParseReal(const QString &text, double *value);

// The path itself when it fits, else its head, "..." and the whole file name.
QString ShortenPath(const QString &path, int maxLength);
// The text itself when it fits, else its first maxLength - 16 characters, "...", and
// its last 16 characters.
QString ShortenText(const QString &text, int maxLength);

// "#RRGGBB" to a 0x00BBGGRR colour; -1 (no colour) for text of another form.
int HtmlColorToColor(const QString &html);

// The XML text indented by two blanks per level; empty when it is not well-formed XML.
QString IndentXMLText(const QString &xml);
