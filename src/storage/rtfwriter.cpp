// The writer of rich-text notes: a QTextDocument as RTF in plain ASCII.
#include "storage/rtfdocument.h"

#include "base/windows1252.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <cmath>
#include <optional>

namespace rtfwriter_detail {

// Every pixel length is converted with this factor. For example, 10 px becomes 150 twips.
constexpr double TwipsPerPixel = 15.0;

// The clamp keeps the product within ±450000 twips, well inside int. lround rounds halves away
// from zero, so 2.5 px gives 37.5, which becomes 38.
int twips(double pixels)
{
    return int(std::lround(std::clamp(pixels, -30000.0, 30000.0) * TwipsPerPixel));
}

// ListStyleUndefined counts as a bullet list, so a list with no style is written with the
// Symbol-font bullet that bulletOf picks by default.
bool isBullet(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare || style == QTextListFormat::ListStyleUndefined;
}

// The RTF numbering word for a numbered list. Decimal and any style not listed fall back to
// \pndec.
const char *numberingWord(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListLowerAlpha:
        return "\\pnlcltr";
    case QTextListFormat::ListUpperAlpha:
        return "\\pnucltr";
    case QTextListFormat::ListLowerRoman:
        return "\\pnlcrm";
    case QTextListFormat::ListUpperRoman:
        return "\\pnucrm";
    default:
        return "\\pndec";
    }
}

// Text escaped for RTF: ASCII as it is, Windows-1252 as \'hh, anything else as \uN with
// "?" for readers that know no Unicode.
void appendEscaped(QByteArray &out, QStringView text)
{
    // Lowercase hex digits for the \'hh escapes below.
    static const char hex[] = "0123456789abcdef";
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // Structural characters and breaks are handled first. Tab and '\n' never reach the check
        // below that drops control characters.
        switch (u) {
        case u'\\':
        case u'{':
        case u'}':
            out.append('\\');
            out.append(char(u));
            continue;
        case u'\t':
            out.append("\\tab ");
            continue;
        case 0x2028:
        case 0x2029:
        case u'\n':
            out.append("\\line ");
            continue;
        case 0x00A0:
            out.append("\\~");
            continue;
        case 0x00AD:
            out.append("\\-");
            continue;
        case 0x2011:
            out.append("\\_");
            continue;
        default:
            break;
        }
        // All other C0 control characters are dropped without a trace.
        if (u < 0x20)
            continue;
        // 0x20 to 0x7E go out as they are. 0x7F falls through to the code page check below.
        if (u < 0x7F) {
            out.append(char(u));
            continue;
        }
        const QByteArray single = windows1252::encode(QString(ch));
        if (single != "?" && windows1252::decode(single) == QString(ch)) {
            const auto b = static_cast<unsigned char>(single.at(0));
            out.append("\\'");
            out.append(hex[b >> 4]);
            out.append(hex[b & 15]);
            continue;
        }
        out.append("\\u");
        out.append(QByteArray::number(int(int16_t(u))));
        out.append('?');
    }
}

QByteArray escaped(QStringView text)
{
    QByteArray out;
    appendEscaped(out, text);
    return out;
}

// The text a list puts before or after its numbers, as it reads back from a list table:
// no line breaks or control characters (the first characters below 9 would stand for
// numbers there), and short enough for the level text. Written in this form everywhere, so
// that the document read back writes the same again.
QString listAffix(const QString &text)
{
    // Capping each affix at 30 characters keeps the level text length prefix + 1 + suffix at 61 or
    // less, so it fits the single hex byte that listLevel writes.
    constexpr qsizetype MaxLength = 30;
    QString out;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // Tab is kept. For example, "(\n" becomes "(".
        if ((u < 0x20 && u != u'\t') || u == 0x2028 || u == 0x2029)
            continue;
        out.append(ch);
        if (out.size() == MaxLength)
            break;
    }
    return out;
}

