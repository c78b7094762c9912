// The RTF parser's handling of destinations and of character, paragraph, table and
// picture control words.
#include "storage/rtfreaderparts.h"

namespace rtfreader_detail {

// Switches the current group to a new destination; groups nested inside inherit it because each
// new group copies its parent.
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
        // Pictures are read only in body text; anywhere else the group is passed over.
        if (g.dest != Dest::Body) {
            g.dest = Dest::Skip;
            return;
        }
        // Text that came before the picture reaches the sink first.
        flushText();
        g.dest = Dest::Picture;
        m_pict = PictureState{};
        // This is the stack size with the picture's group on top; closeGroup ends the picture only
        // when this group is popped.
        m_pict.depth = m_stack.size();
        m_inPict = true;
        return;
    case Kw::Field:
        // The field's index stays in the group, so the \fldinst and \fldrslt groups nested in it
        // find the same field.
        if (g.dest == Dest::Body) {
            m_fields.emplace_back();
            g.field = int(m_fields.size()) - 1;
        }
        return;
    case Kw::FldInst:
        g.dest = g.field >= 0 ? Dest::FieldInst : Dest::Skip;
        return;
    case Kw::FldRslt:
        // The field result is read as body text. When the instruction yields a hyperlink address,
        // the result's runs carry the field as their link.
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
            // Recorded like the picture depth, so closeGroup can tell the end of the \listoverride
            // group from the end of its nested groups.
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

// A word without a parameter, or with a nonzero one, switches a property on: \b turns bold on and
// \b0 turns it off.
void Parser::characterKeyword(Kw kw, Group &g, bool hasParam, int param)
{
    const bool on = !hasParam || param != 0;
    CharState &ch = g.ch;
    switch (kw) {
    case Kw::Plain: {
        // \plain resets formatting but keeps hyperlink membership, so a link's text stays a link.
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
        // \fs without a size, or with 0, gives the default of 24 half-points, which is 12 points.
        ch.halfPoints = hasParam && param > 0 ? std::clamp(param, 2, 3276) : 24;
        break;
    case Kw::Cf:
        // A negative index becomes 0, the automatic colour.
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

// \pard resets every paragraph property, list membership included.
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
        // Space before and after are kept at 0 or more.
        p.sb = std::max(0, twips);
        break;
    case Kw::Sa:
        p.sa = std::max(0, twips);
        break;
    case Kw::Ilvl:
        // Keeping ilvl within 0 to 8 means resolveParagraph's 16 keys per list cannot overlap.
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
        // Colour components count only inside the colour table, clamped to 0 to 255; m_colorGiven
        // marks the entry as not automatic.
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
        // listid names a list in the list table and, inside an override, the list that the
        // override points to.
        if (g.dest == Dest::ListTable && !m_lists.empty())
            m_lists.back().id = param;
        else if (g.dest == Dest::ListOverrideTable && m_inOverride)
            m_overrideId = param;
        return;
    default:
        break;
    }
    // The remaining words describe \pn numbering and apply only in a numbering group.
    if (g.dest != Dest::Numbering)
        return;
    NumberingState &pn = g.pn;
    switch (kw) {
    case Kw::PnLvlBlt:
        pn.style = TRtfListStyle::Disc;
        break;
    case Kw::PnLvlBody:
        // \pnlvlbody marks a numbered paragraph; a number style chosen before it is kept.
        if (pn.style == TRtfListStyle::None || pn.style == TRtfListStyle::Disc)
            pn.style = TRtfListStyle::Decimal;
        break;
    case Kw::PnLvl:
        // \pnlvl with no parameter means level 1.
        pn.level = hasParam ? std::clamp(param, 1, 9) : 1;
        if (pn.style == TRtfListStyle::None)
            pn.style = TRtfListStyle::Decimal;
        break;
    case Kw::PnLvlCont:
        // \pnlvlcont continues a list without a number of its own.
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

// Records the blip type, the goal size in twips and the scale in percent, each clamped.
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

// Decodes the hex digits of picture data into m_pict.data, up to the byte where nextSpecial stops,
// and returns that position. A digit left without its partner stays in m_pict.high and pairs with
// the first digit of the next stretch.
qsizetype Parser::pictureHex(const char *data, qsizetype from, qsizetype n)
{
    const qsizetype end = nextSpecial(data, from, n, false);
    if (m_pict.tooLarge)
        return end;
    const std::array<int8_t, 256> &hex = hexTable();
    QByteArray &out = m_pict.data;
    const qsizetype before = out.size();
    // Leaves room for every pair plus one byte for a pending high digit completed here; the buffer
    // is cut to what was written at the end.
    out.resize(before + (end - from) / 2 + 1);
    char *write = out.data() + before;
    int high = m_pict.high;
    qsizetype j = from;
    // Whole pairs of digits, as pictures are written, without the bookkeeping below.
    if (high < 0) {
        for (; j + 1 < end; j += 2) {
            const int h = hex[static_cast<unsigned char>(data[j])];
            const int l = hex[static_cast<unsigned char>(data[j + 1])];
            // Stops at the first pair that holds a non-hex byte, and the loop below continues from
            // there one digit at a time. Example: "89 50" gives 0x89 here; below, the space is
            // passed over and 5 and 0 give 0x50.
            if ((h | l) < 0)
                break;
            *write++ = char(h * 16 + l);
        }
    }
    for (; j < end; ++j) {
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
    // Over the limit the data is freed, and later stretches are passed over at once.
    if (out.size() > m_limits.maxPictureBytes) {
        m_pict.tooLarge = true;
        out = QByteArray();
    }
    return end;
}

// Moves the picture state out so that m_pict is empty again, then checks the bytes and sends the
// picture with the formatting of the group that held it. Dropped pictures are counted; pictures in
// hidden text or outside body text are neither sent nor counted.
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
    // After the pop, top() is the group around the picture.
    if (g.dest == Dest::Body && !g.ch.hidden) {
        flushText();
        m_sink.picture(out, resolveRun(g.ch));
    }
}

// Keeps the first name given for a font number; a later entry with the same number does not
// replace it. Control characters are removed and surrounding blanks trimmed.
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

} // namespace rtfreader_detail
