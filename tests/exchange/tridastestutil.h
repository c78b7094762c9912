#pragma once

#include "exchange/formaterror.h"
#include "exchange/tridasdocument.h"

#include <QByteArray>
#include <QString>

// Small TRiDaS documents for the reader and writer tests, and the schema check.
namespace tridastest {

// One measurementSeries with the given inner elements after its title.
QString series(const QString &title, const QString &body);
// A values block of ring widths in the given unit ("" for unitless).
QString values(const QString &unit, const QStringList &texts,
               const QString &variable = QStringLiteral("ring width"));
// A whole TRiDaS 1.2.2 document: one project, one object, one element per entry of
// elements (each a taxon element text and the series under its one sample and radius).
QByteArray document(const QList<QPair<QString, QString>> &elements);
QByteArray document(const QString &seriesXml);

// Reads the bytes as a document; the error is filled when it is refused.
TTridasDocument read(const QByteArray &bytes, TFormatError *error = nullptr);

// What `xmllint --schema` says of the file against the TRiDaS 1.2.2 schema of the reference
// folder: empty when the document validates, else its messages.
QString schemaProblems(const QString &path);

} // namespace tridastest
