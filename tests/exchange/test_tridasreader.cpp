// The TRiDaS reader: every public reference document with the counts its README gives,
// namespaces, units, years across year 0, values blocks and refused input.
#include "formattestutil.h"
#include "testsupport.h"
#include "tridastestutil.h"

#include "exchange/tridasreader.h"
#include "exchange/tridasrecords.h"
#include "model/record.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

#include <climits>
#include <map>

using tridastest::document;
using tridastest::read;
using tridastest::series;
using tridastest::values;

namespace {

// With an empty name this yields the tridas folder itself, which the first test lists to find
// every reference document.
QString reference(const QString &name)
{
    return QDir(testsupport::referenceDataDir()).filePath(QStringLiteral("tridas/") + name);
}

// Converts one series of a read document to a record, passing the series' own taxon; at() throws
// on an index past the series list, and error may be null when the caller needs no message.
std::unique_ptr<TRecord> recordOf(const TTridasDocument &doc, int index, bool useYearZero = false,
                                  TFormatError *error = nullptr)
{
    TExchangeSettings settings;
    settings.UseYearZero = useYearZero;
    const TTridasSeries &s = doc.series.at(size_t(index));
    return TridasSeriesToRecord(s, s.taxon, settings, error);
}

// Copies the record's ring values so the tests can compare or cut them.
std::vector<double> ringValues(const TRecord &record)
{
    return record.DData()->Data.values();
}

struct ReferenceDocument
{
    // Counts of projects and objects in the document, then of measurement and derived series.
    int projects;
    int objects;
    int measurement;
    int derived;
    // Values per block in document order (as many as listed).
    std::vector<int> blocks;
    // The first years as "number suffix", without repeats; empty when none is given.
    QSet<QString> firstYears;
    QSet<QString> units;
    QSet<QString> variables;
    // For the long documents instead of the first years: the span from the earliest
    // first year to the latest last year (AD).
    std::pair<int, int> span{0, 0};
};

// As tests/data/reference/README.md lists them.
const std::map<QString, ReferenceDocument> &referenceDocuments()
{
    // Built once on first use and shared by every later call.
    static const std::map<QString, ReferenceDocument> table{
        {"dfio-Tridas1.xml",
         {1,
          2,
          3,
          0,
          {50, 5, 5},
          {"1500 AD", "1500 BC", "5 BC"},
          {"1/100th millimetres", "micrometres"},
          {"ring width"}}},
        {"dfio-Tridas2.xml",
         {1,
          2,
          3,
          0,
          {3, 3, 3},
          {"1342 AD", "1484 AD", "1485 AD"},
          {"micrometres"},
          {"total ring width"}}},
        {"dfio-Tridas4.5.xml",
         {1,
          2,
          3,
          0,
          {3, 3, 3},
          {"1342 AD", "1484 AD", "1485 AD"},
          {"micrometres"},
          {"total ring width"}}},
        {"dfio-Tridas3.xml",
         {1, 2, 1, 1, {5, 5}, {"1254 AD"}, {"1/100th millimetres"}, {"ring width"}}},
        {"dfio-Tridas4.xml",
         {1, 2, 2, 0, {12, 12}, {"10 BC", "1900 BP"}, {"micrometres"}, {"total ring width"}}},
        {"dfio-Tridas5.xml",
         {1,
          1,
          2,
          1,
          {4, 4, 2, 2},
          {},
          {"1/100th millimetres", "Wierd units", "unitless"},
          {"earlywood density", "ring width"}}},
        {"dfio-Extensive.xml",
         {1,
          1,
          2,
          1,
          {4, 4, 2, 2},
          {},
          {"1/100th millimetres", "Wierd units", "unitless"},
          {"earlywood density", "ring width"}}},
        {"dfio-FireHistory.xml",
         {1,
          2,
          3,
          0,
          {13, 3, 3},
          {"1342 AD", "1484 AD", "3 BC"},
          {"micrometres"},
          {"total ring width"}}},
        {"dfio-TridasMultiVars.xml",
         {1,
          2,
          1,
          0,
          {5, 5, 5, 5},
          {"1500 AD"},
          {"1/100th millimetres", "g/cm3", "micrometres"},
          {"latewood width", "maximum density", "ring density", "ring width"}}},
        {"dfio-Utrecht.xml",
         {1,
          2,
          14,
          0,
          {0, 0, 71, 0, 0, 63},
          {},
          {"1/100th millimetres", "unitless"},
          {"ring width"},
          {830, 1066}}},
        {"dfio-DerivedSeriesLinkedToElement.xml",
         {1, 2, 0, 1, {5}, {}, {"1/100th millimetres"}, {"ring width"}}},
        {"dfio-DerivedSeriesLinkedToObject.xml",
         {1, 2, 0, 1, {5}, {}, {"1/100th millimetres"}, {"ring width"}}},
        {"dfio-MinusRingValue.xml",
         {1, 2, 1, 0, {25}, {"500 BC"}, {"1/100th millimetres"}, {"ring width"}}},
        {"dfio-ZeroRing.xml",
         {1, 2, 1, 0, {25}, {"500 BC"}, {"1/100th millimetres"}, {"ring width"}}},
        {"dfio-multipleproject.xml",
         {2,
          4,
          6,
          0,
          {5, 5, 5, 3, 3, 3},
          {"1342 AD", "1484 AD", "1485 AD", "1500 AD", "1500 BC", "500 BC"},
          {"1/100th millimetres", "micrometres"},
          {"ring width", "total ring width"}}},
        {"dplr-ca533.tridas.xml",
         {1,
          1,
          34,
          0,
          {454, 551, 628, 549, 301, 446},
          {},
          {"1/100th millimetres"},
          {"ring width"},
          {626, 1983}}},
    };
    // The map orders the documents by name, which is the order the first test reads them in.
    return table;
}

} // namespace

