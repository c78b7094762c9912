/*
 * Tests the print template file, a list of page layouts written as an XML document with a fixed
 * byte layout and read back. sampleTemplates and kSampleText are a matching pair: writing the
 * sample must give exactly that text, both in memory and through a file at
 * PrintTemplatesFileName's path, and saving what was loaded must give it again. The later tests
 * cover reading: missing and empty input, the attr, auto and node forms, unknown elements, values
 * that fail to parse, and a truncated file. The writer must use dots whatever the default locale,
 * and reals must be written in the general format.
 */
#include "storage/printtemplates.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the whole file as bytes, or an empty array when it cannot be opened. A missing file
// therefore never equals a nonempty expectation.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two templates: a landscape one with every switch on and a name that needs entities,
// and a portrait one at the left edge (left 0 is left out of the file) whose width single
// precision cannot hold exactly.
TTemplates sampleTemplates()
{
    TTemplates list;
    TTemplate a;
    // The name contains all five characters that XML escapes; kSampleText shows each of them as
    // its entity.
    a.Name = QStringLiteral("A4 <wide> & \"tall\" 'n'");
    a.PageOrientation = TPrinterOrientation::poLandscape;
    a.Top = 1;
    a.Left = 1.5f;
    // 27.7 is not exact in single precision, so the file carries the float widened to double at
    // fifteen significant digits, 27.7000007629395; 21.59 below behaves the same way.
    a.Width = 27.7f;
    a.Height = 19;
    a.GraphType = 1;
    a.OrdinateType = 2;
    // A chained assignment sets all eight display switches to true.
    a.BlackWhite = a.DisplayKeycode = a.DisplayDate = a.HGrid = a.VGrid = a.DisplayPoints =
        a.DisplayMinima = a.DisplayMeanLine = true;
    // b leaves orientation, Left, GraphType, OrdinateType and most switches at their initial
    // values. The expected text shows poPortrait and zeros for these and has no Left element at
    // all.
    TTemplate b;
    b.Name = QStringLiteral("Letter");
    b.Top = 2;
    b.Width = 21.59f;
    b.Height = 10;
    b.VGrid = true;
    list.Items = {a, b};
    return list;
}

// The exact expected bytes: CRLF line ends, two-space indentation, one element per field in a
// fixed order, booleans as 1 or 0, and no line break after the closing root tag.
const QByteArray kSampleText =
    "<TTemplates PropFormat=\"node\">\r\n"
    "  <o>\r\n"
    "    <Name>A4 &lt;wide&gt; &amp; &quot;tall&quot; &apos;n&apos;</Name>\r\n"
    "    <PageOrientation>poLandscape</PageOrientation>\r\n"
    "    <Top>1</Top>\r\n"
    "    <Left>1.5</Left>\r\n"
    "    <Width>27.7000007629395</Width>\r\n"
    "    <Height>19</Height>\r\n"
    "    <GraphType>1</GraphType>\r\n"
    "    <OrdinateType>2</OrdinateType>\r\n"
    "    <BlackWhite>1</BlackWhite>\r\n"
    "    <DisplayKeycode>1</DisplayKeycode>\r\n"
    "    <DisplayDate>1</DisplayDate>\r\n"
    "    <HGrid>1</HGrid>\r\n"
    "    <VGrid>1</VGrid>\r\n"
    "    <DisplayPoints>1</DisplayPoints>\r\n"
    "    <DisplayMinima>1</DisplayMinima>\r\n"
    "    <DisplayMeanLine>1</DisplayMeanLine>\r\n"
    "  </o>\r\n"
    "  <o>\r\n"
    "    <Name>Letter</Name>\r\n"
    "    <PageOrientation>poPortrait</PageOrientation>\r\n"
    "    <Top>2</Top>\r\n"
    "    <Width>21.5900001525879</Width>\r\n"
    "    <Height>10</Height>\r\n"
    "    <GraphType>0</GraphType>\r\n"
    "    <OrdinateType>0</OrdinateType>\r\n"
    "    <BlackWhite>0</BlackWhite>\r\n"
    "    <DisplayKeycode>0</DisplayKeycode>\r\n"
    "    <DisplayDate>0</DisplayDate>\r\n"
    "    <HGrid>0</HGrid>\r\n"
    "    <VGrid>1</VGrid>\r\n"
    "    <DisplayPoints>0</DisplayPoints>\r\n"
    "    <DisplayMinima>0</DisplayMinima>\r\n"
    "    <DisplayMeanLine>0</DisplayMeanLine>\r\n"
    "  </o>\r\n"
    "</TTemplates>";

} // namespace

