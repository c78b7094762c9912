/*
 * Stands in for a Tellervo web service on loopback on top of LocalHttpServer. Each POST goes to
 * answer(), which takes the form field "xmlrequest", flattens its attributes with attributesOf and
 * dispatches on the "type" attribute. Logging in takes two requests: "nonce" hands out a numbered
 * nonce, then "securelogin" with a hash equal to TellervoLoginHash of the user, the password, the
 * last nonce and the client's cnonce earns the session cookie. Every other request without that
 * cookie gets an error envelope. Tests steer failures through behaviour and silentFor and
 * afterwards read documents, nonces and saved; answers are canned XML wrapped by envelope().
 */
#pragma once

#include "localhttpserver.h"

#include "exchange/tellervoprotocol.h"

#include <QXmlStreamReader>

namespace testsupport {

// A Tellervo web service in miniature on 127.0.0.1: the nonce login with a session cookie,
// the top-level objects, an object's series, the vocabularies, one series read, and create
// and update of objects. Requests come as the form field "xmlrequest"; everything but the
// login needs the cookie.
class TellervoTestServer
{
public:
    // Garbage answers every POST with an unclosed HTML page and Silent never answers one; GET is
    // answered under every behaviour.
    enum class Behaviour { Normal, Garbage, Silent };

    // The securelogin hash is checked against these, so a test changes them before logging in.
    QString user = QStringLiteral("anna");
    QString password = QStringLiteral("s3cret:pass");
    Behaviour behaviour = Behaviour::Normal;
    // A request type ("read", "search"...) that is taken and never answered.
    QString silentFor;
    // The requests' documents as they came, the nonces handed out, what was saved.
    QList<QByteArray> documents;
    // Each nonce request adds "srv<n>nonce", with n counting from 1; only the latest one is
    // accepted at login.
    QStringList nonces;
    QList<QByteArray> saved;
    // Declared after the fields answer() uses, so they are built before the handler is set.
    LocalHttpServer http{[this](const HttpRequest &r) { return answer(r); }};

    // The server ignores the path, so the "/tellervo/" suffix only matches what a client expects.
    QString host() const { return http.address() + QStringLiteral("/tellervo/"); }

    // The attributes of a document's elements, by name (the first element that has it) and
    // by element and name ("entity.type"); "@element" gives an element's namespace.
    static QHash<QString, QString> attributesOf(const QByteArray &document)
    {
        QHash<QString, QString> out;
        QXmlStreamReader xml(document);
        while (!xml.atEnd()) {
            // Only start elements contribute; text content is ignored.
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                // The first element with the attribute gives the plain name.
                if (!out.contains(a.name().toString()))
                    out.insert(a.name().toString(), a.value().toString());
                // The qualified key is overwritten by each later element of the same name, so for
                // it the last occurrence wins.
                out.insert(xml.name().toString() + QLatin1Char('.') + a.name().toString(),
                           a.value().toString());
            }
            // xml.name() is the local name without its prefix; answer() tests "@dictionaries" to
            // see whether such an element appeared at all.
            out.insert(QStringLiteral("@") + xml.name().toString(), xml.namespaceUri().toString());
        }
        return out;
    }

private:
    static QByteArray envelope(const QByteArray &status, const QByteArray &header,
                               const QByteArray &content)
    {
        // The pieces are inserted as they are, without escaping; status and header go into
        // <header> and content into <content>.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<tellervo xmlns=\"http://www.tellervo.org/schema/1.0\" "
               "xmlns:tridas=\"http://www.tridas.org/1.2.2\">"
               "<header><status>" +
               status + "</status>" + header + "</header><content>" + content +
               "</content></tellervo>";
    }

