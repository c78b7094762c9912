#include "base/texttools.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

void SplitToList(QStringList &list, const QString &text, const QString &separator)
{
    list.clear();
    if (text.isEmpty())
        return;
    if (separator.isEmpty()) {
        if (!text.isEmpty())
            list.append(text);
        return;
    }
    // A trailing separator ends the last entry; it does not open an empty one.
    const QString rest = text.endsWith(separator) ? text : text + separator;
    qsizetype start = 0;
    while (start < rest.size()) {
        const qsizetype at = rest.indexOf(separator, start);
        list.append(rest.mid(start, at - start));
        start = at + separator.size();
    }
}

namespace {

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Reads one token at `i`; returns false at the end of the text.
bool nextToken(const QString &s, qsizetype &i, QString &token)
{
    const qsizetype n = s.size();
    while (i < n && s.at(i).isSpace())
        ++i;
    if (i >= n)
        return false;
    token.clear();
    const QChar c = s.at(i);
    if (isIdentStart(c)) {
        while (i < n && isIdentChar(s.at(i)))
            token.append(s.at(i++));
        return true;
    }
    const bool sign = (c == QLatin1Char('-') || c == QLatin1Char('+')) && i + 1 < n &&
                      s.at(i + 1).isDigit();
    if (c.isDigit() || sign || (c == QLatin1Char('$') && i + 1 < n &&
                                 QString(QStringLiteral("0123456789abcdefABCDEF"))
                                     .contains(s.at(i + 1)))) {
        if (c == QLatin1Char('$')) {
            token.append(s.at(i++));
            while (i < n && QString(QStringLiteral("0123456789abcdefABCDEF")).contains(s.at(i)))
                token.append(s.at(i++));
            return true;
        }
        token.append(s.at(i++));
        while (i < n && s.at(i).isDigit())
            token.append(s.at(i++));
        if (i + 1 < n && s.at(i) == QLatin1Char('.') && s.at(i + 1).isDigit()) {
            token.append(s.at(i++));
            while (i < n && s.at(i).isDigit())
                token.append(s.at(i++));
        }
        if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
            qsizetype j = i + 1;
            if (j < n && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
                ++j;
            if (j < n && s.at(j).isDigit()) {
                while (i < j)
                    token.append(s.at(i++));
                while (i < n && s.at(i).isDigit())
                    token.append(s.at(i++));
            }
        }
        return true;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
        // A string: quoted runs and #nn character codes, joined.
        bool any = false;
        while (i < n) {
            if (s.at(i) == QLatin1Char('\'')) {
                ++i;
                while (i < n) {
                    if (s.at(i) == QLatin1Char('\'')) {
                        if (i + 1 < n && s.at(i + 1) == QLatin1Char('\'')) {
                            token.append(QLatin1Char('\''));
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    token.append(s.at(i++));
                }
                any = true;
            } else if (s.at(i) == QLatin1Char('#') && i + 1 < n && s.at(i + 1).isDigit()) {
                ++i;
                int code = 0;
                while (i < n && s.at(i).isDigit()) {
                    code = std::min(code * 10 + s.at(i).digitValue(), 0xFFFF);
                    ++i;
                }
                token.append(QChar(char16_t(code)));
                any = true;
            } else {
                break;
            }
        }
        if (any)
            return true;
    }
    token.append(s.at(i++));
    return true;
}

} // namespace

QString GetToken(const QString &text, int n)
{
    qsizetype i = 0;
    QString token;
    for (int k = 1; nextToken(text, i, token); ++k) {
        if (k == n)
            return token;
    }
    return QString();
}

bool tryParseReal(const QString &text, double *value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Accept either decimal separator, but a text with both is no plain number.
    if (t.contains(QLatin1Char(',')) && t.contains(QLatin1Char('.')))
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

double StrToExtendedDef(const QString &text, double defaultValue)
{
    double v = 0;
    return tryParseReal(text, &v) ? v : defaultValue;
}

QString ShortenPath(const QString &path, int maxLength)
{
    if (path.size() <= maxLength)
        return path;
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')),
                                     path.lastIndexOf(QLatin1Char('\\')));
    const QString fileName = path.mid(slash + 1);
    if (fileName.size() > maxLength)
        return QStringLiteral("...") + fileName;
    return path.left(maxLength - fileName.size()) + QStringLiteral("...") + fileName;
}

QString ShortenText(const QString &text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    return text.left(std::max(0, maxLength - 16)) + QStringLiteral("...") + text.right(16);
}

int HtmlColorToColor(const QString &html)
{
    const QString t = html.trimmed();
    if (t.size() != 7 || t.at(0) != QLatin1Char('#'))
        return -1;
    bool ok = false;
    const int rgb = t.mid(1).toInt(&ok, 16);
    if (!ok)
        return -1;
    const int r = (rgb >> 16) & 0xFF;
    const int g = (rgb >> 8) & 0xFF;
    const int b = rgb & 0xFF;
    return r | (g << 8) | (b << 16);
}

QString IndentXMLText(const QString &xml)
{
    QXmlStreamReader reader(xml);
    QString out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isWhitespace())
            continue;
        if (reader.tokenType() == QXmlStreamReader::Invalid)
            break;
        writer.writeCurrentToken(reader);
    }
    if (reader.hasError())
        return QString();
    return out;
}
