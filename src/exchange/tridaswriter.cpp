#include "exchange/tridaswriter.h"

#include "base/numeric.h"
#include "base/progress.h"
#include "exchange/tridasdocument.h"
#include "model/record.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Writes the elements of one document: every element in the TRiDaS namespace, every text
// made safe for XML.
class TridasOut
{
public:
    explicit TridasOut(QXmlStreamWriter &xml) : m_xml(xml) {}

    void start(const char *name)
    {
        m_xml.writeStartElement(tridas::namespace122(), QLatin1String(name));
    }
    void end() { m_xml.writeEndElement(); }
    void text(const char *name, const QString &value)
    {
        m_xml.writeTextElement(tridas::namespace122(), QLatin1String(name), TridasXmlText(value));
    }
    void attribute(const char *name, const QString &value)
    {
        m_xml.writeAttribute(QLatin1String(name), TridasXmlText(value));
    }
    void empty(const char *name, const char *attributeName, const QString &value)
    {
        m_xml.writeEmptyElement(tridas::namespace122(), QLatin1String(name));
        attribute(attributeName, value);
    }

private:
    QXmlStreamWriter &m_xml;
};

bool wholeHundredths(const TDendroData &data)
{
    for (const double v : data.Data.values()) {
        if (std::abs(v - std::nearbyint(v)) > 1e-6)
            return false;
    }
    return true;
}

void writeWoodCompleteness(TridasOut &out, const TDendroData &data)
{
    out.start("woodCompleteness");
    out.text("ringCount", QString::number(data.length()));
    out.text("averageRingWidth", QString::number(roundHalfEven(data.MeanValue)));
    out.empty("pith", "presence",
              data.Pith ? QStringLiteral("complete") : QStringLiteral("unknown"));
    out.empty("heartwood", "presence", QStringLiteral("unknown"));
    if (data.SapWood > 0) {
        out.start("sapwood");
        out.attribute("presence", QStringLiteral("incomplete"));
        out.text("nrOfSapwoodRings", QString::number(data.SapWood));
        out.end();
    } else {
        out.empty("sapwood", "presence", QStringLiteral("unknown"));
    }
    out.empty("bark", "presence", QStringLiteral("unknown"));
    out.end();
}

void writeProject(QXmlStreamWriter &xml, TridasOut &out, const TTridasProjectFields &f)
{
    out.text("title", f.title);
    if (!f.comments.isEmpty())
        out.text("comments", f.comments);
    out.text("type", f.type);
    if (!f.description.isEmpty())
        out.text("description", f.description);
    for (const QString &file : f.files) {
        xml.writeEmptyElement(tridas::namespace122(), QStringLiteral("file"));
        xml.writeAttribute(tridas::xlinkNamespace(), QStringLiteral("href"), TridasXmlText(file));
    }
    out.start("laboratory");
    out.start("name");
    if (!f.labAcronym.isEmpty())
        out.attribute("acronym", f.labAcronym);
    xml.writeCharacters(TridasXmlText(f.labName));
    out.end();
    out.start("address");
    out.text("addressLine1", f.address1);
    out.text("addressLine2", f.address2);
    out.text("cityOrTown", f.city);
    out.text("stateProvinceRegion", f.state);
    out.text("postalCode", f.postCode);
    out.text("country", f.country);
    out.end();
    out.end();
    out.text("category", f.category);
    out.text("investigator", f.investigator);
    out.text("period", f.period);
}

void writeRecordElement(QXmlStreamWriter &xml, TridasOut &out, const TRecord &record)
{
    out.start("element");
    out.text("title", QStringLiteral("Unnamed Element"));
    out.text("type", QStringLiteral("D5Record"));
    xml.writeEmptyElement(tridas::namespace122(), QStringLiteral("taxon"));
    out.attribute("normalStd", QStringLiteral("ITRDB"));
    out.attribute("normalId", QStringLiteral("0"));
    out.attribute("normal",
                  record.Species.trimmed().isEmpty() ? QStringLiteral("UNKN") : record.Species);
    out.start("sample");
    out.text("title", QStringLiteral("Unnamed sample"));
    out.start("identifier");
    out.attribute("domain", QStringLiteral("DORVA5"));
    xml.writeCharacters(TridasXmlText(record.GUID));
    out.end();
    out.text("type", QStringLiteral("unknown"));
    out.start("radius");
    out.text("title", QStringLiteral("Unnamed radius"));
    WriteTridasMeasurementSeries(xml, record, QStringLiteral("DORVA5Export"));
    out.end(); // radius
    out.end(); // sample
    out.end(); // element
}

} // namespace

