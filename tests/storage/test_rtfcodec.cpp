// The rich-text codec of notes: RTF into a QTextDocument and back.
#include "base/windows1252.h"
#include "storage/rtfdocument.h"
#include "storage/rtfreader.h"
#include "storage/rtftext.h"
#include "testsupport.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The document's text as stored: paragraphs joined by "\n", line breaks as U+2028 and
// pictures as U+FFFC.
QString rawText(const QTextDocument &doc)
{
    // A QTextDocument always has at least one block, so an empty document yields an empty string,
    // and each trailing empty paragraph adds one more "\n".
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks.append(b.text());
    return blocks.join(QLatin1Char('\n'));
}

// The format of the first piece of text that holds `text`.
QTextCharFormat formatOf(const QTextDocument &doc, const QString &text)
{
    // Returns the first fragment whose text contains `text`, so a short key such as "it" must not
    // occur in an earlier fragment. With no match the test fails but carries on with a default
    // format.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
        }
    }
    ADD_FAILURE() << "no text " << text.toStdString();
    return QTextCharFormat();
}

QTextBlock blockAt(const QTextDocument &doc, int n)
{
    return doc.findBlockByNumber(n);
}

QString familyOf(const QTextCharFormat &f)
{
    // Reads the FontFamilies property and takes its first entry; a format with no family set gives
    // an empty string.
    const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
    return families.isEmpty() ? QString() : families.first();
}

QList<QTextImageFormat> imagesOf(const QTextDocument &doc)
{
    // Image fragments are collected in document order, so index 0 is the first picture in the
    // text.
    QList<QTextImageFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                out.append(it.fragment().charFormat().toImageFormat());
        }
    }
    return out;
}

QByteArray imageFile(int w, int h, const char *format)
{
    // A gradient whose red and green depend on position (x = 3 of w = 6 gives red 765 / 6 = 127),
    // so the encoded file is not one flat colour.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The result is the file bytes in the given format; tests compare these bytes with what the
    // codec keeps, not decoded pixels.
    image.save(&buffer, format);
    return bytes;
}

