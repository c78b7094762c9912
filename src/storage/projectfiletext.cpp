#include "storage/projectfiletext.h"

#include "base/base64text.h"
#include "base/windows1252.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace projectfiletext {

namespace {

// Start of an escaped code unit: a private-use character no keyboard produces.
constexpr char16_t kEscapeMarker = 0xE000;

// Copies an ASCII number into a small buffer: blanks trimmed, either decimal separator
// made a point, a leading '+' dropped. False for text that cannot be a number.
bool toNumberBuffer(QStringView text, char *buffer, qsizetype capacity, qsizetype *length)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('+')))
        text = text.mid(1);
    if (text.isEmpty() || text.size() >= capacity)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return false;
        buffer[i] = c == ',' ? '.' : char(c);
    }
    *length = text.size();
    return true;
}

bool needsEscape(char16_t c, bool escapeLineBreaks)
{
    if (c == kEscapeMarker)
        return true;
    if (c < 0x20)
        return c != '\t' && (escapeLineBreaks || (c != '\n' && c != '\r'));
    return c == 0xFFFE || c == 0xFFFF;
}

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool parseBool(QStringView text, bool defaultValue)
{
    const QStringView t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    char buffer[64];
    qsizetype length = 0;
    if (!toNumberBuffer(t, buffer, sizeof buffer, &length))
        return defaultValue;
    long long number = 0;
    const auto [end, ec] = std::from_chars(buffer, buffer + length, number);
    if (ec != std::errc() || end != buffer + length)
        return defaultValue;
    return number != 0;
}

int parseInt(QStringView text, int defaultValue)
{
    char buffer[64];
    qsizetype length = 0;
    if (!toNumberBuffer(text, buffer, sizeof buffer, &length))
        return defaultValue;
    int number = 0;
    const auto [end, ec] = std::from_chars(buffer, buffer + length, number);
    if (ec != std::errc() || end != buffer + length)
        return defaultValue;
    return number;
}

namespace {

// Ring widths are nearly always whole or two-place numbers of hundredths; such a value
// is the double nearest to k / 100, and the general format shows exactly that decimal.
int formatHundredths(char *buffer, double value, char decimalSeparator)
{
    if (value == 0) {
        char *out = buffer;
        if (std::signbit(value))
            *out++ = '-';
        *out++ = '0';
        return int(out - buffer);
    }
    if (!(std::fabs(value) < 1e9))
        return -1;
    const double k = std::nearbyint(value * 100);
    if (k / 100 != value)
        return -1;
    long long units = static_cast<long long>(std::fabs(k));
    char *out = buffer;
    if (value < 0)
        *out++ = '-';
    out = std::to_chars(out, out + 16, units / 100).ptr;
    const int cents = int(units % 100);
    if (cents != 0) {
        *out++ = decimalSeparator;
        *out++ = char('0' + cents / 10);
        if (cents % 10 != 0)
            *out++ = char('0' + cents % 10);
    }
    return int(out - buffer);
}

} // namespace

namespace {

// Lays out up to 15 significant digits (first digit at the decimal exponent `exponent`)
// as the general format does: trailing zeros dropped, scientific below 1e-4 and from
// 1e15 on, plain otherwise.
int layoutGeneral(char *buffer, bool negative, char *digits, int count, int exponent)
{
    while (count > 1 && digits[count - 1] == '0')
        --count;
    char *out = buffer;
    if (negative)
        *out++ = '-';
    if (exponent < -4 || exponent >= 15) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            for (int i = 1; i < count; ++i)
                *out++ = digits[i];
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int e = exponent < 0 ? -exponent : exponent;
        if (e < 10)
            *out++ = '0';
        out = std::to_chars(out, out + 4, e).ptr;
    } else if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i)
            *out++ = i < count ? digits[i] : '0';
        if (count > exponent + 1) {
            *out++ = '.';
            for (int i = exponent + 1; i < count; ++i)
                *out++ = digits[i];
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -exponent - 1; ++i)
            *out++ = '0';
        for (int i = 0; i < count; ++i)
            *out++ = digits[i];
    }
    return int(out - buffer);
}