TEST(TridasReader, EveryReferenceDocumentGivesTheCountsOfItsReadme)
{
    // Collects every name read from the table, so the folder check at the end can find documents
    // the table leaves out.
    QStringList listed;
    for (const auto &[name, expected] : referenceDocuments()) {
        SCOPED_TRACE(name.toStdString());
        listed.append(name);
        TTridasDocument doc;
        TFormatError error;
        ASSERT_TRUE(ReadTridasFile(reference(name), doc, &error)) << error.text().toStdString();
        EXPECT_EQ(doc.count(TTridasEntity::Kind::Project), expected.projects);
        EXPECT_EQ(doc.count(TTridasEntity::Kind::Object), expected.objects);
        int measurement = 0;
        int derived = 0;
        std::vector<int> blocks;
        QSet<QString> firstYears, units, variables;
        // Starting at INT_MAX and INT_MIN lets the first converted year set each end; the span is
        // compared only for documents whose table entry gives one.
        std::pair<int, int> span{INT_MAX, INT_MIN};
        for (const TTridasSeries &s : doc.series) {
            (s.derived ? derived : measurement)++;
            // TridasInternalYear yields nothing for a year it cannot convert, so such a series
            // leaves the span alone.
            if (const auto y = TridasInternalYear(s.firstYear, s.firstYearSuffix))
                span.first = std::min(span.first, *y);
            if (const auto y = TridasInternalYear(s.lastYear, s.lastYearSuffix))
                span.second = std::max(span.second, *y);
            // Only measurement series with a first year add one, as "number suffix", and the set
            // keeps each text once.
            if (!s.firstYear.isEmpty() && !s.derived)
                firstYears.insert(s.firstYear + QLatin1Char(' ') + s.firstYearSuffix);
            // Empty blocks count too, as size 0; a unitless block is recorded as "unitless"
            // whatever its unit text says.
            for (const TTridasValues &b : s.values) {
                blocks.push_back(b.size());
                units.insert(b.unitless ? QStringLiteral("unitless") : b.unit);
                variables.insert(b.variable);
            }
        }
        EXPECT_EQ(measurement, expected.measurement);
        EXPECT_EQ(derived, expected.derived);
        // Only as many blocks as the table lists are compared: the document must have at least
        // that many, and the rest are cut off.
        ASSERT_GE(blocks.size(), expected.blocks.size());
        blocks.resize(expected.blocks.size());
        EXPECT_EQ(blocks, expected.blocks);
        // A nonzero start marks a long document, compared by its span instead of its first years.
        if (expected.span.first != 0)
            EXPECT_EQ(span, expected.span);
        else
            EXPECT_EQ(firstYears, expected.firstYears);
        EXPECT_EQ(units, expected.units);
        EXPECT_EQ(variables, expected.variables);
        // Every series becomes a record.
        for (int i = 0; i < int(doc.series.size()); ++i)
            EXPECT_TRUE(recordOf(doc, i)) << doc.series[size_t(i)].problem.text().toStdString();
    }
    // Every TRiDaS document of the folder is in the table or refused below.
    const QStringList files =
        QDir(reference(QString())).entryList({QStringLiteral("*.xml")}, QDir::Files);
    // dfio-1.2.3.xml is left out of the table because it is the document refused in the test of
    // refused input.
    for (const QString &f : files)
        EXPECT_TRUE(listed.contains(f) || f == QLatin1String("dfio-1.2.3.xml")) << f.toStdString();
}

