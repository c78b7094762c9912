/*
 * Turns RTF bytes into calls on an IRtfSink: text runs, pictures, paragraph ends and a final
 * finish. Parser::run scans the bytes once and keeps a stack of Group records, so each brace level
 * inherits its destination, character, paragraph and numbering state and drops it again when it
 * closes. Control words go to handlers that fill the font, colour, list and field tables. Body
 * bytes collect in m_bytes until the formatting or code page changes; flushText then decodes them
 * and hands the run to the sink with formatting that resolveRun caches. Input that does not begin
 * like RTF goes to readPlainText instead, one paragraph per line.
 */
#include "storage/rtfreader.h"

#include "storage/rtfreaderparts.h"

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

TRtfReadReport Parser::run()
{
    // Only the first maxBytes bytes are read; the rest is dropped and reported.
    qsizetype n = m_in.size();
    if (n > m_limits.maxBytes) {
        n = m_limits.maxBytes;
        m_report.truncated = true;
    }
    const char *data = m_in.constData();
    m_stack.reserve(64);
    // The root group stands for the state outside every brace and is never popped, so top() always
    // has a group.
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
        // Bare line breaks are layout in RTF and carry no text.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            // Inside groups nested past maxDepth, every byte is passed over until their braces
            // close.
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
                const qsizetype j = nextSpecial(data, i, n, true);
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
        // \'hh gives one byte from its two hex digits. When either digit is missing or not hex,
        // only the backslash and quote are consumed, and what follows is read as ordinary input.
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
        // A control word is its letters, an optional minus sign (taken only when a digit follows),
        // the digits, and one space that belongs to the word. Example: "\fs24 x" gives the word fs
        // and the parameter 24, and reading resumes at x.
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
        // Without digits, hasParam stays false and value is 0.
        const int value = int(negative ? -param : param);
        // \bin is handled here rather than in controlWord because its parameter counts raw bytes,
        // which must be stepped over before they can be taken for braces or backslashes.
        if (word == "bin") {
            // Binary data: taken by a picture, passed over anywhere else.
            const qsizetype count = std::clamp<qsizetype>(value, 0, n - i);
            if (m_overflow == 0 && top().dest == Dest::Picture && !m_pict.tooLarge) {
                m_pict.data.append(data + i, count);
                // A picture over the limit keeps tooLarge and loses its bytes, so later data is
                // not collected and finishPicture drops it.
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
    // Reaching the paragraph limit is also what stops the loop, through m_stop in endParagraph.
    if (m_paragraphs >= m_limits.maxParagraphs)
        m_report.truncated = true;
    flushText();
    if (m_inPict)
        m_pict = PictureState{}; // an unclosed picture is no picture
    // When the outer group has closed, closeGroup saved that group's paragraph state; otherwise
    // the top of the stack is used. Either way, a last paragraph without \par still reaches the
    // sink with its properties.
    m_sink.finish(resolveParagraph(m_haveFinalPara ? m_finalPara : top().para));
    return m_report;
}

// A new group starts as a copy of the enclosing one, so formatting set inside it ends when it
// closes, and \* stays with the group where it appears. Past maxDepth the group is counted in
// m_overflow instead of pushed; the stack counts the root, so with maxDepth 200 the 201st nested
// brace overflows.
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

// Pops a group and hands what it collected to its parent or to the tables. Returns false only when
// the document's outermost group ends, which stops run.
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
        // m_pict.depth is the stack size when \pict was read. Only popping that very group makes
        // the size smaller, so groups nested inside the picture do not end it.
        if (m_inPict && m_stack.size() < m_pict.depth)
            finishPicture();
        break;
    case Dest::Numbering:
        // A numbering group inside body text gives its numbering to the paragraph that holds it.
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
        // The same depth check as for pictures: only the end of the \listoverride group itself
        // records its ls-to-listid pair, and an ls of 0 is not recorded.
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

// Escaped braces and backslash are literal text; \~, \- and \_ become a no-break space, a soft
// hyphen and a non-breaking hyphen.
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
    // A backslash before a line break ends a paragraph, just as \par does.
    case '\r':
    case '\n':
        if (g.dest == Dest::Body)
            endParagraph();
        break;
    default:
        break; // \| \: and the rest carry no text
    }
}

