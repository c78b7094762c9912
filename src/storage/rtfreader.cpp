#include "storage/rtfreader.h"

#include "base/windows1252.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rtfreader_detail {

// Where the text of a group goes.
enum class Dest : uint8_t {
    Body,
    Skip,
    FontTable,
    ColorTable,
    ListTable,
    LevelText,
    ListOverrideTable,
    FieldInst,
    Picture,
    Numbering,
    NumberingBefore,
    NumberingAfter,
};

enum class Kw : uint8_t {
    // destinations
    SkipDest,
    FontTbl,
    ColorTbl,
    Pict,
    Field,
    FldInst,
    FldRslt,
    ListTable,
    List,
    ListLevel,
    LevelText,
    ListOverrideTable,
    ListOverride,
    Pn,
    PnTxtB,
    PnTxtA,
    Transparent, // \shppict, \result: their content counts
    // character formatting
    Plain,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Fs,
    F,
    Cf,
    Cb,
    Highlight,
    V,
    Super,
    Sub,
    NoSuperSub,
    Uc,
    // paragraph formatting
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Ls,
    Ilvl,
    // text
    Par,
    Line,
    Tab,
    Cell,
    Row,
    Char, // a special character, the code in the table
    U,
    Bin,
    // document and tables
    AnsiCpg,
    Deff,
    FCharset,
    Red,
    Green,
    Blue,
    // pictures
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    // lists
    LevelNfc,
    ListId,
    PnLvlBlt,
    PnLvlBody,
    PnLvl,
    PnLvlCont,
    PnDec,
    PnUcLtr,
    PnLcLtr,
    PnUcRm,
    PnLcRm,
};

struct KwEntry
{
    Kw kw;
    char16_t ch = 0;
};

