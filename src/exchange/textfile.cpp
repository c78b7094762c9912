#include "exchange/textfile.h"

#include "base/windows1252.h"
#include "exchange/formaterror.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Byte classes of the line splitter: plain text, line ends, bytes above ASCII, and
// control bytes that never occur in a text file (they mark binary data).
enum ByteClass : unsigned char { Plain = 0, LineEnd = 1, High = 2, Binary = 3 };

constexpr std::array<unsigned char, 256> byteClasses()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[size_t(c)] = Binary;
    for (const int c : {int('\t'), int('\f'), int('\v'), 0x1A})
        table[size_t(c)] = Plain;
    table['\n'] = LineEnd;
    table['\r'] = LineEnd;
    for (int c = 0x80; c < 0x100; ++c)
        table[size_t(c)] = High;
    return table;
}

constexpr std::array<unsigned char, 256> kByteClass = byteClasses();

} // namespace

TTextFile::TTextFile() = default;
TTextFile::~TTextFile() = default;

bool TTextFile::load(const QString &fileName, TFormatError *error)
{
    m_fileName = QFileInfo(fileName).fileName();
    QFile file(fileName);
    if (!file.exists()) {
        if (error)
            *error = TFormatError(m_fileName, 0, QStringLiteral("The file does not exist."));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                TFormatError(m_fileName, 0,
                             QStringLiteral("The file cannot be read: %1").arg(file.errorString()));
        return false;
    }
    // Read in one go rather than mapped: a mapping costs a page fault every few pages and
    // a flush of the address translations when it goes, which here takes longer than
    // copying the whole file.
    return setData(file.readAll(), fileName, error);
}

bool TTextFile::setData(const QByteArray &bytes, const QString &fileName, TFormatError *error)
{
    m_fileName = QFileInfo(fileName).fileName();
    m_bytes = bytes;
    m_lines.clear();
    m_letters.clear();
    m_encoding = Encoding::Utf8;
    if (m_bytes.size() >= std::numeric_limits<int>::max()) {
        if (error)
            *error = TFormatError(m_fileName, 0, QStringLiteral("The file is too large."));
        return false;
    }
    bool hasHighBytes = false;
    if (!splitLines(error, &hasHighBytes))
        return false;
    const bool bom = m_bytes.startsWith("\xEF\xBB\xBF");
    if (!hasHighBytes && !bom)
        return true;
    // The decoder's result is lazy: only a conversion to text finds the errors.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(m_bytes);
    if (utf8.hasError() && !bom) {
        m_encoding = Encoding::Windows1252;
        return true;
    }
    // UTF-8 with letters beyond ASCII: one byte per character, then the lines again.
    if (hasHighBytes && holdOneBytePerCharacter(std::move(decoded))) {
        bool unused = false;
        return splitLines(error, &unused);
    }
    return true;
}

bool TTextFile::holdOneBytePerCharacter(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QByteArray units;
    units.reserve(text.size());
    std::vector<char32_t> letters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            units.append(char(c.unicode()));
            continue;
        }
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            ++i;
        }
        auto it = std::find(letters.begin(), letters.end(), code);
        if (it == letters.end()) {
            // More different letters than bytes to hold them: columns stay in bytes.
            if (letters.size() == 128)
                return false;
            letters.push_back(code);
            it = letters.end() - 1;
        }
        units.append(char(0x80 + (it - letters.begin())));
    }
    m_bytes = std::move(units);
    m_letters = std::move(letters);
    m_encoding = Encoding::CharacterBytes;
    return true;
}