TEST(TridasReader, ReferenceRecordsHaveTheFilesValuesYearsAndSpecies)
{
    struct Case
    {
        const char *file;
        int series;
        QString keycode;
        QString species;
        std::vector<double> first; // the first rings, in hundredths of a millimetre
        int firstYear;             // shown, no year 0
        int lastYear;
        // The record's Precision flag, which the units test shows set for micrometre widths (1234
        // micrometres become 123.4 hundredths).
        bool thousandths;
    };
    // Tridas1 #0 holds 50 rings from -5 to 45: five BC years and 45 AD years make 50 because no
    // year 0 is counted; FireHistory's 3 BC to 10 and ZeroRing's 500 BC to 476 BC check the same
    // way with 13 and 25 rings.
    const std::vector<Case> cases{
        {"dfio-Tridas1.xml", 0, "C-TWT-65-A-B-A", "Quercus sp.", {10, 20, 30}, -5, 45, false},
        {"dfio-Tridas1.xml", 1, "test2", "Quercus sp.", {54, 111, 71}, -1500, -1496, false},
        {"dfio-Tridas1.xml", 2, "C-TWT-65-A-B-A", "Quercus sp.", {54, 99.9, 71}, 1500, 1504, true},
        {"dfio-Tridas2.xml",
         0,
         "ABA00021",
         "Quercus robur or Quercus petraea",
         {9.8, 9.8, 9.1},
         1485,
         1487,
         true},
        // 1900 BP is AD 50.
        {"dfio-Tridas4.xml",
         1,
         "2",
         "Quercus robur or Quercus petraea",
         {9.8, 9.8, 9.1},
         50,
         61,
         true},
        {"dfio-FireHistory.xml",
         0,
         "ABA00021",
         "Quercus robur or Quercus petraea",
         {1.1, 2.2},
         -3,
         10,
         true},
        {"dfio-ZeroRing.xml",
         0,
         "C-TWT-65-A-B-A",
         "Quercus sp.",
         {54, 111, 71, 0},
         -500,
         -476,
         false},
        {"dfio-MinusRingValue.xml",
         0,
         "C-TWT-65-A-B-A",
         "Quercus sp.",
         {54, -111},
         -500,
         -476,
         false},
        {"dfio-Utrecht.xml", 0, "IUPS0671", "Quercus", {309, 322, 251}, 1, 71, false},
        {"dfio-Utrecht.xml", 3, "IUSK0121", "Quercus", {146, 172, 155}, 910, 1011, false},
        {"dplr-ca533.tridas.xml", 0, "1", "UNKN", {104, 89, 103}, 1530, 1983, false},
        {"dfio-Tridas3.xml", 1, "Test", "", {154, 1111, 171}, 1, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " #" + std::to_string(c.series));
        TTridasDocument doc;
        // No error object is passed, since every file here is expected to read.
        ASSERT_TRUE(ReadTridasFile(reference(c.file), doc, nullptr));
        const auto record = recordOf(doc, c.series);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Keycode, c.keycode);
        EXPECT_EQ(record->Species, c.species);
        std::vector<double> first = ringValues(*record);
        // Only the listed first rings are compared, after checking the record has at least that
        // many.
        ASSERT_GE(first.size(), c.first.size());
        first.resize(c.first.size());
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_NEAR(first[i], c.first[i], 1e-9) << i;
        // With false the shown years skip year 0, so the years match those listed in the cases.
        EXPECT_EQ(formattest::firstYear(*record, false), c.firstYear);
        EXPECT_EQ(formattest::lastYear(*record, false), c.lastYear);
        EXPECT_EQ(record->Precision, c.thousandths);
        // The record's own per-ring lists must agree with each other after the conversion.
        EXPECT_TRUE(record->DData()->listsConsistent());
    }
}