QByteArray readFixture(const QString &name)
{
    // A missing fixture is reported, but the test goes on with whatever readAll returns from the
    // unopened file.
    QFile f(testsupport::testDataDir() + QStringLiteral("/notes/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

bool isPlainAscii(const QByteArray &bytes)
{
    // Passes only when every byte is below 0x80; the writer must escape everything else.
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Reads, writes, reads the written text again and writes once more: the text must be
// the expected one both times and the second writing the same as the first.
void expectStableRoundTrip(const QByteArray &rtf, const QString &expected,
                           const std::function<void(const QTextDocument &)> &check)
{
    // First pass: arbitrary RTF, or plain text, read into a document.
    QTextDocument first;
    RtfToDocument(rtf, first);
    EXPECT_EQ(rawText(first), expected) << rtf.toStdString();
    if (check)
        check(first);
    // The second pass starts from the codec's own output, which must be ASCII only.
    const QByteArray written = DocumentToRtf(first);
    EXPECT_TRUE(isPlainAscii(written));
    QTextDocument second;
    RtfToDocument(written, second);
    EXPECT_EQ(rawText(second), expected) << written.toStdString();
    if (check)
        check(second);
    // This is the fixed point: once written, reading and writing again must give the same bytes,
    // even where the first writing differs from the input.
    EXPECT_EQ(DocumentToRtf(second), written) << rtf.toStdString();
}

// U+FFFC stands in block text wherever a picture sits, so expected texts use Pic for each image.
const QString Pic(QChar(0xFFFC));

} // namespace

TEST(RtfCodec, SnippetsReadAndWrittenBack)
{
    // The PNG is 6 by 4 pixels and the JPEG 8 by 8. The PNG is shown at its goal size and the JPEG
    // at half its pixels.
    const QByteArray png = imageFile(6, 4, "PNG");
    const QByteArray jpeg = imageFile(8, 8, "JPEG");
    struct Case
    {
        const char *name;
        QByteArray rtf;
        QString text;
        std::function<void(const QTextDocument &)> check;
    };
    const Case cases[] = {
        {"escapes", "{\\rtf1 a\\{b\\}c\\\\ \\'e9\\'80\\~x\\-y\\_z\\emdash\\lquote q\\rquote}",
         QStringLiteral("a{b}c\\ é€\u00A0x\u00ADy\u2011z\u2014\u2018q\u2019"), nullptr},
        {"unicode with fallback",
         "{\\rtf1\\uc1 Euro \\u8364? Omega \\u937\\'3f.{\\uc2 x\\u945\\'3f\\'3fy}\\u-3913?}",
         QStringLiteral("Euro € Omega Ω.xαy") + QChar(char16_t(0xF0B7)), nullptr},
        {"no fallback and a group ends the skip", "{\\rtf1\\uc0 \\u937 a\\uc1\\u937{b}}",
         QStringLiteral("ΩaΩb"), nullptr},
        {"beyond Windows-1252 and a surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?\\u1046?}",
         QStringLiteral("\U0001F600Ж"), nullptr},
        {"code page of the document and of a font",
         "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Arial CE;}}"
         "\\'c0\\'c1 {\\f1\\'b9}}",
         QStringLiteral("АБ ą"), nullptr},
        {"nested groups", "{\\rtf1{\\b bold{\\i both}}{\\i it}plain}",
         QStringLiteral("boldbothitplain"),
         [](const QTextDocument &d) {
             // \b set in the outer group carries into the nested {\i both}. The sibling {\i it}
             // starts again from the unbolded top level, and "plain" follows after that group has
             // closed.
             EXPECT_EQ(formatOf(d, "bold").fontWeight(), QFont::Bold);
             EXPECT_FALSE(formatOf(d, "bold").fontItalic());
             EXPECT_EQ(formatOf(d, "both").fontWeight(), QFont::Bold);
             EXPECT_TRUE(formatOf(d, "both").fontItalic());
             // Only "not bold" is asserted, so both an unset weight and a normal one pass.
             EXPECT_NE(formatOf(d, "it").fontWeight(), QFont::Bold);
             EXPECT_TRUE(formatOf(d, "it").fontItalic());
             EXPECT_FALSE(formatOf(d, "plain").fontItalic());
         }},
        {"fonts, sizes, colours and \\plain",
         "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern\\fcharset0 Courier New;}}"
         "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
         "\\f1\\fs30\\cf1\\highlight2\\ul\\strike red\\plain\\super plain}",
         QStringLiteral("redplain"),
         [](const QTextDocument &d) {
             // \fs counts half points, so \fs30 is 15 pt. \cf1 and \highlight2 index the colour
             // table, whose empty first entry makes index 1 red and index 2 blue.
             const QTextCharFormat red = formatOf(d, "red");
             EXPECT_EQ(familyOf(red), QStringLiteral("Courier New"));
             EXPECT_DOUBLE_EQ(red.fontPointSize(), 15);
             EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));
             EXPECT_EQ(red.background().color(), QColor(0, 0, 255));
             EXPECT_TRUE(red.fontUnderline());
             EXPECT_TRUE(red.fontStrikeOut());
             // \plain resets character properties to font 0, 12 pt, no foreground brush and no
             // underline; \super comes after it and still applies.
             const QTextCharFormat plain = formatOf(d, "plain");
             EXPECT_EQ(familyOf(plain), QStringLiteral("Arial")); // \deff0
             EXPECT_DOUBLE_EQ(plain.fontPointSize(), 12);
             EXPECT_EQ(plain.foreground().style(), Qt::NoBrush);
             EXPECT_FALSE(plain.fontUnderline());
             EXPECT_EQ(plain.verticalAlignment(), QTextCharFormat::AlignSuperScript);
         }},
        {"paragraphs, alignment and indents",
         "{\\rtf1\\pard\\qc centre\\par\\pard\\qr\\li1440\\fi-720\\sa300 right\\par "
         "line\\line break\\par\\pard\\qj just\\sect page}",
         QStringLiteral("centre\nright\nline\u2028break\njust\npage"),
         [](const QTextDocument &d) {
             EXPECT_EQ(blockAt(d, 0).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                       Qt::AlignHCenter);
             // Indents are in twips and come out divided by 15: \li1440 gives 96, \fi-720 gives
             // -48 and \sa300 gives 20.
             const QTextBlockFormat right = blockAt(d, 1).blockFormat();
             EXPECT_EQ(right.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
             EXPECT_DOUBLE_EQ(right.leftMargin(), 96);
             EXPECT_DOUBLE_EQ(right.textIndent(), -48);
             EXPECT_DOUBLE_EQ(right.bottomMargin(), 20);
             // Properties hold until \pard.
             EXPECT_EQ(blockAt(d, 2).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                       Qt::AlignRight);
             // \sect ends a paragraph as \par does, so "just" and "page" are two blocks with the
             // same justified alignment.
             EXPECT_EQ(blockAt(d, 3).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                       Qt::AlignJustify);
             // The last paragraph keeps its properties though the document ends with it.
             EXPECT_EQ(blockAt(d, 4).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                       Qt::AlignJustify);
         }},
        {"formats that run on across paragraph ends, and empty paragraphs",
         "{\\rtf1\\pard one {\\b two}\\par three\\par\\par\\pard\\qc four\\par five "
         "{\\i six\\par seven}\\par\\pard eight\\par\\par}",
         QStringLiteral("one two\nthree\n\nfour\nfive six\nseven\neight\n\n"),
         [](const QTextDocument &d) {
             // \qc set on the fourth paragraph holds through "five six" and "seven" until the
             // \pard before "eight". The two trailing \par give the last two empty blocks, nine
             // blocks in all.
             const bool centred[] = {false, false, false, true, true, true, false, false, false};
             ASSERT_EQ(d.blockCount(), int(std::size(centred)));
             for (int b = 0; b < d.blockCount(); ++b)
                 EXPECT_EQ((blockAt(d, b).blockFormat().alignment() & Qt::AlignHorizontal_Mask) ==
                               Qt::AlignHCenter,
                           centred[b])
                     << "block " << b;
             EXPECT_EQ(formatOf(d, "two").fontWeight(), QFont::Bold);
             EXPECT_NE(formatOf(d, "three").fontWeight(), QFont::Bold);
             EXPECT_FALSE(formatOf(d, "five").fontItalic());
             // Italic opened in a group before \par carries into the next paragraph until the
             // group closes after "seven".
             EXPECT_TRUE(formatOf(d, "six").fontItalic());
             EXPECT_TRUE(formatOf(d, "seven").fontItalic());
             EXPECT_FALSE(formatOf(d, "eight").fontItalic());
         }},
        {"bullets as a rich edit control writes them",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
         "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
         "\\fi-720\\li720 one\\par{\\pntext\\f1\\'B7\\tab}two\\par\\pard after\\par}",
         QStringLiteral("one\ntwo\nafter\n"),
         [](const QTextDocument &d) {
             // \pntext is the drawn marker and is dropped from the text; \pnlvlblt in the \*\pn
             // group is what makes a disc list.
             QTextList *list = blockAt(d, 0).textList();
             ASSERT_NE(list, nullptr);
             EXPECT_EQ(list->format().style(), QTextListFormat::ListDisc);
             // The second paragraph has only a \pntext group and no \pard before it, so it stays
             // in the same list. The \pard before "after" ends the list.
             EXPECT_EQ(blockAt(d, 1).textList(), list);
             EXPECT_EQ(blockAt(d, 2).textList(), nullptr);
         }},
        {"numbering as a rich edit control writes it",
         "{\\rtf1\\pard{\\pntext 1)\\tab}{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart1\\pnlcltr"
         "{\\pntxta )}}\\fi-360\\li720 first\\par{\\pntext 2)\\tab}second}",
         QStringLiteral("first\nsecond"),
         [](const QTextDocument &d) {
             QTextList *list = blockAt(d, 0).textList();
             ASSERT_NE(list, nullptr);
             // \pnlcltr means lower-case letters and \pntxta the text after the number, so the
             // second item reads "b)".
             EXPECT_EQ(list->format().style(), QTextListFormat::ListLowerAlpha);
             EXPECT_EQ(list->itemText(blockAt(d, 1)), QStringLiteral("b)"));
         }},
        {"hyperlinks",
         "{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a?b=1\" \\\\o "
         "\"tip\"}}{\\fldrslt{\\ul\\cf1 the site}}} and {\\field{\\*\\fldinst HYPERLINK \\\\l "
         "\"part2\"}{\\fldrslt here}}{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}",
         QStringLiteral("see the site and here7"),
         [](const QTextDocument &d) {
             // Only the \fldrslt text is shown and carries the link; the \o tool tip is not part
             // of the href.
             EXPECT_TRUE(formatOf(d, "the site").isAnchor());
             EXPECT_EQ(formatOf(d, "the site").anchorHref(),
                       QStringLiteral("https://example.org/a?b=1"));
             // A HYPERLINK with \l names a place in the document and is read as a fragment link
             // with a leading #.
             EXPECT_EQ(formatOf(d, "here").anchorHref(), QStringLiteral("#part2"));
             EXPECT_FALSE(formatOf(d, "see").isAnchor());
             // A field other than HYPERLINK, such as PAGE, keeps its result text and gets no
             // anchor.
             EXPECT_FALSE(formatOf(d, "7").isAnchor());
         }},
        {"pictures",
         "{\\rtf1 a{\\pict\\pngblip\\picwgoal1500\\pichgoal600 " + png.toHex() +
             "}b{\\*\\shppict{\\pict\\jpegblip\\picscalex50\\picscaley50\\bin" +
             QByteArray::number(jpeg.size()) + " " + jpeg +
             "}}{\\nonshppict{\\pict\\wmetafile8 0102}}c{\\pict\\wmetafile8 0102}d}",
         QStringLiteral("a") + Pic + QStringLiteral("b") + Pic + QStringLiteral("cd"),
         [&](const QTextDocument &d) {
             // The \nonshppict twin and the bare metafile give no image, leaving two. The \bin
             // bytes are read raw, their count taken from the \bin parameter.
             const QList<QTextImageFormat> images = imagesOf(d);
             ASSERT_EQ(images.size(), 2);
             // \picwgoal and \pichgoal are in twips: 1500 / 15 = 100 and 600 / 15 = 40.
             EXPECT_DOUBLE_EQ(images[0].width(), 100);
             EXPECT_DOUBLE_EQ(images[0].height(), 40);
             // RtfPictureBytesProperty holds the picture's file bytes exactly as decoded from the
             // hex.
             EXPECT_EQ(images[0].property(RtfPictureBytesProperty).toByteArray(), png);
             EXPECT_DOUBLE_EQ(images[1].width(), 4); // its own 8 pixels at 50 %
             EXPECT_EQ(images[1].property(RtfPictureBytesProperty).toByteArray(), jpeg);
             // The picture is also registered as an image resource under the format's name, so the
             // document can draw it.
             const QVariant shown =
                 d.resource(QTextDocument::ImageResource, QUrl(images[1].name()));
             EXPECT_FALSE(QImage::fromData(shown.toByteArray()).isNull());
         }},
        {"tables, hidden text and unknown destinations",
         "{\\rtf1{\\*\\unknowndest secret}{\\info{\\title T}}\\trowd\\cellx100 a\\cell "
         "b\\cell\\row{\\v hidden}shown{\\*\\bkmkstart m}}",
         QStringLiteral("a\tb\t\nshown"), nullptr},
        {"plain text is kept as it is", "first line\r\nsecond {line}\rthird",
         QStringLiteral("first line\nsecond {line}\nthird"), nullptr},
        {"control characters are no text",
         QByteArray("{\\rtf1\\uc0 a\\'01b\x07\\u0 c\\u8233 d\\u65532 e\\u64976 f}"),
         QStringLiteral("abc\u2028def"), nullptr},
        {"plain text with control characters", QByteArray("a\0b\tc\x1b", 6),
         QStringLiteral("ab\tc"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectStableRoundTrip(c.rtf, c.text, c.check);
    }
}

TEST(RtfCodec, RealWordProcessorFile)
{
    // A fixture written by a word processor, with a style sheet, lists, a link and a picture with
    // a metafile twin.
    const QByteArray rtf = readFixture(QStringLiteral("libreoffice.rtf"));
    const QString text =
        QStringLiteral("Plain first paragraph with bold, italic, underlined and red text.\n"
                       "Centred: Grünholz – 5 € – Ω\nFirst bullet\nSecond bullet\nFirst "
                       "number\nSecond number\n"
                       "Link to the ring archive.\n") +
        Pic + QStringLiteral("\nRight aligned end.\n");
    expectStableRoundTrip(rtf, text, [](const QTextDocument &d) {
        EXPECT_EQ(formatOf(d, "bold").fontWeight(), QFont::Bold);
        EXPECT_TRUE(formatOf(d, "italic").fontItalic());
        EXPECT_TRUE(formatOf(d, "underlined").fontUnderline());
        EXPECT_EQ(formatOf(d, "red").foreground().color(), QColor(192, 0, 0));
        EXPECT_EQ(familyOf(formatOf(d, "Plain")), QStringLiteral("DejaVu Serif"));
        EXPECT_DOUBLE_EQ(formatOf(d, "Centred").fontPointSize(), 14);
        // Block 1 is the centred line, blocks 2 and 3 the bullets, 4 and 5 the numbers, 7 the
        // picture and 8 the right-aligned line.
        EXPECT_EQ(blockAt(d, 1).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignHCenter);
        QTextList *bullets = blockAt(d, 2).textList();
        ASSERT_NE(bullets, nullptr);
        EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
        EXPECT_EQ(blockAt(d, 3).textList(), bullets);
        QTextList *numbers = blockAt(d, 4).textList();
        ASSERT_NE(numbers, nullptr);
        // Bullets and numbers are separate lists, so the second numbered item counts from its own
        // list's start and reads "2.".
        EXPECT_NE(numbers, bullets);
        EXPECT_EQ(numbers->format().style(), QTextListFormat::ListDecimal);
        EXPECT_EQ(numbers->itemText(blockAt(d, 5)), QStringLiteral("2."));
        EXPECT_EQ(formatOf(d, "the ring archive").anchorHref(),
                  QStringLiteral("https://example.org/rings?a=1&b=2"));
        const QList<QTextImageFormat> images = imagesOf(d);
        ASSERT_EQ(images.size(), 1); // the metafile twin is not shown
        // The shown size (32 by 16) and the stored pixels (16 by 8) are checked separately: the
        // display size comes with the image format, while the bytes stay as the file had them.
        EXPECT_DOUBLE_EQ(images[0].width(), 32);
        EXPECT_DOUBLE_EQ(images[0].height(), 16);
        const QImage shown =
            QImage::fromData(images[0].property(RtfPictureBytesProperty).toByteArray());
        EXPECT_EQ(shown.size(), QSize(16, 8));
        EXPECT_EQ(blockAt(d, 8).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignRight);
    });
}

TEST(RtfCodec, EditedDocumentSurvivesWritingAndReading)
{
    const QByteArray png = imageFile(10, 5, "PNG");
    const QByteArray jpeg = imageFile(12, 12, "JPEG");
    // Built through a cursor the way an editor would, then written and read back once.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat big;
    big.setFontFamilies({QStringLiteral("DejaVu Sans")});
    big.setFontPointSize(18);
    big.setFontWeight(QFont::Bold);
    big.setForeground(QColor(0, 128, 0));
    // Braces, a backslash, Ω and a character outside the BMP all need escaping for the output to
    // stay ASCII.
    cursor.insertText(QStringLiteral("Title {x} \\ Ω 😀"), big);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // setBlockFormat centres the first block. insertBlock with an empty format makes the next
    // block uncentred.
    cursor.setBlockFormat(centred);
    cursor.insertBlock(QTextBlockFormat());
    QTextCharFormat body;
    body.setFontPointSize(10);
    cursor.insertText(QStringLiteral("tab\there"), body);
    QTextCharFormat link = body;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("mailto:lab@example.org"));
    link.setFontItalic(true);
    cursor.insertText(QStringLiteral(" mail us"), link);
    cursor.insertBlock(QTextBlockFormat());
    // An explicit size of 20 by 10 is written and read back. The JPEG, added without a size, comes
    // back 12 wide, its own pixel width.
    cursor.insertImage(AddRtfPicture(doc, png, QSizeF(20, 10)));
    cursor.insertImage(AddRtfPicture(doc, jpeg));
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("item one"), body);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListSquare);
    // createList turns the current block, "item one", into a square-bullet list. The block
    // inserted after it is expected to be in the same list, as checked at block 4.
    cursor.createList(bullets);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("item two"), body);

    const QByteArray rtf = DocumentToRtf(doc);
    ASSERT_TRUE(isPlainAscii(rtf));
    QTextDocument back;
    const TRtfReadReport report = RtfToDocument(rtf, back);
    // The report says whether limits cut reading short and how many pictures were left out;
    // neither may happen for the codec's own output.
    EXPECT_FALSE(report.truncated);
    EXPECT_EQ(report.picturesDropped, 0);
    // The texts are compared with pictures as U+FFFC and blocks joined by "\n".
    EXPECT_EQ(rawText(back), rawText(doc));
    const QTextCharFormat title = formatOf(back, "Title");
    EXPECT_EQ(familyOf(title), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(title.fontPointSize(), 18);
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    EXPECT_EQ(title.foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(blockAt(back, 0).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(formatOf(back, "mail us").anchorHref(), QStringLiteral("mailto:lab@example.org"));
    EXPECT_TRUE(formatOf(back, "mail us").fontItalic());
    const QList<QTextImageFormat> images = imagesOf(back);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].property(RtfPictureBytesProperty).toByteArray(), png);
    EXPECT_DOUBLE_EQ(images[0].width(), 20);
    EXPECT_EQ(images[1].property(RtfPictureBytesProperty).toByteArray(), jpeg); // not re-encoded
    EXPECT_DOUBLE_EQ(images[1].width(), 12);
    // Block 0 is the title, 1 the tab line with the link, 2 the two pictures, and 3 and 4 the list
    // items.
    QTextList *list = blockAt(back, 3).textList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->format().style(), QTextListFormat::ListSquare);
    EXPECT_EQ(blockAt(back, 4).textList(), list);
    // A picture that only lives as an image resource is written as PNG.
    QTextDocument drawn;
    // This document has no file bytes for its picture, only an image resource named "drawn".
    // Reading it back and checking pixel (1, 1) shows the pixels survived.
    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    drawn.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("drawn")), red);
    QTextImageFormat drawnImage;
    drawnImage.setName(QStringLiteral("drawn"));
    QTextCursor(&drawn).insertImage(drawnImage);
    QTextDocument drawnBack;
    RtfToDocument(DocumentToRtf(drawn), drawnBack);
    ASSERT_EQ(imagesOf(drawnBack).size(), 1);
    EXPECT_EQ(
        QImage::fromData(imagesOf(drawnBack)[0].property(RtfPictureBytesProperty).toByteArray())
            .pixelColor(1, 1),
        QColor(Qt::red));
}