// %.15g through the shortest digits that read back to the value, which are found much
// faster than a correctly rounded 15-digit form. Up to 15 of them are the answer as they
// stand. Longer ones are rounded at the 16th digit: the shortest digits never lie on
// the other side of a rounding boundary than the value itself, except when they end
// exactly on it (a 16th digit 5 and nothing after), which is left to the slow path.
// -1 when the slow path must decide.
int formatGeneral15(char *buffer, double value)
{
    if (!std::isnormal(value))
        return -1;
    char text[40];
    const auto shortest = std::to_chars(text, text + sizeof text, value,
                                        std::chars_format::scientific);
    const char *end = shortest.ptr;
    const char *e = std::find(static_cast<const char *>(text), end, 'e');
    if (e == end)
        return -1;
    const bool negative = text[0] == '-';
    char digits[24];
    int count = 0;
    for (const char *q = text + (negative ? 1 : 0); q < e && count < 20; ++q) {
        if (*q != '.')
            digits[count++] = *q;
    }
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    if (count > 15) {
        if (digits[15] == '5' && count == 16)
            return -1;
        const bool up = digits[15] >= '5';
        count = 15;
        if (up) {
            int i = 14;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                // 9.99..9 became 10.00..0.
                digits[0] = '1';
                std::fill(digits + 1, digits + 15, '0');
                ++exponent;
            }
        }
    }
    return layoutGeneral(buffer, negative, digits, count, exponent);
}

} // namespace

int formatReal(char *buffer, double value, char decimalSeparator)
{
    int length = formatHundredths(buffer, value, decimalSeparator);
    if (length > 0)
        return length;
    length = formatGeneral15(buffer, value);
    if (length < 0) {
        // Exactly printf's %.15g, without its locale.
        const auto r = std::to_chars(buffer, buffer + 32, value, std::chars_format::general, 15);
        length = int(r.ptr - buffer);
    }
    if (decimalSeparator != '.') {
        for (int i = 0; i < length; ++i) {
            if (buffer[i] == '.')
                buffer[i] = decimalSeparator;
        }
    }
    return length;
}

QString realText(double value, QChar decimalSeparator)
{
    char buffer[40];
    const int length = formatReal(buffer, value,
                                  decimalSeparator.toLatin1() ? decimalSeparator.toLatin1() : '.');
    return QString::fromLatin1(buffer, length);
}

bool parseReal(QStringView text, double *value)
{
    char buffer[64];
    qsizetype length = 0;
    if (!toNumberBuffer(text, buffer, sizeof buffer, &length))
        return false;
    double number = 0;
    const auto [end, ec] = std::from_chars(buffer, buffer + length, number,
                                           std::chars_format::general);
    if (ec != std::errc() || end != buffer + length || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

double parseRealDef(QStringView text, double defaultValue)
{
    double value = 0;
    return parseReal(text, &value) ? value : defaultValue;
}

QString escapeText(const QString &text, bool escapeLineBreaks)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Most texts need nothing: return them without a copy.
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (needsEscape(c.unicode(), escapeLineBreaks) || c.isSurrogate())
            break;
    }
    if (i == n)
        return text;
    QString out = text.left(i);
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        bool escape = needsEscape(c, escapeLineBreaks);
        if (!escape && QChar::isHighSurrogate(c) && i + 1 < n
            && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.append(text[i]);
            out.append(text[++i]);
            continue;
        }
        if (!escape && QChar::isSurrogate(c))
            escape = true;
        if (!escape) {
            out.append(QChar(c));
            continue;
        }
        out.append(QChar(kEscapeMarker));
        out.append(QStringLiteral("%1").arg(unsigned(c), 4, 16, QLatin1Char('0')).toUpper());
    }
    return out;
}

QString unescapeText(const QString &text)
{
    qsizetype i = text.indexOf(QChar(kEscapeMarker));
    if (i < 0)
        return text;
    QString out = text.left(i);
    const qsizetype n = text.size();
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (c == kEscapeMarker && i + 4 < n) {
            int code = 0;
            bool ok = true;
            for (int k = 1; k <= 4 && ok; ++k) {
                const int h = hexValue(text[i + k].unicode());
                ok = h >= 0;
                code = code * 16 + h;
            }
            if (ok) {
                out.append(QChar(char16_t(code)));
                i += 5;
                continue;
            }
        }
        out.append(QChar(c));
        ++i;
    }
    return out;
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString joinLines(const QStringList &lines)
{
    QString out;
    for (const QString &line : lines) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}

QString encodeBase64Text(const QString &text)
{
    return QString::fromLatin1(Base64Encode(windows1252::encode(text)));
}

bool decodeBase64Text(const QString &base64, QString *text)
{
    const auto bytes = Base64Decode(base64.toLatin1());
    if (!bytes)
        return false;
    *text = windows1252::decode(*bytes);
    return true;
}

} // namespace projectfiletext