TEST(PrintTemplatesFile, WritesTheLayoutAndReadsItBackByteForByte)
{
    const TTemplates list = sampleTemplates();
    // The in-memory text must already match before any file is involved, so a mismatch further on
    // points at the file handling.
    EXPECT_EQ(list.toXml(), kSampleText);

    QTemporaryDir dir;
    const QString path = PrintTemplatesFileName(dir.path());
    // The file name inside the folder is fixed, whatever the folder is.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("PrintTemplates.xml"));
    ASSERT_TRUE(list.SaveToFile(path));
    EXPECT_EQ(readBytes(path), kSampleText); // no BOM, no declaration, no final line break

    TTemplates back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.Items, list.Items); // Left 0 of the second came back as 0
    // Saving what was just loaded must give the same bytes again, showing that loading keeps every
    // value the writer puts out.
    ASSERT_TRUE(back.SaveToFile(path));
    EXPECT_EQ(readBytes(path), kSampleText);
}

TEST(PrintTemplatesFile, WritesDotsWhateverTheLocale)
{
    // The default locale is remembered and put back before the comparison, so the German default
    // never outlives this test, even when the check fails.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Under German defaults a locale-aware formatter would write 1,5 and 27,7000007629395; the
    // text must still match kSampleText.
    const QByteArray text = sampleTemplates().toXml();
    QLocale::setDefault(before);
    EXPECT_EQ(text, kSampleText);
}

TEST(PrintTemplatesFile, NothingToReadGivesNoTemplates)
{
    QTemporaryDir dir;
    const QString path = PrintTemplatesFileName(dir.path());
    // Starts from a full list, so the checks show that loading replaces existing items instead of
    // keeping or appending to them.
    TTemplates list = sampleTemplates();
    EXPECT_TRUE(list.LoadFromFile(path)); // missing
    EXPECT_TRUE(list.Items.isEmpty());

    // Empty input, whitespace only, and a declaration with a comment but no root element each
    // count as success with no templates.
    for (const QByteArray &text : {QByteArray(), QByteArray("  \r\n"),
                                   QByteArray("<?xml version=\"1.0\"?><!-- none -->")}) {
        // Refilled on each pass, so an empty result comes from fromXml and not from the pass
        // before.
        list = sampleTemplates();
        EXPECT_TRUE(list.fromXml(text)) << text.constData();
        EXPECT_TRUE(list.Items.isEmpty());
    }

    // An empty list closes the root on itself; it reads back as no templates.
    list.Items.clear();
    ASSERT_TRUE(list.SaveToFile(path));
    // An empty list is written as just the self-closing root with its PropFormat attribute.
    EXPECT_EQ(readBytes(path), QByteArray("<TTemplates PropFormat=\"node\" />"));
    list = sampleTemplates();
    EXPECT_TRUE(list.LoadFromFile(path));
    EXPECT_TRUE(list.Items.isEmpty());
}