namespace {

QString itemMark(const QTextList *list, const QTextBlock &block)
{
    // Bullet styles are reported by name and other styles by the list's own item text, such as
    // "2." or "(§ II)", so both kinds compare as strings.
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
        return QStringLiteral("disc");
    case QTextListFormat::ListCircle:
        return QStringLiteral("circle");
    case QTextListFormat::ListSquare:
        return QStringLiteral("square");
    default:
        return list->itemText(block);
    }
}

// The lists of a document, block by block: "L<list> [<number or bullet>] <text>", lists
// counted in the order they first appear; a block outside any list is its text.
QStringList listShape(const QTextDocument &doc)
{
    QStringList out;
    QList<const QTextList *> lists;
    // Lists are numbered by first appearance, so interleaved blocks a, b, c, d come out L1, L2,
    // L1, L2.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextList *list = b.textList();
        if (!list) {
            out.append(b.text());
            continue;
        }
        if (!lists.contains(list))
            lists.append(list);
        out.append(QStringLiteral("L%1 [%2] %3")
                       .arg(lists.indexOf(list) + 1)
                       .arg(itemMark(list, b), b.text()));
    }
    return out;
}

// Paragraphs "text" of a document, each in the list given by its number (0: none) with the
// list format of that number; a list goes on across the paragraphs between its items.
void buildLists(QTextDocument &doc, const QList<std::pair<int, QString>> &paragraphs,
                const QList<QTextListFormat> &formats)
{
    // The first paragraph goes into the block a new document starts with. Later ones get a fresh
    // block with an empty format, which is in no list unless added below.
    QTextCursor cursor(&doc);
    QHash<int, QTextList *> lists;
    bool first = true;
    for (const auto &[number, text] : paragraphs) {
        if (!first)
            cursor.insertBlock(QTextBlockFormat());
        first = false;
        cursor.insertText(text);
        if (number == 0)
            continue;
        // List numbers index formats from one. The first block with number n creates the list from
        // formats[n - 1], and later blocks join it with add, so a list can resume after unlisted
        // paragraphs.
        if (QTextList *list = lists.value(number))
            list->add(cursor.block());
        else
            lists.insert(number, cursor.createList(formats[number - 1]));
    }
}

