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
    m_mapped.reset();
    auto mapped = std::make_unique<QFile>(fileName);
    QFile &file = *mapped;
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
    // A mapped file is parsed where it lies, without copying it first.
    const qint64 size = file.size();
    if (size > 0 && size < std::numeric_limits<int>::max()) {
        if (uchar *bytes = file.map(0, size)) {
            m_mapped = std::move(mapped);
            return setData(
                QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), qsizetype(size)),
                fileName, error);
        }
    }
    return setData(file.readAll(), fileName, error);
}

bool TTextFile::setData(const QByteArray &bytes, const QString &fileName, TFormatError *error)
{
    m_fileName = QFileInfo(fileName).fileName();
    m_bytes = bytes;
    m_lines.clear();
    if (m_bytes.size() >= std::numeric_limits<int>::max()) {
        if (error)
            *error = TFormatError(m_fileName, 0, QStringLiteral("The file is too large."));
        return false;
    }
    int pos = 0;
    bool hasHighBytes = false;
    if (m_bytes.startsWith("\xEF\xBB\xBF")) {
        pos = 3;
        m_utf8 = true;
    }
    const int n = int(m_bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    m_lines.reserve(size_t(n / 40 + 1));
    int lineStart = pos;
    while (pos < n) {
        // Eight plain bytes at a time: none below a blank and none above ASCII.
        while (pos + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, data + pos, 8);
            constexpr std::uint64_t ones = 0x0101010101010101ULL;
            constexpr std::uint64_t highs = 0x8080808080808080ULL;
            if (((word - ones * 0x20) | word) & highs)
                break;
            pos += 8;
        }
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
            hasHighBytes = true;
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
    if (!m_bytes.startsWith("\xEF\xBB\xBF")) {
        m_utf8 = true;
        if (hasHighBytes) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            (void)utf8.decode(m_bytes);
            m_utf8 = !utf8.hasError();
        }
    }
    return true;
}

QString TTextFile::text(std::string_view bytes) const
{
    if (m_utf8)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return windows1252::decode(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

bool TTextFile::contains(std::string_view needle) const
{
    return memmem(m_bytes.constData(), size_t(m_bytes.size()), needle.data(), needle.size()) !=
           nullptr;
}

namespace fixedcol {

std::string_view trimmed(std::string_view text)
{
    size_t b = 0;
    while (b < text.size() && isBlank(text[b]))
        ++b;
    size_t e = text.size();
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::string_view trimmedRight(std::string_view text)
{
    size_t e = text.size();
    while (e > 0 && isBlank(text[e - 1]))
        --e;
    return text.substr(0, e);
}

bool parseToken(std::string_view text, int *value)
{
    const size_t n = text.size();
    if (n == 0)
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
        if (n == 1)
            return false;
    }
    if (n - i > 10)
        return false;
    long long v = 0;
    for (; i < n; ++i) {
        const unsigned d = unsigned(text[i]) - unsigned('0');
        if (d > 9)
            return false;
        v = v * 10 + d;
    }
    if (v > std::numeric_limits<int>::max())
        return false;
    *value = int(negative ? -v : v);
    return true;
}

bool parseInt(std::string_view text, int *value)
{
    return parseToken(trimmed(text), value);
}

} // namespace fixedcol