const std::unordered_map<std::string_view, KwEntry> &keywords()
{
    static const std::unordered_map<std::string_view, KwEntry> table = [] {
        std::unordered_map<std::string_view, KwEntry> t;
        for (const char *name : {"stylesheet", "info",         "header",
                                 "headerl",    "headerr",      "headerf",
                                 "footer",     "footerl",      "footerr",
                                 "footerf",    "footnote",     "annotation",
                                 "atnid",      "atnauthor",    "atndate",
                                 "atnref",     "pntext",       "listtext",
                                 "nonshppict", "themedata",    "colorschememapping",
                                 "datastore",  "latentstyles", "xmlnstbl",
                                 "rsidtbl",    "mmathPr",      "pgdsctbl",
                                 "filetbl",    "revtbl",       "objdata",
                                 "objclass",   "listname",     "levelnumbers",
                                 "private",    "comment",      "doccomm",
                                 "author",     "title",        "subject",
                                 "keywords",   "operator",     "generator",
                                 "bkmkstart",  "bkmkend",      "xe",
                                 "tc",         "txe",          "rxe",
                                 "upr",        "userprops",    "docvar",
                                 "fchars",     "lchars",       "template",
                                 "pnseclvl",   "nonesttables", "listpicture",
                                 "picprop",    "blipuid",      "fldtype",
                                 "formfield",  "datafield",    "background",
                                 "shpinst",    "panose",       "falt",
                                 "fname",      "fontemb",      "fontfile"})
            t.emplace(name, KwEntry{Kw::SkipDest});
        const std::pair<const char *, Kw> plain[] = {
            {"fonttbl", Kw::FontTbl},
            {"colortbl", Kw::ColorTbl},
            {"pict", Kw::Pict},
            {"field", Kw::Field},
            {"fldinst", Kw::FldInst},
            {"fldrslt", Kw::FldRslt},
            {"listtable", Kw::ListTable},
            {"list", Kw::List},
            {"listlevel", Kw::ListLevel},
            {"leveltext", Kw::LevelText},
            {"listoverridetable", Kw::ListOverrideTable},
            {"listoverride", Kw::ListOverride},
            {"pn", Kw::Pn},
            {"pntxtb", Kw::PnTxtB},
            {"pntxta", Kw::PnTxtA},
            {"shppict", Kw::Transparent},
            {"result", Kw::Transparent},
            {"plain", Kw::Plain},
            {"b", Kw::B},
            {"i", Kw::I},
            {"ulnone", Kw::UlNone},
            {"strike", Kw::Strike},
            {"striked", Kw::Strike},
            {"fs", Kw::Fs},
            {"f", Kw::F},
            {"cf", Kw::Cf},
            {"cb", Kw::Cb},
            {"chcbpat", Kw::Cb},
            {"highlight", Kw::Highlight},
            {"v", Kw::V},
            {"super", Kw::Super},
            {"sub", Kw::Sub},
            {"nosupersub", Kw::NoSuperSub},
            {"uc", Kw::Uc},
            {"pard", Kw::Pard},
            {"ql", Kw::Ql},
            {"qc", Kw::Qc},
            {"qr", Kw::Qr},
            {"qj", Kw::Qj},
            {"qd", Kw::Qj},
            {"li", Kw::Li},
            {"lin", Kw::Li},
            {"ri", Kw::Ri},
            {"rin", Kw::Ri},
            {"fi", Kw::Fi},
            {"sb", Kw::Sb},
            {"sa", Kw::Sa},
            {"ls", Kw::Ls},
            {"ilvl", Kw::Ilvl},
            {"par", Kw::Par},
            {"sect", Kw::Par},
            {"page", Kw::Par},
            {"line", Kw::Line},
            {"tab", Kw::Tab},
            {"cell", Kw::Cell},
            {"nestcell", Kw::Cell},
            {"row", Kw::Row},
            {"nestrow", Kw::Row},
            {"u", Kw::U},
            {"bin", Kw::Bin},
            {"ansicpg", Kw::AnsiCpg},
            {"deff", Kw::Deff},
            {"fcharset", Kw::FCharset},
            {"red", Kw::Red},
            {"green", Kw::Green},
            {"blue", Kw::Blue},
            {"pngblip", Kw::PngBlip},
            {"jpegblip", Kw::JpegBlip},
            {"wmetafile", Kw::OtherBlip},
            {"emfblip", Kw::OtherBlip},
            {"dibitmap", Kw::OtherBlip},
            {"wbitmap", Kw::OtherBlip},
            {"macpict", Kw::OtherBlip},
            {"pmmetafile", Kw::OtherBlip},
            {"picw", Kw::PicW},
            {"pich", Kw::PicH},
            {"picwgoal", Kw::PicWGoal},
            {"pichgoal", Kw::PicHGoal},
            {"picscalex", Kw::PicScaleX},
            {"picscaley", Kw::PicScaleY},
            {"levelnfc", Kw::LevelNfc},
            {"levelnfcn", Kw::LevelNfc},
            {"listid", Kw::ListId},
            {"pnlvlblt", Kw::PnLvlBlt},
            {"pnlvlbody", Kw::PnLvlBody},
            {"pnlvl", Kw::PnLvl},
            {"pnlvlcont", Kw::PnLvlCont},
            {"pndec", Kw::PnDec},
            {"pnucltr", Kw::PnUcLtr},
            {"pnlcltr", Kw::PnLcLtr},
            {"pnucrm", Kw::PnUcRm},
            {"pnlcrm", Kw::PnLcRm},
        };
        for (const auto &[name, kw] : plain)
            t.emplace(name, KwEntry{kw});
        for (const char *name : {"ul", "uld", "uldb", "ulw", "ulth", "uldash", "uldashd",
                                 "uldashdd", "ulwave", "ulhwave", "ululdbwave", "ulthd", "ulthdash",
                                 "ulthdashd", "ulthdashdd", "ulldash", "ulthldash"})
            t.emplace(name, KwEntry{Kw::Ul});
        const std::pair<const char *, char16_t> chars[] = {
            {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
            {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},       {"zwnj", 0x200C},
        };
        for (const auto &[name, ch] : chars)
            t.emplace(name, KwEntry{Kw::Char, ch});
        return t;
    }();
    return table;
}

struct CharState
{
    int font = -1; // -1: the document's default font
    int halfPoints = 24;
    int color = 0;
    int background = 0;
    int link = -1; // field whose result this text is
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int8_t vertical = 0;

    bool operator==(const CharState &) const = default;
};

struct NumberingState
{
    TRtfListStyle style = TRtfListStyle::None;
    int level = 0; // \pnlvlN; 0 takes the level from the indent
    QString before;
    QString after;
};

struct ParaState
{
    TRtfParagraph::Align align = TRtfParagraph::Align::Left;
    int li = 0;
    int ri = 0;
    int fi = 0;
    int sb = 0;
    int sa = 0;
    int ls = 0;
    int ilvl = 0;
    NumberingState pn;
};

struct Group
{
    CharState ch;
    ParaState para;
    NumberingState pn; // collected while the group is a \pn destination
    Dest dest = Dest::Body;
    int uc = 1;
    int field = -1;
    bool star = false; // the group began with \*
};

struct Font
{
    QString name;
    int charset = 0;
};

struct ListLevelDef
{
    int nfc = 0;
    QString text;
};

struct ListDef
{
    int id = 0;
    std::vector<ListLevelDef> levels;
};

struct FieldDef
{
    QString instruction;
    QString href;
};

struct PictureState
{
    enum class Type : uint8_t { Unknown, Png, Jpeg, Other };
    Type type = Type::Unknown;
    QByteArray data;
    int high = -1; // first hex digit of a byte
    int goalW = 0;
    int goalH = 0;
    int scaleX = 100;
    int scaleY = 100;
    bool tooLarge = false;
    size_t depth = 0; // stack size of the \pict group
};

// Values of the hex digits, -1 for every other byte.
const std::array<int8_t, 256> &hexTable()
{
    static const std::array<int8_t, 256> table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        for (int c = '0'; c <= '9'; ++c)
            t[size_t(c)] = int8_t(c - '0');
        for (int c = 'a'; c <= 'f'; ++c)
            t[size_t(c)] = int8_t(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c)
            t[size_t(c)] = int8_t(c - 'A' + 10);
        return t;
    }();
    return table;
}

// Text as a document can hold it: control characters (but the tab) and the characters a
// document keeps for its own structure (frames, pictures) are left out, a paragraph
// separator within a paragraph becomes a line break.
void sanitizeText(QString &text)
{
    const auto unwanted = [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t') || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC || u == 0x2029;
    };
    if (std::none_of(text.cbegin(), text.cend(), unwanted))
        return;
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (c.unicode() == 0x2029)
            clean.append(QChar(0x2028));
        else if (!unwanted(c))
            clean.append(c);
    }
    text = clean;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int codepageOfCharset(int charset)
{
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return 0; // the document's code page
    }
}