// Greedy subtraction, largest value first. For example, 1994 goes m, cm, xc, iv to give "mcmxciv".
// Zero or a negative n gives an empty string, which is why itemNumberText checks the range.
QString romanNumber(int n, bool upper)
{
    static const std::pair<int, const char *> parts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString out;
    for (const auto &[value, letters] : parts) {
        for (; n >= value; n -= value)
            out += QLatin1String(letters);
    }
    return upper ? out.toUpper() : out;
}

// The number of a list item as older readers show it in front of the paragraph.
QString itemNumberText(QTextListFormat::Style style, int n)
{
    switch (style) {
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha: {
        const char16_t base = style == QTextListFormat::ListUpperAlpha ? u'A' : u'a';
        QString out;
        // Letter numbering with no zero digit: 1 gives a, 26 gives z, 27 gives aa. For 28, c
        // becomes 27, 27 % 26 = 1 gives 'b', c becomes 1, then 0 gives 'a', so the result is "ab".
        // A value of n ≤ 0 gives an empty string.
        for (int c = n; c > 0; c /= 26) {
            --c;
            out.prepend(QChar(char16_t(base + c % 26)));
        }
        return out;
    }
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        // Roman numerals are used only for 1..4999. Anything else is written as a decimal number.
        if (n > 0 && n < 5000)
            return romanNumber(n, style == QTextListFormat::ListUpperRoman);
        return QString::number(n);
    default:
        return QString::number(n);
    }
}

// The number format of a list table level (\levelnfc).
int levelNumberFormat(QTextListFormat::Style style)
{
    // These values are the reverse of styleOfNfc in the reader, so a style that is written and
    // read back stays the same. Decimal and the bullet styles give 0.
    switch (style) {
    case QTextListFormat::ListUpperRoman:
        return 1;
    case QTextListFormat::ListLowerRoman:
        return 2;
    case QTextListFormat::ListUpperAlpha:
        return 3;
    case QTextListFormat::ListLowerAlpha:
        return 4;
    default:
        return 0;
    }
}

// Two hex digits padded with a zero. For example, 5 gives \'05 and 26 gives \'1a.
QByteArray hexByte(int value)
{
    return "\\'" + QByteArray::number(value, 16).rightJustified(2, '0');
}

// A font name as the font table can hold it: a ";" would end it, control characters are
// no part of it.
QString fontName(QString family)
{
    // Removes every control character and ';' anywhere in the name, then trims the edges.
    family.removeIf([](QChar c) { return c.unicode() < 0x20 || c == QLatin1Char(';'); });
    return family.trimmed();
}

// The character properties a run can carry in RTF. Equal looks share one run group in
// blockContent. font and the color fields index the tables that Writer builds; color and
// background use 0 for no entry.
struct CharLook
{
    int font = 0;
    int halfPoints = 24;
    int color = 0;
    int background = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // 1 is superscript, -1 is subscript and 0 is neither, as set in lookOf and written in openRun.
    int vertical = 0;

    bool operator==(const CharLook &) const = default;
};

class Writer
{
public:
    // The default font is registered first, so it becomes \f0, which matches the \deff0 in the
    // header.
    explicit Writer(const QTextDocument &document) : m_document(document)
    {
        const QFont font = document.defaultFont();
        m_defaultFamily = fontName(font.family());
        // pointSizeF is not positive for a font sized in pixels. The size then falls back to 12
        // points.
        m_defaultSize = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
        fontIndex(m_defaultFamily, 0);
    }

