#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class IProgress;
class QXmlStreamWriter;
class TDendroData;
class TRecord;

// The project and laboratory fields of an exported TRiDaS document.
struct TTridasProjectFields
{
    QString title = QStringLiteral("DORVA5 Export project");
    QString comments;
    QString type;
    QString description;
    // One `file` reference each.
    QStringList files;
    QString category = QStringLiteral("Unknown");
    QString investigator;
    QString period;
    QString labName;
    QString labAcronym;
    QString address1;
    QString address2;
    QString city;
    QString state;
    QString postCode;
    QString country;
};

// Writes the records as one TRiDaS 1.2.2 document (root `tridas`, UTF-8, with the XML
// declaration): the project with its laboratory, one object, and per record one element
// (taxon the species, "UNKN" without one), sample (identifier the GUID), radius and
// measurement series of its active version. The progress steps per record; a cancel
// (Tag non-zero) ends the document after the records written so far and sets cancelled.
QByteArray WriteTridasDocument(const TTridasProjectFields &fields,
                               const QList<const TRecord *> &records, IProgress &progress,
                               bool *cancelled = nullptr);

// The pieces other TRiDaS writers (the Tellervo client) share. Each writes its element in
// the TRiDaS 1.2.2 namespace, so the caller decides the prefix by its declarations.

// The measurementSeries of the record's active version: title and identifier (in the
// domain given) the key code, an empty comment, the wood completeness, the measuring
// method "unknown", the interpretation and the values.
void WriteTridasMeasurementSeries(QXmlStreamWriter &xml, const TRecord &record,
                                  const QString &identifierDomain);
// The interpretation: the dating, "absolute" for a dated version and "relative" for a
// floating one, and the years of its first and last ring, AD or BC when dated, relative
// otherwise.
void WriteTridasInterpretation(QXmlStreamWriter &xml, const TDendroData &data);
// The values block with the ring widths: whole hundredths of a millimetre in
// "1/100th millimetres", finer values in "micrometres"; index values (a version made by
// an index function) unitless as they are.
void WriteTridasValues(QXmlStreamWriter &xml, const TDendroData &data);

// The text without the characters XML 1.0 cannot hold (control characters other than
// tab and line ends, unpaired surrogates, U+FFFE and U+FFFF).
QString TridasXmlText(const QString &text);
