// The RTF reader's keyword table and its small text helpers.
#include "storage/rtfreaderparts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rtfreader_detail {

// Builds the control-word table once, on first call, through a function-local static that C++
// initializes only once. The keys are views of string literals, so they stay valid for the whole
// run, and a parser can look up a std::string_view cut from the input without allocating. emplace
// never overwrites an entry: a name listed twice keeps the meaning of the list that came first.
const std::unordered_map<std::string_view, KwEntry> &keywords()
{
    // The lambda fills four groups in turn: destinations to skip, plain keywords, the underline
    // variants and the special characters.
    static const std::unordered_map<std::string_view, KwEntry> table = [] {
        std::unordered_map<std::string_view, KwEntry> t;
        // Each of these opens a destination whose whole content the reader drops. KwEntry's
        // character stays 0 for all of them.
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
        // Several spellings can share one Kw value. For example, \lin and \li both give Kw::Li,
        // and \sect and \page both end a paragraph as Kw::Par does.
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
        // The names are string literals, so the string_view keys built from these pointers never
        // dangle.
        for (const auto &[name, kw] : plain)
            t.emplace(name, KwEntry{kw});
        for (const char *name : {"ul", "uld", "uldb", "ulw", "ulth", "uldash", "uldashd",
                                 "uldashdd", "ulwave", "ulhwave", "ululdbwave", "ulthd", "ulthdash",
                                 "ulthdashd", "ulthdashdd", "ulldash", "ulthldash"})
            t.emplace(name, KwEntry{Kw::Ul});
        // Control words that stand for a single UTF-16 character. The code travels in KwEntry::ch
        // with Kw::Char.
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

// Values of the hex digits, -1 for every other byte.
const std::array<int8_t, 256> &hexTable()
{
    // Indexed by the byte as an unsigned value 0..255. For example, 'B' (66) gives 11 and '7'
    // gives 7.
    static const std::array<int8_t, 256> table = [] {
        std::array<int8_t, 256> t{};
        // Filling with -1 first makes every byte that no loop below touches read as "not a hex
        // digit".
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
    // Tab survives, but every other C0 control is dropped. 0x2029 counts as unwanted only so that
    // the fast check below notices it; the loop replaces it rather than dropping it.
    const auto unwanted = [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t') || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC || u == 0x2029;
    };
    // Most text has none of these characters. It is then left as it is, with no copy made.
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
    // Replaces the whole string at once. The caller's reference sees only the cleaned result.
    text = clean;
}

// Requires data to hold at least n bytes and from <= n. Reads never go past n, because the vector
// loop only loads whole 16-byte blocks that end at or before n.
qsizetype nextSpecial(const char *data, qsizetype from, qsizetype n, bool lineEnds)
{
    qsizetype i = from;
#if defined(__SSE2__)
    // Sixteen bytes at a time: text and picture data are long runs without any of them.
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    // Without lineEnds, the CR and LF compares are pointed at the backslash. They then add no hits
    // of their own, and the loop body needs no branch.
    const __m128i cr = _mm_set1_epi8(lineEnds ? '\r' : '\\');
    const __m128i lf = _mm_set1_epi8(lineEnds ? '\n' : '\\');
    for (; i + 16 <= n; i += 16) {
        // Unaligned load, so data + i can sit at any address.
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, backslash), _mm_cmpeq_epi8(x, open)),
                         _mm_or_si128(_mm_cmpeq_epi8(x, close),
                                      _mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf))));
        // movemask sets bit k for byte k of the block, so the lowest set bit is the first special
        // byte. For example, a mask of 0b1000 returns i + 3.
        if (const int mask = _mm_movemask_epi8(hit))
            return i + __builtin_ctz(unsigned(mask));
    }
#endif
    // Checks the last 0..15 bytes left after the vector loop, or the whole range when SSE2 is not
    // available.
    for (; i < n; ++i) {
        const char c = data[i];
        if (c == '\\' || c == '{' || c == '}' || (lineEnds && (c == '\r' || c == '\n')))
            return i;
    }
    return n;
}

// Compares plain ranges, so the result does not depend on the C locale the way std::isalpha can.
bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Maps a font's \fcharset value straight to a code page number. For example, 204 gives 1251 and
// 238 gives 1250. Any charset not listed, including 0, gives 0, which the caller takes to mean the
// document's own code page.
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

// The address of a HYPERLINK field: its first argument, with "#" and the bookmark of a \l
// switch; the arguments of the other switches (tool tip, target frame) are not addresses.
QString hyperlinkAddress(const QString &instruction)
{
    // Leading spaces are trimmed and the keyword match ignores case, so " hyperlink x" is also
    // accepted.
    const QString s = instruction.trimmed();
    if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return QString();
    QString address;
    QString bookmark;
    QChar pendingSwitch;
    // Parsing starts right after the nine letters of "HYPERLINK".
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
            // Steps over the closing quote. If the quote is missing, i passes n and the outer loop
            // ends with the token as read.
            ++i;
        } else {
            while (i < n && !s[i].isSpace())
                token += s[i++];
            // Only an unquoted two-character token such as \l counts as a switch. A quoted "\l" is
            // an ordinary argument.
            if (token.size() == 2 && token[0] == QLatin1Char('\\')) {
                const QChar sw = token[1].toLower();
                // \l, \o and \t take an argument; \h, \m and \n do not.
                pendingSwitch = (sw == u'l' || sw == u'o' || sw == u't') ? sw : QChar();
                continue;
            }
        }
        // The token after \l becomes the bookmark. Arguments of \o and \t are dropped. A free
        // token counts only if no address is set yet, so extra words are ignored. For example,
        // HYPERLINK "page.htm" \o "tip" \l "top" gives "page.htm#top".
        if (pendingSwitch == u'l')
            bookmark = token;
        else if (pendingSwitch.isNull() && address.isEmpty())
            address = token;
        pendingSwitch = QChar();
    }
    // A field with only a \l switch gives "#" plus the bookmark and no address in front.
    if (!bookmark.isEmpty())
        return address + QLatin1Char('#') + bookmark;
    return address;
}

// Turns a list level's number format and level text into a list style. 0 and 22 give Decimal, 1–4
// give the Roman and alphabetic styles, 255 gives None, and any other format falls back to
// Decimal.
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
        // For a bullet (23), the style is chosen by the level text's last character. Empty text
        // gives QChar() with code 0, which matches no case and so becomes Disc.
        const QChar c = levelText.isEmpty() ? QChar() : levelText.back();
        // 'o' and the two other listed code points give Circle, and the five listed code points
        // give Square. Any other character gives Disc.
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

// Trimming first means trailing spaces after the bullet symbol do not hide it from the bullet
// check in styleOfNfc.
TRtfListStyle bulletOfText(const QString &text)
{
    return styleOfNfc(23, text.trimmed());
}

} // namespace rtfreader_detail
