// The Tellervo client: its request documents and the reading of the service's answers, and
// whole conversations with a small Tellervo service on 127.0.0.1 (login with nonces,
// listings, a series read into a record, create and update, a wrong password, a server
// that answers garbage and one that never answers).
#include "eventwait.h"
#include "tellervotestserver.h"
#include "testsupport.h"

#include "exchange/tellervoclient.h"
#include "exchange/tellervoprotocol.h"
#include "exchange/tridasdocument.h"
#include "model/record.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using testsupport::TellervoTestServer;
using testsupport::waitUntil;

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Element paths of a request document as "ns-prefix:name/ns-prefix:name...", where the
// prefix is "c" for the Tellervo namespace and "t" for TRiDaS, with the element's text.
QStringList elementPaths(const QByteArray &document)
{
    // Each start tag adds one entry holding its full path, so a document's element order and
    // nesting become one comparable list.
    QStringList out;
    // Holds the prefixed names of the open elements. Joining it gives the path of the element just
    // opened.
    QStringList stack;
    QXmlStreamReader xml(document);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString ns = xml.namespaceUri().toString();
            // Any namespace other than the two known ones becomes "?", so a stray or unprefixed
            // element shows up as a mismatch in the expected paths instead of passing unnoticed.
            const QString prefix = ns == tellervo::namespace10()  ? QStringLiteral("c")
                                   : ns == tridas::namespace122() ? QStringLiteral("t")
                                                                  : QStringLiteral("?");
            stack.append(prefix + QLatin1Char(':') + xml.name().toString());
            out.append(stack.join(QLatin1Char('/')));
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
            // Non-blank text is appended to the newest path entry, e.g. "…/t:title = Barn &
            // <yard>". The reader has already unescaped entities, so the test sees the value as
            // the service would read it.
            out.last() += QStringLiteral(" = ") + xml.text().toString();
        } else if (token == QXmlStreamReader::EndElement) {
            // Popping on each end tag keeps the stack depth equal to the current nesting, so
            // sibling elements get the same parent prefix.
            stack.removeLast();
        }
    }
    // A malformed request document fails the calling test here, even if the partial path list
    // would happen to match.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

// What xmllint says of a document against the TRiDaS 1.2.2 schema; empty when valid.
QString tridasSchemaProblems(const QByteArray &document)
{
    // The temporary directory and the file inside it are removed when the function returns.
    // xmllint has finished reading by then because of the wait below.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("object.xml"));
    QFile file(path);
    // A short or failed write returns a non-empty text, so the caller's comparison with an empty
    // string fails rather than validating nothing.
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
        return QStringLiteral("not written");
    file.close();
    QProcess lint;
    // --nonet keeps xmllint from fetching anything over the network, so the schema and its imports
    // must resolve from the reference data directory.
    lint.start(
        QStringLiteral("xmllint"),
        {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
         QDir(testsupport::referenceDataDir()).filePath(QStringLiteral("tridas/schema/tridas.xsd")),
         path});
    // Waits up to 60000 ms. A missing or hanging xmllint also yields a non-empty text, which fails
    // the test.
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not run");
    // Only exit code 0 counts as valid. Otherwise xmllint's error output becomes the returned
    // text, so the failing test shows which part of the schema was broken.
    return lint.exitCode() == 0 ? QString() : QString::fromUtf8(lint.readAllStandardError());
}

// Parses an answer that must be readable; a parse failure is reported with its error text. The
// (possibly partly filled) response is returned either way.
TTellervoResponse parsed(const QByteArray &bytes)
{
    TTellervoResponse response;
    QString error;
    EXPECT_TRUE(ParseTellervoResponse(bytes, response, &error)) << error.toStdString();
    return response;
}

QByteArray answer(const QByteArray &header, const QByteArray &content)
{
    // Wraps header and content in the service envelope. Tellervo is the default namespace and
    // TRiDaS uses the "tridas" prefix, so unprefixed elements in the tests count as Tellervo and
    // prefixed ones as TRiDaS.
    return "<tellervo xmlns='http://www.tellervo.org/schema/1.0' "
           "xmlns:tridas='http://www.tridas.org/1.2.2'><header>" +
           header + "</header><content>" + content + "</content></tellervo>";
}

TTellervoConnection connectionTo(const TellervoTestServer &server, const QString &password)
{
    TTellervoConnection c;
    c.host = server.host();
    c.user = server.user;
    c.password = password;
    // Both time-outs are 5000 ms, long enough for the local test server but short enough that a
    // hanging call fails the test in seconds.
    c.connectTimeoutMs = 5000;
    c.readTimeoutMs = 5000;
    return c;
}

// Runs one call of the client to its end.
TTellervoReply run(TTellervoClient &client, const std::function<void(TTellervoClient::Done)> &call)
{
    // Stays empty until the client calls back. The waitUntil below spins the event loop so that
    // network replies can arrive.
    std::optional<TTellervoReply> reply;
    call([&reply](const TTellervoReply &r) { reply = r; });
    // The callback must not fire during the call itself: the client is expected to answer
    // asynchronously, even for failures it could detect at once.
    EXPECT_FALSE(reply) << "answered before the call returned";
    EXPECT_TRUE(waitUntil([&] { return reply.has_value(); }));
    // If waitUntil gives up, a default reply is returned so the caller's checks fail instead of
    // throwing on an empty optional.
    return reply.value_or(TTellervoReply());
}