    HttpResponse answer(const HttpRequest &r)
    {
        HttpResponse response;
        // Checked before behaviour, so a plain page fetch succeeds even under Garbage or Silent.
        if (r.method == "GET") {
            response.body = "<html><body>Tellervo web service</body></html>";
            return response;
        }
        if (behaviour == Behaviour::Silent) {
            response.mode = HttpResponse::Mode::Silent;
            return response;
        }
        if (behaviour == Behaviour::Garbage) {
            response.body = "<html><body>Internal error <b>in the database";
            return response;
        }
        const QByteArray document = r.formValue("xmlrequest");
        // Recorded only after the behaviour checks, so POSTs under Silent or Garbage leave no
        // document, while those rejected later do.
        documents.append(document);
        const QHash<QString, QString> a = attributesOf(document);
        const QString type = a.value(QStringLiteral("type"));
        if (!silentFor.isEmpty() && type == silentFor) {
            response.mode = HttpResponse::Mode::Silent;
            return response;
        }
        if (type == QLatin1String("nonce")) {
            // n is the count before appending: the first nonce is "srv1nonce", the second
            // "srv2nonce".
            nonces.append(QStringLiteral("srv%1nonce").arg(nonces.size() + 1));
            response.body =
                envelope("OK", "<nonce seq=\"7\">" + nonces.last().toUtf8() + "</nonce>", "");
            return response;
        }
        if (type == QLatin1String("securelogin")) {
            // nonces.value gives an empty QString when no nonce was handed out.
            const QString expected = TellervoLoginHash(
                user, password, nonces.value(nonces.size() - 1), a.value(QStringLiteral("cnonce")));
            // All four must match: the user name, the hash, the seq "7" that the nonce answer
            // sent, and the last nonce handed out.
            if (a.value(QStringLiteral("username")) == user &&
                a.value(QStringLiteral("hash")) == expected &&
                a.value(QStringLiteral("seq")) == QLatin1String("7") &&
                a.value(QStringLiteral("snonce")) == nonces.value(nonces.size() - 1)) {
                response.headers.append(
                    qMakePair(QByteArray("Set-Cookie"), QByteArray("PHPSESSID=sess42; Path=/")));
                response.body = envelope("OK", "", "");
            } else {
                response.body =
                    envelope("Error", "<message code=\"103\">Authentication failed</message>", "");
            }
            return response;
        }
        // Header names are stored in lower case, and the session value is found anywhere in the
        // cookie header.
        if (!r.headers.value("cookie").contains("PHPSESSID=sess42")) {
            response.body = envelope(
                "Error", "<message code=\"102\">You must login to run this query.</message>", "");
            return response;
        }
        if (type == QLatin1String("search")) {
            // The object comes from the first element carrying a "value" attribute; only OBJ-1 has
            // series.
            const QString what = a.value(QStringLiteral("returnObject"));
            if (what == QLatin1String("object"))
                response.body = envelope("OK", "", objects());
            else if (what == QLatin1String("measurementSeries"))
                response.body = envelope("OK", "", seriesOf(a.value(QStringLiteral("value"))));
            else
                response.body = envelope("OK", "", "");
            return response;
        }
        if (type == QLatin1String("read")) {
            // A read that holds a dictionaries element gets the vocabularies; otherwise only the
            // id S-001 gives a series.
            if (a.contains(QStringLiteral("@dictionaries")))
                response.body = envelope("OK", "", dictionaries());
            else if (a.value(QStringLiteral("id")) == QLatin1String("S-001"))
                response.body = envelope("OK", "", oneSeries());
            else
                response.body = envelope(
                    "Error", "<message code=\"701\">No series with that identifier</message>", "");
            return response;
        }
        if (type == QLatin1String("create") || type == QLatin1String("update")) {
            // Create and update are only recorded; later searches and reads return the same canned
            // XML.
            saved.append(document);
            response.body = envelope("OK", "", "");
            return response;
        }
        response.body = envelope("Error", "<message code=\"1\">Unknown request</message>", "");
        return response;
    }

