#pragma once

#include <QByteArray>
#include <QString>

#include <limits>
#include <string_view>
#include <vector>

class TFormatError;

// A ring-width text file held as bytes with the bounds of its lines, so the readers can
// parse fixed columns without building a string per line. Any of LF, CRLF, CR and the
// CR CR LF of some old exports ends a line. Text fields are decoded on demand: a BOM or
// valid UTF-8 means UTF-8, anything else is read as Windows-1252.
//
// Fixed columns count characters, as the writers of such files counted them: a UTF-8 file
// with letters beyond ASCII is held one byte per character (each such letter gets a byte
// of its own above 0x7F, decoded back through a small table), so that a letter of two or
// three bytes does not move the columns after it.
class TTextFile
{
public:
    // Reads the file; false with the error set when it is missing, unreadable, empty or
    // not text at all.
    bool load(const QString &fileName, TFormatError *error);
    // The same for bytes already in memory (fileName only names them in messages).
    bool setData(const QByteArray &bytes, const QString &fileName, TFormatError *error);

    TTextFile();
    ~TTextFile();
    TTextFile(const TTextFile &) = delete;
    TTextFile &operator=(const TTextFile &) = delete;

    int lineCount() const { return int(m_lines.size()); }
    // The line without its line end.
    std::string_view line(int index) const
    {
        const auto &l = m_lines[size_t(index)];
        return {m_bytes.constData() + l.begin, size_t(l.end - l.begin)};
    }
    QString text(std::string_view bytes) const;
    QString lineText(int index) const { return text(line(index)); }
    bool contains(std::string_view needle) const;
    const QString &fileName() const { return m_fileName; }
    qsizetype size() const { return m_bytes.size(); }

private:
    struct Bounds
    {
        int begin;
        int end;
    };
    QByteArray m_bytes;
    std::vector<Bounds> m_lines;
    QString m_fileName;
    enum class Encoding { Utf8, Windows1252, CharacterBytes };
    Encoding m_encoding = Encoding::Utf8;
    // CharacterBytes: the letter that byte 0x80 + i stands for.
    std::vector<char32_t> m_letters;

    bool splitLines(TFormatError *error, bool *hasHighBytes);
    bool holdOneBytePerCharacter(QString text);
};

// Fixed-column and token helpers over raw line bytes.
namespace fixedcol {

// Characters [from, from + count) of a line (0-based), cut at its end.
inline std::string_view columns(std::string_view line, size_t from, size_t count)
{
    if (from >= line.size())
        return {};
    return line.substr(from, count);
}

inline bool isBlank(char c)
{
    // Tabs and other control characters separate like blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

inline std::string_view trimmed(std::string_view text)
{
    size_t b = 0;
    while (b < text.size() && isBlank(text[b]))
        ++b;
    size_t e = text.size();
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

inline std::string_view trimmedRight(std::string_view text)
{
    size_t e = text.size();
    while (e > 0 && isBlank(text[e - 1]))
        --e;
    return text.substr(0, e);
}

// A token already cut at blanks as a whole integer with an optional sign; false for
// anything else, an empty text or a value beyond the 32-bit range.
inline bool parseToken(std::string_view text, int *value)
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

// The same with optional blanks around the integer.
inline bool parseInt(std::string_view text, int *value)
{
    return parseToken(trimmed(text), value);
}

// The numbers of a text that holds nothing else: tokens of digits, each with an optional
// leading '-', between blanks. Writes them to values and returns how many there are; -1
// when the text holds anything else, more than maxCount numbers or a token wider than
// maxWidth characters (at most 8).
int plainIntegers(std::string_view text, int *values, int maxCount, int maxWidth);

} // namespace fixedcol