QString TridasXmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        out.append(c);
    }
    return out;
}

void WriteTridasInterpretation(QXmlStreamWriter &xml, const TDendroData &data)
{
    TridasOut out(xml);
    out.start("interpretation");
    out.empty("dating", "type",
              data.Dated ? QStringLiteral("absolute") : QStringLiteral("relative"));
    if (data.length() > 0) {
        // The years of the rings written, whatever the valid-ring markers say.
        const TTridasYearText first = TridasYearText(data.Offset, data.Dated);
        const TTridasYearText last = TridasYearText(data.Offset + data.length() - 1, data.Dated);
        out.start("firstYear");
        out.attribute("suffix", first.suffix);
        xml.writeCharacters(first.year);
        out.end();
        out.start("lastYear");
        out.attribute("suffix", last.suffix);
        xml.writeCharacters(last.year);
        out.end();
    }
    out.end();
}

void WriteTridasValues(QXmlStreamWriter &xml, const TDendroData &data)
{
    TridasOut out(xml);
    out.start("values");
    out.empty("variable", "normalTridas", QStringLiteral("ring width"));
    enum class Scale { Hundredths, Micrometres, AsIs };
    Scale scale = Scale::Hundredths;
    if (data.HasFilter) {
        scale = Scale::AsIs;
        xml.writeEmptyElement(tridas::namespace122(), QStringLiteral("unitless"));
    } else if (wholeHundredths(data)) {
        out.empty("unit", "normalTridas", QStringLiteral("1/100th millimetres"));
    } else {
        scale = Scale::Micrometres;
        out.empty("unit", "normalTridas", QStringLiteral("micrometres"));
    }
    for (const double v : data.Data.values()) {
        QString text;
        switch (scale) {
        case Scale::Hundredths:
            text = QString::number(roundHalfEven(v));
            break;
        case Scale::Micrometres:
            text = QString::number(roundHalfEven(v * 10));
            break;
        case Scale::AsIs:
            text = QString::number(v, 'g', 10);
            break;
        }
        out.empty("value", "value", text);
    }
    out.end();
}

void WriteTridasMeasurementSeries(QXmlStreamWriter &xml, const TRecord &record,
                                  const QString &identifierDomain)
{
    TridasOut out(xml);
    const TDendroData &data = *record.DData();
    out.start("measurementSeries");
    out.text("title", record.Keycode);
    out.start("identifier");
    out.attribute("domain", identifierDomain);
    xml.writeCharacters(TridasXmlText(record.Keycode));
    out.end();
    out.text("comments", QString());
    writeWoodCompleteness(out, data);
    out.text("measuringMethod", QStringLiteral("unknown"));
    WriteTridasInterpretation(xml, data);
    WriteTridasValues(xml, data);
    out.end();
}

QByteArray WriteTridasDocument(const TTridasProjectFields &fields,
                               const QList<const TRecord *> &records, IProgress &progress,
                               bool *cancelled)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&buffer);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeDefaultNamespace(tridas::namespace122());
    xml.writeNamespace(tridas::xlinkNamespace(), QStringLiteral("xlink"));
    TridasOut out(xml);
    out.start("tridas");
    out.start("project");
    writeProject(xml, out, fields);
    out.start("object");
    out.text("title", QStringLiteral("Object"));
    out.text("type", QStringLiteral("D5ExportGroup"));

    progress.Reset(QStringLiteral("Creating TriDaS file structure..."), 0, int(records.size()));
    bool stopped = false;
    for (const TRecord *record : records) {
        progress.Step(1);
        if (progress.Tag() != 0) {
            stopped = true;
            break;
        }
        if (record && record->DData())
            writeRecordElement(xml, out, *record);
    }
    progress.Finish();
    // Closes the object, the project and the root.
    xml.writeEndDocument();
    if (cancelled)
        *cancelled = stopped;
    return bytes;
}
