/*
 * Reads only the start of a project file to get its notes for a preview. The XML reader is fed in
 * chunks, one more each time it stops for want of data, up to maxBytes in all. Parsing stops at
 * the first element inside the document element. When that element is PROJECT, its Base64-coded
 * Notes attribute gives the notes; any other element, or a document that ends before one, gives ok
 * with no notes.
 */
#include "storage/projectnotespreview.h"

#include "storage/projectfiletext.h"

#include <QFile>
#include <QXmlStreamReader>

TProjectNotesPreview ReadProjectNotesPreview(const QString &path, qint64 maxBytes)
{
    TProjectNotesPreview result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error =
            QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString();
        return result;
    }
    QXmlStreamReader xml;
    qint64 fed = 0;
    int depth = 0;
    constexpr qint64 chunk = 64 * 1024;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            // Any other error means malformed XML, and so does a premature end once the whole file
            // has been read.
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                break;
            if (file.atEnd())
                break;
            if (fed >= maxBytes) {
                result.error = path + QStringLiteral(": the notes are too large to preview");
                return result;
            }
            // The read is capped so that fed never passes maxBytes: 8 MiB in 64 KiB chunks takes
            // at most 128 reads.
            const QByteArray data = file.read(std::min(chunk, maxBytes - fed));
            fed += data.size();
            xml.addData(data);
            continue;
        }
        if (token == QXmlStreamReader::StartElement) {
            if (++depth == 2) {
                result.ok = true;
                if (xml.name() == QLatin1String("PROJECT")) {
                    const QString stored =
                        xml.attributes().value(QLatin1String("Notes")).toString();
                    QString notes;
                    if (!stored.isEmpty() && projectfiletext::decodeBase64Text(stored, &notes))
                        result.notes = notes;
                }
                return result;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::EndDocument) {
            result.ok = true;
            return result;
        }
    }
    result.error = path + QStringLiteral(" is no DORVA project file: ") + xml.errorString() +
                   QStringLiteral(" (line ") + QString::number(xml.lineNumber()) + QLatin1Char(')');
    return result;
}