    // The body is written first, because fonts, colors and lists are collected while it is
    // written. Only then are the header tables built around it.
    QByteArray run()
    {
        QTextBlockFormat previousFormat;
        const QTextList *previousList = nullptr;
        bool first = true;
        // Each block becomes one RTF paragraph. \par goes only between blocks, so the last block
        // is not followed by an empty paragraph when the file is read back.
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();
            const QTextList *list = block.textList();
            // Properties carry on from paragraph to paragraph until \pard: a paragraph like
            // the one before (the next item of the same list) states nothing again.
            const bool same = !first && format == previousFormat && list == previousList;
            if (!same) {
                m_body.append("\\pard");
                paragraphProperties(format, list, block);
            }
            // The \pntext number is written for every item, even when the paragraph properties
            // were skipped as repeated.
            if (list)
                listText(block, list);
            blockContent(block);
            if (block.next().isValid())
                m_body.append("\\par\r\n");
            previousFormat = format;
            previousList = list;
            first = false;
        }
        // Before the font table is written: a list's bullet may add its font.
        QByteArray lists;
        listTables(lists);
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
        // A font's position in m_fonts is its \f number. Names are escaped like text, so non-ASCII
        // names stay ASCII.
        for (int i = 0; i < m_fonts.size(); ++i) {
            out.append("{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" +
                       QByteArray::number(m_fontCharsets[i]) + ' ');
            appendEscaped(out, m_fonts[i]);
            out.append(";}");
        }
        out.append("}\r\n");
        if (!m_colors.isEmpty()) {
            // The leading ";" is an empty entry 0, which is why colorIndex numbers colors from 1.
            out.append("{\\colortbl ;");
            for (const QColor &c : std::as_const(m_colors))
                out.append("\\red" + QByteArray::number(c.red()) + "\\green" +
                           QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) +
                           ';');
            out.append("}\r\n");
        }
        out.append(lists);
        out.append("{\\*\\generator DORVA5;}\\viewkind4\r\n");
        out.append(m_body);
        out.append("}\r\n");
        return out;
    }

