#include "exchange/tridasreader.h"

#include "exchange/formaterror.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cmath>
#include <initializer_list>
#include <optional>

namespace {

// Objects may hold objects; deeper than this a document is refused rather than walked.
constexpr int MaxObjectDepth = 64;

QString tridasText(QXmlStreamReader &xml)
{
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
}

// The three names of a controlled-vocabulary entry.
struct VocabularyEntry
{
    QString normalTridas;
    QString normal;
    QString text;

    // The first that is not empty.
    static QString first(std::initializer_list<const QString *> names)
    {
        for (const QString *n : names) {
            if (!n->isEmpty())
                return *n;
        }
        return QString();
    }
};

VocabularyEntry readVocabularyEntry(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes a = xml.attributes();
    VocabularyEntry e;
    e.normalTridas = a.value(QLatin1String("normalTridas")).toString().trimmed();
    e.normal = a.value(QLatin1String("normal")).toString().trimmed();
    e.text = tridasText(xml);
    return e;
}

// A variable or unit: TRiDaS's own name (normalTridas), else `normal`, else the text.
QString vocabularyName(QXmlStreamReader &xml)
{
    const VocabularyEntry e = readVocabularyEntry(xml);
    return VocabularyEntry::first({&e.normalTridas, &e.normal, &e.text});
}

// A ring value as written: a decimal comma reads as a point.
std::optional<double> ringValue(QString text)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A remark on a ring: its TRiDaS name, else its text, else its `normal`.
QString remarkText(QXmlStreamReader &xml)
{
    const VocabularyEntry e = readVocabularyEntry(xml);
    return VocabularyEntry::first({&e.normalTridas, &e.text, &e.normal});
}

// The first value that is not a number, kept until the series' title is known.
struct BadValue
{
    QString text;
    int line = 0;
};

void readValue(QXmlStreamReader &xml, TTridasValues &block, std::optional<BadValue> &bad)
{
    const int line = int(xml.lineNumber());
    const QXmlStreamAttributes a = xml.attributes();
    const QString text = a.value(QLatin1String("value")).toString();
    bool countOk = false;
    const int count = a.value(QLatin1String("count")).toInt(&countOk);
    QStringList remarks;
    while (xml.readNextStartElement()) {
        if (IsTridasElement(xml, "remark")) {
            const QString r = remarkText(xml);
            if (!r.isEmpty())
                remarks.append(r);
        } else {
            xml.skipCurrentElement();
        }
    }
    const std::optional<double> v = ringValue(text);
    if (!v) {
        if (!bad)
            bad = BadValue{text, line};
        return;
    }
    block.values.push_back(*v);
    block.counts.push_back(countOk && count > 0 ? count : 0);
    block.remarks.append(remarks.join(QStringLiteral("; ")));
}

void readValues(QXmlStreamReader &xml, TTridasValues &block, std::optional<BadValue> &bad)
{
    block.line = int(xml.lineNumber());
    while (xml.readNextStartElement()) {
        if (IsTridasElement(xml, "variable")) {
            block.variable = vocabularyName(xml);
        } else if (IsTridasElement(xml, "unit")) {
            block.unit = vocabularyName(xml);
        } else if (IsTridasElement(xml, "unitless")) {
            block.unitless = true;
            xml.skipCurrentElement();
        } else if (IsTridasElement(xml, "value")) {
            readValue(xml, block, bad);
        } else {
            xml.skipCurrentElement();
        }
    }
}

void readInterpretation(QXmlStreamReader &xml, TTridasSeries &series)
{
    while (xml.readNextStartElement()) {
        if (IsTridasElement(xml, "dating")) {
            series.datingType = xml.attributes().value(QLatin1String("type")).toString();
            xml.skipCurrentElement();
        } else if (IsTridasElement(xml, "firstYear")) {
            series.firstYearSuffix = xml.attributes().value(QLatin1String("suffix")).toString();
            series.firstYear = tridasText(xml);
        } else if (IsTridasElement(xml, "lastYear")) {
            series.lastYearSuffix = xml.attributes().value(QLatin1String("suffix")).toString();
            series.lastYear = tridasText(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
}

// The pith and sapwood facts of a radius, which its series take when they state none.
struct Completeness
{
    bool given = false;
    TTridasSeries facts;
};

class TridasParser
{
public:
    TridasParser(QXmlStreamReader &xml, const QString &fileName, TTridasDocument &document)
        : m_xml(xml), m_fileName(fileName), m_document(document)
    {
    }

    bool run(TFormatError *error);

private:
    bool fail(int line, const QString &message)
    {
        if (!m_error.isError())
            m_error = TFormatError(m_fileName, line, message);
        return false;
    }
    bool root();
    // Reads an entity's title and hands every other child to readChild, which returns
    // false for the children it does not read; the entity joins the parent's children.
    template <typename ReadChild>
    void entity(TTridasEntity &parent, TTridasEntity::Kind kind, ReadChild readChild);
    void project();
    void object(TTridasEntity &parent, int depth);
    void element(TTridasEntity &parent);
    void sample(TTridasEntity &parent, const QString &taxon);
    void radius(TTridasEntity &parent, const QString &taxon);
    void series(TTridasEntity &parent, const QString &taxon, const Completeness *radius);

    QXmlStreamReader &m_xml;
    QString m_fileName;
    TTridasDocument &m_document;
    // Holds the projects while they are read.
    TTridasEntity m_projects;
    TFormatError m_error;
};

bool TridasParser::run(TFormatError *error)
{
    m_document.clear();
    bool ok = root();
    m_document.projects = std::move(m_projects.children);
    if (ok && m_xml.hasError())
        ok = false;
    if (m_xml.hasError() && !m_error.isError()) {
        fail(
            int(m_xml.lineNumber()),
            QStringLiteral("The file is no well-formed XML document: %1").arg(m_xml.errorString()));
    }
    if (!ok) {
        m_document.clear();
        if (!m_error.isError())
            fail(0, QStringLiteral("The file is no TRiDaS document."));
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

bool TridasParser::root()
{
    // Up to the root element; a DTD is refused before any of its entities could expand.
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(int(m_xml.lineNumber()),
                        QStringLiteral("The document declares a DTD, which TRiDaS documents "
                                       "do not use; it is not read."));
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    if (m_xml.hasError() || !m_xml.isStartElement())
        return false;
    const QString ns = m_xml.namespaceUri().toString();
    const QString name = m_xml.name().toString();
    const int line = int(m_xml.lineNumber());
    if (ns != tridas::namespace122()) {
        if (ns.startsWith(QLatin1String("http://www.tridas.org/")))
            return fail(line, QStringLiteral("The document is written in TRiDaS %1 (namespace "
                                             "%2); only TRiDaS 1.2.2 documents are read.")
                                  .arg(ns.section(QLatin1Char('/'), -1), ns));
        if (name == QLatin1String("tridas") || name == QLatin1String("project"))
            return fail(line, QStringLiteral("The root element <%1> is not in the TRiDaS 1.2.2 "
                                             "namespace %2.")
                                  .arg(name, tridas::namespace122()));
        return fail(line, QStringLiteral("The document is no TRiDaS document: its root "
                                         "element is <%1>.")
                              .arg(m_xml.qualifiedName().toString()));
    }
    if (name == QLatin1String("project")) {
        project();
    } else if (name == QLatin1String("tridas")) {
        while (m_xml.readNextStartElement()) {
            if (IsTridasElement(m_xml, "project"))
                project();
            else
                m_xml.skipCurrentElement();
        }
    } else {
        return fail(line, QStringLiteral("The document is no TRiDaS document: its root "
                                         "element is <%1>.")
                              .arg(m_xml.qualifiedName().toString()));
    }
    if (m_error.isError() || m_xml.hasError())
        return false;
    // Nothing but comments and blanks may follow the root.
    while (!m_xml.atEnd())
        m_xml.readNext();
    return !m_xml.hasError();
}

template <typename ReadChild>
void TridasParser::entity(TTridasEntity &parent, TTridasEntity::Kind kind, ReadChild readChild)
{
    TTridasEntity entity;
    entity.kind = kind;
    while (m_xml.readNextStartElement()) {
        if (IsTridasElement(m_xml, "title"))
            entity.title = tridasText(m_xml);
        else if (!readChild(entity))
            m_xml.skipCurrentElement();
    }
    parent.children.push_back(std::move(entity));
}

void TridasParser::project()
{
    entity(m_projects, TTridasEntity::Kind::Project, [this](TTridasEntity &project) {
        if (IsTridasElement(m_xml, "object"))
            object(project, 1);
        else if (IsTridasElement(m_xml, "derivedSeries"))
            series(project, QString(), nullptr);
        else
            return false;
        return true;
    });
}

void TridasParser::object(TTridasEntity &parent, int depth)
{
    if (depth > MaxObjectDepth) {
        fail(int(m_xml.lineNumber()),
             QStringLiteral("The objects nest deeper than %1 levels.").arg(MaxObjectDepth));
        m_xml.skipCurrentElement();
        return;
    }
    entity(parent, TTridasEntity::Kind::Object, [this, depth](TTridasEntity &object) {
        if (IsTridasElement(m_xml, "object"))
            this->object(object, depth + 1);
        else if (IsTridasElement(m_xml, "element"))
            element(object);
        else
            return false;
        return true;
    });
}

void TridasParser::element(TTridasEntity &parent)
{
    entity(parent, TTridasEntity::Kind::Element, [this](TTridasEntity &element) {
        if (IsTridasElement(m_xml, "taxon"))
            element.taxon = ReadTridasTaxon(m_xml);
        else if (IsTridasElement(m_xml, "sample"))
            sample(element, element.taxon.isEmpty() ? QStringLiteral("UNKN") : element.taxon);
        else
            return false;
        return true;
    });
    // An element without a taxon.
    if (parent.children.back().taxon.isEmpty())
        parent.children.back().taxon = QStringLiteral("UNKN");
}

void TridasParser::sample(TTridasEntity &parent, const QString &taxon)
{
    entity(parent, TTridasEntity::Kind::Sample, [this, &taxon](TTridasEntity &sample) {
        if (!IsTridasElement(m_xml, "radius"))
            return false;
        radius(sample, taxon);
        return true;
    });
}

void TridasParser::radius(TTridasEntity &parent, const QString &taxon)
{
    Completeness completeness;
    entity(parent, TTridasEntity::Kind::Radius, [&](TTridasEntity &radius) {
        if (IsTridasElement(m_xml, "woodCompleteness")) {
            ReadTridasWoodCompleteness(m_xml, completeness.facts);
            completeness.given = true;
        } else if (IsTridasElement(m_xml, "measurementSeries")) {
            series(radius, taxon, &completeness);
        } else {
            return false;
        }
        return true;
    });
}

void TridasParser::series(TTridasEntity &parent, const QString &taxon, const Completeness *radius)
{
    TTridasSeries s;
    if (radius && radius->given) {
        s.pithPresence = radius->facts.pithPresence;
        s.sapwoodPresence = radius->facts.sapwoodPresence;
        s.sapwoodRings = radius->facts.sapwoodRings;
    }
    ReadTridasSeries(m_xml, s, m_fileName);
    s.taxon = taxon;
    TTridasEntity entity;
    entity.kind = TTridasEntity::Kind::Series;
    entity.title = s.title;
    entity.series = int(m_document.series.size());
    m_document.series.push_back(std::move(s));
    parent.children.push_back(std::move(entity));
}

bool readTridasFrom(QXmlStreamReader &xml, const QString &fileName, TTridasDocument &document,
                    TFormatError *error)
{
    TridasParser parser(xml, fileName, document);
    return parser.run(error);
}

} // namespace

bool IsTridasElement(const QXmlStreamReader &xml, const char *name)
{
    return xml.isStartElement() && xml.name() == QLatin1String(name) &&
           xml.namespaceUri() == tridas::namespace122();
}

QString ReadTridasTaxon(QXmlStreamReader &xml)
{
    const QString normal = xml.attributes().value(QLatin1String("normal")).toString().trimmed();
    const QString text = tridasText(xml);
    if (!text.isEmpty())
        return text;
    if (!normal.isEmpty())
        return normal;
    return QStringLiteral("UNKN");
}

void ReadTridasWoodCompleteness(QXmlStreamReader &xml, TTridasSeries &series)
{
    // What the element leaves out is not known, not what an enclosing radius said.
    series.pithPresence.clear();
    series.sapwoodPresence.clear();
    series.sapwoodRings = -1;
    while (xml.readNextStartElement()) {
        if (IsTridasElement(xml, "pith")) {
            series.pithPresence = xml.attributes().value(QLatin1String("presence")).toString();
            xml.skipCurrentElement();
        } else if (IsTridasElement(xml, "sapwood")) {
            series.sapwoodPresence = xml.attributes().value(QLatin1String("presence")).toString();
            while (xml.readNextStartElement()) {
                if (IsTridasElement(xml, "nrOfSapwoodRings")) {
                    bool ok = false;
                    const int n = tridasText(xml).toInt(&ok);
                    if (ok && n >= 0)
                        series.sapwoodRings = n;
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else {
            xml.skipCurrentElement();
        }
    }
}

void ReadTridasSeries(QXmlStreamReader &xml, TTridasSeries &series, const QString &fileName)
{
    series.derived = xml.name() == QLatin1String("derivedSeries");
    series.line = int(xml.lineNumber());
    std::optional<BadValue> bad;
    while (xml.readNextStartElement()) {
        if (IsTridasElement(xml, "title")) {
            series.title = tridasText(xml);
        } else if (IsTridasElement(xml, "identifier")) {
            series.identifierDomain = xml.attributes().value(QLatin1String("domain")).toString();
            series.identifier = tridasText(xml);
        } else if (IsTridasElement(xml, "woodCompleteness")) {
            ReadTridasWoodCompleteness(xml, series);
        } else if (IsTridasElement(xml, "interpretation")) {
            readInterpretation(xml, series);
        } else if (IsTridasElement(xml, "values")) {
            TTridasValues block;
            readValues(xml, block, bad);
            series.values.push_back(std::move(block));
        } else {
            xml.skipCurrentElement();
        }
    }
    const QString name = QFileInfo(fileName).fileName();
    if (bad) {
        series.problem = TFormatError(name, bad->line,
                                      QStringLiteral("The series \"%1\" holds the ring value "
                                                     "\"%2\", which is not a number.")
                                          .arg(series.title, bad->text));
    } else if (!series.ringWidths()) {
        series.problem =
            TFormatError(name, series.line,
                         QStringLiteral("The series \"%1\" holds no values.").arg(series.title));
    }
}

bool ReadTridasData(const QByteArray &bytes, const QString &fileName, TTridasDocument &document,
                    TFormatError *error)
{
    QXmlStreamReader xml(bytes);
    return readTridasFrom(xml, QFileInfo(fileName).fileName(), document, error);
}

bool ReadTridasFile(const QString &fileName, TTridasDocument &document, TFormatError *error)
{
    document.clear();
    QFile file(fileName);
    const QString name = QFileInfo(fileName).fileName();
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = TFormatError(
                name, 0, QStringLiteral("The file cannot be opened: %1").arg(file.errorString()));
        return false;
    }
    QXmlStreamReader xml(&file);
    return readTridasFrom(xml, name, document, error);
}
