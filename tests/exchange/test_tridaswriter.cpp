// The TRiDaS writer: documents that the TRiDaS 1.2.2 schema accepts (xmllint), the
// structure and values of the export, and export then import giving the same records.
#include "formattestutil.h"
#include "tridastestutil.h"

#include "base/progress.h"
#include "exchange/tridasreader.h"
#include "exchange/tridasrecords.h"
#include "exchange/tridaswriter.h"
#include "model/globals.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/yearrule.h"

#include <QDomDocument>
#include <QDomElement>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<TRecord> makeRecord(const QString &keycode, const QString &species, int offset,
                                    std::initializer_list<double> widths)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = keycode;
    r->Species = species;
    for (double w : widths)
        r->AddYear(float(w), 1, 0, 0, QString(), false);
    // Whole doubles, not the float that AddYear stores.
    r->DData()->Data.values().assign(widths.begin(), widths.end());
    r->DData()->Offset = offset;
    EnsureRecordGUID(r.get());
    RecalcStatistics(r.get());
    return r;
}

struct Records
{
    std::vector<std::unique_ptr<TRecord>> owned;
    QList<const TRecord *> list() const
    {
        QList<const TRecord *> out;
        for (const auto &r : owned)
            out.append(r.get());
        return out;
    }
};

// Records that try the corners: dated with pith and sapwood, across year 0 with finer
// values and no species, an index series, and texts XML must escape or cannot hold.
Records cornerRecords()
{
    Records r;
    auto dated = makeRecord("OAK-1", "QUSP", 1801, {120, 135, 98, 0, 110});
    dated->DData()->Dated = true;
    dated->DData()->Pith = true;
    dated->DData()->SapWood = 2;
    r.owned.push_back(std::move(dated));
    r.owned.push_back(makeRecord("ACROSS0", QString(), -2, {123.4, 123.6, 50, 51.2, 60}));
    auto index = makeRecord("IDX", "PISY", 10, {98.25, 101.5, 100});
    index->DData()->HasFilter = true;
    r.owned.push_back(std::move(index));
    r.owned.push_back(makeRecord(QStringLiteral("A<&>\"'\x01 Ä"), QStringLiteral("Quercus röbur"),
                                 1500, {200, 210}));
    return r;
}

TTridasProjectFields fullFields()
{
    TTridasProjectFields f;
    f.title = "Bridge piles";
    f.comments = "Sampled 2019";
    f.type = "Dating";
    f.description = "Piles of the old bridge";
    f.files = {"report.pdf", "photos/pile 1.jpg", "http://example.org/a?b=1&c=2"};
    f.category = "Archaeology";
    f.investigator = "A. Tester";
    f.period = "2019";
    f.labName = "Lab";
    f.labAcronym = "LB";
    f.address1 = "Street 1";
    f.city = "Town";
    f.country = "Country";
    return f;
}

QByteArray exportOf(const QList<const TRecord *> &records,
                    const TTridasProjectFields &fields = TTridasProjectFields())
{
    TSilentProgress progress;
    return WriteTridasDocument(fields, records, progress);
}

QString validationOf(const QByteArray &xml, const QString &name)
{
    return tridastest::schemaProblems(formattest::writeTemp(name, xml));
}

QStringList childNames(const QDomElement &parent)
{
    QStringList out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out.append(e.localName());
    return out;
}

QDomDocument domOf(const QByteArray &xml)
{
    QDomDocument dom;
    EXPECT_TRUE(dom.setContent(xml, true));
    return dom;
}

// Progress whose user presses Cancel once it reached a step.
class CancelAtStep : public TSilentProgress
{
public:
    explicit CancelAtStep(int step) : m_step(step) {}
    void Step(int delta) override
    {
        TSilentProgress::Step(delta);
        if (position() >= m_step)
            cancel();
    }

private:
    int m_step;
};

} // namespace

