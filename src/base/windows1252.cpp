#include "base/windows1252.h"

#include <QStringDecoder>

#include <array>

namespace {
// 0x80..0x9F; 0 marks the five unassigned positions.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

namespace windows1252 {

namespace {

// The byte of a character; false when the code page has none for it.
bool encodeChar(char16_t u, char &byte)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        byte = char(u);
        return true;
    }
    // The five unassigned bytes decode to the C1 controls of the same value.
    if (u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D) {
        byte = char(u);
        return true;
    }
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] != 0 && kHigh[i] == u) {
            byte = char(0x80 + i);
            return true;
        }
    }
    return false;
}

} // namespace

QByteArray encode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        char c = '?';
        encodeChar(ch.unicode(), c);
        out.append(c);
    }
    return out;
}

bool canEncode(QChar ch)
{
    char c = 0;
    return encodeChar(ch.unicode(), c);
}

QString decode(const QByteArray &bytes)
{
    // Windows-1252 is Latin-1 but for 0x80..0x9F: the fast conversion, then those mended.
    QString out = QString::fromLatin1(bytes);
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n && !(b[i] >= 0x80 && b[i] < 0xA0))
        ++i;
    if (i == n)
        return out;
    char16_t *u = reinterpret_cast<char16_t *>(out.data());
    for (; i < n; ++i) {
        if (b[i] >= 0x80 && b[i] < 0xA0) {
            // Unassigned bytes map to the C1 control of the same value, as Windows does.
            const char16_t mapped = kHigh[b[i] - 0x80];
            u[i] = mapped ? mapped : char16_t(b[i]);
        }
    }
    return out;
}

QString decodeAuto(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decode(bytes);
}

} // namespace windows1252
