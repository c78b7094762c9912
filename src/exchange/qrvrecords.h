#pragma once

#include "exchange/exchangesettings.h"
#include "exchange/qrvfiles.h"

#include <QString>

#include <functional>
#include <memory>

class IQuestions;
class TRecord;

// How records are made from the companion program's files (the program's settings).
struct TQRVRecordOptions
{
    bool roundDistances = false;
    // Key codes of project-file paths: 0 the file's name, 1 with "_" and the path's name,
    // 2 with the suffix and the path's number.
    int usePathName = 0;
    QString pathSuffix;
};

TQRVRecordOptions CurrentQRVRecordOptions();

// The key code a path of a project file gets.
QString QRV4Keycode(const QString &fileName, const QString &pathName, int pathIndex,
                    const TQRVRecordOptions &options);

// The record of a binary measuring file at a resolution (> 0): key code the file's name,
// the rings ending in the year of their count, the header lines naming the file, a GUID
// and fresh statistics.
std::unique_ptr<TRecord> QRVFileRecord(const QString &fileName, const TQRVMeasuringFile &file,
                                       int dpi, const TQRVRecordOptions &options);

// The records of a project file's paths at a resolution (> 0), in path order; `wanted`
// (when given) picks the paths by index. Each record carries its path's GUID (a new one
// when the path has none) and the header lines naming the file and the path.
TRecordList QRV4FileRecords(const QString &fileName, const TQRV4Project &project, int dpi,
                            const TQRVRecordOptions &options, bool withNotes,
                            const std::function<bool(int pathIndex)> &wanted = {});

// The resolution a companion project file was read at (its own, or the one the user gave
// it) becomes the one the program keeps (QRVDPI, stored with the settings, so the next
// start offers it again). A file that could not be read at all, or a resolution of 0 or
// less, changes nothing. A binary measuring file's resolution is its own and never kept.
void KeepQRVProjectResolution(const TQRV4Project &project, int dpi);

// Links a record to the path with `pathGUID`: the record takes the path's GUID unless
// `taken` says another record holds it; then it keeps (or gets) a GUID of its own and the
// path's under QRVPathGUIDKey (QRVPathGUID tells it).
void LinkQRVRecordToPath(TRecord &record, QString pathGUID,
                         const std::function<bool(const QString &guid)> &taken);

// What re-reading a record may ask of the user.
struct TQRVReReadHooks
{
    IQuestions *questions = nullptr; // the program's asker when null
    // "Find QRV file": the file chosen in place of a missing one; empty when cancelled.
    std::function<QString(const QString &missingFile)> locateFile;
    // The resolution of a file that names none; 0 or less when the user gave none.
    std::function<int(const QString &file)> askDpi;
    TQRVRecordOptions options = CurrentQRVRecordOptions();
};

// Reads the record's rings again from the file its "ImageFile" header line names (a
// measuring file, or the path of a project file with the record's path GUID): the first data
// version takes the new rings, the active version keeps its date and index function.
// 0 when done; -1 when not, and then the record is unchanged.
int ReReadQRVRecord(TRecord &record, const TQRVReReadHooks &hooks = {});

// Whether a file name has a companion file's extension (".qrv", ".qrv4").
bool IsQRVMeasuringFile(const QString &fileName);
bool IsQRV4ProjectFile(const QString &fileName);