TTellervoReply login(TTellervoClient &client)
{
    // Login is itself an asynchronous call, driven to completion by run like any other request.
    return run(client, [&](TTellervoClient::Done done) { client.TellervoLogin(done); });
}

} // namespace

TEST(TellervoProtocol, HashesAndNonces)
{
    // Fixed inputs pin the output to lowercase hexadecimal of the standard digest.
    EXPECT_EQ(TellervoMD5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(TellervoMD5(QStringLiteral("abc")),
              QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));

    // md5("anna:" + md5("pw") + ":sn:cn"), worked out with md5sum.
    const QString hash = TellervoLoginHash(QStringLiteral("anna"), QStringLiteral("pw"),
                                           QStringLiteral("sn"), QStringLiteral("cn"));
    // The login hash nests the password's digest between the user name and both nonces, joined by
    // colons. It is recomputed here from TellervoMD5 instead of from a constant.
    EXPECT_EQ(hash, TellervoMD5(QStringLiteral("anna:") + TellervoMD5(QStringLiteral("pw")) +
                                QStringLiteral(":sn:cn")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(hash).hasMatch());
    // Same inputs give the same hash, and changing only the server nonce changes it. A replayed
    // hash is therefore useless once the server issues a new nonce.
    EXPECT_EQ(hash, TellervoLoginHash(QStringLiteral("anna"), QStringLiteral("pw"),
                                      QStringLiteral("sn"), QStringLiteral("cn")));
    EXPECT_NE(hash, TellervoLoginHash(QStringLiteral("anna"), QStringLiteral("pw"),
                                      QStringLiteral("sn2"), QStringLiteral("cn")));

    const QString a = NewTellervoClientNonce();
    const QString b = NewTellervoClientNonce();
    // A client nonce is 20 lowercase hex digits, and two calls in a row give different values.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{20}$")).match(a).hasMatch())
        << a.toStdString();
    EXPECT_NE(a, b);
}

TEST(TellervoProtocol, RequestsAreNamespacedDocuments)
{
    // The nonce request is just a root and a request element, both in the Tellervo namespace, with
    // no child elements.
    EXPECT_EQ(elementPaths(TellervoNonceRequest()),
              QStringList({QStringLiteral("c:tellervo"), QStringLiteral("c:tellervo/c:request")}));
    EXPECT_EQ(
        TellervoTestServer::attributesOf(TellervoNonceRequest()).value(QStringLiteral("type")),
        QStringLiteral("nonce"));

    // The user name contains '&' and '<'. Reading it back unchanged shows the request builder
    // escapes attribute values instead of pasting them in.
    const auto login = TellervoTestServer::attributesOf(
        TellervoLoginRequest(QStringLiteral("a&<b"), QStringLiteral("cn"), QStringLiteral("sn"),
                             QStringLiteral("h"), QStringLiteral("7")));
    EXPECT_EQ(login.value(QStringLiteral("type")), QStringLiteral("securelogin"));
    EXPECT_EQ(login.value(QStringLiteral("username")), QStringLiteral("a&<b"));
    EXPECT_EQ(login.value(QStringLiteral("cnonce")), QStringLiteral("cn"));
    EXPECT_EQ(login.value(QStringLiteral("snonce")), QStringLiteral("sn"));
    EXPECT_EQ(login.value(QStringLiteral("hash")), QStringLiteral("h"));
    EXPECT_EQ(login.value(QStringLiteral("seq")), QStringLiteral("7"));
    // The "@authenticate" entry, as attributesOf reports it, must equal the Tellervo namespace, so
    // the login element may not fall into another namespace.
    EXPECT_EQ(login.value(QStringLiteral("@authenticate")), tellervo::namespace10());

    struct Search
    {
        QByteArray document;
        const char *format, *returnObject, *name, *op, *value;
    };
    // Top-level objects are found by "parentobjectid is null". Elements use "=" on the direct
    // parent. Series use "anyparentobjectid", so series under nested objects are included, and
    // they ask for the shorter "summary" format.
    const Search searches[] = {
        {TellervoSearchObjectsRequest(), "standard", "object", "parentobjectid", "is", "null"},
        {TellervoSearchElementsRequest(QStringLiteral("OBJ-1")), "standard", "element",
         "parentobjectid", "=", "OBJ-1"},
        {TellervoSearchSeriesRequest(QStringLiteral("OBJ-1")), "summary", "measurementSeries",
         "anyparentobjectid", "=", "OBJ-1"},
    };
    for (const Search &s : searches) {
        const auto a = TellervoTestServer::attributesOf(s.document);
        EXPECT_EQ(a.value(QStringLiteral("type")), QStringLiteral("search"));
        EXPECT_EQ(a.value(QStringLiteral("format")), QLatin1String(s.format));
        EXPECT_EQ(a.value(QStringLiteral("returnObject")), QLatin1String(s.returnObject));
        EXPECT_EQ(a.value(QStringLiteral("name")), QLatin1String(s.name));
        EXPECT_EQ(a.value(QStringLiteral("operator")), QLatin1String(s.op));
        EXPECT_EQ(a.value(QStringLiteral("value")), QLatin1String(s.value));
    }
    EXPECT_TRUE(elementPaths(TellervoDictionariesRequest())
                    .contains(QStringLiteral("c:tellervo/c:request/c:dictionaries")));
    // A read names the entity type and the identifier verbatim; the "S-9" sent is "S-9" in the
    // document.
    const auto read =
        TellervoTestServer::attributesOf(TellervoReadSeriesRequest(QStringLiteral("S-9")));
    EXPECT_EQ(read.value(QStringLiteral("type")), QStringLiteral("read"));
    EXPECT_EQ(read.value(QStringLiteral("entity.type")), QStringLiteral("measurementSeries"));
    EXPECT_EQ(read.value(QStringLiteral("id")), QStringLiteral("S-9"));
}

TEST(TellervoProtocol, CreateSendsNoIdentifierUpdateSendsIdentifierAndDomain)
{
    // The title holds '&' and '<' so both element text and the later schema check see escaped
    // markup.
    TTellervoObject o;
    o.title = QStringLiteral("Barn & <yard>");
    o.identifier = QStringLiteral("OBJ-1");
    o.domain = QStringLiteral("lab.example");
    // The object type is stored counting from zero and sent as normalId counting from one: type 4
    // is sent as normalId "5".
    o.type = 4;
    o.description = QStringLiteral("d");
    o.creator = QStringLiteral("c");
    o.owner = QStringLiteral("o");
    o.code = QStringLiteral("BRN");
    const QString object = QStringLiteral("c:tellervo/c:request/t:object");

    // The expected list is complete and ordered. On create there is no identifier element, the
    // type element carries no text, and the code travels as a genericField.
    const QStringList created = elementPaths(TellervoSaveObjectRequest(o, true));
    EXPECT_EQ(created,
              QStringList({QStringLiteral("c:tellervo"), QStringLiteral("c:tellervo/c:request"),
                           object, object + QStringLiteral("/t:title = Barn & <yard>"),
                           object + QStringLiteral("/t:type"),
                           object + QStringLiteral("/t:description = d"),
                           object + QStringLiteral("/t:creator = c"),
                           object + QStringLiteral("/t:owner = o"),
                           object + QStringLiteral("/t:genericField = BRN")}));
    const auto a = TellervoTestServer::attributesOf(TellervoSaveObjectRequest(o, true));
    EXPECT_EQ(a.value(QStringLiteral("type")), QStringLiteral("create"));
    EXPECT_EQ(a.value(QStringLiteral("normalId")), QStringLiteral("5"));
    EXPECT_EQ(a.value(QStringLiteral("normalStd")), QStringLiteral("Tellervo"));
    EXPECT_EQ(a.value(QStringLiteral("name")), QStringLiteral("tellervo.objectLabCode"));
    // A new object carries no domain attribute. Only updates name the domain, as checked below.
    EXPECT_FALSE(a.contains(QStringLiteral("domain")));

    o.coverageTemporal = QStringLiteral("Medieval");
    o.coverageTemporalFoundation = QStringLiteral("Documents");
    o.comments = QStringLiteral("seen in 2020");
    // Only the town is set, so the update must include a location/address with cityOrTown and
    // leave out the empty country.
    o.address.cityOrTown = QStringLiteral("Hamlet");
    const QByteArray update = TellervoSaveObjectRequest(o, false);
    const QStringList updated = elementPaths(update);
    EXPECT_EQ(TellervoTestServer::attributesOf(update).value(QStringLiteral("type")),
              QStringLiteral("update"));
    EXPECT_EQ(TellervoTestServer::attributesOf(update).value(QStringLiteral("domain")),
              QStringLiteral("lab.example"));
    EXPECT_TRUE(updated.contains(object + QStringLiteral("/t:identifier = OBJ-1")));
    EXPECT_TRUE(updated.contains(object + QStringLiteral("/t:comments = seen in 2020")));
    EXPECT_TRUE(
        updated.contains(object + QStringLiteral("/t:coverage/t:coverageTemporal = Medieval")));
    EXPECT_TRUE(updated.contains(
        object + QStringLiteral("/t:coverage/t:coverageTemporalFoundation = Documents")));
    EXPECT_TRUE(
        updated.contains(object + QStringLiteral("/t:location/t:address/t:cityOrTown = Hamlet")));
    EXPECT_FALSE(updated.contains(object + QStringLiteral("/t:location/t:address/t:country")));

    // The object as its own document is what the TRiDaS schema asks of an object.
    for (const bool create : {true, false}) {
        QByteArray document = TellervoSaveObjectRequest(o, create);
        // Finds the first opening object tag. begin must be positive because the envelope always
        // comes before it.
        const qsizetype begin = document.indexOf("<tridas:object");
        // Adding 16, the length of "</tridas:object>", makes end point just past the closing tag.
        const qsizetype end = document.indexOf("</tridas:object>") + 16;
        ASSERT_GT(begin, 0);
        document = document.mid(begin, end - begin);
        // Inserting at offset 14, the length of "<tridas:object", declares the tridas prefix on
        // the cut-out element, which no longer inherits it from the envelope.
        document.insert(14, " xmlns:tridas=\"http://www.tridas.org/1.2.2\"");
        EXPECT_EQ(tridasSchemaProblems(document), QString()) << document.constData();
    }
}

TEST(TellervoProtocol, FormBodyCarriesTheDocumentEncoded)
{
    // The document contains '&', '+', '=', '%' and '?', all of which have meaning in form
    // encoding.
    const QByteArray document = "<a b='x&y+z'>100% = ok?</a>";
    const QByteArray body = TellervoFormBody(document);
    // The body is a single form field. Offset 11 skips "xmlrequest=".
    ASSERT_TRUE(body.startsWith("xmlrequest="));
    // With no bare '&', '+' or '=' after the field name, the value cannot be split into extra
    // fields or have '+' read as a space.
    EXPECT_FALSE(body.mid(11).contains('&'));
    EXPECT_FALSE(body.mid(11).contains('+'));
    EXPECT_FALSE(body.mid(11).contains('='));
    testsupport::HttpRequest r;
    r.body = body;
    // Decoding with the test server's own form parser must give the original bytes, so encoding
    // and decoding agree on every special character.
    EXPECT_EQ(r.formValue("xmlrequest"), document);
}

TEST(TellervoProtocol, AnswersAreReadByNamespace)
{
    // The content holds a full object, an object whose series count is not a number, a bare
    // object, and an unprefixed object that must be ignored.
    const TTellervoResponse objects =
        parsed(answer("<status>OK</status><nonce seq='3'>abc</nonce>",
                      R"(<tridas:object><tridas:title>Barn</tridas:title>
           <tridas:identifier domain='d'>O1</tridas:identifier>
           <tridas:createdTimestamp>c1</tridas:createdTimestamp>
           <tridas:lastModifiedTimestamp>m1</tridas:lastModifiedTimestamp>
           <tridas:type normalId='3' normal='Building'/>
           <tridas:description>de</tridas:description><tridas:creator>cr</tridas:creator>
           <tridas:owner>ow</tridas:owner>
           <tridas:coverage><tridas:coverageTemporal>ct</tridas:coverageTemporal>
             <tridas:coverageTemporalFoundation>cf</tridas:coverageTemporalFoundation></tridas:coverage>
           <tridas:location><tridas:address><tridas:addressLine1>l1</tridas:addressLine1>
             <tridas:addressLine2>l2</tridas:addressLine2><tridas:cityOrTown>ci</tridas:cityOrTown>
             <tridas:stateProvinceRegion>st</tridas:stateProvinceRegion>
             <tridas:postalCode>pc</tridas:postalCode><tridas:country>co</tridas:country>
           </tridas:address></tridas:location>
           <tridas:genericField name='TELLERVO.objectLabCode'>B1</tridas:genericField>
           <tridas:genericField name='tellervo.countOfChildSeries'>12</tridas:genericField>
           <tridas:object><tridas:title>Inner</tridas:title></tridas:object>
         </tridas:object>
         <tridas:object><tridas:title>No count</tridas:title>
           <tridas:genericField name='tellervo.countOfChildSeries'>many</tridas:genericField></tridas:object>
         <tridas:object><tridas:title>Bare</tridas:title></tridas:object>
         <object><title>Not TRiDaS</title></object>)"));
    EXPECT_TRUE(objects.ok());
    // The nonce is read from the header's nonce element text, and its seq attribute is kept as
    // text.
    EXPECT_EQ(objects.nonce, QStringLiteral("abc"));
    EXPECT_EQ(objects.nonceSeq, QStringLiteral("3"));
    // Three objects: the nested "Inner" object and the unprefixed object are both left out, so
    // only top-level TRiDaS objects are listed.
    ASSERT_EQ(objects.objects.size(), 3u);
    const TTellervoObject &o = objects.objects[0];
    EXPECT_EQ(o.title, QStringLiteral("Barn"));
    EXPECT_EQ(o.identifier, QStringLiteral("O1"));
    EXPECT_EQ(o.domain, QStringLiteral("d"));
    EXPECT_EQ(o.created, QStringLiteral("c1"));
    EXPECT_EQ(o.lastModified, QStringLiteral("m1"));
    // normalId '3' becomes type 2, the reverse of the shift when saving.
    EXPECT_EQ(o.type, 2);
    EXPECT_EQ(o.description + o.creator + o.owner, QStringLiteral("decrow"));
    EXPECT_EQ(o.coverageTemporal + o.coverageTemporalFoundation, QStringLiteral("ctcf"));
    EXPECT_EQ(QStringList({o.address.addressLine1, o.address.addressLine2, o.address.cityOrTown,
                           o.address.stateProvinceRegion, o.address.postalCode, o.address.country})
                  .join(QLatin1Char(',')),
              QStringLiteral("l1,l2,ci,st,pc,co"));
    // The genericField name is matched without regard to case: "TELLERVO.objectLabCode" here,
    // while create sends "tellervo.objectLabCode".
    EXPECT_EQ(o.code, QStringLiteral("B1"));
    EXPECT_EQ(o.seriesCount, 12);
    // "many" is not a number and a missing field gives nothing, so both counts fall back to 0.
    EXPECT_EQ(objects.objects[1].seriesCount, 0);
    EXPECT_EQ(objects.objects[2].seriesCount, 0);
    // An object without a type element gets -1, which lies outside the zero-based range of real
    // types.
    EXPECT_EQ(objects.objects[2].type, -1);

    // Series rows: the id loses its first five characters, whatever they are.
    const TTellervoResponse rows =
        parsed(answer("<status>ok</status>",
                      R"(<tridas:measurementSeries id='XREF-S-001'><tridas:title>A</tridas:title>
             <tridas:lastModifiedTimestamp>m</tridas:lastModifiedTimestamp>
             <tridas:interpretation><tridas:firstYear>1700</tridas:firstYear></tridas:interpretation>
             <tridas:genericField name='tellervo.readingCount'>150</tridas:genericField>
             <tridas:genericField name='Tellervo.SummaryTaxonName'>Quercus</tridas:genericField>
           </tridas:measurementSeries>
           <tridas:measurementSeries id='12345'><tridas:title>B</tridas:title>
             <tridas:interpretation><tridas:firstYear>17o0</tridas:firstYear></tridas:interpretation>
           </tridas:measurementSeries>
           <tridas:measurementSeries id='abc'><tridas:title>C</tridas:title></tridas:measurementSeries>)"));
    ASSERT_EQ(rows.seriesRows.size(), 3u);
    // "XREF-S-001" minus five characters is "S-001". "12345" has exactly five, and "abc" fewer, so
    // both become empty.
    EXPECT_EQ(rows.seriesRows[0].id, QStringLiteral("S-001"));
    EXPECT_EQ(rows.seriesRows[0].title, QStringLiteral("A"));
    EXPECT_EQ(rows.seriesRows[0].modified, QStringLiteral("m"));
    EXPECT_EQ(rows.seriesRows[0].startYear, 1700);
    // The length comes from the readingCount genericField and the taxon from the summary taxon
    // field, whose name is also matched regardless of case.
    EXPECT_EQ(rows.seriesRows[0].length, 150);
    EXPECT_EQ(rows.seriesRows[0].taxon, QStringLiteral("Quercus"));
    EXPECT_EQ(rows.seriesRows[1].id, QString());
    // "17o0" cannot be read as a year, so the row keeps no start year instead of a wrong one.
    EXPECT_FALSE(rows.seriesRows[1].startYear);
    EXPECT_EQ(rows.seriesRows[2].id, QString());
    // A first year that is no number is told, and the listing goes on past it.
    ASSERT_EQ(rows.problems.size(), 1);
    EXPECT_TRUE(rows.problems[0].contains(QStringLiteral("17o0")));

    // Dictionaries are unprefixed Tellervo elements. The entries inside them may be TRiDaS or
    // unprefixed, and a dictionary in the TRiDaS namespace is ignored.
    const TTellervoResponse vocabularies = parsed(answer(
        "<status>OK</status>",
        R"(<objectTypeDictionary><tridas:objectType normalStd='T' normalId='1' normal='Site'/>
             <tridas:objectType normalStd='T' normalId='2'>Building</tridas:objectType></objectTypeDictionary>
           <coverageTemporalDictionary><x normal='Roman'/></coverageTemporalDictionary>
           <coverageTemporalFoundationDictionary><x normal='Coins'/></coverageTemporalFoundationDictionary>
           <taxonDictionary><tridas:taxon normal='Abies'/><tridas:taxon normal='Picea'/></taxonDictionary>
           <tridas:taxonDictionary><tridas:taxon normal='Wrong namespace'/></tridas:taxonDictionary>)"));
    const TTellervoVocabularies &v = vocabularies.vocabularies;
    ASSERT_EQ(v.objectTypes.size(), 2u);
    EXPECT_EQ(v.objectTypes[0].normalStd + v.objectTypes[0].normalId + v.objectTypes[0].normal,
              QStringLiteral("T1Site"));
    // A type with no normal attribute takes its text instead, so "Building" comes from the element
    // body.
    EXPECT_EQ(v.objectTypes[1].normal, QStringLiteral("Building"));
    ASSERT_EQ(v.coverageTemporals.size(), 1u);
    ASSERT_EQ(v.coverageFoundations.size(), 1u);
    // Two taxa: the entry under the TRiDaS-namespaced dictionary is not counted.
    ASSERT_EQ(v.taxa.size(), 2u);
    EXPECT_EQ(v.taxa[1].normal, QStringLiteral("Picea"));
}

TEST(TellervoProtocol, FailuresAndUnreadableAnswers)
{
    const TTellervoResponse refused =
        parsed(answer("<status>Error</status><message code='1'>First</message>"
                      "<message>Second</message>",
                      ""));
    EXPECT_FALSE(refused.ok());
    // With several messages, the failure text is the first one.
    EXPECT_EQ(refused.failureText(), QStringLiteral("First"));
    const TTellervoResponse warning = parsed(answer("<status>Warning</status>", ""));
    // Any status other than OK counts as failure, Warning included, and a warning still yields
    // some text for the user.
    EXPECT_FALSE(warning.ok());
    EXPECT_FALSE(warning.failureText().isEmpty());

    // These cover empty input, HTML from a broken server, the right root in no namespace, a
    // document with a DTD declaring an entity, and a truncated envelope.
    const QByteArray bad[] = {
        "",
        "<html><body>500 Internal error",
        "<tellervo><header><status>OK</status></header></tellervo>", // no namespace
        "<!DOCTYPE tellervo [<!ENTITY x 'y'>]><tellervo "
        "xmlns='http://www.tellervo.org/schema/1.0'/>",
        "<tellervo xmlns='http://www.tellervo.org/schema/1.0'><header><status>OK</status>",
    };
    for (const QByteArray &bytes : bad) {
        TTellervoResponse r;
        // The stale status shows that a failed parse clears what an earlier answer left in the
        // response, rather than only reporting an error.
        r.status = QStringLiteral("stale");
        QString error;
        EXPECT_FALSE(ParseTellervoResponse(bytes, r, &error)) << bytes.constData();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(r.status.isEmpty());
    }
}

TEST(TellervoProtocol, SeriesReadBecomesARecord)
{
    // The series sits inside object, element, sample and radius. A second series and a second
    // values group follow, which must not be merged into the first record.
    const TTellervoResponse r = parsed(answer(
        "<status>OK</status>",
        R"(<tridas:object><tridas:element><tridas:taxon normal='Quercus robur'>Q. robur L.</tridas:taxon>
             <tridas:sample><tridas:radius><tridas:measurementSeries>
               <tridas:title>BRN-A</tridas:title><tridas:identifier domain='x'>{G-1}</tridas:identifier>
               <tridas:interpretation><tridas:lastYear suffix='AD'>1702</tridas:lastYear></tridas:interpretation>
               <tridas:woodCompleteness><tridas:pith presence='complete'/></tridas:woodCompleteness>
               <tridas:values><tridas:variable normalTridas='ring width'/><tridas:unitless/>
                 <tridas:value value='120'/><tridas:value value='95,5'/><tridas:value value='101'/></tridas:values>
               <tridas:values><tridas:variable normalTridas='latewood width'/><tridas:unitless/>
                 <tridas:value value='1'/></tridas:values>
             </tridas:measurementSeries><tridas:measurementSeries><tridas:title>Second</tridas:title>
             </tridas:measurementSeries></tridas:radius></tridas:sample></tridas:element></tridas:object>)"));
    QString problem;
    const auto record = TellervoSeriesRecord(r, TExchangeSettings(), &problem);
    ASSERT_TRUE(record) << problem.toStdString();
    EXPECT_EQ(record->Keycode, QStringLiteral("BRN-A"));
    // The GUID is the identifier text as given, braces included. The identifier's domain is not
    // part of it.
    EXPECT_EQ(record->GUID, QStringLiteral("{G-1}"));
    // The species is the taxon's normal attribute, not its free text "Q. robur L.".
    EXPECT_EQ(record->Species, QStringLiteral("Quercus robur"));
    // Three values come only from the first values group. The latewood group's single value is not
    // appended.
    ASSERT_EQ(record->DData()->length(), 3);
    // "95,5" is read with a comma as the decimal separator, giving 95.5.
    EXPECT_DOUBLE_EQ(record->DData()->Data[1], 95.5);
    // The record is dated by its last year: 1702 for the series running 1700 to 1702.
    EXPECT_EQ(record->DData()->Date(), 1702);
    // Pith presence "complete" sets the record's pith flag.
    EXPECT_TRUE(record->DData()->Pith);

    const TTellervoResponse empty = parsed(answer("<status>OK</status>", ""));
    // An answer holding no series gives no record, and the problem text says why.
    EXPECT_FALSE(TellervoSeriesRecord(empty, TExchangeSettings(), &problem));
    EXPECT_FALSE(problem.isEmpty());
}

TEST(TellervoClient, LoginListsReadsAndSavesWithTheSessionCookie)
{
    TellervoTestServer server;
    ASSERT_TRUE(server.http.listening());
    TTellervoClient client;
    client.TellervoSetConnection(connectionTo(server, server.password));

    TTellervoReply reply = login(client);
    ASSERT_TRUE(reply.ok()) << reply.text.toStdString();
    // The probe, the nonce and the login.
    ASSERT_EQ(server.http.requests.size(), 3);
    EXPECT_EQ(server.http.requests[0].method, QByteArray("GET"));
    EXPECT_EQ(server.http.requests[0].path, QByteArray("/tellervo/index.php"));
    EXPECT_EQ(server.http.requests[1].headers.value("content-type"),
              QByteArray("application/x-www-form-urlencoded"));
    // The second recorded document is the login request, and its cnonce is kept to compare with a
    // later login.
    const QString firstClientNonce =
        TellervoTestServer::attributesOf(server.documents[1]).value(QStringLiteral("cnonce"));

    // After login, each call reuses the session the login opened, shown by the server answering
    // instead of refusing.
    reply = run(client, [&](auto done) { client.TellervoSearchObjects(done); });
    ASSERT_TRUE(reply.ok()) << reply.text.toStdString();
    ASSERT_EQ(reply.response.objects.size(), 2u);
    EXPECT_EQ(reply.response.objects[0].code + QStringLiteral(" - ") +
                  reply.response.objects[0].title,
              QStringLiteral("BRN - Old barn"));
    EXPECT_EQ(reply.response.objects[0].seriesCount, 2);
    EXPECT_EQ(reply.response.objects[1].seriesCount, 0);

    reply = run(client,
                [&](auto done) { client.TellervoSearchElements(QStringLiteral("OBJ-1"), done); });
    EXPECT_TRUE(reply.ok());
    reply =
        run(client, [&](auto done) { client.TellervoSearchSeries(QStringLiteral("OBJ-1"), done); });
    ASSERT_TRUE(reply.ok());
    ASSERT_EQ(reply.response.seriesRows.size(), 2u);
    EXPECT_EQ(reply.response.seriesRows[0].id, QStringLiteral("S-001"));

    reply = run(client, [&](auto done) { client.TellervoReadVocabularies(done); });
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.response.vocabularies.objectTypes.size(), 3u);

    std::unique_ptr<TRecord> record;
    bool done = false;
    // Reading a series calls back with both the reply and a record it passes on. The record is
    // moved out of the callback so it outlives the call.
    client.TellervoReadSeries(QStringLiteral("S-001"), TExchangeSettings(),
                              [&](const TTellervoReply &r, std::unique_ptr<TRecord> rec) {
                                  reply = r;
                                  record = std::move(rec);
                                  done = true;
                              });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(record) << reply.text.toStdString();
    EXPECT_EQ(record->Keycode, QStringLiteral("BRN-A"));
    EXPECT_EQ(record->Species, QStringLiteral("Quercus robur"));
    EXPECT_EQ(record->DData()->length(), 3);

    done = false;
    client.TellervoReadSeries(QStringLiteral("S-404"), TExchangeSettings(),
                              [&](const TTellervoReply &r, std::unique_ptr<TRecord> rec) {
                                  reply = r;
                                  record = std::move(rec);
                                  done = true;
                              });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(record);
    // An unknown series is a refusal carrying the server's message, and no record is handed over.
    EXPECT_EQ(reply.outcome, TTellervoReply::Outcome::Refused);
    EXPECT_EQ(reply.text, QStringLiteral("No series with that identifier"));

    TTellervoObject object;
    object.title = QStringLiteral("New site");
    // Type 0 is the first type, sent as normalId "1".
    object.type = 0;
    reply = run(client, [&](auto done) { client.TellervoSaveObject(object, true, done); });
    EXPECT_TRUE(reply.ok());
    object.identifier = QStringLiteral("OBJ-9");
    object.domain = QStringLiteral("lab.example");
    reply = run(client, [&](auto done) { client.TellervoSaveObject(object, false, done); });
    EXPECT_TRUE(reply.ok());
    ASSERT_EQ(server.saved.size(), 2);
    // The create sent no identifier, and the update carried OBJ-9.
    EXPECT_FALSE(server.saved[0].contains("OBJ-9"));
    EXPECT_TRUE(server.saved[1].contains("OBJ-9"));

    // A second login asks for a new server nonce and brings a new client nonce.
    ASSERT_TRUE(login(client).ok());
    // Each login asks for a new server nonce; it does not reuse the first one.
    EXPECT_EQ(server.nonces.size(), 2);
    const QString secondClientNonce =
        TellervoTestServer::attributesOf(server.documents.last()).value(QStringLiteral("cnonce"));
    EXPECT_NE(firstClientNonce, secondClientNonce);

    // The password itself never went over the wire.
    for (const testsupport::HttpRequest &r : server.http.requests) {
        EXPECT_FALSE(r.body.contains("s3cret"));
        EXPECT_FALSE(r.formValue("xmlrequest").contains("s3cret"));
        EXPECT_FALSE(r.path.contains("s3cret"));
    }
}

TEST(TellervoClient, RequestsWithoutLoginAndAWrongPasswordAreRefused)
{
    TellervoTestServer server;
    TTellervoClient client;
    client.TellervoSetConnection(connectionTo(server, QStringLiteral("wrong")));
    TTellervoReply reply = login(client);
    EXPECT_EQ(reply.outcome, TTellervoReply::Outcome::Refused);
    EXPECT_EQ(reply.text, QStringLiteral("Authentication failed"));
    // The refusal text must not echo what was typed as the password.
    EXPECT_FALSE(reply.text.contains(QStringLiteral("wrong")));

    // After a failed login, a search is refused with the server's own message, so the client sends
    // it without a session instead of stopping it locally.
    reply = run(client, [&](auto done) { client.TellervoSearchObjects(done); });
    EXPECT_EQ(reply.outcome, TTellervoReply::Outcome::Refused);
    EXPECT_EQ(reply.text, QStringLiteral("You must login to run this query."));
}

TEST(TellervoClient, GarbageSilenceAndNoServerEndInAMessage)
{
    {
        TellervoTestServer server;
        server.behaviour = TellervoTestServer::Behaviour::Garbage;
        TTellervoClient client;
        client.TellervoSetConnection(connectionTo(server, server.password));
        const TTellervoReply reply = login(client);
        // An unreadable answer ends the login as Failed, not Refused, with a message for the user.
        EXPECT_EQ(reply.outcome, TTellervoReply::Outcome::Failed);
        EXPECT_FALSE(reply.text.isEmpty());
    }
    {
        // A server that takes the request and never answers: the call ends by the reading
        // time-out while the event loop keeps running.
        TellervoTestServer server;
        server.behaviour = TellervoTestServer::Behaviour::Silent;
        TTellervoClient client;
        TTellervoConnection c = connectionTo(server, server.password);
        // 300 ms keeps the test short while leaving room for more than three ticks of a 10 ms
        // timer.
        c.readTimeoutMs = 300;
        client.TellervoSetConnection(c);
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        const TTellervoReply reply = login(client);
        EXPECT_EQ(reply.outcome, TTellervoReply::Outcome::Failed);
        EXPECT_EQ(reply.text, QStringLiteral("The server did not answer in time."));
        // Ticks only advance if the event loop runs while the client waits, so a blocking wait
        // would fail here.
        EXPECT_GT(ticks, 3);
        // After the time-out, the client no longer counts itself busy, so it can take a new call.
        EXPECT_FALSE(client.busy());
    }
    {
        // No server at the address at all: the time-out text, and nothing was posted.
        QTcpServer placeholder;
        // Port 0 lets the system pick a free port. Closing the listener leaves a port on which
        // nothing answers.
        ASSERT_TRUE(placeholder.listen(QHostAddress::LocalHost, 0));
        const quint16 port = placeholder.serverPort();
        placeholder.close();
        TTellervoClient client;
        TTellervoConnection c;
        c.host = QStringLiteral("http://127.0.0.1:%1/tellervo").arg(port);
        client.TellervoSetConnection(c);
        // The service address is the host with "/index.php" appended.
        EXPECT_EQ(client.serviceAddress(),
                  QStringLiteral("http://127.0.0.1:%1/tellervo/index.php").arg(port));
        const TTellervoReply reply = login(client);
        // A refused connection ends with the same connection time-out text.
        EXPECT_EQ(
            reply.text,
            QStringLiteral("Connection timeout - Check adress and proxy settings, then retry!"));
    }
    {
        TTellervoClient client;
        TTellervoConnection c;
        c.host = QStringLiteral("file:///etc/");
        client.TellervoSetConnection(c);
        const TTellervoReply reply =
            run(client, [&](auto done) { client.TellervoSearchObjects(done); });
        EXPECT_EQ(reply.outcome, TTellervoReply::Outcome::Failed);
        EXPECT_TRUE(reply.text.contains(QStringLiteral("https://")));
    }
}

TEST(TellervoClient, ACancelledCallEndsAtOnce)
{
    TellervoTestServer server;
    server.behaviour = TellervoTestServer::Behaviour::Silent;
    TTellervoClient client;
    client.TellervoSetConnection(connectionTo(server, server.password));
    std::optional<TTellervoReply> reply;
    client.TellervoSearchObjects([&](const TTellervoReply &r) { reply = r; });
    // Waiting until the server has recorded the request means the cancel below hits a call already
    // on the wire, not one still being set up.
    ASSERT_TRUE(waitUntil([&] { return !server.http.requests.isEmpty(); }));
    EXPECT_TRUE(client.busy());
    client.cancel();
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
    // Cancelling still calls back once, with the outcome Cancelled.
    EXPECT_EQ(reply->outcome, TTellervoReply::Outcome::Cancelled);

    // A client deleted while a call runs calls nobody back.
    bool called = false;
    auto doomed = std::make_unique<TTellervoClient>();
    doomed->TellervoSetConnection(connectionTo(server, server.password));
    doomed->TellervoSearchObjects([&](const TTellervoReply &) { called = true; });
    // Two requests means the second client's search reached the server; the first was the
    // cancelled one.
    ASSERT_TRUE(waitUntil([&] { return server.http.requests.size() == 2; }));
    doomed.reset();
    // The predicate is never true, so this only runs the event loop for 100 ms, giving any stray
    // callback time to fire.
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(called);
}
