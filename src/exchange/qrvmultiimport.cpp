/*
 * Walks folders for the companion program's files, sorts each file against the project's records,
 * turns a file into records, and moves freshly read rings into a record the project already holds.
 * The functions share no state. SortQRVFiles and GiveQRVRecordFreeGUID only read the tree, and
 * QRVImportFileRecords reads the file and may store a project file's resolution in the settings.
 * UpdateRecordFromQRV changes only the record it is given.
 */
#include "exchange/qrvmultiimport.h"

#include "exchange/qrvfiles.h"
#include "exchange/qrvrecords.h"
#include "model/dendrodata.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "stats/indexapply.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

bool QRVFileTypeWanted(const QString &fileName, int fileType)
{
    // Both extension tests ignore letter case, so "A.QRV" and "a.qrv" are both measuring files; a
    // fileType other than 1 or 2 keeps both kinds.
    const bool qrv = IsQRVMeasuringFile(fileName);
    const bool qrv4 = IsQRV4ProjectFile(fileName);
    switch (fileType) {
    case 1:
        return qrv;
    case 2:
        return qrv4;
    default:
        return qrv || qrv4;
    }
}

bool ScanQRVFolders(const QString &root, bool recursive, int fileType,
                    const std::function<bool(const QString &, const QStringList &)> &folder)
{
    // The walk is depth-first in name order. A folder's subfolders go in front of the folders
    // still waiting, so a subtree is finished before its next sibling: with subfolders b and a,
    // the order is root, a and everything below a, then b.
    QStringList pending{root};
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst();
        const QDir dir(current);
        QStringList files;
        for (const QFileInfo &info :
             dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name)) {
            if (QRVFileTypeWanted(info.fileName(), fileType))
                files.append(info.absoluteFilePath());
        }
        // The callback runs before the subfolders are listed, so stopping here leaves them
        // unvisited.
        if (!folder(current, files))
            return false;
        if (!recursive)
            continue;
        const QFileInfoList below =
            dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        QStringList next;
        for (const QFileInfo &info : below)
            next.append(info.absoluteFilePath());
        pending = next + pending;
    }
    return true;
}

std::vector<TImportFile> SortQRVFiles(const QStringList &files, const TRecordTree &tree)
{
    std::vector<TImportFile> rows;
    const QList<TRecord *> records = tree.allRecords();
    for (const QString &file : files) {
        // The GUIDs the file's records carry (the resolution does not matter here).
        QStringList guids;
        // A measuring file's GUIDs are never read, because naming the file is enough for a match.
        const bool measuring = IsQRVMeasuringFile(file);
        if (!measuring) {
            // A project file that cannot be opened gives no paths and so no GUIDs, and records
            // naming it then never match. One that broke off still gives the GUIDs of the paths
            // read before the break.
            for (const TQRVXPath &path : ReadQRV4Project(file).paths)
                guids.append(path.GUID);
        }
        bool named = false;
        // Each naming record overwrites lastMatched, so only the last one decides the new row. For
        // example, record A matches and record B does not: this gives an existing row for A and
        // also a new row.
        bool lastMatched = false;
        for (TRecord *record : records) {
            // Mean value records are skipped, and the ImageFile line is compared with the file's
            // full path as the scan found it.
            if (record->IsMeanValue ||
                GetHeaderValue(record->Header, QStringLiteral("ImageFile"))
                        .compare(file, Qt::CaseInsensitive) != 0)
                continue;
            named = true;
            const QString guid = QRVPathGUID(*record);
            lastMatched = measuring || (!guid.isEmpty() && guids.contains(guid));
            if (lastMatched) {
                TImportFile row;
                row.Filename = file;
                row.State = 1;
                row.OldRecord = record;
                rows.push_back(row);
            }
        }
        if (!named || !lastMatched) {
            TImportFile row;
            row.Filename = file;
            rows.push_back(row);
        }
    }
    // Rows are counted over all files, so a single row keeps RelativePathName empty.
    if (rows.size() > 1) {
        for (TImportFile &row : rows)
            row.RelativePathName = QFileInfo(row.Filename).dir().dirName();
    }
    return rows;
}

TRecordList QRVImportFileRecords(const QString &fileName,
                                 const std::function<int(const QString &)> &askDpi)
{
    const TQRVRecordOptions options = CurrentQRVRecordOptions();
    // The file's own resolution wins; otherwise askDpi is asked. Without askDpi the resolution is
    // 0 and the file gives no records.
    const auto resolution = [&](int own) { return own > 0 ? own : (askDpi ? askDpi(fileName) : 0); };
    TRecordList records;
    if (IsQRV4ProjectFile(fileName)) {
        const TQRV4Project project = ReadQRV4Project(fileName);
        const int dpi = resolution(project.dpi);
        // This is called before the dpi check, which is fine because it ignores 0 itself. A
        // project that broke off still gives the paths read before the break.
        KeepQRVProjectResolution(project, dpi);
        if (dpi > 0)
            records = QRV4FileRecords(fileName, project, dpi, options, true);
    } else if (IsQRVMeasuringFile(fileName)) {
        const TQRVMeasuringFile file = ReadQRVMeasuringFile(fileName);
        // A measuring file that could not be opened gives no records, and askDpi is not called for
        // it.
        if (file.error.isEmpty()) {
            const int dpi = resolution(file.dpi);
            if (dpi > 0)
                records.push_back(QRVFileRecord(fileName, file, dpi, options));
        }
    }
    return records;
}

void GiveQRVRecordFreeGUID(TRecord &record, const TRecordTree &tree)
{
    // A record without a GUID gets a fresh one and no path link.
    if (record.GUID.isEmpty()) {
        record.GUID = NewGUIDString();
        return;
    }
    // Otherwise the record's own GUID stands for the path. The record keeps it while the tree
    // holds no record with it; else the record gets a new GUID and the path's GUID goes under
    // QRVPathGUIDKey.
    LinkQRVRecordToPath(record, record.GUID, [&tree](const QString &guid) {
        return tree.GetRecordByGUID(guid) != nullptr;
    });
}

void UpdateRecordFromQRV(TRecord &old, const TRecord &loaded, bool keepVersions, bool keepIndex)
{
    // The date and filters are saved before the version is cleared. active is read again after
    // CreateVersionCopy and ClearData, since with keepVersions the active version is then the
    // copy.
    TDendroData *active = old.DData();
    const int date = active->Date();
    const TFilterSetting filters = active->Filters;
    const bool hasFilter = active->HasFilter;
    if (keepVersions)
        old.CreateVersionCopy();
    old.ClearData(old.ActiveData);
    active = old.DData();
    // The descriptor is read after ClearData and before CopyDendroData overwrites it. Without
    // keepVersions it is written back; with keepVersions the version is named "QRV Edited".
    const QString descriptor = active->Descriptor;
    CopyDendroData(loaded.version(0), active);
    active->Descriptor = keepVersions ? QStringLiteral("QRV Edited") : descriptor;
    active->SetDate(date);
    active->Filters = filters;
    // The filter stays stored but switched off. It is turned back on only when keepIndex is set
    // and an index function (FilterIndex > 0) was on, and ApplyIndexFunction then indexes the new
    // raw rings.
    active->HasFilter = false;
    if (keepIndex && hasFilter && filters.FilterIndex > 0) {
        active->HasFilter = true;
        ApplyIndexFunction(&old);
    }
    // Statistics come last, after any index function.
    RecalcStatistics(&old);
}
