#pragma once

#include "exchange/exchangesettings.h"
#include "exchange/tridasdocument.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TRecord;

// The documents a Tellervo web service and its clients exchange: requests built as XML of
// the Tellervo schema 1.0 with TRiDaS 1.2.2 entities, and the parts of its answers we use.
// Plain functions of their input; tellervoclient.h sends and receives them.
namespace tellervo {

inline QString namespace10()
{
    return QStringLiteral("http://www.tellervo.org/schema/1.0");
}

} // namespace tellervo

// An entry of one of the service's controlled vocabularies.
struct TTellervoControlledVoc
{
    QString normalStd;
    QString normalId;
    QString normal;
};

// The four vocabularies the object editor offers, in the service's order.
struct TTellervoVocabularies
{
    std::vector<TTellervoControlledVoc> objectTypes;
    std::vector<TTellervoControlledVoc> coverageTemporals;
    std::vector<TTellervoControlledVoc> coverageFoundations;
    std::vector<TTellervoControlledVoc> taxa;
};

struct TTellervoAddress
{
    QString addressLine1;
    QString addressLine2;
    QString cityOrTown;
    QString stateProvinceRegion;
    QString postalCode;
    QString country;
};

// A top-level object of the service (a site, a building...).
struct TTellervoObject
{
    QString title;
    QString domain;
    QString created;
    QString lastModified;
    QString identifier;
    // The laboratory's code of the object.
    QString code;
    QString comments;
    QString typeNormal;
    QString creator;
    QString owner;
    QString coverageTemporal;
    QString coverageTemporalFoundation;
    QString description;
    TTellervoAddress address;
    int seriesCount = 0;
    // The object type's normal id minus 1; -1 when the object names none.
    int type = -1;
};

// One row of an object's series listing.
struct TTellervoSeries
{
    // The series' `id` attribute without its first five characters.
    QString id;
    QString title;
    QString version;
    QString user;
    QString type;
    QString taxon;
    QString modified;
    // The first year as the service wrote it; nothing when it gave none that is a number.
    std::optional<int> startYear;
    // Number of rings.
    int length = 0;
};

// What an answer of the service holds.
struct TTellervoResponse
{
    QString status;
    // The first message of the header.
    QString message;
    QString nonce;
    QString nonceSeq;
    // Every object directly in the content, in order.
    std::vector<TTellervoObject> objects;
    // Every series summary directly in the content, in order.
    std::vector<TTellervoSeries> seriesRows;
    TTellervoVocabularies vocabularies;
    // The first measurement series of the content's object tree, and the taxon of its
    // element (its `normal`, else its text).
    std::optional<TTridasSeries> series;
    QString seriesTaxon;
    // Parts of the answer that could not be read as they should (shown in the log).
    QStringList problems;

    // True when the service reported success.
    bool ok() const;
    // The message to show for a failure: the first message, else the status.
    QString failureText() const;
};

// Reads an answer of the service. False with the error set when it is no XML, declares a
// DTD, or its root is no `tellervo` element of the Tellervo 1.0 namespace.
bool ParseTellervoResponse(const QByteArray &bytes, TTellervoResponse &response, QString *error);

// The record of the answer's series: key code its title, GUID its identifier, species the
// taxon, one ring per value; statistics computed. Null with the problem set when the answer
// holds no series or one that cannot become a record.
std::unique_ptr<TRecord> TellervoSeriesRecord(const TTellervoResponse &response,
                                              const TExchangeSettings &settings,
                                              QString *problem = nullptr);

// The lower-case hexadecimal MD5 digest of the text's UTF-8 bytes.
QString TellervoMD5(const QString &text);
// The hash of the login's second step.
QString TellervoLoginHash(const QString &user, const QString &password, const QString &serverNonce,
                          const QString &clientNonce);
// A fresh client nonce of 20 lower-case hexadecimal digits from the system's random source.
QString NewTellervoClientNonce();

// The request documents.
QByteArray TellervoNonceRequest();
QByteArray TellervoLoginRequest(const QString &user, const QString &clientNonce,
                                const QString &serverNonce, const QString &hash,
                                const QString &seq);
QByteArray TellervoSearchObjectsRequest();
QByteArray TellervoSearchElementsRequest(const QString &objectId);
QByteArray TellervoSearchSeriesRequest(const QString &objectId);
QByteArray TellervoDictionariesRequest();
QByteArray TellervoReadSeriesRequest(const QString &seriesId);
// Create (without identifier) or update (with identifier and domain) an object; its
// comments and address go along where it has them.
QByteArray TellervoSaveObjectRequest(const TTellervoObject &object, bool create);

// The body of the form post that carries a request: "xmlrequest=" and the encoded document.
QByteArray TellervoFormBody(const QByteArray &request);