TEST(TridasReader, DocumentsThatAreNoTridas122AreRefusedWithAMessage)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int line;
        QString message;
    };
    // A complete one-series document from the helpers; "cut short" keeps its text up to the first
    // <radius>, so the XML ends with elements still open.
    const QString valid = QString::fromUtf8(document(series("A", values("", {"1"}))));
    const std::vector<Case> cases{
        {"1.2.3 namespace", QByteArray(), 0, QString()}, // the reference file, below
        {"no namespace", "<tridas><project><title>P</title></project></tridas>", 1,
         "The root element <tridas> is not in the TRiDaS 1.2.2 namespace "
         "http://www.tridas.org/1.2.2."},
        {"other root", "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"/>", 2,
         "The document is no TRiDaS document: its root element is <html>."},
        {"not xml", "Site 1  1850  123 145", -1, "The file is no well-formed XML document: "},
        {"empty", "", -1, "The file is no well-formed XML document: "},
        {"cut short", valid.left(valid.indexOf(QLatin1String("<radius>"))).toUtf8(), 3,
         "The file is no well-formed XML document: "},
        {"dtd with entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE tridas [<!ENTITY a \"aaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n<tridas "
         "xmlns=\"http://www.tridas.org/1.2.2\"><project><title>&b;</title></project></tridas>",
         2, "The document declares a DTD, which TRiDaS documents do not use; it is not read."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFormatError error;
        TTridasDocument doc;
        bool ok;
        // The reference-file case checks the full text, whose "file, line" prefix comes from
        // text(), not Message.
        if (c.bytes.isNull() && c.message.isEmpty()) {
            ok = ReadTridasFile(reference("dfio-1.2.3.xml"), doc, &error);
            EXPECT_EQ(error.text(),
                      "dfio-1.2.3.xml, line 1: The document is written in TRiDaS 1.2.3 "
                      "(namespace http://www.tridas.org/1.2.3); only TRiDaS 1.2.2 documents "
                      "are read.");
        } else {
            // ReadTridasData reads bytes already in memory and uses the given name only for
            // messages.
            ok = ReadTridasData(c.bytes, "bad.xml", doc, &error);
            EXPECT_EQ(error.FileName, "bad.xml");
            // A line of -1 leaves the line unchecked, as for text that is no XML and for empty
            // input.
            if (c.line >= 0) {
                EXPECT_EQ(error.Line, c.line);
            }
            // Only the start is compared, because the XML parser's own detail follows the colon.
            EXPECT_TRUE(error.Message.startsWith(c.message)) << error.Message.toStdString();
        }
        EXPECT_FALSE(ok);
        // A refused document leaves no projects and no series behind.
        EXPECT_TRUE(doc.projects.empty());
        EXPECT_TRUE(doc.series.empty());
    }
    TTridasDocument doc;
    TFormatError error;
    // A missing file fails at opening, before any XML is parsed.
    EXPECT_FALSE(ReadTridasFile(reference("no-such-file.xml"), doc, &error));
    EXPECT_TRUE(error.Message.startsWith("The file cannot be opened"))
        << error.Message.toStdString();
}

TEST(TridasReader, ElementsCountByNamespaceNotByPrefix)
{
    // Any prefix bound to the TRiDaS namespace reads; a "title" of another namespace is
    // not the series' title, and a lookalike <t:values> of another namespace is no block.
    const QByteArray bytes = R"(<?xml version="1.0"?>
<t:tridas xmlns:t="http://www.tridas.org/1.2.2" xmlns:x="urn:other">
 <t:project><t:title>P</t:title>
  <t:object><t:title>O</t:title>
   <t:element><t:title>E</t:title><t:taxon normal="Pinus">Pinus sylvestris</t:taxon>
    <t:sample><t:title>S</t:title><t:radius><t:title>R</t:title>
     <t:measurementSeries><x:title>NOT ME</x:title><t:title>PS1</t:title>
      <x:values><t:value value="999"/></x:values>
      <t:values><t:variable normalTridas="ring width"/><t:unit normalTridas="millimetres"/>
       <t:value value="1.25"/><t:value value="0,85"/></t:values>
     </t:measurementSeries>
    </t:radius></t:sample></t:element></t:object></t:project></t:tridas>)";
    TFormatError error;
    const TTridasDocument doc = read(bytes, &error);
    ASSERT_FALSE(error.isError()) << error.text().toStdString();
    // Only the t:measurementSeries is a series, its title comes from t:title and not x:title, and
    // x:values adds no block, so one block remains.
    ASSERT_EQ(doc.series.size(), 1u);
    EXPECT_EQ(doc.series[0].title, "PS1");
    EXPECT_EQ(doc.series[0].taxon, "Pinus sylvestris");
    ASSERT_EQ(doc.series[0].values.size(), 1u);
    const auto record = recordOf(doc, 0);
    ASSERT_TRUE(record);
    // Millimetres, and a decimal comma, in hundredths.
    ASSERT_EQ(record->DData()->length(), 2);
    // 1.25 millimetres times 100 gives 125; the comma in "0,85" reads as a decimal point, giving
    // 85.
    EXPECT_DOUBLE_EQ(ringValues(*record)[0], 125);
    EXPECT_DOUBLE_EQ(ringValues(*record)[1], 85);
}