// Decoders of the code pages other than Windows-1252, made once each.
class CodepageDecoders
{
public:
    QString decode(const QByteArray &bytes, int codepage)
    {
        if (codepage == 1252 || codepage == 0)
            return windows1252::decode(bytes);
        auto it = m_decoders.find(codepage);
        if (it == m_decoders.end()) {
            auto decoder =
                std::make_unique<QStringDecoder>(nameOf(codepage), QStringDecoder::Flag::Stateless);
            if (!decoder->isValid())
                decoder.reset();
            it = m_decoders.emplace(codepage, std::move(decoder)).first;
        }
        if (!it->second)
            return windows1252::decode(bytes);
        return (*it->second)(bytes);
    }

private:
    static QByteArray nameOf(int codepage)
    {
        switch (codepage) {
        case 932:
            return "Shift_JIS";
        case 936:
            return "GBK";
        case 949:
            return "windows-949";
        case 950:
            return "Big5";
        case 10000:
            return "macintosh";
        case 437:
            return "IBM437";
        case 850:
            return "IBM850";
        default:
            return "windows-" + QByteArray::number(codepage);
        }
    }
    std::unordered_map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

// The address of a HYPERLINK field: its first argument, with "#" and the bookmark of a \l
// switch; the arguments of the other switches (tool tip, target frame) are not addresses.
QString hyperlinkAddress(const QString &instruction)
{
    const QString s = instruction.trimmed();
    if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return QString();
    QString address;
    QString bookmark;
    QChar pendingSwitch;
    qsizetype i = 9;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && s[i].isSpace())
            ++i;
        if (i >= n)
            break;
        QString token;
        if (s[i] == QLatin1Char('"')) {
            ++i;
            while (i < n && s[i] != QLatin1Char('"')) {
                if (s[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                token += s[i++];
            }
            ++i;
        } else {
            while (i < n && !s[i].isSpace())
                token += s[i++];
            if (token.size() == 2 && token[0] == QLatin1Char('\\')) {
                const QChar sw = token[1].toLower();
                // \l, \o and \t take an argument; \h, \m and \n do not.
                pendingSwitch = (sw == u'l' || sw == u'o' || sw == u't') ? sw : QChar();
                continue;
            }
        }
        if (pendingSwitch == u'l')
            bookmark = token;
        else if (pendingSwitch.isNull() && address.isEmpty())
            address = token;
        pendingSwitch = QChar();
    }
    if (!bookmark.isEmpty())
        return address + QLatin1Char('#') + bookmark;
    return address;
}

TRtfListStyle styleOfNfc(int nfc, const QString &levelText)
{
    switch (nfc) {
    case 0:
    case 22:
        return TRtfListStyle::Decimal;
    case 1:
        return TRtfListStyle::UpperRoman;
    case 2:
        return TRtfListStyle::LowerRoman;
    case 3:
        return TRtfListStyle::UpperAlpha;
    case 4:
        return TRtfListStyle::LowerAlpha;
    case 23: {
        const QChar c = levelText.isEmpty() ? QChar() : levelText.back();
        switch (c.unicode()) {
        case u'o':
        case 0x25E6:
        case 0x25CB:
            return TRtfListStyle::Circle;
        case 0xF0A7:
        case 0x25AA:
        case 0x25A0:
        case 0xF06E:
        case 0x00A7:
            return TRtfListStyle::Square;
        default:
            return TRtfListStyle::Disc;
        }
    }
    case 255:
        return TRtfListStyle::None;
    default:
        return TRtfListStyle::Decimal;
    }
}

TRtfListStyle bulletOfText(const QString &text)
{
    return styleOfNfc(23, text.trimmed());
}

class Parser
{
public:
    Parser(const QByteArray &in, IRtfSink &sink, const TRtfLimits &limits)
        : m_in(in), m_sink(sink), m_limits(limits)
    {
    }

    TRtfReadReport run();

private:
    Group &top() { return m_stack.back(); }
    void openGroup();
    // False when the document's outermost group closed.
    bool closeGroup();
    void controlWord(std::string_view word, bool hasParam, int param);
    void controlSymbol(char c);
    void destination(Kw kw, Group &g);
    void characterKeyword(Kw kw, Group &g, bool hasParam, int param);
    void paragraphKeyword(Kw kw, Group &g, int param);
    void tableKeyword(Kw kw, Group &g, bool hasParam, int param);
    void pictureKeyword(Kw kw, int param);

    // Text arriving in the current group, by destination.
    void textByte(char c);
    void textChar(QChar c);
    void bodyText(const char *data, qsizetype n);
    void bodyChar(QChar c);
    void flushText();
    void endParagraph();
    void finishPicture();
    // Takes the hex digits of a picture from `from` up to the next control or group;
    // returns where they end.
    qsizetype pictureHex(const char *data, qsizetype from, qsizetype n);
    void commitFont();

    // The run of a character state, the tables resolved; kept for the next time.
    const TRtfRun &resolveRun(const CharState &ch);
    // The tables changed: runs resolved before may differ now.
    void forgetRuns() { m_runs.clear(); }
    TRtfParagraph resolveParagraph(const ParaState &para) const;
    int codepageOf(const CharState &ch) const;

    const QByteArray &m_in;
    IRtfSink &m_sink;
    TRtfLimits m_limits;
    TRtfReadReport m_report;
    std::vector<Group> m_stack;
    int m_overflow = 0;  // groups passed over beyond the depth limit
    int m_skipChars = 0; // fallback characters of a \u still to drop
    int m_paragraphs = 0;
    bool m_stop = false;

    // Document tables.
    int m_codepage = 1252;
    int m_defaultFont = 0;
    QHash<int, Font> m_fonts;
    int m_currentFont = -1; // entry of the font table being read
    QByteArray m_fontName;
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorGiven = false;
    std::vector<ListDef> m_lists;
    QHash<int, int> m_overrides; // \ls number -> \listid
    int m_overrideLs = 0, m_overrideId = 0;
    bool m_inOverride = false;
    size_t m_overrideDepth = 0; // stack size of the \listoverride group
    std::vector<FieldDef> m_fields;
    QString m_destText; // text of \leveltext, \pntxtb, \pntxta

    PictureState m_pict;
    bool m_inPict = false;