bool TTextFile::splitLines(TFormatError *error, bool *hasHighBytes)
{
    m_lines.clear();
    int pos = m_bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const int n = int(m_bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    m_lines.reserve(size_t(n / 40 + 1));
    int lineStart = pos;
    while (pos < n) {
        // Many plain bytes at a time: none below a blank and none above ASCII.
#if defined(__SSE2__)
        // As signed bytes, those above ASCII are negative: one comparison finds both.
        const __m128i blank = _mm_set1_epi8(' ');
        while (pos + 16 <= n) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + pos));
            const int special = _mm_movemask_epi8(_mm_cmplt_epi8(bytes, blank));
            if (special != 0) {
                pos += __builtin_ctz(unsigned(special));
                break;
            }
            pos += 16;
        }
#else
        while (pos + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, data + pos, 8);
            constexpr std::uint64_t ones = 0x0101010101010101ULL;
            constexpr std::uint64_t highs = 0x8080808080808080ULL;
            if (((word - ones * 0x20) | word) & highs)
                break;
            pos += 8;
        }
#endif
        while (pos < n && kByteClass[data[pos]] == Plain)
            ++pos;
        if (pos >= n)
            break;
        const unsigned char c = data[pos];
        switch (kByteClass[c]) {
        case LineEnd:
            m_lines.push_back({lineStart, pos});
            ++pos;
            if (c == '\r') {
                // CR LF and CR CR LF are one line end; a lone CR is one too.
                int p = pos;
                while (p < n && data[p] == '\r')
                    ++p;
                if (p < n && data[p] == '\n')
                    pos = p + 1;
            }
            lineStart = pos;
            break;
        case High:
            *hasHighBytes = true;
            ++pos;
            break;
        default:
            if (error)
                *error = TFormatError(m_fileName, int(m_lines.size()) + 1,
                                      QStringLiteral("The file is not a text file."));
            m_lines.clear();
            return false;
        }
    }
    if (lineStart < n)
        m_lines.push_back({lineStart, n});
    const bool blank = std::all_of(data, data + n, [](unsigned char c) { return c <= ' '; });
    if (m_lines.empty() || blank) {
        if (error)
            *error = TFormatError(m_fileName, 0, QStringLiteral("The file is empty."));
        m_lines.clear();
        return false;
    }
    return true;
}

QString TTextFile::text(std::string_view bytes) const
{
    switch (m_encoding) {
    case Encoding::Utf8:
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    case Encoding::Windows1252:
        return windows1252::decode(QByteArray(bytes.data(), qsizetype(bytes.size())));
    case Encoding::CharacterBytes:
        break;
    }
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u < 0x80) {
            out.append(QLatin1Char(char(u)));
        } else {
            const char32_t code = m_letters[size_t(u - 0x80)];
            if (QChar::requiresSurrogates(code)) {
                out.append(QChar(QChar::highSurrogate(code)));
                out.append(QChar(QChar::lowSurrogate(code)));
            } else {
                out.append(QChar(char16_t(code)));
            }
        }
    }
    return out;
}

bool TTextFile::contains(std::string_view needle) const
{
    return memmem(m_bytes.constData(), size_t(m_bytes.size()), needle.data(), needle.size()) !=
           nullptr;
}