TEST(PrintTemplatesFile, ReadsAttributesAndSkipsWhatItDoesNotKnow)
{
    struct Case
    {
        const char *what;
        QByteArray text;
    };
    // All three inputs must give the same single template. In attr form the fields come from
    // attributes of o, in auto form from both attributes and child elements. In node form unknown
    // elements are skipped, including an o nested inside a foreign element, which must not be read
    // as a template.
    const Case cases[] = {
        {"attribute form",
         "<TTemplates PropFormat=\"attr\"><o Name=\"A\" Left=\"2.5\" GraphType=\"2\" "
         "HGrid=\"1\"><Top>9</Top></o></TTemplates>"},
        {"auto form, elements and attributes",
         "<TTemplates PropFormat=\"auto\"><o Name=\"A\" Left=\"2.5\"><GraphType>2</GraphType>"
         "<HGrid>true</HGrid></o></TTemplates>"},
        {"foreign elements beside and inside the templates",
         "<TTemplates PropFormat=\"node\"><x><o><Name>B</Name></o></x><o><Name>A</Name>"
         "<Colour>red</Colour><Left>2.5</Left><GraphType>2</GraphType><HGrid>1</HGrid></o>"
         "<note/></TTemplates>"},
    };
    for (const Case &c : cases) {
        TTemplates list;
        ASSERT_TRUE(list.fromXml(c.text)) << c.what;
        ASSERT_EQ(list.Items.size(), 1) << c.what;
        // Fields that the input does not name stay at TTemplate's initial values.
        TTemplate expected;
        expected.Name = QStringLiteral("A");
        expected.Left = 2.5f;
        expected.GraphType = 2;
        expected.HGrid = true;
        EXPECT_EQ(list.Items[0], expected) << c.what; // Top of the attr form is no attribute
    }
}

TEST(PrintTemplatesFile, UnreadableValuesKeepTheirInitialValue)
{
    TTemplates list;
    // Every value except Width is rejected: a comma decimal, nan, 300 and -1 for the integer
    // fields, yes for a boolean, and an unknown orientation. The item must therefore equal a
    // default one apart from Width, whose surrounding spaces are tolerated.
    ASSERT_TRUE(list.fromXml("<TTemplates PropFormat=\"node\"><o><Top>1,5</Top><Left>nan</Left>"
                             "<GraphType>300</GraphType><OrdinateType>-1</OrdinateType>"
                             "<VGrid>yes</VGrid><PageOrientation>poSideways</PageOrientation>"
                             "<Width> 3.25 </Width></o></TTemplates>"));
    ASSERT_EQ(list.Items.size(), 1);
    TTemplate expected;
    expected.Width = 3.25f;
    EXPECT_EQ(list.Items[0], expected);
}

TEST(PrintTemplatesFile, BrokenFileIsReportedAndKeepsWhatWasRead)
{
    QTemporaryDir dir;
    const QString path = PrintTemplatesFileName(dir.path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The second template is cut off inside its closing Name tag, so the read fails after the
    // first template is complete.
    f.write("<TTemplates PropFormat=\"node\">\r\n  <o><Name>A</Name></o>\r\n  <o><Name>B</Nam");
    f.close();
    TTemplates list;
    QString error;
    // Failure is returned, the message begins with the file's path, and the template read before
    // the break is kept.
    EXPECT_FALSE(list.LoadFromFile(path, &error));
    EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
    ASSERT_EQ(list.Items.size(), 1);
    EXPECT_EQ(list.Items[0].Name, QStringLiteral("A"));

    // Input that is not XML at all also fails.
    EXPECT_FALSE(list.fromXml("not xml at all", &error));
}

TEST(PrintTemplatesFile, RealsInTheGeneralFormat)
{
    // Exact values come out in their shortest form. Others come out at fifteen significant digits,
    // with an E exponent for very small or very large values: 1e-6f widens to 9.99999997475243E-7,
    // while 0.001f stays in plain notation.
    const std::pair<float, const char *> cases[] = {
        {1.0f, "1"},
        {-2.0f, "-2"},
        {0.5f, "0.5"},
        {21.59f, "21.5900001525879"},
        {27.7f, "27.7000007629395"},
        {60.0f, "60"},
        {1234567.0f, "1234567"},
        {1.0e-6f, "9.99999997475243E-7"},
        {1.0e20f, "1.00000002004088E20"},
        {0.001f, "0.00100000004749745"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(TemplateRealText(value), QLatin1String(text)) << value;
}