    // The run of text not yet handed on.
    QString m_text;
    QByteArray m_bytes;
    CharState m_textState;
    int m_textCodepage = 1252;
    ParaState m_finalPara;
    bool m_haveFinalPara = false;
    CodepageDecoders m_decoders;
    std::vector<std::pair<CharState, TRtfRun>> m_runs;
    size_t m_lastRun = 0;
    int m_nextRunKey = 0;
};

TRtfReadReport Parser::run()
{
    qsizetype n = m_in.size();
    if (n > m_limits.maxBytes) {
        n = m_limits.maxBytes;
        m_report.truncated = true;
    }
    const char *data = m_in.constData();
    m_stack.reserve(64);
    m_stack.push_back(Group{});
    qsizetype i = 0;
    while (i < n && !m_stop) {
        const char c = data[i];
        if (c == '{') {
            openGroup();
            ++i;
            continue;
        }
        if (c == '}') {
            ++i;
            if (!closeGroup())
                break;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (m_overflow > 0) {
                ++i;
                continue;
            }
            const Dest dest = top().dest;
            if (dest == Dest::Picture) {
                i = pictureHex(data, i, n);
                continue;
            }
            if (dest == Dest::Body && m_skipChars == 0) {
                qsizetype j = i;
                while (j < n && data[j] != '\\' && data[j] != '{' && data[j] != '}' &&
                       data[j] != '\r' && data[j] != '\n')
                    ++j;
                bodyText(data + i, j - i);
                i = j;
                continue;
            }
            textByte(c);
            ++i;
            continue;
        }
        // A control symbol or control word.
        if (i + 1 >= n)
            break;
        const char d = data[i + 1];
        if (d == '\'') {
            const std::array<int8_t, 256> &hex = hexTable();
            const int hi = i + 2 < n ? hex[static_cast<unsigned char>(data[i + 2])] : -1;
            const int lo = i + 3 < n ? hex[static_cast<unsigned char>(data[i + 3])] : -1;
            if (hi < 0 || lo < 0) {
                i += 2;
                continue;
            }
            i += 4;
            if (m_overflow == 0)
                textByte(char(hi * 16 + lo));
            continue;
        }
        if (!isAsciiLetter(d)) {
            i += 2;
            if (m_overflow == 0)
                controlSymbol(d);
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isAsciiLetter(data[j]))
            ++j;
        const std::string_view word(data + i + 1, size_t(j - i - 1));
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (j + 1 < n && data[j] == '-' && data[j + 1] >= '0' && data[j + 1] <= '9') {
            negative = true;
            ++j;
        }
        while (j < n && data[j] >= '0' && data[j] <= '9') {
            hasParam = true;
            if (param <= 100000000LL) // at most ten digits count: the value fits an int
                param = param * 10 + (data[j] - '0');
            ++j;
        }
        if (j < n && data[j] == ' ')
            ++j;
        i = j;
        const int value = int(negative ? -param : param);
        if (word == "bin") {
            // Binary data: taken by a picture, passed over anywhere else.
            const qsizetype count = std::clamp<qsizetype>(value, 0, n - i);
            if (m_overflow == 0 && top().dest == Dest::Picture && !m_pict.tooLarge) {
                m_pict.data.append(data + i, count);
                if (m_pict.data.size() > m_limits.maxPictureBytes) {
                    m_pict.tooLarge = true;
                    m_pict.data.clear();
                }
            }
            i += count;
            continue;
        }
        if (m_overflow == 0)
            controlWord(word, hasParam, value);
    }
    if (m_paragraphs >= m_limits.maxParagraphs)
        m_report.truncated = true;
    flushText();
    if (m_inPict)
        m_pict = PictureState{}; // an unclosed picture is no picture
    m_sink.finish(resolveParagraph(m_haveFinalPara ? m_finalPara : top().para));
    return m_report;
}

void Parser::openGroup()
{
    m_skipChars = 0;
    if (m_overflow > 0 || int(m_stack.size()) > m_limits.maxDepth) {
        ++m_overflow;
        m_report.depthExceeded = true;
        return;
    }
    Group g = top();
    g.star = false;
    m_stack.push_back(std::move(g));
}

bool Parser::closeGroup()
{
    m_skipChars = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return true;
    }
    if (m_stack.size() <= 1)
        return true; // a stray closing brace
    Group closed = std::move(m_stack.back());
    m_stack.pop_back();
    Group &parent = top();
    switch (closed.dest) {
    case Dest::FontTable:
        commitFont();
        break;
    case Dest::Picture:
        if (m_inPict && m_stack.size() < m_pict.depth)
            finishPicture();
        break;
    case Dest::Numbering:
        if (parent.dest == Dest::Body)
            parent.para.pn = closed.pn;
        break;
    case Dest::NumberingBefore:
        if (parent.dest == Dest::Numbering)
            parent.pn.before = m_destText;
        break;
    case Dest::NumberingAfter:
        if (parent.dest == Dest::Numbering)
            parent.pn.after = m_destText;
        break;
    case Dest::LevelText:
        if (parent.dest == Dest::ListTable && !m_lists.empty() && !m_lists.back().levels.empty())
            m_lists.back().levels.back().text = m_destText;
        break;
    case Dest::ListOverrideTable:
        if (m_inOverride && m_stack.size() < m_overrideDepth) {
            // One \listoverride group ends.
            if (m_overrideLs != 0)
                m_overrides.insert(m_overrideLs, m_overrideId);
            m_inOverride = false;
        }
        break;
    default:
        break;
    }
    if (m_stack.size() == 1) {
        // The document's outermost group closed: what follows is not part of it.
        m_finalPara = closed.para;
        m_haveFinalPara = true;
        return false;
    }
    return true;
}

void Parser::controlSymbol(char c)
{
    Group &g = top();
    switch (c) {
    case '\\':
    case '{':
    case '}':
        textByte(c);
        break;
    case '~':
        textChar(QChar(0x00A0));
        break;
    case '-':
        textChar(QChar(0x00AD));
        break;
    case '_':
        textChar(QChar(0x2011));
        break;
    case '*':
        g.star = true;
        break;
    case '\r':
    case '\n':
        if (g.dest == Dest::Body)
            endParagraph();
        break;
    default:
        break; // \| \: and the rest carry no text
    }
}

