/*
 * Reads the measuring program's XML project files into a TVProject and turns each series into a
 * record. ReadData streams the XML once. PROJECTDATA sets the description, each SERIES starts a
 * new entry in MOS, each MEASUREMENT is appended to the latest series, and a CDATA block holds the
 * Base64 picture, which is decoded after the loop. Element and attribute names match without
 * regard to letter case. Reading stops at the first fault but keeps the series read before it,
 * while picture problems only go to the problems list.
 */
#include "exchange/vdaqproject.h"

#include "base/base64text.h"
#include "base/texttools.h"
#include "exchange/formaterror.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QXmlStreamReader>

namespace {

// For example, "series", "Series" and "SERIES" all match "SERIES".
bool vdaqNameIs(QStringView name, QLatin1String wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// An attribute by name, whatever the letter case the writing program used.
bool vdaqAttribute(const QXmlStreamAttributes &attributes, QLatin1String name, QString *value)
{
    // The first attribute whose name matches is returned. A later one that differs only in letter
    // case is ignored.
    for (const QXmlStreamAttribute &a : attributes) {
        if (vdaqNameIs(a.name(), name)) {
            *value = a.value().toString();
            return true;
        }
    }
    return false;
}

QString vdaqText(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    // A missing attribute gives an empty string, which cannot be told apart from an empty value.
    QString value;
    vdaqAttribute(attributes, name, &value);
    return value;
}

bool vdaqFlag(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    // Only the text TRUE counts, in any letter case and with spaces around it. "1", "yes" or a
    // missing attribute give false.
    return vdaqText(attributes, name).trimmed().compare(QLatin1String("TRUE"),
                                                         Qt::CaseInsensitive) == 0;
}

// The picture of the sample. Only JPEG is decoded, and only when its pixels fit the limit.
QImage decodeVdaqImage(const QByteArray &base64, QString *problem)
{
    // Text that does not decode and text that decodes to nothing are both refused.
    const std::optional<QByteArray> bytes = Base64Decode(base64);
    if (!bytes || bytes->isEmpty()) {
        *problem = QStringLiteral("The embedded picture is no Base64 text; it is not shown.");
        return QImage();
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is fixed to JPEG and not taken from the content, so a PNG or other picture in the
    // CDATA is refused instead of decoded.
    QImageReader reader(&buffer, "jpeg");
    reader.setDecideFormatFromContent(false);
    // The reader's own limit as well: a header that lies about its size stops there too.
    reader.setAllocationLimit(int(TVProject::MaxImageBytes / (1024 * 1024)));
    // size() reads only the header, so the pixel check below runs before any pixel buffer is
    // allocated.
    const QSize size = reader.size();
    if (!size.isValid()) {
        *problem = QStringLiteral("The embedded picture is no JPEG image; it is not shown.");
        return QImage();
    }
    // Counts four bytes per pixel; for example, 10000 × 8000 pixels needs 320,000,000 bytes. The
    // product is computed in qint64 so it cannot overflow int.
    if (qint64(size.width()) * size.height() * 4 > TVProject::MaxImageBytes) {
        *problem = QStringLiteral("The embedded picture (%1 × %2 pixels) is too large to be "
                                  "shown.")
                       .arg(size.width())
                       .arg(size.height());
        return QImage();
    }
    QImage image;
    if (!reader.read(&image)) {
        *problem = QStringLiteral("The embedded picture cannot be decoded: %1")
                       .arg(reader.errorString());
        return QImage();
    }
    return image;
}

// Reads the measurement at the reader's position into m; false with the message when a
// value is no number or no ring value is given at all.
bool readVdaqMeasurement(const QXmlStreamAttributes &attributes, TVMeasurement &m,
                         QString *message)
{
    // Info is kept as written; a missing attribute gives an empty text.
    m.Info = vdaqText(attributes, QLatin1String("Info"));
    struct Field
    {
        QLatin1String name;
        double *value;
        bool present = false;
    };
    // Each of RW, EW and LW is optional. The present flag records which ones the file gave.
    Field fields[] = {{QLatin1String("RW"), &m.RingWidth},
                      {QLatin1String("EW"), &m.EW},
                      {QLatin1String("LW"), &m.LW}};
    for (Field &f : fields) {
        QString text;
        // An absent value is skipped, but a value that is present and cannot be parsed fails the
        // whole measurement.
        if (!vdaqAttribute(attributes, f.name, &text))
            continue;
        // Files from systems with a decimal comma write 12,5.
        if (!tryParseReal(text, f.value)) {
            *message = QStringLiteral("The measurement's %1 value \"%2\" is no number.")
                           .arg(f.name, text);
            return false;
        }
        f.present = true;
    }
    // EW without LW, or LW without EW, counts as no split. For example, a measurement with only
    // EW="1.2" and no RW fails below.
    m.HasRingWidth = fields[0].present;
    m.HasEarlyAndLate = fields[1].present && fields[2].present;
    if (!m.HasRingWidth && !m.HasEarlyAndLate) {
        *message = QStringLiteral("The measurement gives no ring width (RW) and no earlywood "
                                  "and latewood widths (EW, LW).");
        return false;
    }
    return true;
}

} // namespace

double TVMeasurement::ringValue(bool density) const
{
    // For example, with EW 1.2, LW 0.3 and RW 1.6, a density series gives 1.5 and any other series
    // gives 1.6. Without RW, both kinds give 1.5.
    if (HasEarlyAndLate && (density || !HasRingWidth))
        return EW + LW;
    return RingWidth;
}

double TVMeasurement::lateWood(bool density) const
{
    // Gives the ratio exactly where ringValue used EW+LW. For example, EW 1.2 and LW 0.3 give 4.0.
    // A non-density series that has RW gives 0.
    if (!HasEarlyAndLate || (!density && HasRingWidth))
        return 0;
    // A ring without latewood has no ratio.
    return LW != 0 ? EW / LW : 0;
}

void TVProject::clear()
{
    // Resets every field, so that Read and ReadData never keep series or a picture from an earlier
    // file.
    Filename.clear();
    Description.clear();
    Changed = false;
    Image = QImage();
    MOS.clear();
}

bool TVProject::Read(const QString &fileName, TFormatError *error, QStringList *problems)
{
    // Cleared before opening, so a failure leaves an empty project that holds only Filename.
    clear();
    Filename = fileName;
    const QString name = QFileInfo(fileName).fileName();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = TFormatError(
                name, 0, QStringLiteral("The file cannot be opened: %1").arg(file.errorString()));
        return false;
    }
    // Checked before readAll, so an oversized file is never loaded. ReadData repeats the check for
    // bytes that come from elsewhere.
    if (file.size() > MaxFileBytes) {
        if (error)
            *error = TFormatError(name, 0,
                                  QStringLiteral("The file is larger than %1 MB; it is not read.")
                                      .arg(MaxFileBytes / (1024 * 1024)));
        return false;
    }
    return ReadData(file.readAll(), fileName, error, problems);
}

bool TVProject::ReadData(const QByteArray &bytes, const QString &fileName, TFormatError *error,
                         QStringList *problems)
{
    clear();
    Filename = fileName;
    const QString name = QFileInfo(fileName).fileName();
    // Fills the error only when the caller passed one, and returns false in every case.
    const auto fail = [&](int line, const QString &message) {
        if (error)
            *error = TFormatError(name, line, message);
        return false;
    };
    if (bytes.size() > MaxFileBytes)
        return fail(0, QStringLiteral("The file is larger than %1 MB; it is not read.")
                           .arg(MaxFileBytes / (1024 * 1024)));

    QXmlStreamReader xml(bytes);
    QByteArray imageText;
    int imageLine = 0;
    // Where and why reading stopped early; what was read before stays.
    int faultLine = 0;
    QString fault;
    // The loop ends at the end of the document, on a reader error (atEnd is then true too) or on a
    // fault.
    while (!xml.atEnd() && fault.isEmpty()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            faultLine = int(xml.lineNumber());
            fault = QStringLiteral("The document declares a DTD, which VIASDAQ files do not "
                                   "use; it is not read.");
            break;
        }
        // Any CDATA section anywhere is taken as the picture and kept as Latin-1 bytes for the
        // Base64 decoder. imageLine records its line for the problem message.
        if (token == QXmlStreamReader::Characters && xml.isCDATA()) {
            // A later picture replaces an earlier one.
            imageText = xml.text().toLatin1();
            imageLine = int(xml.lineNumber());
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Only start elements matter; end tags close nothing. A MEASUREMENT after </SERIES> still
        // joins the last series.
        const QStringView element = xml.name();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (vdaqNameIs(element, QLatin1String("PROJECTDATA"))) {
            Description = vdaqText(attributes, QLatin1String("Description"));
        } else if (vdaqNameIs(element, QLatin1String("SERIES"))) {
            TVMeasurementObject series;
            series.Filename = fileName;
            series.Name = vdaqText(attributes, QLatin1String("Name"));
            series.Description = vdaqText(attributes, QLatin1String("Description"));
            series.Density = vdaqFlag(attributes, QLatin1String("Density"));
            series.Species = vdaqText(attributes, QLatin1String("Species"));
            series.Location = vdaqText(attributes, QLatin1String("Location"));
            series.Mark = vdaqFlag(attributes, QLatin1String("Mark"));
            // Files in use spell the key both ways.
            QString sapwood;
            // The spelling "Sapwwod" is tried first, then "Sapwood". toInt gives 0 for a missing
            // or non-numeric value.
            if (!vdaqAttribute(attributes, QLatin1String("Sapwwod"), &sapwood))
                vdaqAttribute(attributes, QLatin1String("Sapwood"), &sapwood);
            series.Sapwood = sapwood.trimmed().toInt();
            MOS.push_back(std::move(series));
        } else if (vdaqNameIs(element, QLatin1String("MEASUREMENT"))) {
            // Set before both checks, so either fault reports the measurement's line.
            faultLine = int(xml.lineNumber());
            if (MOS.empty()) {
                fault = QStringLiteral("A measurement stands before the first series.");
                break;
            }
            TVMeasurement m;
            QString message;
            if (!readVdaqMeasurement(attributes, m, &message)) {
                // A series with a hole in it is no series: it goes, the ones before stay.
                fault = QStringLiteral("Series \"%1\": %2").arg(MOS.back().Name, message);
                MOS.pop_back();
                break;
            }
            MOS.back().Measurements.push_back(std::move(m));
        }
    }
    // An XML error becomes the fault only when no earlier fault stopped reading. Everything read
    // before the error stays.
    if (fault.isEmpty() && xml.hasError()) {
        faultLine = int(xml.lineNumber());
        fault = QStringLiteral("The file is no well-formed XML document: %1").arg(xml.errorString());
    }
    // The picture is decoded even when reading failed, so a partial project still gets it. A
    // picture problem is listed separately and never makes the read fail.
    if (!imageText.isEmpty()) {
        QString problem;
        Image = decodeVdaqImage(imageText, &problem);
        if (!problem.isEmpty() && problems)
            problems->append(TFormatError(name, imageLine, problem).text());
    }
    // Returns false while the series read before the fault stay in MOS.
    if (!fault.isEmpty())
        return fail(faultLine, fault);
    return true;
}

std::unique_ptr<TRecord> VDAQSeriesToRecord(const TVMeasurementObject &series,
                                            bool importRingInfos)
{
    auto record = std::make_unique<TRecord>();
    record->Header.append(QStringLiteral("Import_VDAQ ") + series.Filename);
    record->GUID = NewGUIDString();
    record->Keycode = series.Name;
    record->Species = series.Species;
    record->Location = series.Location;
    TDendroData *data = record->DData();
    data->SapWood = series.Sapwood;
    data->Pith = series.Mark;
    // Each measurement becomes one ring. series.Density picks between RW and EW+LW and decides the
    // ratio, and ring infos are copied only when importRingInfos is set.
    for (const TVMeasurement &m : series.Measurements)
        data->appendRing(m.ringValue(series.Density), 1, 1, m.lateWood(series.Density),
                         importRingInfos ? m.Info : QString());
    // The files carry no dates: the series comes in undated with its first ring in year 1.
    data->Offset = 1;
    // Runs after all rings and the offset are set, so the statistics see the final series.
    RecalcStatistics(record.get());
    return record;
}
