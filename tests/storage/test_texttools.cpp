#include "base/base64text.h"
#include "base/geometry.h"
#include "base/texttools.h"
#include "base/windows1252.h"
#include "model/timing.h"
#include "storage/rtftext.h"

#include <gtest/gtest.h>

TEST(SplitToListTest, Table)
{
    struct Case
    {
        QString text;
        QString sep;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral("a;;b"), QStringLiteral(";"),
         {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a;"), QStringLiteral(";"), {QStringLiteral("a")}},
        {QString(), QStringLiteral(";"), {}},
        {QStringLiteral(";"), QStringLiteral(";"), {QString()}},
        {QStringLiteral("x||y||"), QStringLiteral("||"), {QStringLiteral("x"), QStringLiteral("y")}},
        {QStringLiteral("abc"), QString(), {QStringLiteral("abc")}}, // no endless loop
    };
    for (const Case &c : cases) {
        QStringList out{QStringLiteral("stale")};
        SplitToList(out, c.text, c.sep);
        EXPECT_EQ(out, c.expected) << c.text.toStdString();
    }
}

TEST(GetTokenTest, Table)
{
    struct Case
    {
        QString text;
        int n;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("abc 12 'x'"), 2, QStringLiteral("12")},
        {QStringLiteral("abc 12 'x'"), 3, QStringLiteral("x")},
        {QStringLiteral("abc 12 'x'"), 4, QString()},
        {QStringLiteral("abc 12 'x'"), 1, QStringLiteral("abc")},
        {QStringLiteral("Width=12.5;"), 2, QStringLiteral("=")},
        {QStringLiteral("Width=12.5;"), 3, QStringLiteral("12.5")},
        {QStringLiteral("Width=12.5;"), 4, QStringLiteral(";")},
        {QStringLiteral("'it''s' #65'b'"), 1, QStringLiteral("it's")},
        {QStringLiteral("'it''s' #65'b'"), 2, QStringLiteral("Ab")},
        {QStringLiteral("x -5"), 2, QStringLiteral("-5")},
        {QStringLiteral("$FF00 _id9"), 1, QStringLiteral("$FF00")},
        {QStringLiteral("$FF00 _id9"), 2, QStringLiteral("_id9")},
        {QStringLiteral("'unterminated"), 1, QStringLiteral("unterminated")},
        {QString(), 1, QString()},
        {QStringLiteral("a"), 0, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetToken(c.text, c.n), c.expected) << c.text.toStdString() << " #" << c.n;
}

TEST(NumbersAndShortening, StrToExtendedDef)
{
    EXPECT_DOUBLE_EQ(StrToExtendedDef(QStringLiteral("3.25"), -1), 3.25);
    EXPECT_DOUBLE_EQ(StrToExtendedDef(QStringLiteral("3,25"), -1), 3.25);
    EXPECT_DOUBLE_EQ(StrToExtendedDef(QStringLiteral(" -7 "), -1), -7);
    EXPECT_DOUBLE_EQ(StrToExtendedDef(QStringLiteral("1,000.5"), -1), -1);
    EXPECT_DOUBLE_EQ(StrToExtendedDef(QStringLiteral("abc"), -1), -1);
    EXPECT_DOUBLE_EQ(StrToExtendedDef(QString(), 9), 9);
    EXPECT_DOUBLE_EQ(StrToExtendedDef(QStringLiteral("inf"), 9), 9);
    EXPECT_DOUBLE_EQ(StrToExtendedDef(QStringLiteral("nan"), 9), 9);
}

TEST(NumbersAndShortening, ShortenTextAndPath)
{
    const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
    EXPECT_EQ(ShortenText(twenty, 10), QStringLiteral("...") + twenty.right(16));
    EXPECT_EQ(ShortenText(twenty, 20), twenty);
    EXPECT_EQ(ShortenText(twenty, 18), twenty.left(2) + QStringLiteral("...") + twenty.right(16));

    const QString path = QStringLiteral("/home/user/projects/oak/site.d4p");
    EXPECT_EQ(ShortenPath(path, int(path.size())), path);
    const QString shortened = ShortenPath(path, 20);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("...site.d4p")));
    EXPECT_EQ(shortened, path.left(20 - 8) + QStringLiteral("...site.d4p"));
    EXPECT_EQ(ShortenPath(QStringLiteral("/a/averyveryverylongname.d4p"), 10),
              QStringLiteral("...averyveryverylongname.d4p"));
}

TEST(HtmlColor, Table)
{
    EXPECT_EQ(HtmlColorToColor(QStringLiteral("#FF0000")), 0x0000FF); // pure red, low byte
    EXPECT_EQ(HtmlColorToColor(QStringLiteral("#00ff00")), 0x00FF00);
    EXPECT_EQ(HtmlColorToColor(QStringLiteral("#0000FF")), 0xFF0000);
    EXPECT_EQ(HtmlColorToColor(QStringLiteral("#123456")), 0x563412);
    EXPECT_EQ(HtmlColorToColor(QStringLiteral("FF0000")), -1);
    EXPECT_EQ(HtmlColorToColor(QStringLiteral("#GG0000")), -1);
    EXPECT_EQ(HtmlColorToColor(QString()), -1);
}

TEST(Base64, WindowsTextRoundTripAndErrors)
{
    const QString text = QStringLiteral("Eiche – Grünholz € 1€");
    const QString b64 = Base64EncodeText(text);
    // The bytes are Windows-1252: the euro sign is one byte 0x80.
    EXPECT_EQ(QByteArray::fromBase64(b64.toLatin1()).count('\x80'), 2);
    const auto back = Base64DecodeText(b64);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, text);
    EXPECT_EQ(Base64Encode("Man"), QByteArray("TWFu"));
    EXPECT_EQ(*Base64Decode("TWFu\r\nTWFu"), QByteArray("ManMan")); // MIME line breaks
    EXPECT_FALSE(Base64Decode("T!Fu").has_value());
    EXPECT_FALSE(Base64DecodeText(QStringLiteral("Zm9v=ä")).has_value());
    EXPECT_EQ(*Base64Decode(QByteArray()), QByteArray());
}