void Parser::controlWord(std::string_view word, bool hasParam, int param)
{
    Group &g = top();
    // \* marks only the control word right after it.
    const bool starred = std::exchange(g.star, false);
    const auto &table = keywords();
    const auto it = table.find(word);
    if (g.dest == Dest::Skip)
        return;
    if (it == table.end()) {
        // An unknown destination marked \* is passed over; other unknown words are not.
        if (starred)
            g.dest = Dest::Skip;
        return;
    }
    const Kw kw = it->second.kw;
    switch (kw) {
    case Kw::SkipDest:
    case Kw::FontTbl:
    case Kw::ColorTbl:
    case Kw::Pict:
    case Kw::Field:
    case Kw::FldInst:
    case Kw::FldRslt:
    case Kw::ListTable:
    case Kw::List:
    case Kw::ListLevel:
    case Kw::LevelText:
    case Kw::ListOverrideTable:
    case Kw::ListOverride:
    case Kw::Pn:
    case Kw::PnTxtB:
    case Kw::PnTxtA:
    case Kw::Transparent:
        destination(kw, g);
        return;
    case Kw::Plain:
    case Kw::B:
    case Kw::I:
    case Kw::Ul:
    case Kw::UlNone:
    case Kw::Strike:
    case Kw::Fs:
    case Kw::Cf:
    case Kw::Cb:
    case Kw::Highlight:
    case Kw::V:
    case Kw::Super:
    case Kw::Sub:
    case Kw::NoSuperSub:
        if (g.dest == Dest::Body)
            characterKeyword(kw, g, hasParam, param);
        return;
    case Kw::F:
        if (g.dest == Dest::FontTable) {
            commitFont();
            m_currentFont = param;
            m_fonts[param];
        } else if (g.dest == Dest::Body) {
            g.ch.font = param;
        }
        return;
    case Kw::Uc:
        g.uc = std::clamp(param, 0, 8);
        return;
    case Kw::Pard:
    case Kw::Ql:
    case Kw::Qc:
    case Kw::Qr:
    case Kw::Qj:
    case Kw::Li:
    case Kw::Ri:
    case Kw::Fi:
    case Kw::Sb:
    case Kw::Sa:
    case Kw::Ilvl:
        if (g.dest == Dest::Body)
            paragraphKeyword(kw, g, param);
        return;
    case Kw::Ls:
        if (g.dest == Dest::Body)
            g.para.ls = std::clamp(param, 0, 1 << 20); // the key of its list stays an int
        else if (g.dest == Dest::ListOverrideTable && m_inOverride)
            m_overrideLs = std::clamp(param, 0, 1 << 20);
        return;
    case Kw::Par:
    case Kw::Row:
        if (g.dest == Dest::Body)
            endParagraph();
        return;
    case Kw::Line:
        if (g.dest == Dest::Body)
            textChar(QChar(0x2028));
        return;
    case Kw::Tab:
    case Kw::Cell:
        textChar(QLatin1Char('\t'));
        return;
    case Kw::Char:
        textChar(QChar(it->second.ch));
        return;
    case Kw::U:
        if (hasParam) {
            textChar(QChar(char16_t(param < 0 ? param + 65536 : param)));
            m_skipChars = g.uc;
        }
        return;
    case Kw::Bin:
        return; // handled by the scanner
    case Kw::AnsiCpg:
        if (param > 0)
            m_codepage = param;
        return;
    case Kw::Deff:
        m_defaultFont = param;
        forgetRuns();
        return;
    case Kw::FCharset:
    case Kw::Red:
    case Kw::Green:
    case Kw::Blue:
    case Kw::LevelNfc:
    case Kw::ListId:
    case Kw::PnLvlBlt:
    case Kw::PnLvlBody:
    case Kw::PnLvl:
    case Kw::PnLvlCont:
    case Kw::PnDec:
    case Kw::PnUcLtr:
    case Kw::PnLcLtr:
    case Kw::PnUcRm:
    case Kw::PnLcRm:
        tableKeyword(kw, g, hasParam, param);
        return;
    case Kw::PngBlip:
    case Kw::JpegBlip:
    case Kw::OtherBlip:
    case Kw::PicW:
    case Kw::PicH:
    case Kw::PicWGoal:
    case Kw::PicHGoal:
    case Kw::PicScaleX:
    case Kw::PicScaleY:
        if (g.dest == Dest::Picture)
            pictureKeyword(kw, param);
        return;
    }
}

void Parser::destination(Kw kw, Group &g)
{
    switch (kw) {
    case Kw::SkipDest:
        g.dest = Dest::Skip;
        return;
    case Kw::FontTbl:
        g.dest = Dest::FontTable;
        m_currentFont = -1;
        m_fontName.clear();
        return;
    case Kw::ColorTbl:
        g.dest = Dest::ColorTable;
        m_colors.clear();
        m_colorGiven = false;
        m_red = m_green = m_blue = 0;
        return;
    case Kw::Pict:
        if (g.dest != Dest::Body) {
            g.dest = Dest::Skip;
            return;
        }
        flushText();
        g.dest = Dest::Picture;
        m_pict = PictureState{};
        m_pict.depth = m_stack.size();
        m_inPict = true;
        return;
    case Kw::Field:
        if (g.dest == Dest::Body) {
            m_fields.emplace_back();
            g.field = int(m_fields.size()) - 1;
        }
        return;
    case Kw::FldInst:
        g.dest = g.field >= 0 ? Dest::FieldInst : Dest::Skip;
        return;
    case Kw::FldRslt:
        g.dest = Dest::Body;
        if (g.field >= 0) {
            FieldDef &f = m_fields[size_t(g.field)];
            f.href = hyperlinkAddress(f.instruction);
            g.ch.link = f.href.isEmpty() ? -1 : g.field;
        }
        return;
    case Kw::ListTable:
        g.dest = Dest::ListTable;
        return;
    case Kw::List:
        if (g.dest == Dest::ListTable)
            m_lists.emplace_back();
        return;
    case Kw::ListLevel:
        if (g.dest == Dest::ListTable && !m_lists.empty())
            m_lists.back().levels.emplace_back();
        return;
    case Kw::LevelText:
        if (g.dest == Dest::ListTable) {
            g.dest = Dest::LevelText;
            m_destText.clear();
        } else {
            g.dest = Dest::Skip;
        }
        return;
    case Kw::ListOverrideTable:
        g.dest = Dest::ListOverrideTable;
        return;
    case Kw::ListOverride:
        if (g.dest == Dest::ListOverrideTable) {
            m_inOverride = true;
            m_overrideDepth = m_stack.size();
            m_overrideLs = 0;
            m_overrideId = 0;
        }
        return;
    case Kw::Pn:
        if (g.dest == Dest::Body) {
            g.dest = Dest::Numbering;
            g.pn = NumberingState{};
        } else {
            g.dest = Dest::Skip;
        }
        return;
    case Kw::PnTxtB:
    case Kw::PnTxtA:
        if (g.dest == Dest::Numbering) {
            g.dest = kw == Kw::PnTxtB ? Dest::NumberingBefore : Dest::NumberingAfter;
            m_destText.clear();
        } else {
            g.dest = Dest::Skip;
        }
        return;
    case Kw::Transparent:
        return; // the group's content counts as if the group were not there
    default:
        return;
    }
}