namespace fixedcol {

namespace {

int plainIntegersByByte(std::string_view text, int *values, int maxCount, int maxWidth)
{
    const char *s = text.data();
    const size_t n = text.size();
    const auto width = size_t(maxWidth);
    int count = 0;
    size_t p = 0;
    for (;;) {
        while (p < n && isBlank(s[p]))
            ++p;
        if (p >= n)
            return count;
        const size_t start = p;
        const bool negative = s[p] == '-';
        if (negative)
            ++p;
        const size_t digits = p;
        int v = 0;
        for (; p < n; ++p) {
            const unsigned d = unsigned(s[p]) - unsigned('0');
            if (d > 9)
                break;
            if (p - start >= width)
                return -1;
            v = v * 10 + int(d);
        }
        if (p == digits || (p < n && !isBlank(s[p])) || count == maxCount)
            return -1;
        values[count++] = negative ? -v : v;
    }
}

#if defined(__SSE2__)
// The numbers of the tokens, each from its first digit to its last (eight at most), with a
// minus sign before the first digit where Signed; how many, or -1 for more than maxCount
// or a token that is too wide.
template <bool Signed>
int convertTokens(const char *bytes, std::uint64_t firstDigits, std::uint64_t ends,
                  std::uint64_t minus, int maxCount, int maxWidth, int *values)
{
    int *const begin = values;
    int *const end = values + maxCount;
    for (; firstDigits != 0; firstDigits &= firstDigits - 1, ends &= ends - 1) {
        if (values == end)
            return -1;
        const int first = __builtin_ctzll(firstDigits);
        const int count = __builtin_ctzll(ends) - first + 1;
        const int negative = Signed ? int(((minus << 1) >> first) & 1) : 0;
        if (count + negative > maxWidth)
            return -1;
        // Eight bytes from the first digit, each byte its digit; what follows the token
        // (and any borrow from it) is shifted out above, zeros come in below.
        std::uint64_t word;
        std::memcpy(&word, bytes + first, 8);
        word = (word - 0x3030303030303030ULL) << (8 * (8 - count));
        // Pairs of digits, then fours, then the eight.
        word = word * 10 + (word >> 8);
        word = (((word & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
                (((word >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
               32;
        const int v = int(word);
        *values++ = Signed && negative ? -v : v;
    }
    return int(values - begin);
}

// The same for a text of at most 64 bytes, one bit a byte: where the digits, blanks and
// minus signs are, then the tokens from their bounds, each converted eight digits at once.
int plainIntegersByMask(std::string_view text, int *values, int maxCount, int maxWidth)
{
    // The text between blanks, so that eight bytes from any token's start can be read.
    alignas(16) char buffer[16 + 64 + 16];
    std::memset(buffer, ' ', sizeof buffer);
    std::memcpy(buffer + 16, text.data(), text.size());
    std::uint64_t digits = 0;
    std::uint64_t blanks = 0;
    std::uint64_t minus = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i *>(buffer + 16 + 16 * k));
        // Bytes above ASCII are negative as signed bytes: no digit, no blank.
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)),
                                            _mm_cmplt_epi8(c, _mm_set1_epi8('9' + 1)));
        const __m128i blank =
            _mm_cmpeq_epi8(_mm_max_epu8(c, _mm_set1_epi8(' ')), _mm_set1_epi8(' '));
        const __m128i sign = _mm_cmpeq_epi8(c, _mm_set1_epi8('-'));
        digits |= std::uint64_t(unsigned(_mm_movemask_epi8(digit))) << (16 * k);
        blanks |= std::uint64_t(unsigned(_mm_movemask_epi8(blank))) << (16 * k);
        minus |= std::uint64_t(unsigned(_mm_movemask_epi8(sign))) << (16 * k);
    }
    if ((digits | blanks | minus) != ~std::uint64_t(0))
        return -1;
    const std::uint64_t firstDigits = digits & ~(digits << 1);
    const std::uint64_t ends = digits & ~(digits >> 1);
    // A sign opens a token, and a digit follows it.
    if (((minus << 1) & ~digits) != 0 || (minus >> 63) != 0 ||
        ((minus >> 1) & (digits | minus)) != 0)
        return -1;
    return minus == 0 ? convertTokens<false>(buffer + 16, firstDigits, ends, 0, maxCount,
                                             maxWidth, values)
                      : convertTokens<true>(buffer + 16, firstDigits, ends, minus, maxCount,
                                            maxWidth, values);
}
#endif

} // namespace

int plainIntegers(std::string_view text, int *values, int maxCount, int maxWidth)
{
    maxWidth = std::min(maxWidth, 8);
#if defined(__SSE2__)
    if (text.size() <= 64)
        return plainIntegersByMask(text, values, maxCount, maxWidth);
#endif
    return plainIntegersByByte(text, values, maxCount, maxWidth);
}

} // namespace fixedcol