private:
    // Finds the font by exact family name. The charset is stored only when the family is first
    // added. A later call with another charset reuses the first entry.
    int fontIndex(const QString &family, int charset = 0)
    {
        const qsizetype at = m_fonts.indexOf(family);
        if (at >= 0)
            return int(at);
        m_fonts.append(family);
        m_fontCharsets.append(charset);
        return int(m_fonts.size()) - 1;
    }

    int colorIndex(const QColor &color)
    {
        // Colors are converted to RGB before comparing, so a color given in another color spec
        // matches its RGB equal. The returned value is the color's position plus one.
        const QColor rgb = color.toRgb();
        for (qsizetype i = 0; i < m_colors.size(); ++i) {
            if (m_colors[i].rgb() == rgb.rgb())
                return int(i) + 1;
        }
        m_colors.append(rgb);
        return int(m_colors.size());
    }

    void paragraphProperties(const QTextBlockFormat &format, const QTextList *list,
                             const QTextBlock &block)
    {
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        // Center wins over right, and right wins over justify. Left alignment writes nothing,
        // since that is the state after \pard.
        if (align & Qt::AlignHCenter)
            m_body.append("\\qc");
        else if (align & Qt::AlignRight)
            m_body.append("\\qr");
        else if (align & Qt::AlignJustify)
            m_body.append("\\qj");
        if (list) {
            const QTextListFormat lf = list->format();
            // The list's indent is clamped to 1..9 and used as its level. \ilvl below is
            // zero-based, and the left indent is 720 twips per level with a 360-twip hanging first
            // line. For example, level 2 gives \ilvl1\fi-360\li1440.
            const int level = std::clamp(lf.indent(), 1, 9);
            const bool bullet = isBullet(lf.style());
            int font = 0;
            QByteArray symbol;
            if (bullet)
                bulletOf(lf.style(), &font, &symbol);
            m_body.append("{\\*\\pn");
            if (bullet) {
                m_body.append("\\pnlvlblt\\pnf" + QByteArray::number(font) +
                              "\\pnindent0{\\pntxtb " + symbol + "}}");
            } else {
                // itemNumber is zero-based, so the first item writes \pnstart1.
                m_body.append("\\pnlvlbody\\pnf0\\pnindent0\\pnstart" +
                              QByteArray::number(list->itemNumber(block) + 1) +
                              numberingWord(lf.style()));
                const QString prefix = listAffix(lf.numberPrefix());
                if (!prefix.isEmpty())
                    m_body.append("{\\pntxtb " + escaped(prefix) + '}');
                const QString suffix = numberSuffix(lf);
                if (!suffix.isEmpty())
                    m_body.append("{\\pntxta " + escaped(suffix) + '}');
                m_body.append('}');
            }
            // The list itself, so that a list read back is this one: its items stay one
            // list across other paragraphs, and two lists stay two however alike.
            m_body.append("\\ls" + QByteArray::number(listNumber(list)));
            if (level > 1)
                m_body.append("\\ilvl" + QByteArray::number(level - 1));
            m_body.append("\\fi-360\\li" + QByteArray::number(720 * level));
        } else {
            // The left indent is the left margin plus the indent steps. For example, margin 10,
            // indent 2 and indentWidth 40 give 90 px, which is 1350 twips.
            const double left = format.leftMargin() + format.indent() * m_document.indentWidth();
            if (twips(left) != 0)
                m_body.append("\\li" + QByteArray::number(twips(left)));
            if (twips(format.textIndent()) != 0)
                m_body.append("\\fi" + QByteArray::number(twips(format.textIndent())));
        }
        // The right indent is written whenever it is not zero, even when negative. Spacing before
        // and after is written only when positive.
        if (twips(format.rightMargin()) != 0)
            m_body.append("\\ri" + QByteArray::number(twips(format.rightMargin())));
        if (twips(format.topMargin()) > 0)
            m_body.append("\\sb" + QByteArray::number(twips(format.topMargin())));
        if (twips(format.bottomMargin()) > 0)
            m_body.append("\\sa" + QByteArray::number(twips(format.bottomMargin())));
    }

    // Picks the font and bullet symbol for a bullet style. The font is added to the font table on
    // first use. Circle uses "o" in Courier New; Square, and every other style, use a byte escape
    // in a symbol font with charset 2.
    void bulletOf(QTextListFormat::Style style, int *font, QByteArray *symbol)
    {
        switch (style) {
        case QTextListFormat::ListCircle:
            *font = fontIndex(QStringLiteral("Courier New"));
            *symbol = "o";
            break;
        case QTextListFormat::ListSquare:
            *font = fontIndex(QStringLiteral("Wingdings"), 2);
            *symbol = "\\'a7";
            break;
        default:
            *font = fontIndex(QStringLiteral("Symbol"), 2);
            *symbol = "\\'b7";
            break;
        }
    }

    static QString numberSuffix(const QTextListFormat &format)
    {
        // A list with no suffix property gets "." after its numbers. A suffix that was set but is
        // empty stays empty.
        return listAffix(format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix()
                                                                           : QStringLiteral("."));
    }

    // Numbers lists from 1 in the order they are first met, keyed by pointer. A list keeps its
    // number even when paragraphs that are not in it come in between.
    int listNumber(const QTextList *list)
    {
        const auto known = m_listNumbers.constFind(list);
        if (known != m_listNumbers.constEnd())
            return *known;
        m_lists.append(list);
        m_listNumbers.insert(list, int(m_lists.size()));
        return int(m_lists.size());
    }

    // One list table entry for each list, numbered as the paragraphs name them (\lsN),
    // with its levels up to its own; readers that know no list table keep to \pn.
    void listTables(QByteArray &out)
    {
        if (m_lists.isEmpty())
            return;
        out.append("{\\*\\listtable");
        for (qsizetype i = 0; i < m_lists.size(); ++i) {
            const QTextListFormat lf = m_lists[i]->format();
            const int levels = std::clamp(lf.indent(), 1, 9);
            // List i gets both \listid and \ls equal to i + 1. The override below has
            // \listoverridecount0, so it adds nothing beyond linking the two.
            out.append("\r\n{\\list\\listtemplateid" + QByteArray::number(i + 1));
            for (int level = 0; level < levels; ++level) {
                out.append("{\\listlevel");
                listLevel(out, lf, level);
                // Each level is indented 720 twips per level, with the same hanging first line as
                // the paragraphs.
                out.append("\\fi-360\\li" + QByteArray::number(720 * (level + 1)) + '}');
            }
            out.append("\\listid" + QByteArray::number(i + 1) + '}');
        }
        out.append("}\r\n{\\*\\listoverridetable");
        for (qsizetype i = 0; i < m_lists.size(); ++i)
            out.append("{\\listoverride\\listid" + QByteArray::number(i + 1) +
                       "\\listoverridecount0\\ls" + QByteArray::number(i + 1) + '}');
        out.append("}\r\n");
    }

    // A level's numbering: the level text is its length, then the text with the level's
    // number standing as a character of that level's index, then ";".
    void listLevel(QByteArray &out, const QTextListFormat &lf, int level)
    {
        if (isBullet(lf.style())) {
            int font = 0;
            QByteArray symbol;
            bulletOf(lf.style(), &font, &symbol);
            // A bullet level's text has length 1, and that one character is the symbol. The
            // level's \f selects the bullet's font.
            out.append("\\levelnfc23\\leveljc0\\levelfollow0\\levelstartat1{\\leveltext" +
                       hexByte(1) + symbol + ";}{\\levelnumbers;}\\f" + QByteArray::number(font));
            return;
        }
        const QString prefix = listAffix(lf.numberPrefix());
        const QString suffix = numberSuffix(lf);
        // For example, prefix "(", suffix ")" and level 0 give \leveltext\'03(\'00); and
        // \levelnumbers\'02;. The \levelnumbers value is the 1-based position of the placeholder.
        out.append("\\levelnfc" + QByteArray::number(levelNumberFormat(lf.style())) +
                   "\\leveljc0\\levelfollow0\\levelstartat1{\\leveltext" +
                   hexByte(int(prefix.size() + 1 + suffix.size())) + escaped(prefix) +
                   hexByte(level) + escaped(suffix) + ";}{\\levelnumbers" +
                   hexByte(int(prefix.size()) + 1) + ";}");
    }

    // The number or bullet of a list item as older readers show it.
    void listText(const QTextBlock &block, const QTextList *list)
    {
        const QTextListFormat lf = list->format();
        if (isBullet(lf.style())) {
            int font = 0;
            QByteArray symbol;
            bulletOf(lf.style(), &font, &symbol);
            m_body.append("{\\pntext\\f" + QByteArray::number(font) + ' ' + symbol + "\\tab}");
        } else {
            // The item's number as plain text. For example, the third item of a ListLowerAlpha
            // list with suffix "." gives "c.", followed by a tab.
            const QString number = itemNumberText(lf.style(), list->itemNumber(block) + 1);
            m_body.append("{\\pntext\\f0 " +
                          escaped(listAffix(lf.numberPrefix()) + number + numberSuffix(lf)) +
                          "\\tab}");
        }
    }

    CharLook lookOf(const QTextCharFormat &f)
    {
        CharLook look;
        QString family;
        // The family list is tried first, then the single family. An empty result means the
        // default font \f0.
        const QVariant families = f.property(QTextFormat::FontFamilies);
        if (families.isValid() && !families.toStringList().isEmpty())
            family = families.toStringList().first();
        if (family.isEmpty())
            family = f.stringProperty(QTextFormat::FontFamily);
        family = fontName(family);
        look.font = family.isEmpty() ? 0 : fontIndex(family);
        double points = m_defaultSize;
        // Pixel sizes become points at 0.75 points per pixel. The size is stored in half points,
        // so 16 px gives 12 pt, which gives \fs24.
        if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
            points = f.fontPointSize();
        else if (f.hasProperty(QTextFormat::FontPixelSize) &&
                 f.intProperty(QTextFormat::FontPixelSize) > 0)
            points = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
        look.halfPoints = std::clamp(int(std::lround(points * 2)), 2, 3276);
        // A color is looked up, or added to the table, only when the format sets a brush.
        // Otherwise 0 leaves the reader's default.
        if (f.foreground().style() != Qt::NoBrush)
            look.color = colorIndex(f.foreground().color());
        if (f.background().style() != Qt::NoBrush)
            look.background = colorIndex(f.background().color());
        // Any weight from DemiBold up is written as bold.
        look.bold = f.fontWeight() >= QFont::DemiBold;
        look.italic = f.fontItalic();
        look.underline = f.fontUnderline();
        look.strike = f.fontStrikeOut();
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            look.vertical = 1;
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            look.vertical = -1;
        return look;
    }

    void openRun(const CharLook &look)
    {
        // Font and size are always written, so each run group states its look fully on its own.
        m_body.append("{\\f" + QByteArray::number(look.font) + "\\fs" +
                      QByteArray::number(look.halfPoints));
        if (look.color > 0)
            m_body.append("\\cf" + QByteArray::number(look.color));
        if (look.background > 0)
            m_body.append("\\highlight" + QByteArray::number(look.background));
        if (look.bold)
            m_body.append("\\b");
        if (look.italic)
            m_body.append("\\i");
        if (look.underline)
            m_body.append("\\ul");
        if (look.strike)
            m_body.append("\\strike");
        if (look.vertical > 0)
            m_body.append("\\super");
        else if (look.vertical < 0)
            m_body.append("\\sub");
        // The space ends the last control word, so text that starts with a letter or digit is not
        // read as part of it.
        m_body.append(' ');
    }

    void blockContent(const QTextBlock &block)
    {
        QString openLink;
        std::optional<CharLook> openLook; // of the run being written
        const auto closeRun = [&] {
            if (openLook)
                m_body.append('}');
            openLook.reset();
        };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat f = fragment.charFormat();
            const bool isPicture = f.isImageFormat();
            QByteArray content;
            // Each character in an image fragment stands for one image, so the picture is repeated
            // fragment.length() times.
            if (isPicture) {
                const QByteArray one = picture(f.toImageFormat());
                for (qsizetype i = 0; i < fragment.length(); ++i)
                    content.append(one);
            } else {
                content = escaped(fragment.text());
            }
            // What reads back as nothing is not written: no run, link or font of its own.
            if (content.isEmpty())
                continue;
            const QString href = f.isAnchor() ? f.anchorHref() : QString();
            if (href != openLink) {
                // The run's group is nested inside \fldrslt, so it must close before "}}}" closes
                // the result and field groups.
                closeRun();
                if (!openLink.isEmpty())
                    m_body.append("}}}");
                if (!href.isEmpty()) {
                    // Backslash and quote are escaped for the field instruction, and escaped()
                    // then escapes backslashes again for RTF. For example, a"b becomes a\"b, which
                    // is written as a\\"b. hyperlinkAddress undoes the quote escape when it reads
                    // the link back.
                    QString quoted = href;
                    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
                    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
                    m_body.append("{\\field{\\*\\fldinst{HYPERLINK \"" + escaped(quoted) +
                                  "\"}}{\\fldrslt{");
                }
                openLink = href;
            }
            if (isPicture) {
                // A picture sits outside any run group but inside an open link.
                closeRun();
                m_body.append(content);
                continue;
            }
            // Text that looks the same in RTF is one run, as it reads back: formats that
            // differ only in what RTF does not hold would otherwise split it.
            const CharLook look = lookOf(f);
            // When no run is open, the empty optional differs from every look, so the first text
            // fragment always opens a run.
            if (openLook != look) {
                closeRun();
                openRun(look);
                openLook = look;
            }
            m_body.append(content);
        }
        closeRun();
        if (!openLink.isEmpty())
            m_body.append("}}}");
    }

    // The picture's file bytes: those it was read with, else its image as PNG.
    QByteArray pictureBytes(const QTextImageFormat &image) const
    {
        const QByteArray kept = image.property(RtfPictureBytesProperty).toByteArray();
        // Bytes kept from reading are used only when they start with a PNG or JPEG file signature,
        // since only those two can be written as a picture.
        if (kept.startsWith("\x89PNG") || kept.startsWith("\xFF\xD8\xFF"))
            return kept;
        const QVariant resource =
            m_document.resource(QTextDocument::ImageResource, QUrl(image.name()));
        QImage picture;
        if (resource.userType() == QMetaType::QByteArray) {
            const QByteArray bytes = resource.toByteArray();
            if (bytes.startsWith("\x89PNG") || bytes.startsWith("\xFF\xD8\xFF"))
                return bytes;
            picture.loadFromData(bytes);
        } else if (resource.userType() == QMetaType::QImage) {
            picture = resource.value<QImage>();
        } else if (resource.userType() == QMetaType::QPixmap) {
            picture = resource.value<QPixmap>().toImage();
        }
        // A resource that is missing or cannot be decoded gives no bytes, and picture() then
        // writes nothing.
        if (picture.isNull())
            return QByteArray();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return png;
    }

    // A picture as RTF; empty when it has no bytes to write.
    QByteArray picture(const QTextImageFormat &image) const
    {
        const QByteArray bytes = pictureBytes(image);
        if (bytes.isEmpty())
            return QByteArray();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // The reader gives an invalid size when it cannot read the image's size. The max(0, ...)
        // below then writes 0 for \picw and \pich.
        const QSize pixels = QImageReader(&buffer).size();
        // The displayed size falls back to the pixel size when the format sets none.
        const double width = image.width() > 0 ? image.width() : pixels.width();
        const double height = image.height() > 0 ? image.height() : pixels.height();
        // pictureBytes returns PNG or JPEG bytes or nothing, so any non-PNG data here is JPEG.
        QByteArray out = bytes.startsWith("\x89PNG") ? "{\\pict\\pngblip" : "{\\pict\\jpegblip";
        out.append("\\picw" + QByteArray::number(std::max(0, pixels.width())) + "\\pich" +
                   QByteArray::number(std::max(0, pixels.height())) + "\\picwgoal" +
                   QByteArray::number(twips(width)) + "\\pichgoal" +
                   QByteArray::number(twips(height)) + "\r\n");
        const QByteArray hex = bytes.toHex();
        // The hex is split into lines of 128 digits, which is 64 bytes, each ended with CRLF.
        for (qsizetype at = 0; at < hex.size(); at += 128) {
            out.append(hex.constData() + at, std::min<qsizetype>(128, hex.size() - at));
            out.append("\r\n");
        }
        out.append('}');
        return out;
    }

    const QTextDocument &m_document;
    QString m_defaultFamily;
    double m_defaultSize = 12;
    QStringList m_fonts;
    QList<int> m_fontCharsets;
    QList<QColor> m_colors;
    QList<const QTextList *> m_lists; // in the order the paragraphs first name them
    QHash<const QTextList *, int> m_listNumbers;
    QByteArray m_body;
};

} // namespace rtfwriter_detail

// The Writer is built for a single document and run() is called once on it.
QByteArray DocumentToRtf(const QTextDocument &document)
{
    return rtfwriter_detail::Writer(document).run();
}

QString DocumentToNote(const QTextDocument &document)
{
    if (document.isEmpty())
        return QString();
    // Non-ASCII text is written as escapes, so reading the bytes as Latin-1 maps each byte to one
    // character.
    return QString::fromLatin1(DocumentToRtf(document));
}