TEST(TridasReader, UnitsAreHonoured)
{
    struct Case
    {
        QString unit;
        QStringList texts;
        std::vector<double> hundredths;
        bool thousandths;
    };
    // Each unit is scaled to hundredths of a millimetre: a fiftieth is two hundredths, so 10
    // becomes 20; a twentieth is five, so 10 becomes 50; 0.00123 metres is 123. Only micrometres
    // set Precision.
    const std::vector<Case> cases{
        {"1/100th millimetres", {"123", "45"}, {123, 45}, false},
        {"micrometres", {"1234", "455"}, {123.4, 45.5}, true},
        {"1/50th millimetres", {"10"}, {20}, false},
        {"1/20th millimetres", {"10"}, {50}, false},
        {"1/10th millimetres", {"12"}, {120}, false},
        {"millimetres", {"1.23", "0.5"}, {123, 50}, false},
        {"centimetres", {"0.123"}, {123}, false},
        {"metres", {"0.00123"}, {123}, false},
        // Unitless values and units we do not know are taken as they are written.
        {"", {"98.5", "101"}, {98.5, 101}, false},
        {"furlongs", {"7"}, {7}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit.toStdString());
        const TTridasDocument doc = read(document(series("U", values(c.unit, c.texts))));
        ASSERT_EQ(doc.series.size(), 1u);
        const auto record = recordOf(doc, 0);
        ASSERT_TRUE(record);
        const std::vector<double> got = ringValues(*record);
        ASSERT_EQ(got.size(), c.hundredths.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.hundredths[i], 1e-9);
        EXPECT_EQ(record->Precision, c.thousandths);
    }
    // A unit stated only as text, in other spellings.
    const TTridasDocument doc = read(document(series(
        "T",
        "<values><variable>ring width</variable><unit>µm</unit><value value=\"120\"/></values>")));
    const auto record = recordOf(doc, 0);
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(ringValues(*record)[0], 12);
}

TEST(TridasReader, EveryValuesBlockIsReadAndTheRingWidthsChosen)
{
    // Empty blocks first (as the DCCD writes them), then density, then the widths, then
    // latewood in micrometres.
    const QString body = values("1/100th millimetres", {}) +
                         values("", {"0.5", "0.6", "0.7"}, "ring density") +
                         values("1/100th millimetres", {"100", "200", "150"}) +
                         values("micrometres", {"400", "900", "655"}, "latewood width");
    const TTridasDocument doc = read(document(series("V", body)));
    ASSERT_EQ(doc.series.size(), 1u);
    const TTridasSeries &s = doc.series[0];
    ASSERT_EQ(s.values.size(), 4u);
    // The empty block is kept in the series, not dropped.
    EXPECT_EQ(s.values[0].size(), 0);
    EXPECT_EQ(s.values[1].variable, "ring density");
    // ringWidths() points into the series' own list, at the third block, past the empty block and
    // the density block.
    EXPECT_EQ(s.ringWidths(), &s.values[2]);
    const auto record = recordOf(doc, 0);
    ASSERT_TRUE(record);
    EXPECT_EQ(ringValues(*record), (std::vector<double>{100, 200, 150}));
    // The latewood block converts too: 400 micrometres become 40 hundredths and 655 become 65.5.
    EXPECT_EQ(record->DData()->LateWood.values(), (std::vector<double>{40, 90, 65.5}));
    // Precision stays off because the chosen widths are in hundredths, though the latewood block
    // is in micrometres.
    EXPECT_FALSE(record->Precision);

    // Without a ring-width block the first block with values is the series.
    const TTridasDocument other =
        read(document(series("W", values("", {}) + values("", {"7", "8"}, "earlywood width"))));
    const auto earlywood = recordOf(other, 0);
    ASSERT_TRUE(earlywood);
    EXPECT_EQ(ringValues(*earlywood), (std::vector<double>{7, 8}));
}

