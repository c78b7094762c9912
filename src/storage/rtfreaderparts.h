#pragma once

// The RTF reader's parts that are not the parser: the keyword table, the states a group
// carries, and the small text helpers. Only the reader's own files include this.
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

// Every control word the reader knows, with what it stands for.
const std::unordered_map<std::string_view, KwEntry> &keywords();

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
const std::array<int8_t, 256> &hexTable();
// Text as a document can hold it (see the definition).
void sanitizeText(QString &text);
bool isAsciiLetter(char c);
// Where the run of plain bytes from `from` ends: the first backslash or brace, or with
// `lineEnds` also the first CR or LF; n when there is none.
qsizetype nextSpecial(const char *data, qsizetype from, qsizetype n, bool lineEnds);
// The Windows code page of an RTF font's \fcharset; 0 for the document's own.
int codepageOfCharset(int charset);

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

// The address of a HYPERLINK field's instruction, empty for other fields.
QString hyperlinkAddress(const QString &instruction);
TRtfListStyle styleOfNfc(int nfc, const QString &levelText);
TRtfListStyle bulletOfText(const QString &text);

// Reads one document into a sink: the group stack, control words, text and pictures.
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

} // namespace rtfreader_detail