TEST(TridasWriter, ExportsValidateAgainstTheSchema)
{
    const Records records = cornerRecords();
    struct Case
    {
        const char *name;
        QList<const TRecord *> records;
        TTridasProjectFields fields;
    };
    const std::vector<Case> cases{
        {"corners.xml", records.list(), fullFields()},
        {"plain-fields.xml", records.list(), TTridasProjectFields()},
        {"no-records.xml", {}, fullFields()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray xml = exportOf(c.records, c.fields);
        EXPECT_EQ(validationOf(xml, c.name), QString());
        EXPECT_TRUE(xml.startsWith(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"));
    }
}

TEST(TridasWriter, DocumentStructureAndFields)
{
    const Records records = cornerRecords();
    const QByteArray xml = exportOf(records.list().mid(0, 2), fullFields());
    const QDomDocument dom = domOf(xml);
    const QDomElement root = dom.documentElement();
    EXPECT_EQ(root.localName(), "tridas");
    EXPECT_EQ(root.namespaceURI(), tridas::namespace122());
    const QDomElement project = root.firstChildElement("project");
    EXPECT_EQ(childNames(project),
              (QStringList{"title", "comments", "type", "description", "file", "file", "file",
                           "laboratory", "category", "investigator", "period", "object"}));
    EXPECT_EQ(project.firstChildElement("file").attributeNS(tridas::xlinkNamespace(), "href"),
              "report.pdf");
    const QDomElement lab = project.firstChildElement("laboratory");
    EXPECT_EQ(lab.firstChildElement("name").text(), "Lab");
    EXPECT_EQ(lab.firstChildElement("name").attribute("acronym"), "LB");
    EXPECT_EQ(childNames(lab.firstChildElement("address")),
              (QStringList{"addressLine1", "addressLine2", "cityOrTown", "stateProvinceRegion",
                           "postalCode", "country"}));

    // Two records: one object with two elements, each with one sample, radius and series.
    const QDomElement object = project.firstChildElement("object");
    EXPECT_EQ(childNames(object), (QStringList{"title", "type", "element", "element"}));
    EXPECT_EQ(object.firstChildElement("type").text(), "D5ExportGroup");
    const QDomElement element = object.firstChildElement("element");
    EXPECT_EQ(childNames(element), (QStringList{"title", "type", "taxon", "sample"}));
    const QDomElement taxon = element.firstChildElement("taxon");
    EXPECT_EQ(taxon.attribute("normal"), "QUSP");
    EXPECT_EQ(taxon.attribute("normalStd"), "ITRDB");
    EXPECT_EQ(taxon.attribute("normalId"), "0");
    // No species: "UNKN".
    EXPECT_EQ(element.nextSiblingElement("element").firstChildElement("taxon").attribute("normal"),
              "UNKN");
    const QDomElement sample = element.firstChildElement("sample");
    EXPECT_EQ(childNames(sample), (QStringList{"title", "identifier", "type", "radius"}));
    EXPECT_EQ(sample.firstChildElement("identifier").text(), records.owned[0]->GUID);
    EXPECT_EQ(sample.firstChildElement("identifier").attribute("domain"), "DORVA5");
    const QDomElement radius = sample.firstChildElement("radius");
    EXPECT_EQ(childNames(radius), (QStringList{"title", "measurementSeries"}));
    const QDomElement series = radius.firstChildElement("measurementSeries");
    EXPECT_EQ(childNames(series),
              (QStringList{"title", "identifier", "comments", "woodCompleteness", "measuringMethod",
                           "interpretation", "values"}));
    EXPECT_EQ(series.firstChildElement("identifier").text(), "OAK-1");
    EXPECT_EQ(series.firstChildElement("identifier").attribute("domain"), "DORVA5Export");
    EXPECT_TRUE(series.firstChildElement("comments").text().isEmpty());
    const QDomElement wood = series.firstChildElement("woodCompleteness");
    EXPECT_EQ(wood.firstChildElement("ringCount").text(), "5");
    EXPECT_EQ(wood.firstChildElement("averageRingWidth").text(),
              QString::number(std::lround(records.owned[0]->DData()->MeanValue)));
    EXPECT_EQ(wood.firstChildElement("pith").attribute("presence"), "complete");
    EXPECT_EQ(wood.firstChildElement("sapwood").firstChildElement("nrOfSapwoodRings").text(), "2");
    const QDomElement interpretation = series.firstChildElement("interpretation");
    EXPECT_EQ(interpretation.firstChildElement("dating").attribute("type"), "absolute");

    // Empty comment and description fields leave them out.
    const QDomDocument plain = domOf(exportOf({}, TTridasProjectFields()));
    const QDomElement plainProject = plain.documentElement().firstChildElement("project");
    EXPECT_TRUE(plainProject.firstChildElement("comments").isNull());
    EXPECT_TRUE(plainProject.firstChildElement("description").isNull());
    EXPECT_EQ(plainProject.firstChildElement("title").text(), "DORVA5 Export project");
    EXPECT_EQ(plainProject.firstChildElement("category").text(), "Unknown");
    EXPECT_TRUE(plainProject.firstChildElement("laboratory")
                    .firstChildElement("name")
                    .attribute("acronym", "none") == "none");
}

TEST(TridasWriter, ValuesUnitsAndYears)
{
    struct Case
    {
        const char *name;
        std::unique_ptr<TRecord> record;
        QString unitElement;
        QString unit;
        QStringList values;
        QString dating;    // the dating type
        QString firstYear; // "number suffix"
        QString lastYear;
    };
    const auto dated = [](std::unique_ptr<TRecord> r) {
        r->DData()->Dated = true;
        return r;
    };
    auto index = makeRecord("I", "X", 1, {98.25, 101.5});
    index->DData()->HasFilter = true;
    std::vector<Case> cases;
    cases.push_back({"dated whole hundredths",
                     dated(makeRecord("H", "X", 1850, {123, 124, 0})),
                     "unit",
                     "1/100th millimetres",
                     {"123", "124", "0"},
                     "absolute",
                     "1850 AD",
                     "1852 AD"});
    // A floating series has no calendar: its years are counted on a relative scale.
    cases.push_back({"undated whole hundredths",
                     makeRecord("U", "X", 1850, {123, 124, 0}),
                     "unit",
                     "1/100th millimetres",
                     {"123", "124", "0"},
                     "relative",
                     "1850 relative",
                     "1852 relative"});
    cases.push_back({"finer values in micrometres",
                     makeRecord("M", "X", 1, {123.4, 123.6, 50.04}),
                     "unit",
                     "micrometres",
                     {"1234", "1236", "500"},
                     "relative",
                     "1 relative",
                     "3 relative"});
    // Internal years -2..2 are 3 BC, 2 BC, 1 BC, AD 1, AD 2.
    cases.push_back({"dated across year 0",
                     dated(makeRecord("Z", "X", -2, {1, 2, 3, 4, 5})),
                     "unit",
                     "1/100th millimetres",
                     {"1", "2", "3", "4", "5"},
                     "absolute",
                     "3 BC",
                     "2 AD"});
    // A relative scale has no gap at 0: the span of the years is the ring count.
    cases.push_back({"undated across year 0",
                     makeRecord("Y", "X", -2, {1, 2, 3, 4, 5}),
                     "unit",
                     "1/100th millimetres",
                     {"1", "2", "3", "4", "5"},
                     "relative",
                     "-2 relative",
                     "2 relative"});
    cases.push_back({"dated before year 0",
                     dated(makeRecord("B", "X", -1999, {1, 2})),
                     "unit",
                     "1/100th millimetres",
                     {"1", "2"},
                     "absolute",
                     "2000 BC",
                     "1999 BC"});
    cases.push_back({"index values",
                     std::move(index),
                     "unitless",
                     QString(),
                     {"98.25", "101.5"},
                     "relative",
                     "1 relative",
                     "2 relative"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray xml = exportOf({c.record.get()});
        EXPECT_EQ(validationOf(xml, QStringLiteral("years.xml")), QString());
        QDomDocument dom = domOf(xml);
        const QDomElement series =
            dom.elementsByTagNameNS(tridas::namespace122(), "measurementSeries").at(0).toElement();
        const QDomElement block = series.firstChildElement("values");
        EXPECT_EQ(block.firstChildElement("variable").attribute("normalTridas"), "ring width");
        const QDomElement unit = block.firstChildElement("variable").nextSiblingElement();
        EXPECT_EQ(unit.localName(), c.unitElement);
        EXPECT_EQ(unit.attribute("normalTridas"), c.unit);
        QStringList written;
        for (QDomElement v = block.firstChildElement("value"); !v.isNull();
             v = v.nextSiblingElement("value"))
            written.append(v.attribute("value"));
        EXPECT_EQ(written, c.values);
        const QDomElement interpretation = series.firstChildElement("interpretation");
        EXPECT_EQ(interpretation.firstChildElement("dating").attribute("type"), c.dating);
        const QDomElement first = interpretation.firstChildElement("firstYear");
        const QDomElement last = interpretation.firstChildElement("lastYear");
        EXPECT_EQ(first.text() + ' ' + first.attribute("suffix"), c.firstYear);
        EXPECT_EQ(last.text() + ' ' + last.attribute("suffix"), c.lastYear);
    }
}

TEST(TridasWriter, TextsAreUtf8AndSafe)
{
    const Records records = cornerRecords();
    const QByteArray xml = exportOf({records.owned[3].get()});
    EXPECT_TRUE(xml.contains("Quercus r\xc3\xb6"
                             "bur"));
    EXPECT_FALSE(xml.contains('\x01'));
    const TTridasDocument doc = tridastest::read(xml);
    ASSERT_EQ(doc.series.size(), 1u);
    EXPECT_EQ(doc.series[0].title, QStringLiteral("A<&>\"' Ä"));
    EXPECT_EQ(doc.series[0].taxon, QStringLiteral("Quercus röbur"));
}

TEST(TridasWriter, ExportThenImportGivesTheSameRecords)
{
    const Records records = cornerRecords();
    for (const bool zero : {false, true}) {
        SCOPED_TRACE(zero ? "year 0" : "no year 0");
        TExchangeSettings settings;
        settings.UseYearZero = zero;
        const TTridasDocument doc = tridastest::read(exportOf(records.list(), fullFields()));
        ASSERT_EQ(doc.series.size(), records.owned.size());
        for (size_t i = 0; i < records.owned.size(); ++i) {
            const TRecord &original = *records.owned[i];
            SCOPED_TRACE(original.Keycode.toStdString());
            const auto back = TridasSeriesToRecord(doc.series[i], doc.series[i].taxon, settings);
            ASSERT_TRUE(back);
            const TDendroData &a = *original.DData();
            const TDendroData &b = *back->DData();
            EXPECT_EQ(back->Keycode, TridasXmlText(original.Keycode));
            EXPECT_EQ(back->Species, original.Species.isEmpty() ? "UNKN" : original.Species);
            ASSERT_EQ(b.length(), a.length());
            for (int k = 0; k < a.length(); ++k)
                EXPECT_NEAR(b.Data[k], a.Data[k], 0.05) << k;
            EXPECT_EQ(b.Offset, a.Offset);
            EXPECT_EQ(b.Date(zero), a.Date(zero));
            EXPECT_EQ(b.Pith, a.Pith);
            EXPECT_EQ(b.SapWood, a.SapWood);
            EXPECT_EQ(b.Dated, a.Dated);
            // A new GUID: the series identifier is the key code.
            EXPECT_NE(back->GUID, original.GUID);
        }
    }
}

TEST(TridasWriter, CancelEndsAValidDocumentWithTheRecordsWrittenSoFar)
{
    const Records records = cornerRecords();
    CancelAtStep progress(2);
    bool cancelled = false;
    const QByteArray xml = WriteTridasDocument(fullFields(), records.list(), progress, &cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(progress.visible());
    EXPECT_EQ(progress.action(), "Creating TriDaS file structure...");
    EXPECT_EQ(validationOf(xml, "cancelled.xml"), QString());
    const TTridasDocument doc = tridastest::read(xml);
    ASSERT_EQ(doc.series.size(), 1u);
    EXPECT_EQ(doc.series[0].title, "OAK-1");
}
