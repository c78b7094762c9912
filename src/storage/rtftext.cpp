#include "storage/rtftext.h"

#include "base/windows1252.h"

#include <QSet>

#include <vector>

namespace {

struct GroupState
{
    bool skip = false;
    int unicodeSkip = 1;
};

const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> names{
        "fonttbl",   "colortbl",    "stylesheet", "info",        "pict",     "object",
        "header",    "footer",      "headerl",    "headerr",     "headerf",  "footerl",
        "footerr",   "footerf",     "generator",  "themedata",   "xmlnstbl", "listtable",
        "listoverridetable",        "rsidtbl",    "latentstyles", "datastore", "mmathPr",
        "pgdsctbl",  "colorschememapping",        "fldinst",     "filetbl",  "revtbl",
        "operator",  "author",      "title",      "subject",     "keywords", "comment",
        "doccomm",   "nonshppict",  "bkmkstart",  "bkmkend",     "annotation", "atnid",
        "atnauthor", "footnote",    "private",    "xe",          "tc",       "txe"};
    return names;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class RtfReader
{
public:
    explicit RtfReader(const QByteArray &rtf)
        : m_in(rtf)
    {
    }

    QString run()
    {
        std::vector<GroupState> stack{GroupState{}};
        const qsizetype n = m_in.size();
        qsizetype i = 0;
        int pendingSkip = 0; // characters still to drop after a \u
        while (i < n) {
            const char c = m_in.at(i);
            if (c == '{') {
                stack.push_back(stack.back());
                ++i;
                continue;
            }
            if (c == '}') {
                flushBytes();
                if (stack.size() > 1)
                    stack.pop_back();
                ++i;
                continue;
            }
            GroupState &state = stack.back();
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c != '\\') {
                if (pendingSkip > 0)
                    --pendingSkip;
                else if (!state.skip)
                    m_bytes.append(c);
                ++i;
                continue;
            }
            // A control symbol or control word.
            if (i + 1 >= n)
                break;
            const char d = m_in.at(i + 1);
            if (d == '\'') {
                const int hi = i + 2 < n ? hexValue(m_in.at(i + 2)) : -1;
                const int lo = i + 3 < n ? hexValue(m_in.at(i + 3)) : -1;
                i += 4;
                if (hi < 0 || lo < 0)
                    continue;
                if (pendingSkip > 0)
                    --pendingSkip;
                else if (!state.skip)
                    m_bytes.append(char(hi * 16 + lo));
                continue;
            }
            if (!isLetter(d)) {
                i += 2;
                if (state.skip)
                    continue;
                switch (d) {
                case '\\':
                case '{':
                case '}':
                    m_bytes.append(d);
                    break;
                case '~':
                    appendText(QString(QChar(0x00A0)));
                    break;
                case '_':
                    appendText(QStringLiteral("-"));
                    break;
                case '*':
                    state.skip = true;
                    break;
                default:
                    break; // \- optional hyphen, \| and the rest carry no text
                }
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isLetter(m_in.at(j)))
                ++j;
            const QByteArray word = m_in.mid(i + 1, j - i - 1);
            bool hasParam = false;
            bool negative = false;
            long long param = 0;
            if (j < n && m_in.at(j) == '-') {
                negative = true;
                ++j;
            }
            while (j < n && m_in.at(j) >= '0' && m_in.at(j) <= '9') {
                hasParam = true;
                if (param < 100000000)
                    param = param * 10 + (m_in.at(j) - '0');
                ++j;
            }
            if (negative)
                param = -param;
            if (j < n && m_in.at(j) == ' ')
                ++j;
            i = j;

            if (word == "bin") {
                i += std::max(0LL, param);
                continue;
            }
            if (skippedDestinations().contains(word)) {
                state.skip = true;
                continue;
            }
            if (word == "uc") {
                state.unicodeSkip = int(std::max(0LL, param));
                continue;
            }
            if (state.skip)
                continue;
            if (word == "u" && hasParam) {
                long long code = param < 0 ? param + 65536 : param;
                appendText(QString(QChar(char16_t(code))));
                pendingSkip = state.unicodeSkip;
            } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
                appendText(QStringLiteral("\n"));
            } else if (word == "tab") {
                appendText(QStringLiteral("\t"));
            } else if (word == "emdash") {
                appendText(QString(QChar(0x2014)));
            } else if (word == "endash") {
                appendText(QString(QChar(0x2013)));
            } else if (word == "bullet") {
                appendText(QString(QChar(0x2022)));
            } else if (word == "lquote") {
                appendText(QString(QChar(0x2018)));
            } else if (word == "rquote") {
                appendText(QString(QChar(0x2019)));
            } else if (word == "ldblquote") {
                appendText(QString(QChar(0x201C)));
            } else if (word == "rdblquote") {
                appendText(QString(QChar(0x201D)));
            }
        }
        flushBytes();
        return m_out;
    }

private:
    void flushBytes()
    {
        if (!m_bytes.isEmpty()) {
            m_out += windows1252::decode(m_bytes);
            m_bytes.clear();
        }
    }
    void appendText(const QString &text)
    {
        flushBytes();
        m_out += text;
    }

    const QByteArray &m_in;
    QByteArray m_bytes;
    QString m_out;
};

} // namespace

QString RtfToPlainText(const QByteArray &rtf)
{
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return windows1252::decodeAuto(rtf);
    return RtfReader(rtf).run();
}

QString RtfToPlainText(const QString &rtf)
{
    if (!rtf.trimmed().startsWith(QLatin1String("{\\rtf")))
        return rtf;
    return RtfReader(windows1252::encode(rtf)).run();
}