TEST(TridasReader, RingValuesThatAreNoNumbersRefuseTheirSeriesByName)
{
    const QString good = series("GOOD", values("1/100th millimetres", {"100", "110"}));
    // The value list holds both "12a" and an empty text; the expected message names "12a", the
    // first that is not a number.
    const QString bad = series("BAD7", values("1/100th millimetres", {"100", "12a", "", "130"}));
    const QString empty = series("NONE", values("1/100th millimetres", {}));
    TFormatError error;
    const TTridasDocument doc =
        read(document({{"<taxon>A</taxon>", good}, {"<taxon>B</taxon>", bad + empty}}), &error);
    // The document itself reads; only the two series are refused.
    EXPECT_FALSE(error.isError());
    ASSERT_EQ(doc.series.size(), 3u);
    EXPECT_FALSE(doc.series[0].problem.isError());
    EXPECT_TRUE(recordOf(doc, 0));
    TFormatError problem;
    // With an error object a refused series returns no record and fills the error with its reason.
    EXPECT_FALSE(recordOf(doc, 1, false, &problem));
    EXPECT_EQ(problem.text(), "test.xml, line 3: The series \"BAD7\" holds the ring value \"12a\", "
                              "which is not a number.");
    EXPECT_FALSE(recordOf(doc, 2, false, &problem));
    // Message holds the reason without the "file, line" prefix that text() adds.
    EXPECT_EQ(problem.Message, "The series \"NONE\" holds no values.");
    // Not-a-number, infinity, an overflowing exponent, two decimal points and a minus parted from
    // its digits each mark the series as refused.
    for (const char *text : {"nan", "inf", "1e999", "1.2.3", "- 4"}) {
        const TTridasDocument d = read(document(series("X", values("", {text}))));
        EXPECT_TRUE(d.series.at(0).problem.isError()) << text;
    }
}

TEST(TridasReader, YearsAcrossYearZero)
{
    struct Case
    {
        QString interpretation;
        int rings;
        int offset;   // internal year of the first ring
        int date;     // shown end year without a year 0
        int dateZero; // shown end year with a year 0
    };
    // Builds an interpretation from "number suffix" texts: section 0 is the number, the rest the
    // suffix, and an empty text leaves that year out.
    const auto years = [](const QString &first, const QString &last) {
        QString out = QStringLiteral("<interpretation>");
        if (!first.isEmpty())
            out += QStringLiteral("<firstYear suffix=\"%1\">%2</firstYear>")
                       .arg(first.section(' ', 1), first.section(' ', 0, 0));
        if (!last.isEmpty())
            out += QStringLiteral("<lastYear suffix=\"%1\">%2</lastYear>")
                       .arg(last.section(' ', 1), last.section(' ', 0, 0));
        return out + QStringLiteral("</interpretation>");
    };
    // The internal year of 1 BC is 0. "1850 AD" with 120 rings puts the first at 1850 - 119 =
    // 1731; "1850 BC" is internal -1849, so -1968; "1850 BP" is AD 100, so -19. Suffixes are
    // matched in any case, "0 AD" and "XY" give no usable year, and "12 relative" is read as year
    // 12.
    const std::vector<Case> cases{
        {years("", "1850 AD"), 120, 1731, 1850, 1850},
        {years("", "1850 BC"), 120, -1968, -1850, -1849},
        {years("", "1850 BP"), 120, -19, 100, 100},
        {years("", "1850 ad"), 3, 1848, 1850, 1850},
        // Five rings from 5 BC end in 1 BC; six end in AD 1.
        {years("5 BC", ""), 5, -4, -1, 0},
        {years("5 BC", ""), 6, -4, 1, 1},
        {years("1 AD", ""), 2, 1, 2, 2},
        // The last year wins over the first.
        {years("1 AD", "10 AD"), 2, 9, 10, 10},
        // A last year that is no year falls back on the first year.
        {years("3 BC", "x AD"), 3, -2, -1, 0},
        {years("", "12 relative"), 3, 10, 12, 12},
        // No usable year: the first ring lies in year 1.
        {years("0 AD", "1850 XY"), 4, 1, 4, 4},
        {QString(), 4, 1, 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interpretation.toStdString() + " rings " + std::to_string(c.rings));
        QStringList texts;
        // One ring value per ring, 100, 101 and so on.
        for (int i = 0; i < c.rings; ++i)
            texts.append(QString::number(100 + i));
        const TTridasDocument doc =
            read(document(series("Y", c.interpretation + values("1/100th millimetres", texts))));
        // Each case is read under both year settings: Offset must not change, only the shown end
        // year does.
        for (const bool zero : {false, true}) {
            const auto record = recordOf(doc, 0, zero);
            ASSERT_TRUE(record);
            EXPECT_EQ(record->DData()->Offset, c.offset);
            EXPECT_EQ(record->DData()->Date(zero), zero ? c.dateZero : c.date);
            // OriginalDate is expected to equal the shown end year under the same setting.
            EXPECT_EQ(record->DData()->OriginalDate, zero ? c.dateZero : c.date);
        }
    }
    // TridasYearText turns internal years back to TRiDaS text: 1 is 1 AD, 0 is 1 BC and -1849 is
    // 1850 BC.
    EXPECT_EQ(TridasYearText(1).year + TridasYearText(1).suffix, "1AD");
    EXPECT_EQ(TridasYearText(0).year + TridasYearText(0).suffix, "1BC");
    EXPECT_EQ(TridasYearText(-1849).year + TridasYearText(-1849).suffix, "1850BC");
}

