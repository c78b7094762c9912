/*
 * Turns the companion program's measuring and project files into records, links records to project
 * paths by GUID, and reads a record's rings again from its file. QRVFileRecord and QRV4FileRecords
 * convert the points, add header lines naming the file and the path, and end with finishRecord,
 * which dates the rings and adds a GUID and statistics. ReReadQRVRecord finds the file through the
 * ImageFile line and the path through QRVPathGUID. It then builds a fresh record with those same
 * functions and copies that record's first version into the old one. CurrentQRVRecordOptions reads
 * the global settings, and KeepQRVProjectResolution writes them.
 */
#include "exchange/qrvrecords.h"

#include "base/questions.h"
#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "stats/indexapply.h"

#include <QFileInfo>

namespace qrvrecords {

// The series ends in the year equal to its ring count, so 57 rings end in year 57, and
// OriginalDate is set to match. The GUID is set only after any path GUID was assigned, so that
// path GUID stays.
void finishRecord(TRecord &record)
{
    TDendroData *d = record.DData();
    d->SetDate(d->length());
    d->OriginalDate = d->Date();
    EnsureRecordGUID(&record);
    RecalcStatistics(&record);
}

} // namespace qrvrecords

TQRVRecordOptions CurrentQRVRecordOptions()
{
    const TGlobalSettings &s = Globals().Settings;
    TQRVRecordOptions options;
    options.roundDistances = s.QRVRoundDistances;
    options.usePathName = s.clampedQRVUsePathName();
    options.pathSuffix = s.QRVPathSuffix;
    return options;
}

bool IsQRVMeasuringFile(const QString &fileName)
{
    // QFileInfo::suffix takes only the part after the last dot, so "a.qrv4" is never a measuring
    // file.
    return QFileInfo(fileName).suffix().toUpper() == QLatin1String("QRV");
}

bool IsQRV4ProjectFile(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toUpper() == QLatin1String("QRV4");
}

QString QRV4Keycode(const QString &fileName, const QString &pathName, int pathIndex,
                    const TQRVRecordOptions &options)
{
    // completeBaseName drops only the last extension. Take "oak.site.qrv4" with path "A", index 0
    // and suffix "_P": option 1 gives "oak.site_A", option 2 gives "oak.site_P1", and any other
    // value gives "oak.site".
    const QString base = QFileInfo(fileName).completeBaseName();
    switch (options.usePathName) {
    case 1:
        return base + QLatin1Char('_') + pathName;
    case 2:
        return base + options.pathSuffix + QString::number(pathIndex + 1);
    default:
        return base;
    }
}

std::unique_ptr<TRecord> QRVFileRecord(const QString &fileName, const TQRVMeasuringFile &file,
                                       int dpi, const TQRVRecordOptions &options)
{
    auto record = std::make_unique<TRecord>();
    ConvertQRVPoints(*record, file, dpi, options.roundDistances);
    record->Keycode = QFileInfo(fileName).completeBaseName();
    record->Header.append(QStringLiteral("DAQ=QRV3"));
    // The absolute path is stored because SortQRVFiles and ReReadQRVRecord compare against and
    // open this line.
    record->Header.append(QStringLiteral("ImageFile=") + QFileInfo(fileName).absoluteFilePath());
    record->Header.append(QStringLiteral("QRVX_Path=0"));
    // Marked as imported so that the record manager offers re-reading it.
    record->Imported = 1;
    record->ImageFileExists = QFileInfo::exists(fileName);
    qrvrecords::finishRecord(*record);
    return record;
}

TRecordList QRV4FileRecords(const QString &fileName, const TQRV4Project &project, int dpi,
                            const TQRVRecordOptions &options, bool withNotes,
                            const std::function<bool(int)> &wanted)
{
    TRecordList records;
    const QString fullPath = QFileInfo(fileName).absoluteFilePath();
    // k counts every path, unwanted ones included, so key codes and ConvertQRV4Path use the path's
    // index in the file.
    for (int k = 0; k < int(project.paths.size()); ++k) {
        if (wanted && !wanted(k))
            continue;
        const TQRVXPath &path = project.paths[size_t(k)];
        auto record = std::make_unique<TRecord>();
        ConvertQRV4Path(*record, project, k, withNotes, dpi, options.roundDistances);
        record->Keycode = QRV4Keycode(fileName, path.Name, k, options);
        record->Header.append(QStringLiteral("DAQ=QRV4"));
        record->Header.append(QStringLiteral("ImageFile=") + fullPath);
        record->Header.append(QStringLiteral("QRV4_Path=") + path.Name);
        record->ImageFileExists = QFileInfo::exists(fileName);
        record->Imported = 1;
        // The GUID is assigned before finishRecord, so a path with a GUID hands it to the record,
        // and an empty one is replaced there.
        record->GUID = path.GUID;
        qrvrecords::finishRecord(*record);
        records.push_back(std::move(record));
    }
    return records;
}