    static QByteArray objects()
    {
        // The first object has every field filled; the second carries only a title, an identifier,
        // a self-closing type and a lab code.
        return R"(<tridas:object><tridas:title>Old barn</tridas:title>
<tridas:identifier domain="lab.example">OBJ-1</tridas:identifier>
<tridas:createdTimestamp>2020-01-02T10:00:00</tridas:createdTimestamp>
<tridas:lastModifiedTimestamp>2021-03-04T11:00:00</tridas:lastModifiedTimestamp>
<tridas:type normalStd="Tellervo" normalId="2" normal="Building">Building</tridas:type>
<tridas:description>Beams of the roof</tridas:description>
<tridas:creator>Anna</tridas:creator><tridas:owner>Lab</tridas:owner>
<tridas:coverage><tridas:coverageTemporal>Medieval</tridas:coverageTemporal>
<tridas:coverageTemporalFoundation>Documents</tridas:coverageTemporalFoundation></tridas:coverage>
<tridas:location><tridas:address><tridas:addressLine1>Main street 1</tridas:addressLine1>
<tridas:cityOrTown>Hamlet</tridas:cityOrTown><tridas:country>Nowhere</tridas:country></tridas:address></tridas:location>
<tridas:genericField name="tellervo.objectLabCode" type="xs:string">BRN</tridas:genericField>
<tridas:genericField name="tellervo.countOfChildSeries" type="xs:int">2</tridas:genericField>
</tridas:object>
<tridas:object><tridas:title>Lone tree</tridas:title>
<tridas:identifier domain="lab.example">OBJ-2</tridas:identifier>
<tridas:type normalStd="Tellervo" normalId="1" normal="Site"/>
<tridas:genericField name="tellervo.objectLabCode">LT</tridas:genericField>
</tridas:object>)";
    }

    static QByteArray seriesOf(const QString &object)
    {
        // Any other object gets an empty content element.
        if (object != QLatin1String("OBJ-1"))
            return QByteArray();
        // The second series has a firstYear that is not a number and no suffix, and no timestamp.
        return R"(<tridas:measurementSeries id="XREF-S-001"><tridas:title>BRN-A</tridas:title>
<tridas:lastModifiedTimestamp>2021-05-06</tridas:lastModifiedTimestamp>
<tridas:interpretation><tridas:firstYear suffix="AD">1700</tridas:firstYear></tridas:interpretation>
<tridas:genericField name="tellervo.readingCount">150</tridas:genericField>
<tridas:genericField name="tellervo.summaryTaxonName">Quercus robur</tridas:genericField>
</tridas:measurementSeries>
<tridas:measurementSeries id="XREF-S-002"><tridas:title>BRN-B</tridas:title>
<tridas:interpretation><tridas:firstYear>17x0</tridas:firstYear></tridas:interpretation>
<tridas:genericField name="tellervo.readingCount">12</tridas:genericField>
</tridas:measurementSeries>)";
    }

    static QByteArray dictionaries()
    {
        // Object types, temporal coverages, their foundations and one taxon; the Building type
        // here shares its normalId with the first object.
        return R"(<objectTypeDictionary><tridas:objectType normalStd="Tellervo" normalId="1" normal="Site"/>
<tridas:objectType normalStd="Tellervo" normalId="2" normal="Building"/>
<tridas:objectType normalStd="Tellervo" normalId="5" normal="Shipwreck"/></objectTypeDictionary>
<coverageTemporalDictionary><coverageTemporal normalStd="Tellervo" normalId="1" normal="Medieval"/>
<coverageTemporal normalStd="Tellervo" normalId="2" normal="Roman"/></coverageTemporalDictionary>
<coverageTemporalFoundationDictionary><coverageTemporalFoundation normalStd="Tellervo" normalId="1" normal="Documents"/></coverageTemporalFoundationDictionary>
<taxonDictionary><tridas:taxon normalStd="CoL" normalId="9" normal="Quercus robur"/></taxonDictionary>)";
    }

    static QByteArray oneSeries()
    {
        // The series sits under object, element, sample and radius, with three ring-width values
        // and a last year of 1702.
        return R"(<tridas:object><tridas:title>Old barn</tridas:title>
<tridas:identifier domain="lab.example">OBJ-1</tridas:identifier>
<tridas:element><tridas:title>Beam 3</tridas:title>
<tridas:taxon normalStd="CoL" normalId="9" normal="Quercus robur">Quercus robur L.</tridas:taxon>
<tridas:sample><tridas:title>Core</tridas:title><tridas:radius><tridas:title>R1</tridas:title>
<tridas:measurementSeries><tridas:title>BRN-A</tridas:title>
<tridas:identifier domain="lab.example">S-001</tridas:identifier>
<tridas:interpretation><tridas:lastYear suffix="AD">1702</tridas:lastYear></tridas:interpretation>
<tridas:woodCompleteness><tridas:pith presence="complete"/></tridas:woodCompleteness>
<tridas:values><tridas:variable normalTridas="ring width"/><tridas:unit normalTridas="1/100th millimetres"/>
<tridas:value value="120"/><tridas:value value="95"/><tridas:value value="101"/></tridas:values>
</tridas:measurementSeries></tridas:radius></tridas:sample></tridas:element></tridas:object>)";
    }
};

} // namespace testsupport