TEST(TridasReader, IdentifierTaxonPithSapwoodAndDating)
{
    const QString wood = QStringLiteral(
        "<woodCompleteness><pith presence=\"complete\"/><heartwood presence=\"unknown\"/>"
        "<sapwood presence=\"incomplete\"><nrOfSapwoodRings>2</nrOfSapwoodRings></sapwood>"
        "<bark presence=\"absent\"/></woodCompleteness>");
    const QString dated = QStringLiteral(
        "<interpretation><dating type=\"absolute\"/><lastYear suffix=\"AD\">1900</lastYear>"
        "</interpretation>");
    const QString v = values("1/100th millimetres", {"100", "110", "120"});
    // Three elements, with a taxon that has text and a normal name, one with only a normal name,
    // and one with neither.
    const QByteArray bytes = document({
        {"<taxon normal=\"Quercus\">Quercus robur</taxon>",
         series("K1", "<identifier domain=\"lab\">{G-1}</identifier>" + wood + dated + v)},
        {"<taxon normal=\"Pinus\"/>",
         series("K2", "<identifier domain=\"DORVA5Export\">K2</identifier>" + v)},
        {"<taxon/>", series("K3", v)},
    });
    const TTridasDocument doc = read(bytes);
    ASSERT_EQ(doc.series.size(), 3u);
    const auto k1 = recordOf(doc, 0);
    const auto k2 = recordOf(doc, 1);
    const auto k3 = recordOf(doc, 2);
    ASSERT_TRUE(k1 && k2 && k3);
    EXPECT_EQ(k1->GUID, "{G-1}");
    // The taxon text wins over the normal name; K2 has only "Pinus", and K3, with neither, gets
    // "UNKN".
    EXPECT_EQ(k1->Species, "Quercus robur");
    EXPECT_TRUE(k1->DData()->Pith);
    // The sapwood count comes from nrOfSapwoodRings, and K2, with no woodCompleteness, gets 0.
    EXPECT_EQ(k1->DData()->SapWood, 2);
    // K1 has a dating element and a last year; K2 has neither and is not dated.
    EXPECT_TRUE(k1->DData()->Dated);
    EXPECT_EQ(k1->Color, -1);
    // An identifier that repeats the title gets a new GUID.
    EXPECT_NE(k2->GUID, "K2");
    EXPECT_FALSE(k2->GUID.isEmpty());
    // Each replacement GUID differs from the others.
    EXPECT_NE(k2->GUID, k3->GUID);
    EXPECT_EQ(k2->Species, "Pinus");
    EXPECT_EQ(k3->Species, "UNKN");
    EXPECT_FALSE(k2->DData()->Pith);
    EXPECT_FALSE(k2->DData()->Dated);
    EXPECT_EQ(k2->DData()->SapWood, 0);
    for (const char *presence : {"present", "COMPLETE", "incomplete"})
        EXPECT_TRUE(TridasPresent(presence)) << presence;
    for (const char *presence : {"absent", "unknown", "not applicable", ""})
        EXPECT_FALSE(TridasPresent(presence)) << presence;
}

TEST(TridasReader, RadiusWoodCompletenessServesItsSeries)
{
    const QString v = values("1/100th millimetres", {"100", "110", "120"});
    const QByteArray bytes = document(
        QStringLiteral(
            "<woodCompleteness><pith presence=\"complete\"/><heartwood presence=\"unknown\"/>"
            "<sapwood presence=\"unknown\"/><bark presence=\"absent\"/></woodCompleteness>") +
        series("OWN",
               "<woodCompleteness><pith presence=\"absent\"/><heartwood presence=\"unknown\"/>"
               "<sapwood presence=\"unknown\"/><bark presence=\"absent\"/></woodCompleteness>"
               "<measuringMethod>x</measuringMethod>" +
                   v) +
        series("INHERITS", v));
    // The first woodCompleteness lies outside both series and so belongs to their radius.
    const TTridasDocument doc = read(bytes);
    ASSERT_EQ(doc.series.size(), 2u);
    // OWN's own absent pith overrides the radius; INHERITS, with none of its own, takes the
    // radius' complete pith.
    EXPECT_FALSE(recordOf(doc, 0)->DData()->Pith);
    EXPECT_TRUE(recordOf(doc, 1)->DData()->Pith);
}