void Parser::characterKeyword(Kw kw, Group &g, bool hasParam, int param)
{
    const bool on = !hasParam || param != 0;
    CharState &ch = g.ch;
    switch (kw) {
    case Kw::Plain: {
        const int link = ch.link;
        ch = CharState{};
        ch.link = link;
        break;
    }
    case Kw::B:
        ch.bold = on;
        break;
    case Kw::I:
        ch.italic = on;
        break;
    case Kw::Ul:
        ch.underline = on;
        break;
    case Kw::UlNone:
        ch.underline = false;
        break;
    case Kw::Strike:
        ch.strike = on;
        break;
    // Sizes as the writer keeps them: 1 to 1638 points.
    case Kw::Fs:
        ch.halfPoints = hasParam && param > 0 ? std::clamp(param, 2, 3276) : 24;
        break;
    case Kw::Cf:
        ch.color = std::max(0, param);
        break;
    case Kw::Cb:
    case Kw::Highlight:
        ch.background = std::max(0, param);
        break;
    case Kw::V:
        ch.hidden = on;
        break;
    case Kw::Super:
        ch.vertical = 1;
        break;
    case Kw::Sub:
        ch.vertical = -1;
        break;
    case Kw::NoSuperSub:
        ch.vertical = 0;
        break;
    default:
        break;
    }
}

void Parser::paragraphKeyword(Kw kw, Group &g, int param)
{
    ParaState &p = g.para;
    // Twips beyond about 35 inches are nonsense; they are cut so sums cannot overflow.
    const int twips = std::clamp(param, -50000, 50000);
    switch (kw) {
    case Kw::Pard:
        p = ParaState{};
        break;
    case Kw::Ql:
        p.align = TRtfParagraph::Align::Left;
        break;
    case Kw::Qc:
        p.align = TRtfParagraph::Align::Center;
        break;
    case Kw::Qr:
        p.align = TRtfParagraph::Align::Right;
        break;
    case Kw::Qj:
        p.align = TRtfParagraph::Align::Justify;
        break;
    case Kw::Li:
        p.li = twips;
        break;
    case Kw::Ri:
        p.ri = twips;
        break;
    case Kw::Fi:
        p.fi = twips;
        break;
    case Kw::Sb:
        p.sb = std::max(0, twips);
        break;
    case Kw::Sa:
        p.sa = std::max(0, twips);
        break;
    case Kw::Ilvl:
        p.ilvl = std::clamp(param, 0, 8);
        break;
    default:
        break;
    }
}

void Parser::tableKeyword(Kw kw, Group &g, bool hasParam, int param)
{
    switch (kw) {
    case Kw::FCharset:
        if (g.dest == Dest::FontTable && m_currentFont >= 0)
            m_fonts[m_currentFont].charset = param;
        forgetRuns();
        return;
    case Kw::Red:
    case Kw::Green:
    case Kw::Blue:
        if (g.dest == Dest::ColorTable) {
            const int v = std::clamp(param, 0, 255);
            (kw == Kw::Red ? m_red : kw == Kw::Green ? m_green : m_blue) = v;
            m_colorGiven = true;
        }
        return;
    case Kw::LevelNfc:
        if (g.dest == Dest::ListTable && !m_lists.empty() && !m_lists.back().levels.empty())
            m_lists.back().levels.back().nfc = param;
        return;
    case Kw::ListId:
        if (g.dest == Dest::ListTable && !m_lists.empty())
            m_lists.back().id = param;
        else if (g.dest == Dest::ListOverrideTable && m_inOverride)
            m_overrideId = param;
        return;
    default:
        break;
    }
    if (g.dest != Dest::Numbering)
        return;
    NumberingState &pn = g.pn;
    switch (kw) {
    case Kw::PnLvlBlt:
        pn.style = TRtfListStyle::Disc;
        break;
    case Kw::PnLvlBody:
        if (pn.style == TRtfListStyle::None || pn.style == TRtfListStyle::Disc)
            pn.style = TRtfListStyle::Decimal;
        break;
    case Kw::PnLvl:
        pn.level = hasParam ? std::clamp(param, 1, 9) : 1;
        if (pn.style == TRtfListStyle::None)
            pn.style = TRtfListStyle::Decimal;
        break;
    case Kw::PnLvlCont:
        pn.style = TRtfListStyle::None;
        break;
    case Kw::PnDec:
        pn.style = TRtfListStyle::Decimal;
        break;
    case Kw::PnUcLtr:
        pn.style = TRtfListStyle::UpperAlpha;
        break;
    case Kw::PnLcLtr:
        pn.style = TRtfListStyle::LowerAlpha;
        break;
    case Kw::PnUcRm:
        pn.style = TRtfListStyle::UpperRoman;
        break;
    case Kw::PnLcRm:
        pn.style = TRtfListStyle::LowerRoman;
        break;
    default:
        break;
    }
}