void KeepQRVProjectResolution(const TQRV4Project &project, int dpi)
{
    // A project that broke off after some paths still counts; one with an error and no paths does
    // not.
    if (dpi > 0 && (project.error.isEmpty() || !project.paths.empty()))
        Globals().Settings.QRVDPI = dpi;
}

// The path's GUID is taken by value: it is often the record's own, which changes here.
void LinkQRVRecordToPath(TRecord &record, QString pathGUID,
                         const std::function<bool(const QString &guid)> &taken)
{
    // When the path GUID is empty or no record holds it, the QRVPathGUIDKey line is dropped and
    // the record takes the path's GUID. With an empty path GUID, the record's own GUID stays.
    if (pathGUID.isEmpty() || !taken(pathGUID)) {
        GetHeaderValue(record.Header, QRVPathGUIDKey, true);
        if (!pathGUID.isEmpty())
            record.GUID = pathGUID;
    } else {
        // When the path GUID is held by another record, the record keeps its own GUID only if that
        // GUID is neither empty, nor the path's, nor held elsewhere. For example, a record whose
        // GUID X equals the held path GUID X gets a new GUID, and X goes under QRVPathGUIDKey.
        if (record.GUID.isEmpty() || record.GUID == pathGUID || taken(record.GUID))
            record.GUID = NewGUIDString();
        SetHeaderValue(record.Header, QRVPathGUIDKey, pathGUID);
    }
}

int ReReadQRVRecord(TRecord &record, const TQRVReReadHooks &hooks)
{
    IQuestions &questions = hooks.questions ? *hooks.questions : Questions();
    QString file = GetHeaderValue(record.Header, QStringLiteral("ImageFile"));
    // A declined question, a cancelled search or a chosen name that is not a file ends with -1
    // before anything is changed.
    if (!QFileInfo(file).isFile()) {
        if (!questions.confirm(QStringLiteral("File ") + file +
                               QStringLiteral(" cannot be located!\r\nSearch file now?")))
            return -1;
        file = hooks.locateFile ? hooks.locateFile(file) : QString();
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return -1;
    }
    // The resolution the file names, or the user's when it names none.
    const auto resolution = [&hooks, &file](int own) {
        if (own > 0)
            return own;
        return hooks.askDpi ? hooks.askDpi(file) : 0;
    };

    std::unique_ptr<TRecord> loaded;
    if (IsQRV4ProjectFile(file)) {
        const TQRV4Project project = ReadQRV4Project(file);
        // A project that broke off still goes on with the paths it gave; only an error with no
        // paths is shown.
        if (project.paths.empty() && !project.error.isEmpty()) {
            questions.error(project.error);
            return -1;
        }
        int index = -1;
        const QString guid = QRVPathGUID(record);
        // This takes the first path whose GUID equals the record's path GUID. An empty GUID never
        // matches, so a record without one always ends in "Cannot find path".
        for (int k = 0; k < int(project.paths.size()) && index < 0; ++k) {
            if (!guid.isEmpty() && project.paths[size_t(k)].GUID == guid)
                index = k;
        }
        if (index < 0) {
            questions.error(QStringLiteral("Cannot find path in the QRV file!"));
            return -1;
        }
        const int dpi = resolution(project.dpi);
        // When neither the file nor the user gives a resolution, the call stops without a message
        // and the record stays unchanged.
        if (dpi <= 0)
            return -1;
        KeepQRVProjectResolution(project, dpi);
        // Only the matched path is converted, so records holds exactly one record and front() is
        // it.
        TRecordList records = QRV4FileRecords(file, project, dpi, hooks.options, false,
                                              [index](int k) { return k == index; });
        loaded = std::move(records.front());
    } else if (IsQRVMeasuringFile(file)) {
        const TQRVMeasuringFile measured = ReadQRVMeasuringFile(file);
        // A measuring file that cannot be opened ends with -1 and no message.
        if (!measured.error.isEmpty())
            return -1;
        const int dpi = resolution(measured.dpi);
        if (dpi <= 0)
            return -1;
        loaded = QRVFileRecord(file, measured, dpi, hooks.options);
    } else {
        return -1;
    }

    // From here on the record changes.
    SetHeaderValue(record.Header, QStringLiteral("ImageFile"), file);
    // The group, filters, date and original date are saved and put back after ClearData(0) and the
    // copy.
    TGroup *group = record.Group;
    TDendroData *active = record.DData();
    const TFilterSetting filters = active->Filters;
    const bool hasFilter = active->HasFilter;
    const int date = active->Date();
    const int originalDate = active->OriginalDate;
    record.ClearData(0);
    record.Group = group;
    // Only the first data version takes the loaded rings, whichever version is active. Statistics
    // are computed once before the index function and again after the date is restored.
    CopyDendroData(loaded->version(0), record.version(0));
    RecalcStatistics(&record);
    active = record.DData();
    active->Filters = filters;
    active->HasFilter = hasFilter;
    if (hasFilter)
        ApplyIndexFunction(&record);
    // The date is set after the copy and the index, so the re-read rings keep the record's end
    // year whatever their count.
    active->SetDate(date);
    active->OriginalDate = originalDate;
    RecalcStatistics(&record);
    return 0;
}