QTextListFormat listFormat(QTextListFormat::Style style, int indent = 1)
{
    QTextListFormat f;
    f.setStyle(style);
    // The indent is 1 by default; the nested-list case uses 2 for the inner list.
    f.setIndent(indent);
    return f;
}

// Written, read back and written again: the lists read back are `expected`, and the second
// writing is the first.
void expectListsWrittenBack(const QTextDocument &doc, const QStringList &expected)
{
    const QByteArray written = DocumentToRtf(doc);
    QTextDocument back;
    RtfToDocument(written, back);
    // Compared as joined std::string so that a failure prints every line, followed by the RTF that
    // was written.
    EXPECT_EQ(listShape(back).join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString())
        << written.toStdString();
    // Reading must lose nothing the writer produced: writing the read-back document gives the same
    // bytes.
    EXPECT_EQ(DocumentToRtf(back), written);
}

} // namespace

// A list is the list it is: it goes on after paragraphs outside it, two lists stay two
// however alike they look, and a note written twice comes out the same.
TEST(RtfCodec, ListsKeepTheirItemsAcrossWritingAndReading)
{
    using Style = QTextListFormat;
    // The prefix and suffix around upper-case Roman numbers read back as "(§ I)" and "(§ II)".
    QTextListFormat affixes = listFormat(Style::ListUpperRoman);
    affixes.setNumberPrefix(QStringLiteral("(§ "));
    affixes.setNumberSuffix(QStringLiteral(")"));
    // The prefix "a\nb" plus 40 x loses its line break and is cut to 30 characters, "ab" plus 28
    // x. The suffix drops \x01 and keeps "]", around the letter a.
    QTextListFormat unwritable = listFormat(Style::ListLowerAlpha);
    unwritable.setNumberPrefix(QStringLiteral("a\nb") + QString(40, QLatin1Char('x')));
    unwritable.setNumberSuffix(QStringLiteral("\x01]"));
    struct Case
    {
        const char *name;
        QList<std::pair<int, QString>> paragraphs;
        QList<QTextListFormat> formats;
        QStringList expected;
    };
    // Each case gives paragraph list numbers (0 for none), one format per number, and the shape
    // after reading back. Two lists with the same format must stay two.
    const Case cases[] = {
        {"numbers that go on after a paragraph outside the list",
         {{1, "one"}, {1, "two"}, {0, "between"}, {1, "three"}},
         {listFormat(Style::ListDecimal)},
         {"L1 [1.] one", "L1 [2.] two", "between", "L1 [3.] three"}},
        {"two numbered lists one after the other",
         {{1, "a1"}, {1, "a2"}, {2, "b1"}},
         {listFormat(Style::ListDecimal), listFormat(Style::ListDecimal)},
         {"L1 [1.] a1", "L1 [2.] a2", "L2 [1.] b1"}},
        {"three bullet lists of one item each",
         {{1, "x"}, {2, "y"}, {3, "z"}},
         {listFormat(Style::ListDisc), listFormat(Style::ListDisc), listFormat(Style::ListDisc)},
         {"L1 [disc] x", "L2 [disc] y", "L3 [disc] z"}},
        {"a list inside a list",
         {{1, "outer 1"}, {2, "inner 1"}, {2, "inner 2"}, {1, "outer 2"}},
         {listFormat(Style::ListDecimal), listFormat(Style::ListLowerAlpha, 2)},
         {"L1 [1.] outer 1", "L2 [a.] inner 1", "L2 [b.] inner 2", "L1 [2.] outer 2"}},
        {"two lists interleaved",
         {{1, "a"}, {2, "b"}, {1, "c"}, {2, "d"}},
         {listFormat(Style::ListSquare), listFormat(Style::ListCircle)},
         {"L1 [square] a", "L2 [circle] b", "L1 [square] c", "L2 [circle] d"}},
        {"text around the numbers",
         {{1, "p"}, {1, "q"}},
         {affixes},
         {"L1 [(§ I)] p", "L1 [(§ II)] q"}},
        // Line breaks and control characters have no place there, nor a long text.
        {"text around the numbers beyond what a list can hold",
         {{1, "p"}},
         {unwritable},
         {"L1 [ab" + QString(28, QLatin1Char('x')) + "a]] p"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        buildLists(doc, c.paragraphs, c.formats);
        expectListsWrittenBack(doc, c.expected);
    }
}

// Formats that differ only in what RTF does not hold, and text that RTF cannot hold at all,
// change nothing once the note has been written: the second writing is the first.
TEST(RtfCodec, WhatRtfDoesNotHoldIsNoChangeTheSecondTime)
{
    struct Case
    {
        const char *name;
        std::function<void(QTextCursor &)> build;
        QString text;
    };
    const Case cases[] = {
        {"runs that differ in a tool tip",
         [](QTextCursor &c) {
             // A tool tip is a format difference RTF cannot carry, so "one " and "two" may be
             // written as a single run.
             QTextCharFormat tip;
             tip.setToolTip(QStringLiteral("tip"));
             c.insertText(QStringLiteral("one "));
             c.insertText(QStringLiteral("two"), tip);
         },
         QStringLiteral("one two")},
        {"the default font named and unnamed",
         [](QTextCursor &c) {
             // The default font is named explicitly on "b" and left unset on "a"; both must write
             // alike the second time.
             QTextCharFormat named;
             named.setFontFamilies({c.document()->defaultFont().family()});
             c.insertText(QStringLiteral("a"));
             c.insertText(QStringLiteral("b"), named);
         },
         QStringLiteral("ab")},
        {"a run of control characters in a colour and font of its own",
         [](QTextCursor &c) {
             // The control character is dropped, and its colour and font with it, so reading back
             // gives "ab".
             QTextCharFormat red;
             red.setForeground(QColor(255, 0, 0));
             red.setFontFamilies({QStringLiteral("Courier New")});
             c.insertText(QStringLiteral("a"), QTextCharFormat());
             c.insertText(QString(QChar(1)), red);
             c.insertText(QStringLiteral("b"), QTextCharFormat());
         },
         QStringLiteral("ab")},
        {"a link around nothing RTF holds",
         [](QTextCursor &c) {
             // A link whose only text is a control character leaves no link text once written.
             QTextCharFormat link;
             link.setAnchor(true);
             link.setAnchorHref(QStringLiteral("https://example.org"));
             c.insertText(QStringLiteral("a"), QTextCharFormat());
             c.insertText(QString(QChar(2)), link);
             c.insertText(QStringLiteral("b"), QTextCharFormat());
         },
         QStringLiteral("ab")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QTextCursor cursor(&doc);
        c.build(cursor);
        // The first writing already drops what RTF cannot hold, and the second must not differ
        // from it.
        const QByteArray written = DocumentToRtf(doc);
        QTextDocument back;
        RtfToDocument(written, back);
        EXPECT_EQ(rawText(back), c.text);
        EXPECT_EQ(DocumentToRtf(back), written);
    }
}

// Found by fuzzing: three bulleted paragraphs, each with list markers of its own.
TEST(RtfCodec, FoundNotesWriteTheSameTwice)
{
    // The expected shape is whatever the first reading gave: three blocks, each in a list.
    const QByteArray found = readFixture(QStringLiteral("notes-three-bullets.rtf"));
    QTextDocument doc;
    RtfToDocument(found, doc);
    const QStringList shape = listShape(doc);
    ASSERT_EQ(shape.size(), 3);
    for (const QString &block : shape)
        EXPECT_TRUE(block.startsWith(QLatin1Char('L'))) << block.toStdString();
    expectListsWrittenBack(doc, shape);
}

TEST(RtfCodec, NotesKeepTheirBytes)
{
    QByteArray all;
    // Every byte value 0 to 255, decoded as Windows-1252 and encoded again by NoteBytes, must come
    // back unchanged.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(NoteBytes(windows1252::decode(all)), all);
    // Unedited documents are no concern of the codec; an empty one is an empty note.
    QTextDocument empty;
    EXPECT_TRUE(DocumentToNote(empty).isEmpty());
    QTextDocument doc;
    // Loading a note is not an edit: the document stays unmodified, and writing it gives RTF
    // again.
    NoteToDocument(QStringLiteral("{\\rtf1 caf\\'e9}"), doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("café"));
    EXPECT_FALSE(doc.isModified());
    EXPECT_TRUE(DocumentToNote(doc).startsWith(QLatin1String("{\\rtf1")));
    // A plain-text note is taken as it is, also when its characters look like UTF-8.
    NoteToDocument(QStringLiteral("Ã©\nnext"), doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Ã©\nnext"));
}

TEST(RtfCodec, HostileInputIsBounded)
{
    struct Case
    {
        const char *name;
        QByteArray rtf;
        TRtfLimits limits;
        QString text;
        bool truncated;
        bool depthExceeded;
        int dropped;
    };
    TRtfLimits small;
    // 20 bytes cover "{\rtf1 " (7) and "0123456789 " (11) plus "01", so the text stops there and
    // truncated is set.
    small.maxBytes = 20;
    TRtfLimits fewParagraphs;
    // Three paragraphs, a to c, are kept, and the rest is reported as truncated.
    fewParagraphs.maxParagraphs = 3;
    TRtfLimits smallPictures;
    // Any real PNG is longer than 4 bytes, so the picture is dropped and counted while the text
    // after it stays.
    smallPictures.maxPictureBytes = 4;
    // 100000 nested groups: the "x" inside them is lost, the text on either side stays, and
    // depthExceeded is set.
    const QByteArray deep =
        "{\\rtf1 a" + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + " b}";
    const QByteArray png = imageFile(2, 2, "PNG");
    const Case cases[] = {
        {"deep nesting", deep, {}, QStringLiteral("a b"), false, true, 0},
        {"size limit", "{\\rtf1 0123456789 0123456789 0123456789}", small,
         QStringLiteral("0123456789 01"), true, false, 0},
        {"paragraph limit", "{\\rtf1 a\\par b\\par c\\par d\\par e}", fewParagraphs,
         QStringLiteral("a\nb\nc"), true, false, 0},
        {"picture over the limit", "{\\rtf1{\\pict\\pngblip " + png.toHex() + "}x}", smallPictures,
         QStringLiteral("x"), false, false, 1},
        {"picture that is not what it says",
         "{\\rtf1{\\pict\\pngblip 0102030405}x}",
         {},
         QStringLiteral("x"),
         false,
         false,
         1},
        {"unbalanced", "{\\rtf1 open {\\b bold", {}, QStringLiteral("open bold"), false, false, 0},
        {"stray closing braces and text after the end",
         "{\\rtf1 in}}} out",
         {},
         QStringLiteral("in"),
         false,
         false,
         0},
        {"truncated escapes", "{\\rtf1 a\\'4", {}, QStringLiteral("a4"), false, false, 0},
        {"binary data longer than the input",
         "{\\rtf1 a\\bin999999 xyz}",
         {},
         QStringLiteral("a"),
         false,
         false,
         0},
        {"huge numbers",
         "{\\rtf1\\fs99999999999\\li-99999999999\\u99999999999 x\\uc99999 y}",
         {},
         QString(QChar(char16_t(999999999 % 65536))) + QStringLiteral("y"),
         false,
         false,
         0},
        {"truncated picture",
         "{\\rtf1 a{\\pict\\pngblip 89504e",
         {},
         QStringLiteral("a"),
         false,
         false,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        // Each case reads with its own limits; {} means the default limits.
        const TRtfReadReport report = RtfToDocument(c.rtf, doc, c.limits);
        EXPECT_EQ(rawText(doc), c.text);
        EXPECT_EQ(report.truncated, c.truncated);
        EXPECT_EQ(report.depthExceeded, c.depthExceeded);
        EXPECT_EQ(report.picturesDropped, c.dropped);
    }
}

TEST(RtfCodec, PlainTextOfNotes)
{
    const QByteArray rtf = readFixture(QStringLiteral("libreoffice.rtf"));
    // Plain text straight from RTF, with no QTextDocument in between.
    const QString text = RtfToPlainText(rtf);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Plain first paragraph with bold")));
    EXPECT_TRUE(text.contains(QStringLiteral("Grünholz – 5 € – Ω\nFirst bullet\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Link to the ring archive.\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Normal"))); // the style sheet
    EXPECT_FALSE(text.contains(QStringLiteral("89504e"))); // the picture
    EXPECT_FALSE(text.contains(QStringLiteral("HYPERLINK")));
}