void Parser::pictureKeyword(Kw kw, int param)
{
    using Type = PictureState::Type;
    switch (kw) {
    case Kw::PngBlip:
        m_pict.type = Type::Png;
        break;
    case Kw::JpegBlip:
        m_pict.type = Type::Jpeg;
        break;
    case Kw::OtherBlip:
        m_pict.type = Type::Other;
        break;
    case Kw::PicWGoal:
        m_pict.goalW = std::clamp(param, 0, 1000000);
        break;
    case Kw::PicHGoal:
        m_pict.goalH = std::clamp(param, 0, 1000000);
        break;
    case Kw::PicScaleX:
        m_pict.scaleX = std::clamp(param, 1, 10000);
        break;
    case Kw::PicScaleY:
        m_pict.scaleY = std::clamp(param, 1, 10000);
        break;
    default:
        break; // \picw and \pich: the image file knows its own size
    }
}

qsizetype Parser::pictureHex(const char *data, qsizetype from, qsizetype n)
{
    qsizetype end = from;
    while (end < n && data[end] != '\\' && data[end] != '{' && data[end] != '}')
        ++end;
    if (m_pict.tooLarge)
        return end;
    const std::array<int8_t, 256> &hex = hexTable();
    QByteArray &out = m_pict.data;
    const qsizetype before = out.size();
    out.resize(before + (end - from) / 2 + 1);
    char *write = out.data() + before;
    int high = m_pict.high;
    for (qsizetype j = from; j < end; ++j) {
        const int h = hex[static_cast<unsigned char>(data[j])];
        if (h < 0)
            continue; // line breaks and blanks between the digits
        if (high < 0) {
            high = h;
        } else {
            *write++ = char(high * 16 + h);
            high = -1;
        }
    }
    m_pict.high = high;
    out.resize(write - out.constData());
    if (out.size() > m_limits.maxPictureBytes) {
        m_pict.tooLarge = true;
        out = QByteArray();
    }
    return end;
}

void Parser::finishPicture()
{
    m_inPict = false;
    PictureState pict = std::move(m_pict);
    m_pict = PictureState{};
    TRtfPicture out;
    // The bytes decide: a blip type that does not match its data is not trusted.
    const bool png = pict.data.startsWith("\x89PNG\r\n\x1a\n");
    const bool jpeg = pict.data.startsWith("\xFF\xD8\xFF");
    if (pict.tooLarge || pict.type == PictureState::Type::Other || (!png && !jpeg)) {
        ++m_report.picturesDropped;
        return;
    }
    out.kind = png ? TRtfPicture::Kind::Png : TRtfPicture::Kind::Jpeg;
    out.data = std::move(pict.data);
    out.widthTwips = pict.goalW;
    out.heightTwips = pict.goalH;
    out.scaleX = pict.scaleX;
    out.scaleY = pict.scaleY;
    const Group &g = top();
    if (g.dest == Dest::Body && !g.ch.hidden) {
        flushText();
        m_sink.picture(out, resolveRun(g.ch));
    }
}

void Parser::commitFont()
{
    forgetRuns();
    if (m_currentFont >= 0 && !m_fontName.isEmpty()) {
        Font &f = m_fonts[m_currentFont];
        if (f.name.isEmpty()) {
            QString name = windows1252::decode(m_fontName);
            name.removeIf([](QChar c) { return c.unicode() < 0x20; });
            f.name = name.trimmed();
        }
    }
    m_fontName.clear();
}

void Parser::textByte(char c)
{
    Group &g = top();
    switch (g.dest) {
    case Dest::Body:
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        bodyText(&c, 1);
        return;
    case Dest::FontTable:
        if (c == ';') {
            commitFont();
            m_currentFont = -1;
        } else if (m_fontName.size() < 256) {
            m_fontName.append(c);
        }
        return;
    case Dest::ColorTable:
        if (c == ';') {
            forgetRuns();
            m_colors.push_back(m_colorGiven ? QColor(m_red, m_green, m_blue) : QColor());
            m_colorGiven = false;
            m_red = m_green = m_blue = 0;
        }
        return;
    default:
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        textChar(windows1252::decode(QByteArray(1, c)).at(0));
        return;
    }
}

void Parser::textChar(QChar c)
{
    Group &g = top();
    switch (g.dest) {
    case Dest::Body:
        bodyChar(c);
        return;
    case Dest::FieldInst:
        if (g.field >= 0) {
            QString &inst = m_fields[size_t(g.field)].instruction;
            if (inst.size() < 4096)
                inst.append(c);
        }
        return;
    case Dest::LevelText:
    case Dest::NumberingBefore:
    case Dest::NumberingAfter:
        if (m_destText.size() < 64)
            m_destText.append(c);
        return;
    case Dest::FontTable:
        if (m_fontName.size() < 256)
            m_fontName.append(windows1252::encode(QString(c)));
        return;
    default:
        return;
    }
}

int Parser::codepageOf(const CharState &ch) const
{
    const int font = ch.font < 0 ? m_defaultFont : ch.font;
    const auto it = m_fonts.constFind(font);
    const int cp = it == m_fonts.constEnd() ? 0 : codepageOfCharset(it->charset);
    return cp == 0 ? m_codepage : cp;
}

void Parser::bodyText(const char *data, qsizetype n)
{
    const CharState &ch = top().ch;
    if (ch.hidden || n <= 0)
        return;
    const int cp = codepageOf(ch);
    if ((!m_text.isEmpty() || !m_bytes.isEmpty()) && (!(ch == m_textState) || cp != m_textCodepage))
        flushText();
    if (m_text.isEmpty() && m_bytes.isEmpty()) {
        m_textState = ch;
        m_textCodepage = cp;
    }
    m_bytes.append(data, n);
}

