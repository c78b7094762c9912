/*
 * Builds small TRiDaS XML texts for tests and checks files against the schema. `series` and
 * `values` make fragments that `document` nests under one element, sample and radius per entry,
 * inside a single project and object, and returns as UTF-8 bytes. `read` hands those bytes to the
 * TRiDaS reader, and `schemaProblems` runs xmllint on a saved file.
 */
#include "tridastestutil.h"

#include "testsupport.h"

#include "exchange/tridasreader.h"

#include <QDir>
#include <QProcess>

namespace tridastest {

QString series(const QString &title, const QString &body)
{
    return QStringLiteral("<measurementSeries><title>%1</title>%2</measurementSeries>")
        .arg(title, body);
}

QString values(const QString &unit, const QStringList &texts, const QString &variable)
{
    QString out = QStringLiteral("<values><variable normalTridas=\"%1\"/>").arg(variable);
    // An empty unit gives a unitless marker instead of a unit element.
    out += unit.isEmpty() ? QStringLiteral("<unitless/>")
                          : QStringLiteral("<unit normalTridas=\"%1\"/>").arg(unit);
    // Each text becomes one value element, in order; an empty list leaves the block with no
    // values.
    for (const QString &t : texts)
        out += QStringLiteral("<value value=\"%1\"/>").arg(t);
    return out + QStringLiteral("</values>");
}

QByteArray document(const QList<QPair<QString, QString>> &elements)
{
    QString body;
    int n = 0;
    // The counter numbers entries from 1, so the second entry gets titles E2, S2 and R2; its taxon
    // text goes before the sample.
    for (const auto &[taxon, seriesXml] : elements) {
        ++n;
        body += QStringLiteral("<element><title>E%1</title>%2<sample><title>S%1</title>"
                               "<type>core</type><radius><title>R%1</title>%3</radius>"
                               "</sample></element>")
                    .arg(QString::number(n), taxon, seriesXml);
    }
    // An empty list still gives a whole document, whose object has no element.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<tridas xmlns=\"http://www.tridas.org/1.2.2\">\n"
                          "<project><title>P</title><type>t</type>"
                          "<laboratory><name>L</name><address/></laboratory>"
                          "<category>c</category><investigator>i</investigator><period>p</period>"
                          "<object><title>O</title><type>t</type>%1</object></project></tridas>\n")
        .arg(body)
        .toUtf8();
}

QByteArray document(const QString &seriesXml)
{
    return document({{QStringLiteral("<taxon>Quercus robur</taxon>"), seriesXml}});
}

TTridasDocument read(const QByteArray &bytes, TFormatError *error)
{
    TTridasDocument doc;
    // Without a caller's error the reader writes into a local one that is dropped; the document is
    // returned even when refused.
    TFormatError ignored;
    ReadTridasData(bytes, QStringLiteral("test.xml"), doc, error ? error : &ignored);
    return doc;
}

QString schemaProblems(const QString &path)
{
    const QString schema =
        QDir(testsupport::referenceDataDir()).filePath(QStringLiteral("tridas/schema/tridas.xsd"));
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"),
                                           QStringLiteral("--schema"), schema, path});
    // Waits up to 60 seconds; a run that never finishes or never starts gives this message rather
    // than an empty string.
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not run (install libxml2-utils: scripts/install-deps)");
    // Only a normal exit with code 0 counts as valid; anything else returns the standard error
    // text followed by the exit code.
    if (lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0)
        return QString();
    return QString::fromUtf8(lint.readAllStandardError()) +
           QStringLiteral("(exit code %1)").arg(lint.exitCode());
}

} // namespace tridastest
