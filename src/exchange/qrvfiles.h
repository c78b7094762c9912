#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class TRecord;

// The companion image-measuring program's files: the older binary measuring file (".qrv",
// fixed 296-byte records, one series of clicked points) and the newer XML project file
// (".qrv4", several measuring paths over one image), with the conversion of their pixel
// positions into ring widths in hundredths of a millimetre.

// One point of a binary measuring file.
struct TMeasurementData
{
    int sx = 0; // pixels
    int sy = 0;
    double x = 0; // as stored in the file
    double y = 0;
    bool selected = false;
    int Index = 0; // path number, 1-based
    QString Info;
    bool Enabled = true;
    int AType = 0; // 0 index (start) point, 1 measuring point
};

// What a binary measuring file holds.
struct TQRVMeasuringFile
{
    QString imageName;
    // The file's own resolution in dots per inch; 0 when it has no resolution record (the
    // caller must then be given one: no earlier file's value is taken).
    int dpi = 0;
    std::vector<TMeasurementData> points;
    // The file ended inside a record: the whole records before it were kept.
    bool truncated = false;
    // Why nothing could be read (the file could not be opened); empty when it was read.
    QString error;

    int countPoints(int type) const;
};

inline constexpr int QRVRecordSize = 296;

// Reads a binary measuring file: every whole record, also when the last one breaks off.
TQRVMeasuringFile ParseQRVMeasuringFile(const QByteArray &bytes);
TQRVMeasuringFile ReadQRVMeasuringFile(const QString &fileName);

// One measuring path of a project file.
struct TQRVXPath
{
    QString Name;
    QString Info;
    QString GUID;
    bool Pith = false;
    int Sapwood = 0;
};

// One point of a project file's path.
struct TQRVXYear
{
    int x = 0; // pixels
    int y = 0;
    int Path = 0; // index into the paths
    QString info;
    bool IsIndex = false;
    bool Sapwood = false;
};

// What a project file holds.
struct TQRV4Project
{
    QString notes;
    // The file's resolution; 1200 when it names none or no number.
    int dpi = 1200;
    std::vector<TQRVXPath> paths;
    std::vector<TQRVXYear> points;
    // Why the file could not be read, or where its XML broke off (the paths before were
    // kept); empty when it was read whole.
    QString error;
};

TQRV4Project ParseQRV4Project(const QByteArray &xml);
TQRV4Project ReadQRV4Project(const QString &fileName);

// Hundredths of a millimetre per pixel at a resolution (dots per inch, > 0).
double QRVPixelSize(int dpi);

// Replaces the record's versions by one holding the rings of the file's points at the
// resolution (> 0). Each path's rings follow those of the path before; a measuring point
// measures from the point before it in the same path, an index point only starts a new
// measurement. Path numbers 1 up to the number of index points + 3 are taken.
void ConvertQRVPoints(TRecord &record, const TQRVMeasuringFile &file, int dpi,
                      bool roundDistances);

// Replaces the record's versions by one holding the rings of one path of a project file at
// the resolution (> 0); with notes the record takes the project's notes. The sapwood
// boundary follows the points marked "SW".
void ConvertQRV4Path(TRecord &record, const TQRV4Project &project, int pathIndex,
                     bool withNotes, int dpi, bool roundDistances);
