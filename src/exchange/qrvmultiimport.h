#pragma once

#include "exchange/exchangesettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TRecord;
class TRecordTree;

// The multi-file import of the companion program's files: walking a folder tree, sorting
// the files found into new ones and ones the project holds already, and bringing the
// records of each into the project.

// Which files a scan keeps: 0 ".qrv" and ".qrv4", 1 ".qrv" only, 2 ".qrv4" only.
bool QRVFileTypeWanted(const QString &fileName, int fileType);

// Walks the folder (and with `recursive` the folders below it; symbolic links are never
// followed, neither to folders nor to files), handing each folder's wanted files to
// `folder` in name order. The walk stops when `folder` returns false; the result tells
// whether it ran to the end.
bool ScanQRVFolders(const QString &root, bool recursive, int fileType,
                    const std::function<bool(const QString &folder, const QStringList &files)>
                        &folder);

// One file found.
struct TImportFile
{
    QString Filename;
    // The name of the folder holding the file when that folder gave several rows.
    QString RelativePathName;
    int FileType = 1;
    // 0 new, 1 held by OldRecord.
    int State = 0;
    TRecord *OldRecord = nullptr;
};

// The rows of one folder's files: a row "existing" for each project record that names the
// file in its "ImageFile" line (ignoring letter case) and matches one of the file's records
// by GUID (a measuring file holds one record: naming it is enough), and a row "new" when no
// record names the file or the last one naming it matched nothing.
std::vector<TImportFile> SortQRVFiles(const QStringList &files, const TRecordTree &tree);

// The records a file gives, for the multi-file import: a project file's every path with its
// notes. `askDpi` gives the resolution of a file that names none (0: the file is left out).
TRecordList QRVImportFileRecords(const QString &fileName,
                                 const std::function<int(const QString &)> &askDpi);

// A record of a new file keeps its path's GUID only while the project holds no record with
// it. Records are found by their GUID, and a copied or moved folder of files imported
// before brings the paths of records the project holds: their copies get GUIDs of their
// own, so that the GUID still finds the record it always found, and keep the path's to be
// read again from their own file (QRVPathGUID).
void GiveQRVRecordFreeGUID(TRecord &record, const TRecordTree &tree);

// Puts the rings of a loaded record into the project record it stands for: the active
// version's date and index function stay; with `keepVersions` the new rings go into a copy
// of the active version ("QRV Edited") that becomes active, else they replace the active
// version's rings; with `keepIndex` an index function is applied again.
void UpdateRecordFromQRV(TRecord &old, const TRecord &loaded, bool keepVersions, bool keepIndex);
