/*
 * Reads two kinds of QRV files and turns their measured points into ring widths. A measuring file
 * is a run of fixed-size binary records: marker records carry the image name or the resolution,
 * and every other record becomes a point. A project file is XML whose paths are each followed by
 * their points. The Read functions open the file, refuse one of implausible size, and hand its
 * bytes to the Parse functions, which report problems in the result's error text rather than
 * failing. The Convert functions rebuild a record's data from the points, multiplying each
 * distance between successive points of a path by the pixel size derived from the dpi.
 */
#include "exchange/qrvfiles.h"

#include "base/base64text.h"
#include "base/numeric.h"
#include "base/windows1252.h"
#include "model/dendrodata.h"
#include "model/record.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace qrvformat {

// Marker records carry these pixel positions.
constexpr int ImageNameMarker = -9;
constexpr int ResolutionMarker = -10;
constexpr int IgnoredMarker = -11;

// Takes 8 little-endian bytes as the bit pattern of a double. memcpy avoids reading the bytes
// through a pointer of another type.
double readDouble(const char *at)
{
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

qint32 readInt(const char *at)
{
    return qFromLittleEndian<qint32>(at);
}

// A point's note: empty as soon as the text holds a control character.
QString pointNote(const QByteArray &text)
{
    // Any byte below 32, including tab, newline and NUL, discards the whole note.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 32)
            return QString();
    }
    return windows1252::decode(text);
}

// True only for "true" in any case, "1" or "-1", after trimming. Empty or any other text is false.
bool boolText(const QString &text)
{
    const QString t = text.trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           t == QLatin1String("1") || t == QLatin1String("-1");
}

// Text that is not an integer, empty text included, gives the fallback. " 600 " gives 600.
int intText(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Names are matched without regard to case, and the first match wins. A missing attribute and an
// empty one both give an empty string.
QString attribute(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name().compare(name, Qt::CaseInsensitive) == 0)
            return a.value().toString();
    }
    return QString();
}

bool hasAttribute(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The distance is narrowed to float before the optional rounding.
float ringWidth(double distance, bool roundDistances)
{
    const float width = float(distance);
    return roundDistances ? float(roundHalfEven(width)) : width;
}

} // namespace qrvformat

// Counts the points whose AType equals type.
int TQRVMeasuringFile::countPoints(int type) const
{
    int n = 0;
    for (const TMeasurementData &p : points)
        n += p.AType == type ? 1 : 0;
    return n;
}

TQRVMeasuringFile ParseQRVMeasuringFile(const QByteArray &bytes)
{
    using namespace qrvformat;
    TQRVMeasuringFile file;
    // Only whole records are read. Bytes left after the last one set truncated and are ignored.
    const qsizetype whole = bytes.size() / QRVRecordSize;
    file.truncated = bytes.size() % QRVRecordSize != 0;
    file.points.reserve(size_t(whole));
    for (qsizetype i = 0; i < whole; ++i) {
        const char *rec = bytes.constData() + i * QRVRecordSize;
        // Record layout: byte 0 is the text length, the text starts at byte 1, byte 256 is the
        // point type, bytes 264 and 272 hold x and y as doubles, and bytes 280, 284 and 288 hold
        // sx, sy and a value as 32-bit integers.
        const int length = static_cast<unsigned char>(rec[0]);
        const QByteArray text(rec + 1, length);
        const int sx = readInt(rec + 280);
        const int sy = readInt(rec + 284);
        const int value = readInt(rec + 288);
        // A record is a marker only when sx and sy both hold the same marker value.
        if (sx == ImageNameMarker && sy == ImageNameMarker) {
            file.imageName = windows1252::decode(text);
            continue;
        }
        if (sx == ResolutionMarker && sy == ResolutionMarker) {
            // A resolution of 0 or below is stored as 0.
            file.dpi = value > 0 ? value : 0;
            continue;
        }
        if (sx == IgnoredMarker && sy == IgnoredMarker)
            continue;
        TMeasurementData p;
        p.AType = static_cast<unsigned char>(rec[256]);
        p.Index = value;
        p.sx = sx;
        p.sy = sy;
        p.x = readDouble(rec + 264);
        p.y = readDouble(rec + 272);
        p.Info = pointNote(text);
        file.points.push_back(std::move(p));
    }
    return file;
}

TQRVMeasuringFile ReadQRVMeasuringFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        TQRVMeasuringFile file;
        file.error = QStringLiteral("Cannot open file %1: %2").arg(fileName, f.errorString());
        return file;
    }
    // A measuring file holds a few hundred points; anything far beyond is no such file.
    constexpr qint64 maxBytes = qint64(QRVRecordSize) * 1000000;
    // The cap is one million records; a larger file is refused without being read.
    if (f.size() > maxBytes) {
        TQRVMeasuringFile file;
        file.error = QStringLiteral("File %1 is too large for a QRV measuring file").arg(fileName);
        return file;
    }
    return ParseQRVMeasuringFile(f.readAll());
}

