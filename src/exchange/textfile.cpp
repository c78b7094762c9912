#include "exchange/textfile.h"

#include "exchange/formaterror.h"
#include "storage/windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace {

// Control bytes that never occur in a text file; they mark binary data.
bool isBinaryByte(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' &&
           c != 0x1A;
}

} // namespace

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
            *error = TFormatError(m_fileName, 0,
                                  QStringLiteral("The file cannot be read: %1")
                                      .arg(file.errorString()));
        return false;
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
    const char *data = m_bytes.constData();
    m_lines.reserve(size_t(n / 40 + 1));
    int lineStart = pos;
    while (pos < n) {
        const auto c = static_cast<unsigned char>(data[pos]);
        if (c == '\n' || c == '\r') {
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
            continue;
        }
        if (c >= 0x80) {
            hasHighBytes = true;
        } else if (isBinaryByte(c)) {
            if (error)
                *error = TFormatError(m_fileName, int(m_lines.size()) + 1,
                                      QStringLiteral("The file is not a text file."));
            m_lines.clear();
            return false;
        }
        ++pos;
    }
    if (lineStart < n)
        m_lines.push_back({lineStart, n});
    if (m_lines.empty() || std::all_of(m_lines.begin(), m_lines.end(), [&](const Bounds &b) {
            return fixedcol::trimmed(line(int(&b - m_lines.data()))).empty();
        })) {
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
    return std::string_view(m_bytes.constData(), size_t(m_bytes.size())).find(needle) !=
           std::string_view::npos;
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

bool parseInt(std::string_view text, int *value)
{
    text = trimmed(text);
    if (text.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<int>::max())
            return false;
    }
    *value = int(negative ? -v : v);
    return true;
}

} // namespace fixedcol
