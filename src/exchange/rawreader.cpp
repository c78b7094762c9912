/*
 * Parses pasted text into ring widths. The text is normalized and split into tokens, each token is
 * checked by rawNumber and collected in a TRingBuilder, and the values are moved into the record's
 * active version only when every token was a number.
 */
#include "exchange/rawreader.h"

#include "exchange/ringbuilder.h"
#include "model/record.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// A number as the C locale writes it; no text that only starts with one.
bool rawNumber(const QString &token, double *value)
{
    for (const QChar c : token) {
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
              c == QLatin1Char('+') || c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    }
    bool ok = false;
    const double v = token.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace

bool ReadRawValues(TRecord *record, const QString &text, QStringList *problems)
{
    if (!record)
        return false;
    constexpr int MaxListed = 20;
    TRingBuilder rings;
    int unreadable = 0;
    QStringList found;
    QString normalized = text;
    // Commas become points before splitting, so "1,5" reads as 1.5, and "1,5,2" is one token that
    // fails.
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A lone CR also ends a line, so the line numbers in problems count such breaks.
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalized.split(QLatin1Char('\n'));
    for (int l = 0; l < lines.size(); ++l) {
        QString line = lines[l];
        line.replace(QLatin1Char(';'), QLatin1Char(' '));
        for (const QString &token :
             line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            double v = 0;
            if (rawNumber(token, &v)) {
                rings.add(v, 1, 1);
                continue;
            }
            // Counting goes on past the limit so the last line can say how many more: 25 bad
            // tokens list 20 and then "... and 5 more.".
            if (++unreadable <= MaxListed)
                found.append(
                    QStringLiteral("Line %1: \"%2\" is not a number.").arg(l + 1).arg(token));
        }
    }
    if (unreadable > MaxListed)
        found.append(QStringLiteral("... and %1 more.").arg(unreadable - MaxListed));
    if (unreadable == 0 && rings.size() == 0)
        found.append(QStringLiteral("The text holds no ring widths."));
    if (!found.isEmpty()) {
        if (problems)
            *problems += found;
        return false;
    }
    TDendroData *d = record->DData();
    // The active version is cleared only after the whole text has passed, so a failed read leaves
    // it as it was.
    d->Clear();
    rings.moveInto(d);
    // Undated: the first ring lies in year 1.
    d->Offset = 1;
    // The last ring lies in the year equal to the count, matching an offset of 1.
    d->OriginalDate = d->length();
    return true;
}
