/*
 * Builds the XML requests of the Tellervo web service, reads its answers into a TTellervoResponse,
 * and derives the login hash and client nonce. ParseTellervoResponse drives TellervoParser, which
 * walks the document once with a single QXmlStreamReader. Each parser method consumes its own
 * element up to the matching end tag, so callers only dispatch on the current start element and
 * skip the rest. Every request goes through tellervoRequest, which wraps a body lambda in the
 * tellervo root and request elements, and TellervoFormBody turns any of them into the posted form
 * body. The reader and the save request share the address field table, so both use one element
 * order.
 */
#include "exchange/tellervoprotocol.h"

#include "exchange/formaterror.h"
#include "exchange/tridasreader.h"
#include "exchange/tridasrecords.h"
#include "exchange/tridaswriter.h"
#include "model/record.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>

namespace {

// Deeper nesting than this is refused rather than walked.
constexpr int TellervoMaxDepth = 64;

// Matches only a start element in the Tellervo 1.0 namespace, so an element with the same local
// name from TRiDaS, or from no namespace, does not count.
bool isTellervoElement(const QXmlStreamReader &xml, const char *name)
{
    return xml.isStartElement() && xml.name() == QLatin1String(name) &&
           xml.namespaceUri() == tellervo::namespace10();
}

// The address's elements in the order TRiDaS writes them.
const std::array<std::pair<const char *, QString TTellervoAddress::*>, 6> &tellervoAddressFields()
{
    // Pointers to members let address() and the save request loop over one table; the static local
    // is built once, on first use.
    static const std::array<std::pair<const char *, QString TTellervoAddress::*>, 6> fields{{
        {"addressLine1", &TTellervoAddress::addressLine1},
        {"addressLine2", &TTellervoAddress::addressLine2},
        {"cityOrTown", &TTellervoAddress::cityOrTown},
        {"stateProvinceRegion", &TTellervoAddress::stateProvinceRegion},
        {"postalCode", &TTellervoAddress::postalCode},
        {"country", &TTellervoAddress::country},
    }};
    return fields;
}

// Takes the text of all descendants, so markup nested inside a text element does not cut it short.
// It leaves the reader on the element's end tag, so any attribute of the element must be read
// before this is called.
QString tellervoText(QXmlStreamReader &xml)
{
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
}

QString attributeOf(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

// A genericField: its name in lower case and its text.
std::pair<QString, QString> readGenericField(QXmlStreamReader &xml)
{
    // Lower-casing makes the name match regardless of case; the save request writes
    // tellervo.objectLabCode, which reads back as tellervo.objectlabcode.
    QString name = attributeOf(xml, "name").trimmed().toLower();
    return {name, tellervoText(xml)};
}

// Fills the response from the reader in one pass. Each private method is entered with the reader
// on its element's start tag and returns with it on that element's end tag, which lets its
// callers' loops go on with readNextStartElement.
class TellervoParser
{
public:
    TellervoParser(QXmlStreamReader &xml, TTellervoResponse &response)
        : m_xml(xml), m_response(response)
    {
    }

    bool run(QString *error);

private:
    void header();
    void content();
    void object(int depth, bool listed);
    void element();
    void sample();
    void radius();
    void seriesRow();
    void dictionary(std::vector<TTellervoControlledVoc> &list);
    void address(TTellervoAddress &address);
    void coverage(TTellervoObject &object);

    QXmlStreamReader &m_xml;
    TTellervoResponse &m_response;
    // The taxon of the element whose samples are being read; radius() stores it alongside the
    // series it keeps.
    QString m_taxon;
    // Set when an object lies deeper than TellervoMaxDepth; parsing goes on, and run() fails only
    // at the end, after the reader has consumed the whole document.
    bool m_tooDeep = false;
};

bool TellervoParser::run(QString *error)
{
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // Reads up to the root element and refuses a document type declaration before any element is
    // looked at.
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(QStringLiteral("The web service's answer declares a DTD; it is not "
                                       "read."));
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    if (m_xml.hasError())
        return fail(QStringLiteral("The web service's answer is no XML document (line %1: %2).")
                        .arg(m_xml.lineNumber())
                        .arg(m_xml.errorString()));
    if (!isTellervoElement(m_xml, "tellervo"))
        return fail(QStringLiteral("The web service's answer is no Tellervo document."));
    // Only the header and content children of the root are read; any other child is skipped whole.
    while (m_xml.readNextStartElement()) {
        if (isTellervoElement(m_xml, "header"))
            header();
        else if (isTellervoElement(m_xml, "content"))
            content();
        else
            m_xml.skipCurrentElement();
    }
    // Drains whatever follows the root, so malformed trailing content still turns up as a reader
    // error.
    while (!m_xml.atEnd())
        m_xml.readNext();
    if (m_xml.hasError())
        return fail(QStringLiteral("The web service's answer is no XML document (line %1: %2).")
                        .arg(m_xml.lineNumber())
                        .arg(m_xml.errorString()));
    if (m_tooDeep)
        return fail(QStringLiteral("The web service's answer is nested too deeply."));
    return true;
}

void TellervoParser::header()
{
    // Only the first message is kept; later ones are still read so that the reader moves past
    // them.
    bool haveMessage = false;
    while (m_xml.readNextStartElement()) {
        if (isTellervoElement(m_xml, "status")) {
            m_response.status = tellervoText(m_xml);
        } else if (isTellervoElement(m_xml, "message")) {
            const QString text = tellervoText(m_xml);
            if (!haveMessage)
                m_response.message = text;
            haveMessage = true;
        } else if (isTellervoElement(m_xml, "nonce")) {
            // The seq attribute is taken before tellervoText, which moves the reader past the
            // start tag and its attributes.
            m_response.nonceSeq = attributeOf(m_xml, "seq");
            m_response.nonce = tellervoText(m_xml);
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

void TellervoParser::content()
{
    while (m_xml.readNextStartElement()) {
        // Objects directly in the content are listed, at depth 0; series summaries and the four
        // dictionaries are read by name, and anything else is skipped.
        if (IsTridasElement(m_xml, "object"))
            object(0, true);
        else if (IsTridasElement(m_xml, "measurementSeries"))
            seriesRow();
        else if (isTellervoElement(m_xml, "objectTypeDictionary"))
            dictionary(m_response.vocabularies.objectTypes);
        else if (isTellervoElement(m_xml, "coverageTemporalDictionary"))
            dictionary(m_response.vocabularies.coverageTemporals);
        else if (isTellervoElement(m_xml, "coverageTemporalFoundationDictionary"))
            dictionary(m_response.vocabularies.coverageFoundations);
        else if (isTellervoElement(m_xml, "taxonDictionary"))
            dictionary(m_response.vocabularies.taxa);
        else
            m_xml.skipCurrentElement();
    }
}

void TellervoParser::object(int depth, bool listed)
{
    // The top-level object has depth 0, so an object at depth 65 or deeper is skipped unread.
    if (depth > TellervoMaxDepth) {
        m_tooDeep = true;
        m_xml.skipCurrentElement();
        return;
    }
    TTellervoObject o;
    while (m_xml.readNextStartElement()) {
        if (IsTridasElement(m_xml, "title")) {
            o.title = tellervoText(m_xml);
        } else if (IsTridasElement(m_xml, "identifier")) {
            o.domain = attributeOf(m_xml, "domain");
            o.identifier = tellervoText(m_xml);
        } else if (IsTridasElement(m_xml, "createdTimestamp")) {
            o.created = tellervoText(m_xml);
        } else if (IsTridasElement(m_xml, "lastModifiedTimestamp")) {
            o.lastModified = tellervoText(m_xml);
        } else if (IsTridasElement(m_xml, "comments")) {
            o.comments = tellervoText(m_xml);
        } else if (IsTridasElement(m_xml, "type")) {
            bool ok = false;
            const int id = attributeOf(m_xml, "normalId").trimmed().toInt(&ok);
            // The service's ids count from 1 and type counts from 0: normalId "3" gives type 2,
            // and a missing or non-numeric normalId gives -1. TellervoSaveObjectRequest adds the 1
            // back.
            o.type = ok ? id - 1 : -1;
            o.typeNormal = attributeOf(m_xml, "normal");
            const QString text = tellervoText(m_xml);
            // Without a normal attribute, the element's text serves as the type's name.
            if (o.typeNormal.isEmpty())
                o.typeNormal = text;
        } else if (IsTridasElement(m_xml, "description")) {
            o.description = tellervoText(m_xml);
        } else if (IsTridasElement(m_xml, "creator")) {
            o.creator = tellervoText(m_xml);
        } else if (IsTridasElement(m_xml, "owner")) {
            o.owner = tellervoText(m_xml);
        } else if (IsTridasElement(m_xml, "coverage")) {
            coverage(o);
        } else if (IsTridasElement(m_xml, "location")) {
            while (m_xml.readNextStartElement()) {
                if (IsTridasElement(m_xml, "address"))
                    address(o.address);
                else
                    m_xml.skipCurrentElement();
            }
        } else if (IsTridasElement(m_xml, "genericField")) {
            const auto [name, text] = readGenericField(m_xml);
            if (name == QLatin1String("tellervo.objectlabcode")) {
                o.code = text;
            } else if (name == QLatin1String("tellervo.countofchildseries")) {
                bool ok = false;
                const int n = text.toInt(&ok);
                // A count that is no number, or is negative, is taken as 0.
                o.seriesCount = ok && n >= 0 ? n : 0;
            }
        } else if (IsTridasElement(m_xml, "object")) {
            // Objects within objects are not listed, but may lead to the series read.
            object(depth + 1, false);
        } else if (IsTridasElement(m_xml, "element")) {
            element();
        } else {
            m_xml.skipCurrentElement();
        }
    }
    // Nested objects are parsed only for the series they may lead to; only the calls from
    // content() add to the list.
    if (listed)
        m_response.objects.push_back(std::move(o));
}

void TellervoParser::coverage(TTellervoObject &object)
{
    while (m_xml.readNextStartElement()) {
        if (IsTridasElement(m_xml, "coverageTemporal"))
            object.coverageTemporal = tellervoText(m_xml);
        else if (IsTridasElement(m_xml, "coverageTemporalFoundation"))
            object.coverageTemporalFoundation = tellervoText(m_xml);
        else
            m_xml.skipCurrentElement();
    }
}

void TellervoParser::address(TTellervoAddress &a)
{
    while (m_xml.readNextStartElement()) {
        bool known = false;
        // Looks the element up in the shared table; an address element that is not in it is
        // skipped.
        for (const auto &[name, field] : tellervoAddressFields()) {
            if (IsTridasElement(m_xml, name)) {
                a.*field = tellervoText(m_xml);
                known = true;
                break;
            }
        }
        if (!known)
            m_xml.skipCurrentElement();
    }
}

void TellervoParser::element()
{
    QString taxon;
    while (m_xml.readNextStartElement()) {
        if (IsTridasElement(m_xml, "taxon")) {
            // The taxon's normal attribute wins over its text. It is handed to m_taxon only when a
            // sample follows it, so a taxon written after the samples of its element is not used
            // for them.
            taxon = attributeOf(m_xml, "normal").trimmed();
            const QString text = tellervoText(m_xml);
            if (taxon.isEmpty())
                taxon = text;
        } else if (IsTridasElement(m_xml, "sample")) {
            m_taxon = taxon;
            sample();
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

void TellervoParser::sample()
{
    while (m_xml.readNextStartElement()) {
        if (IsTridasElement(m_xml, "radius"))
            radius();
        else
            m_xml.skipCurrentElement();
    }
}

void TellervoParser::radius()
{
    while (m_xml.readNextStartElement()) {
        // Only the first measurement series found anywhere in the object tree is kept, together
        // with the taxon of its element; every later one is skipped.
        if (IsTridasElement(m_xml, "measurementSeries") && !m_response.series) {
            TTridasSeries series;
            ReadTridasSeries(m_xml, series, QStringLiteral("Tellervo"));
            m_response.series = std::move(series);
            m_response.seriesTaxon = m_taxon;
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

void TellervoParser::seriesRow()
{
    TTellervoSeries row;
    // Keeps the id from its sixth character on: "abcdefg" becomes "fg", and an id of five
    // characters or fewer becomes empty.
    row.id = attributeOf(m_xml, "id").mid(5);
    QString firstYear;
    bool haveFirstYear = false;
    while (m_xml.readNextStartElement()) {
        if (IsTridasElement(m_xml, "title")) {
            row.title = tellervoText(m_xml);
        } else if (IsTridasElement(m_xml, "lastModifiedTimestamp")) {
            row.modified = tellervoText(m_xml);
        } else if (IsTridasElement(m_xml, "interpretation")) {
            while (m_xml.readNextStartElement()) {
                if (IsTridasElement(m_xml, "firstYear")) {
                    firstYear = tellervoText(m_xml);
                    haveFirstYear = true;
                } else {
                    m_xml.skipCurrentElement();
                }
            }
        } else if (IsTridasElement(m_xml, "genericField")) {
            const auto [name, text] = readGenericField(m_xml);
            if (name == QLatin1String("tellervo.readingcount")) {
                bool ok = false;
                const int n = text.toInt(&ok);
                row.length = ok && n >= 0 ? n : 0;
            } else if (name == QLatin1String("tellervo.summarytaxonname")) {
                row.taxon = text;
            }
        } else {
            m_xml.skipCurrentElement();
        }
    }
    // A firstYear that is no whole number leaves startYear empty and is reported in problems
    // rather than failing the parse; a row without any firstYear reports nothing.
    if (haveFirstYear) {
        bool ok = false;
        const int year = firstYear.toInt(&ok);
        if (ok)
            row.startYear = year;
        else
            m_response.problems.append(
                QStringLiteral("Tellervo: the first year \"%1\" of the series \"%2\" is no "
                               "whole number.")
                    .arg(firstYear, row.title));
    }
    m_response.seriesRows.push_back(std::move(row));
}

void TellervoParser::dictionary(std::vector<TTellervoControlledVoc> &list)
{
    // Every child element becomes an entry, whatever its name; the text is used when the normal
    // attribute is missing.
    while (m_xml.readNextStartElement()) {
        TTellervoControlledVoc entry;
        entry.normalStd = attributeOf(m_xml, "normalStd");
        entry.normalId = attributeOf(m_xml, "normalId");
        entry.normal = attributeOf(m_xml, "normal");
        const QString text = tellervoText(m_xml);
        if (entry.normal.isEmpty())
            entry.normal = text;
        list.push_back(std::move(entry));
    }
}

// Writes a request document: the root and its request with the attributes given; `body`
// writes the request's content.
template <typename Body>
QByteArray tellervoRequest(std::initializer_list<std::pair<const char *, QString>> attributes,
                           Body body)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    // The Tellervo namespace is the default, so Tellervo elements carry no prefix, while TRiDaS
    // elements get the tridas prefix.
    xml.writeDefaultNamespace(tellervo::namespace10());
    xml.writeNamespace(tridas::namespace122(), QStringLiteral("tridas"));
    xml.writeStartElement(tellervo::namespace10(), QStringLiteral("tellervo"));
    xml.writeStartElement(tellervo::namespace10(), QStringLiteral("request"));
    for (const auto &[name, value] : attributes)
        xml.writeAttribute(QLatin1String(name), TridasXmlText(value));
    // The body runs after the attributes, because QXmlStreamWriter can add attributes only before
    // any child or text is written to the element.
    body(xml);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

void writeTellervoSearch(QXmlStreamWriter &xml, const char *returnObject, const char *name,
                         const char *op, const QString &value)
{
    xml.writeStartElement(tellervo::namespace10(), QStringLiteral("searchParams"));
    xml.writeAttribute(QStringLiteral("returnObject"), QLatin1String(returnObject));
    xml.writeEmptyElement(tellervo::namespace10(), QStringLiteral("param"));
    xml.writeAttribute(QStringLiteral("name"), QLatin1String(name));
    xml.writeAttribute(QStringLiteral("operator"), QLatin1String(op));
    xml.writeAttribute(QStringLiteral("value"), TridasXmlText(value));
    xml.writeEndElement();
}

void writeTridasText(QXmlStreamWriter &xml, const char *name, const QString &text)
{
    xml.writeTextElement(tridas::namespace122(), QLatin1String(name), TridasXmlText(text));
}

} // namespace

bool TTellervoResponse::ok() const
{
    // The status is trimmed and compared in lower case, so " Ok " also counts as success.
    return status.trimmed().toLower() == QLatin1String("ok");
}

QString TTellervoResponse::failureText() const
{
    // Order of preference: the header's first message, then the raw status, then a fixed text.
    if (!message.isEmpty())
        return message;
    if (!status.isEmpty())
        return QStringLiteral("The web service answered with the status \"%1\".").arg(status);
    return QStringLiteral("The web service's answer holds no status.");
}

bool ParseTellervoResponse(const QByteArray &bytes, TTellervoResponse &response, QString *error)
{
    // The response is reset before parsing and again on failure, so a false return never leaves
    // parts of a half-read answer in it.
    response = TTellervoResponse();
    QXmlStreamReader xml(bytes);
    TellervoParser parser(xml, response);
    if (!parser.run(error)) {
        response = TTellervoResponse();
        return false;
    }
    return true;
}

std::unique_ptr<TRecord> TellervoSeriesRecord(const TTellervoResponse &response,
                                              const TExchangeSettings &settings, QString *problem)
{
    // Without a series there is nothing to convert; otherwise TridasSeriesToRecord does the work,
    // and its error message becomes the problem.
    if (!response.series) {
        if (problem)
            *problem = QStringLiteral("The web service's answer holds no measurement series.");
        return nullptr;
    }
    TFormatError error;
    auto record = TridasSeriesToRecord(*response.series, response.seriesTaxon, settings, &error);
    if (!record && problem)
        *problem = error.Message;
    return record;
}

QString TellervoMD5(const QString &text)
{
    // QByteArray::toHex yields lower-case digits, two per byte, which makes 32 digits for an MD5
    // digest.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString TellervoLoginHash(const QString &user, const QString &password, const QString &serverNonce,
                          const QString &clientNonce)
{
    // Computed as MD5(user:MD5(password):serverNonce:clientNonce), with the parts joined by
    // colons; only this hash goes into the request, never the password.
    return TellervoMD5(user + QLatin1Char(':') + TellervoMD5(password) + QLatin1Char(':') +
                       serverNonce + QLatin1Char(':') + clientNonce);
}

QString NewTellervoClientNonce()
{
    std::array<quint32, 3> words{};
    // Three 32-bit words give 12 random bytes, which is 24 hex digits; the first 20 are kept.
    QRandomGenerator::system()->fillRange(words.data(), int(words.size()));
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), int(sizeof(words)));
    return QString::fromLatin1(bytes.toHex().left(20));
}

QByteArray TellervoNonceRequest()
{
    // The first login step: a request of type nonce with an empty body.
    return tellervoRequest({{"type", QStringLiteral("nonce")}}, [](QXmlStreamWriter &) {});
}

QByteArray TellervoLoginRequest(const QString &user, const QString &clientNonce,
                                const QString &serverNonce, const QString &hash, const QString &seq)
{
    return tellervoRequest({{"type", QStringLiteral("securelogin")}}, [&](QXmlStreamWriter &xml) {
        xml.writeEmptyElement(tellervo::namespace10(), QStringLiteral("authenticate"));
        xml.writeAttribute(QStringLiteral("username"), TridasXmlText(user));
        // The client nonce and the hash are hexadecimal digits only, so they are written as they
        // are; the other values go through TridasXmlText.
        xml.writeAttribute(QStringLiteral("cnonce"), clientNonce);
        xml.writeAttribute(QStringLiteral("snonce"), TridasXmlText(serverNonce));
        xml.writeAttribute(QStringLiteral("hash"), hash);
        xml.writeAttribute(QStringLiteral("seq"), TridasXmlText(seq));
    });
}

QByteArray TellervoSearchObjectsRequest()
{
    return tellervoRequest(
        {{"type", QStringLiteral("search")}, {"format", QStringLiteral("standard")}},
        [](QXmlStreamWriter &xml) {
            // Asks for the objects whose parent object id is null, that is, the top-level objects.
            writeTellervoSearch(xml, "object", "parentobjectid", "is", QStringLiteral("null"));
        });
}

QByteArray TellervoSearchElementsRequest(const QString &objectId)
{
    return tellervoRequest(
        {{"type", QStringLiteral("search")}, {"format", QStringLiteral("standard")}},
        [&](QXmlStreamWriter &xml) {
            writeTellervoSearch(xml, "element", "parentobjectid", "=", objectId);
        });
}

QByteArray TellervoSearchSeriesRequest(const QString &objectId)
{
    return tellervoRequest(
        {{"type", QStringLiteral("search")}, {"format", QStringLiteral("summary")}},
        [&](QXmlStreamWriter &xml) {
            // anyparentobjectid in summary format returns the object's series as summary rows,
            // which content() hands to seriesRow.
            writeTellervoSearch(xml, "measurementSeries", "anyparentobjectid", "=", objectId);
        });
}

QByteArray TellervoDictionariesRequest()
{
    return tellervoRequest({{"type", QStringLiteral("read")}}, [](QXmlStreamWriter &xml) {
        // The answer's dictionaries are read by content() into the four vocabularies.
        xml.writeEmptyElement(tellervo::namespace10(), QStringLiteral("dictionaries"));
    });
}

QByteArray TellervoReadSeriesRequest(const QString &seriesId)
{
    return tellervoRequest({{"type", QStringLiteral("read")}}, [&](QXmlStreamWriter &xml) {
        // The first measurement series in the answer's object tree ends up in
        // TTellervoResponse::series.
        xml.writeEmptyElement(tellervo::namespace10(), QStringLiteral("entity"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("measurementSeries"));
        xml.writeAttribute(QStringLiteral("id"), TridasXmlText(seriesId));
    });
}

QByteArray TellervoSaveObjectRequest(const TTellervoObject &object, bool create)
{
    const QString kind = create ? QStringLiteral("create") : QStringLiteral("update");
    return tellervoRequest({{"type", kind}}, [&](QXmlStreamWriter &xml) {
        xml.writeStartElement(tridas::namespace122(), QStringLiteral("object"));
        writeTridasText(xml, "title", object.title);
        // Only an update names the object by identifier and domain; a create leaves the identifier
        // to the service.
        if (!create) {
            xml.writeStartElement(tridas::namespace122(), QStringLiteral("identifier"));
            xml.writeAttribute(QStringLiteral("domain"), TridasXmlText(object.domain));
            xml.writeCharacters(TridasXmlText(object.identifier));
            xml.writeEndElement();
        }
        if (!object.comments.isEmpty())
            writeTridasText(xml, "comments", object.comments);
        xml.writeEmptyElement(tridas::namespace122(), QStringLiteral("type"));
        xml.writeAttribute(QStringLiteral("normalStd"), QStringLiteral("Tellervo"));
        // Adds back the 1 that object() took off: type 2 writes normalId "3", and a type of -1
        // writes "0".
        xml.writeAttribute(QStringLiteral("normalId"), QString::number(object.type + 1));
        writeTridasText(xml, "description", object.description);
        writeTridasText(xml, "creator", object.creator);
        writeTridasText(xml, "owner", object.owner);
        // Coverage goes out only when there is a temporal coverage; its foundation is then written
        // even when empty.
        if (!object.coverageTemporal.isEmpty()) {
            xml.writeStartElement(tridas::namespace122(), QStringLiteral("coverage"));
            writeTridasText(xml, "coverageTemporal", object.coverageTemporal);
            writeTridasText(xml, "coverageTemporalFoundation", object.coverageTemporalFoundation);
            xml.writeEndElement();
        }
        const TTellervoAddress &a = object.address;
        const auto &fields = tellervoAddressFields();
        // The location is written only when at least one address field is non-empty, and then only
        // the non-empty fields, in the table's order.
        if (std::any_of(fields.begin(), fields.end(),
                        [&a](const auto &field) { return !(a.*field.second).isEmpty(); })) {
            xml.writeStartElement(tridas::namespace122(), QStringLiteral("location"));
            xml.writeStartElement(tridas::namespace122(), QStringLiteral("address"));
            for (const auto &[name, field] : fields) {
                if (!(a.*field).isEmpty())
                    writeTridasText(xml, name, a.*field);
            }
            xml.writeEndElement();
            xml.writeEndElement();
        }
        // The lab code is always written, whether empty or not.
        xml.writeStartElement(tridas::namespace122(), QStringLiteral("genericField"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("tellervo.objectLabCode"));
        xml.writeCharacters(TridasXmlText(object.code));
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

QByteArray TellervoFormBody(const QByteArray &request)
{
    // The document is read as UTF-8 and percent-encoded, so characters such as '<', '=' or '&' in
    // it cannot break the form field; for example, "<a/>" becomes "%3Ca%2F%3E".
    return QByteArrayLiteral("xmlrequest=") + QUrl::toPercentEncoding(QString::fromUtf8(request));
}