TEST(Windows1252, DecodeAuto)
{
    EXPECT_EQ(windows1252::decodeAuto("\xEF\xBB\xBF" "caf\xC3\xA9"), QStringLiteral("café"));
    EXPECT_EQ(windows1252::decodeAuto("caf\xC3\xA9"), QStringLiteral("café"));
    EXPECT_EQ(windows1252::decodeAuto("caf\xE9"), QStringLiteral("café"));
    EXPECT_EQ(windows1252::encode(QStringLiteral("Ω")), QByteArray("?"));
}

// Every byte, alone and within a text: the code page's own letters at 0x80..0x9F, the C1
// control of the same value at its five unassigned places, Latin-1 everywhere else, and
// back to the same bytes.
TEST(Windows1252, DecodesEveryByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = windows1252::decode(all);
    ASSERT_EQ(text.size(), 256);
    const std::pair<int, char16_t> high[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160},
                                             {0x8D, 0x008D}, {0x9F, 0x0178}, {0x9D, 0x009D}};
    for (const auto &[byte, letter] : high)
        EXPECT_EQ(text[byte].unicode(), letter) << byte;
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80 || b >= 0xA0) {
            EXPECT_EQ(text[b].unicode(), char16_t(b)) << b;
        }
        EXPECT_EQ(windows1252::decode(all.mid(b, 1)), text.mid(b, 1)) << b;
    }
    EXPECT_EQ(windows1252::encode(text), all);
    EXPECT_EQ(windows1252::decode(QByteArray()), QString());
}

TEST(RtfPlainText, Table)
{
    struct Case
    {
        QByteArray rtf;
        QString expected;
    };
    const Case cases[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
         "\\f0\\fs20 Hello\\par World\\par}",
         QStringLiteral("Hello\nWorld\n")},
        {"{\\rtf1 Gr\\'fcnholz\\tab x}", QStringLiteral("Grünholz\tx")},
        {"{\\rtf1\\uc1 Euro \\u8364?}", QStringLiteral("Euro €")},
        {"{\\rtf1 a\\{b\\}c\\\\}", QStringLiteral("a{b}c\\")},
        {"{\\rtf1{\\*\\generator Riched20;}visible}", QStringLiteral("visible")},
        {"{\\rtf1 {\\pict\\wmetafile8 0102030405}after}", QStringLiteral("after")},
        {"{\\rtf1 unbalanced {\\b bold", QStringLiteral("unbalanced bold")},
        {"{\\rtf1 truncated \\'", QStringLiteral("truncated ")},
        {"plain text", QStringLiteral("plain text")},
        {"{\\rtf1 neg \\u-3913?}", QString(QStringLiteral("neg ")) + QChar(char16_t(61623))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RtfToPlainText(c.rtf), c.expected) << c.rtf.toStdString();
    EXPECT_EQ(RtfToPlainText(QStringLiteral("{\\rtf1 Hi\\par}")), QStringLiteral("Hi\n"));
}

TEST(XmlIndent, IndentsAndRejects)
{
    const QString out = IndentXMLText(QStringLiteral("<a><b x=\"1\">t</b><c/></a>"));
    EXPECT_TRUE(out.contains(QStringLiteral("\n  <b x=\"1\">t</b>")));
    EXPECT_TRUE(out.contains(QStringLiteral("\n  <c/>")));
    EXPECT_TRUE(IndentXMLText(QStringLiteral("<a><b></a>")).isEmpty());
    EXPECT_TRUE(IndentXMLText(QString()).isEmpty());
}

TEST(GeometryTest, LineIntersection)
{
    using P = TPointF32;
    EXPECT_EQ(LineIntersection(P{0, 0}, P{2, 2}, P{0, 2}, P{2, 0}), (P{1, 1}));
    // Parallel lines: A, unless B, C and D lie on one line.
    EXPECT_EQ(LineIntersection(P{0, 0}, P{1, 0}, P{0, 1}, P{1, 1}), (P{0, 0}));
    EXPECT_EQ(LineIntersection(P{0, 0}, P{1, 0}, P{2, 0}, P{3, 0}), (P{1, 0}));
    EXPECT_TRUE(PointsCollinear(P{0, 0}, P{1, 1}, P{5, 5}));
    EXPECT_FALSE(PointsCollinear(P{0, 0}, P{1, 1}, P{5, 6}));
}

TEST(GeometryTest, FitToDesktop)
{
    const QRect desktop(0, 0, 1000, 800);
    // Below the desktop: moved up until its bottom edge is the desktop's.
    EXPECT_EQ(fitRectToDesktop(QRect(100, 700, 300, 200), desktop), QRect(100, 600, 300, 200));
    EXPECT_EQ(fitRectToDesktop(QRect(900, 10, 300, 200), desktop), QRect(700, 10, 300, 200));
    EXPECT_EQ(fitRectToDesktop(QRect(-50, -20, 300, 200), desktop), QRect(0, 0, 300, 200));
    EXPECT_EQ(fitRectToDesktop(QRect(10, 10, 2000, 900), desktop), QRect(0, 0, 1000, 800));
}

TEST(TimingTest, TicksText)
{
    EXPECT_EQ(TicksToMsText(12345, 1000.0), QStringLiteral("12.35 ms"));
    EXPECT_EQ(TicksToMsText(5, 0.0), QStringLiteral("n/a"));
    EXPECT_GT(ReadTimeStampCounter(), 0u);
}