void Parser::bodyChar(QChar c)
{
    const CharState &ch = top().ch;
    if (ch.hidden)
        return;
    if ((!m_text.isEmpty() || !m_bytes.isEmpty()) && !(ch == m_textState))
        flushText();
    if (m_text.isEmpty() && m_bytes.isEmpty()) {
        m_textState = ch;
        m_textCodepage = codepageOf(ch);
    }
    if (!m_bytes.isEmpty()) {
        m_text += m_decoders.decode(m_bytes, m_textCodepage);
        m_bytes.clear();
    }
    m_text.append(c);
}

void Parser::flushText()
{
    if (!m_bytes.isEmpty()) {
        m_text += m_decoders.decode(m_bytes, m_textCodepage);
        m_bytes.clear();
    }
    sanitizeText(m_text);
    if (m_text.isEmpty())
        return;
    m_sink.text(m_text, resolveRun(m_textState));
    m_text.clear();
}

void Parser::endParagraph()
{
    flushText();
    if (++m_paragraphs >= m_limits.maxParagraphs) {
        m_stop = true;
        return;
    }
    m_sink.endParagraph(resolveParagraph(top().para));
}

const TRtfRun &Parser::resolveRun(const CharState &ch)
{
    if (m_lastRun < m_runs.size() && m_runs[m_lastRun].first == ch)
        return m_runs[m_lastRun].second;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        if (m_runs[i].first == ch) {
            m_lastRun = i;
            return m_runs[i].second;
        }
    }
    // A document with ever new formatting keeps only the recent ones.
    if (m_runs.size() >= 256)
        m_runs.clear();
    TRtfRun run;
    run.key = m_nextRunKey++;
    const auto font = m_fonts.constFind(ch.font < 0 ? m_defaultFont : ch.font);
    if (font != m_fonts.constEnd())
        run.fontFamily = font->name;
    run.pointSize = ch.halfPoints / 2.0;
    if (ch.color > 0 && size_t(ch.color) < m_colors.size())
        run.color = m_colors[size_t(ch.color)];
    if (ch.background > 0 && size_t(ch.background) < m_colors.size())
        run.background = m_colors[size_t(ch.background)];
    run.bold = ch.bold;
    run.italic = ch.italic;
    run.underline = ch.underline;
    run.strike = ch.strike;
    run.vertical = ch.vertical;
    if (ch.link >= 0 && size_t(ch.link) < m_fields.size())
        run.href = m_fields[size_t(ch.link)].href;
    m_runs.emplace_back(ch, std::move(run));
    m_lastRun = m_runs.size() - 1;
    return m_runs.back().second;
}

TRtfParagraph Parser::resolveParagraph(const ParaState &para) const
{
    TRtfParagraph p;
    p.align = para.align;
    p.leftIndent = para.li;
    p.rightIndent = para.ri;
    p.firstIndent = para.fi;
    p.spaceBefore = para.sb;
    p.spaceAfter = para.sa;
    if (para.ls > 0) {
        // A list of the list table, through its override.
        p.list = TRtfListStyle::Disc;
        p.listLevel = para.ilvl + 1;
        p.listKey = para.ls * 16 + para.ilvl + 1;
        const int id = m_overrides.value(para.ls, -1);
        for (const ListDef &list : m_lists) {
            if (list.id != id || list.levels.empty())
                continue;
            const ListLevelDef &level =
                list.levels[std::min(size_t(para.ilvl), list.levels.size() - 1)];
            // The level text: its length, then the text with placeholders (0 to 8) for the
            // numbers, then ";".
            const QString text =
                level.text.isEmpty() ? QString() : level.text.mid(1, level.text[0].unicode());
            p.list = styleOfNfc(level.nfc, text);
            const qsizetype at =
                std::find_if(text.begin(), text.end(), [](QChar c) { return c.unicode() < 9; }) -
                text.begin();
            if (p.list >= TRtfListStyle::Decimal && at < text.size()) {
                p.listPrefix = text.left(at);
                qsizetype end = at + 1;
                while (end < text.size() && text[end].unicode() >= 9)
                    ++end;
                p.listSuffix = text.mid(at + 1, end - at - 1);
            }
            break;
        }
    } else if (para.pn.style != TRtfListStyle::None) {
        const NumberingState &pn = para.pn;
        if (pn.style == TRtfListStyle::Disc) {
            p.list = bulletOfText(pn.before);
        } else {
            p.list = pn.style;
            p.listPrefix = pn.before;
            p.listSuffix = pn.after;
        }
        p.listLevel = pn.level > 0 ? pn.level : std::max(1, (para.li + 360) / 720);
    }
    if (p.list == TRtfListStyle::None)
        p.listKey = 0;
    return p;
}

// Plain text: one paragraph per line.
void readPlainText(const QByteArray &bytes, IRtfSink &sink)
{
    const QString text = windows1252::decodeAuto(bytes);
    const TRtfRun run;
    const TRtfParagraph paragraph;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        if (i > start) {
            QString line = text.mid(start, i - start);
            sanitizeText(line);
            if (!line.isEmpty())
                sink.text(line, run);
        }
        sink.endParagraph(paragraph);
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n) {
        QString line = text.mid(start);
        sanitizeText(line);
        if (!line.isEmpty())
            sink.text(line, run);
    }
    sink.finish(paragraph);
}

} // namespace rtfreader_detail

bool LooksLikeRtf(const QByteArray &bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return QByteArrayView(bytes).sliced(i).startsWith("{\\rtf");
}

TRtfReadReport ReadRtf(const QByteArray &rtf, IRtfSink &sink, const TRtfLimits &limits)
{
    if (!LooksLikeRtf(rtf)) {
        TRtfReadReport report;
        if (rtf.size() > limits.maxBytes) {
            report.truncated = true;
            rtfreader_detail::readPlainText(rtf.left(limits.maxBytes), sink);
        } else {
            rtfreader_detail::readPlainText(rtf, sink);
        }
        return report;
    }
    return rtfreader_detail::Parser(rtf, sink, limits).run();
}
