/*
 * Pads values into fixed-width fields and flattens them to one line for the column writers.
 */
#include "exchange/fieldtext.h"

namespace fieldtext {

QString rightAligned(const QString &text, int width)
{
    if (text.size() >= width)
        return QLatin1Char(' ') + text;
    // Width 6 and "42" give four blanks, then "42".
    return QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString singleLine(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return out;
}

} // namespace fieldtext