TQRV4Project ParseQRV4Project(const QByteArray &xml)
{
    using namespace qrvformat;
    TQRV4Project project;
    QXmlStreamReader reader(xml);
    int currentPath = -1;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Element names are compared in upper case, so their case does not matter.
        const QString name = reader.name().toString().toUpper();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == QLatin1String("PROJECTDATA")) {
            const QString notes = attribute(attributes, QLatin1String("Notes"));
            // Notes that fail to decode become empty. A missing or non-numeric DPI gives 1200.
            project.notes = Base64DecodeText(notes).value_or(QString());
            project.dpi = intText(attribute(attributes, QLatin1String("DPI")), 1200);
        } else if (name == QLatin1String("PATH")) {
            TQRVXPath path;
            path.Name = attribute(attributes, QLatin1String("Name"));
            path.GUID = attribute(attributes, QLatin1String("GUID"));
            path.Pith = hasAttribute(attributes, QLatin1String("Pith")) &&
                        boolText(attribute(attributes, QLatin1String("Pith")));
            project.paths.push_back(std::move(path));
            // Points are assigned to the most recent PATH in document order, whether or not they
            // are nested inside it.
            currentPath = int(project.paths.size()) - 1;
        } else if (name == QLatin1String("INDEX") || name == QLatin1String("MEASUREMENT")) {
            // Points before the first path belong to none.
            if (currentPath < 0)
                continue;
            TQRVXYear point;
            point.IsIndex = name == QLatin1String("INDEX");
            point.x = intText(attribute(attributes, QLatin1String("XPOS")), 0);
            point.y = intText(attribute(attributes, QLatin1String("YPOS")), 0);
            point.Sapwood = boolText(attribute(attributes, QLatin1String("SW")));
            // Index points take their note from Info, measurement points from Comment.
            point.info = attribute(attributes, point.IsIndex ? QLatin1String("Info")
                                                             : QLatin1String("Comment"));
            point.Path = currentPath;
            project.points.push_back(std::move(point));
        }
    }
    // What was read before an XML error is kept, together with the error's line.
    if (reader.hasError()) {
        project.error = QStringLiteral("XML error in line %1: %2")
                            .arg(reader.lineNumber())
                            .arg(reader.errorString());
    }
    return project;
}

TQRV4Project ReadQRV4Project(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        TQRV4Project project;
        project.error = QStringLiteral("Cannot open file %1: %2").arg(fileName, f.errorString());
        return project;
    }
    constexpr qint64 maxBytes = qint64(256) * 1024 * 1024;
    // Project files over 256 MiB are refused.
    if (f.size() > maxBytes) {
        TQRV4Project project;
        project.error = QStringLiteral("File %1 is too large for a QRV project file").arg(fileName);
        return project;
    }
    TQRV4Project project = ParseQRV4Project(f.readAll());
    if (!project.error.isEmpty())
        project.error = fileName + QStringLiteral(": ") + project.error;
    return project;
}

double QRVPixelSize(int dpi)
{
    // Hundredths of a millimetre per pixel: 25.4 mm divided by dpi, times 100. For example, 1200
    // dpi gives about 2.117, and dpi 0 or below gives 0.
    return dpi > 0 ? 1.0 / dpi * 25.4 * 100 : 0.0;
}

void ConvertQRVPoints(TRecord &record, const TQRVMeasuringFile &file, int dpi, bool roundDistances)
{
    record.ClearData(-1);
    // With no usable resolution, the record is left with empty data.
    if (dpi <= 0)
        return;
    TDendroData *d = record.DData();
    // Hundredths of a millimetre per pixel, held in single precision as the file's
    // companion program does.
    const float f = float(QRVPixelSize(dpi));
    // Path numbers run from 1 to the number of type-0 points plus 3. Points whose Index falls
    // outside that range are never used. Each path scans all points again, so the work grows with
    // paths times points.
    const int lastPath = file.countPoints(0) + 3;
    for (int path = 1; path <= lastPath; ++path) {
        const TMeasurementData *previous = nullptr;
        for (const TMeasurementData &p : file.points) {
            if (p.Index != path)
                continue;
            // A ring is added for each type-1 point that follows an earlier point of the same
            // path, of any type. Its width is the distance between the two points times f.
            // Example: at 1200 dpi, points (0,0) and then (300,400) are 500 pixels apart, giving
            // about 1058 hundredths.
            if (previous && p.AType == 1) {
                const double dx = double(f) * p.sx - double(f) * previous->sx;
                const double dy = double(f) * p.sy - double(f) * previous->sy;
                d->appendRing(qrvformat::ringWidth(std::sqrt(dx * dx + dy * dy), roundDistances),
                              1, 1, 0, p.Info);
            }
            previous = &p;
        }
    }
}

void ConvertQRV4Path(TRecord &record, const TQRV4Project &project, int pathIndex, bool withNotes,
                     int dpi, bool roundDistances)
{
    if (withNotes)
        record.Notes = project.notes;
    record.ClearData(-1);
    TDendroData *d = record.DData();
    d->Descriptor = QStringLiteral("Original");
    d->ParentRecord = &record;
    // The notes, descriptor and parent are set even when the path index or dpi is unusable. The
    // data then stays empty.
    if (pathIndex < 0 || pathIndex >= int(project.paths.size()) || dpi <= 0)
        return;
    d->Pith = project.paths[size_t(pathIndex)].Pith;
    const double pixel = QRVPixelSize(dpi);
    const TQRVXYear *p = nullptr;
    int boundary = 0;
    for (const TQRVXYear &q : project.points) {
        if (q.Path != pathIndex)
            continue;
        if (p) {
            // A sapwood flag on the previous point records how many rings existed before the
            // current point. A later flag replaces an earlier one.
            if (p->Sapwood)
                boundary = d->length();
            // Index points only move the starting point; a ring is added for measurement points
            // only.
            if (!q.IsIndex) {
                const double dx = double(p->x) - q.x;
                const double dy = double(p->y) - q.y;
                const double width = pixel * std::sqrt(dx * dx + dy * dy);
                d->appendRing(roundDistances ? double(roundHalfEven(width)) : width, 1, 1, 0,
                              q.info);
            }
        }
        p = &q;
    }
    // Example: a flag recorded at 7 rings, followed by 10 rings in all, gives a sapwood count of
    // 3. No flag, or a flag recorded before the first ring, gives 0.
    d->SapWood = boundary >= 1 ? d->length() - boundary : 0;
}