// Dispatches a control word by its keyword-table entry to the handler for its kind. Most
// formatting applies only where the group's destination is body text.
void Parser::controlWord(std::string_view word, bool hasParam, int param)
{
    Group &g = top();
    // \* marks only the control word right after it.
    const bool starred = std::exchange(g.star, false);
    const auto &table = keywords();
    const auto it = table.find(word);
    // Inside a skipped destination nothing changes state, not even destination words, and groups
    // opened there inherit Skip.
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
            // Naming a font number in the table creates its entry, even when no name follows.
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
    // Table cells become tabs; textChar drops them outside destinations that collect text.
    case Kw::Cell:
        textChar(QLatin1Char('\t'));
        return;
    case Kw::Char:
        textChar(QChar(it->second.ch));
        return;
    case Kw::U:
        if (hasParam) {
            textChar(QChar(char16_t(param < 0 ? param + 65536 : param)));
            // The next g.uc characters are the fallback for readers without Unicode, and they are
            // dropped.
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
        // The default font changes what resolveRun and codepageOf look up, so runs cached earlier
        // are forgotten.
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

// Takes one literal byte for the current destination: body text, a font-name byte, a colour
// separator, or else a single decoded character.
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
        // ";" ends one font-table entry; later bytes belong to no font until the next \f.
        if (c == ';') {
            commitFont();
            m_currentFont = -1;
        } else if (m_fontName.size() < 256) {
            m_fontName.append(c);
        }
        return;
    case Dest::ColorTable:
        // ";" closes one colour entry. An entry with no \red, \green or \blue gives an invalid
        // colour, meaning automatic, so an empty first entry leaves index 0 automatic.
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
        // Outside body text the byte is decoded as Windows-1252, whatever the document's code
        // page.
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

// A negative font means none was set, so the default font is used. A font whose charset maps to no
// code page (0) falls back to the document's \ansicpg code page.
int Parser::codepageOf(const CharState &ch) const
{
    const int font = ch.font < 0 ? m_defaultFont : ch.font;
    const auto it = m_fonts.constFind(font);
    const int cp = it == m_fonts.constEnd() ? 0 : codepageOfCharset(it->charset);
    return cp == 0 ? m_codepage : cp;
}

// Bytes stay undecoded until the run ends, so a multi-byte code page sees whole sequences. A
// change of formatting or code page flushes the pending run first, and hidden text is dropped.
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
        m_bytes.truncate(0); // the buffers keep their room from run to run
    }
    m_text.append(c);
}

// Decodes pending bytes, cleans the text with sanitizeText and sends it as one run; nothing is
// sent when the text ends up empty.
void Parser::flushText()
{
    if (!m_bytes.isEmpty()) {
        m_text += m_decoders.decode(m_bytes, m_textCodepage);
        m_bytes.truncate(0);
    }
    sanitizeText(m_text);
    if (m_text.isEmpty())
        return;
    m_sink.text(m_text, resolveRun(m_textState));
    m_text.truncate(0);
}

void Parser::endParagraph()
{
    flushText();
    // At the limit the paragraph is not sent and reading stops; run then reports truncation, and
    // finish carries the last paragraph.
    if (++m_paragraphs >= m_limits.maxParagraphs) {
        m_stop = true;
        return;
    }
    m_sink.endParagraph(resolveParagraph(top().para));
}

// Turns character state into a TRtfRun, reusing a run already made for equal state so that equal
// formatting keeps one key. The last hit is tried first, then a linear search over at most 256
// entries. When the cache is full it is emptied, and new runs take the next key from m_nextRunKey.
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
    // Sizes are kept in half-points: \fs24 gives 12 points.
    run.pointSize = ch.halfPoints / 2.0;
    // Colour index 0 stays automatic, and indexes past the table are ignored.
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
    // \ls picks an override, and the override's listid picks a list-table entry. The key packs ls
    // and level, with ilvl at most 8: \ls2\ilvl1 gives listKey 2 * 16 + 2 = 34.
    if (para.ls > 0) {
        // A list of the list table, through its override.
        p.list = TRtfListStyle::Disc;
        p.listLevel = para.ilvl + 1;
        p.listKey = para.ls * 16 + para.ilvl + 1;
        // Without a matching list, the paragraph stays a disc bullet.
        const int id = m_overrides.value(para.ls, -1);
        for (const ListDef &list : m_lists) {
            if (list.id != id || list.levels.empty())
                continue;
            // Levels beyond those defined use the last one.
            const ListLevelDef &level =
                list.levels[std::min(size_t(para.ilvl), list.levels.size() - 1)];
            // The level text: its length, then the text with placeholders (0 to 8) for the
            // numbers, then ";".
            const QString text =
                level.text.isEmpty() ? QString() : level.text.mid(1, level.text[0].unicode());
            // Example: the level text "\'02\'00." holds the length 2, placeholder 0 and ".", so
            // text is the placeholder followed by "."; for a numbered style the prefix is empty
            // and the suffix is ".".
            p.list = styleOfNfc(level.nfc, text);
            const qsizetype at =
                std::find_if(text.begin(), text.end(), [](QChar c) { return c.unicode() < 9; }) -
                text.begin();
            // The suffix runs to the next placeholder, so only the text around the first number is
            // kept.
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
        // Without \pnlvl, the level follows the left indent in half-inch steps: li 1440 gives
        // (1440 + 360) / 720 = 2, and li 0 gives level 1.
        p.listLevel = pn.level > 0 ? pn.level : std::max(1, (para.li + 360) / 720);
    }
    // Only list paragraphs carry a key.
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
        // Each line end ends a paragraph, empty lines included; "\r\n" counts as one end.
        sink.endParagraph(paragraph);
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last line end becomes the final paragraph's text.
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
    // Blanks and line breaks are allowed before "{\rtf".
    return QByteArrayView(bytes).sliced(i).startsWith("{\\rtf");
}

TRtfReadReport ReadRtf(const QByteArray &rtf, IRtfSink &sink, const TRtfLimits &limits)
{
    if (!LooksLikeRtf(rtf)) {
        TRtfReadReport report;
        // Plain text is cut to maxBytes, just as RTF is.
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