TEST(TridasReader, TreeOrderAndDerivedSeries)
{
    // Nested objects come before the object's own elements; derived series after the
    // objects of their project; counts of a derived series are its members.
    const QByteArray bytes =
        R"(<tridas xmlns="http://www.tridas.org/1.2.2"><project><title>P</title>
<object><title>O1</title>
 <object><title>O1a</title><element><title>E2</title><taxon>B</taxon><sample><title>S</title>
  <radius><title>R</title><measurementSeries><title>NESTED</title><values><variable normalTridas="ring width"/><unitless/><value value="1"/></values></measurementSeries></radius></sample></element></object>
 <element><title>E1</title><taxon>A</taxon><sample><title>S</title>
  <radius><title>R</title><measurementSeries><title>OWN</title><values><variable normalTridas="ring width"/><unitless/><value value="1"/></values></measurementSeries></radius></sample></element>
</object>
<derivedSeries><title>MEAN</title><type>chronology</type><linkSeries/>
 <values><variable normalTridas="ring width"/><unitless/><value value="10" count="3"/><value value="12" count="4"/></values></derivedSeries>
</project></tridas>)";
    const TTridasDocument doc = read(bytes);
    ASSERT_EQ(doc.series.size(), 3u);
    QStringList order;
    // seriesInTreeOrder gives indexes into doc.series, so the titles are looked up by index.
    for (const int i : doc.seriesInTreeOrder())
        order.append(doc.series[size_t(i)].title);
    EXPECT_EQ(order, (QStringList{"NESTED", "OWN", "MEAN"}));
    // Each measurement series takes the taxon of the element it sits in.
    EXPECT_EQ(doc.series[0].taxon, "B");
    EXPECT_EQ(doc.series[1].taxon, "A");
    const auto mean = recordOf(doc, 2);
    ASSERT_TRUE(mean);
    EXPECT_TRUE(mean->IsChrono);
    // The count attributes of the derived values, 3 and 4, become the record's member counts.
    EXPECT_EQ(mean->DData()->Members.values(), (std::vector<int32_t>{3, 4}));
    const TTridasEntity &project = doc.projects.at(0);
    // The project's children are the object O1 and the derived series, which appears as an entity
    // of kind Series.
    ASSERT_EQ(project.children.size(), 2u);
    EXPECT_EQ(project.children[0].title, "O1");
    EXPECT_EQ(project.children[1].kind, TTridasEntity::Kind::Series);
}

TEST(TridasReader, RemarksBecomeRingInformation)
{
    const QString body = QStringLiteral(
        "<values><variable normalTridas=\"ring width\"/><unitless/>"
        "<value value=\"10\"><remark normalTridas=\"fire damage\"/><remark>scar</remark></value>"
        "<value value=\"0\"><remark normalTridas=\"missing ring\"/></value>"
        "<value value=\"12\"/></values>");
    const auto record = recordOf(read(document(series("R", body))), 0);
    ASSERT_TRUE(record);
    // All remarks of one value are joined with "; ", normal names and plain text alike, and a
    // value without remarks gives an empty entry.
    EXPECT_EQ(record->DData()->Info, (QStringList{"fire damage; scar", "missing ring", ""}));
}

TEST(TridasReader, DeeplyNestedObjectsAreRefused)
{
    QByteArray bytes = "<tridas xmlns=\"http://www.tridas.org/1.2.2\"><project><title>P</title>";
    // 100 nested objects exceed the 64 levels allowed.
    for (int i = 0; i < 100; ++i)
        bytes += "<object><title>O</title>";
    for (int i = 0; i < 100; ++i)
        bytes += "</object>";
    bytes += "</project></tridas>";
    TFormatError error;
    const TTridasDocument doc = read(bytes, &error);
    EXPECT_EQ(error.Message, "The objects nest deeper than 64 levels.");
    // A refused document keeps no projects, not even the ones read before the limit.
    EXPECT_TRUE(doc.projects.empty());
}
