#pragma once

#include <QString>
#include <QStringList>

class TRecord;
class TDendroData;
class TProject;

// Copy, header and colour helpers on records, shared by the clipboard, importers,
// editors and the drawing code.

// Whether a copy's statistics are computed with it, or left to a caller that changes the
// copy first and then computes them once (an import: a header line, values divided by ten).
enum class CopyStatistics { Recompute, LeaveToCaller };

// Replaces every version of the target by copies of the source's versions.
void CopyDataVersions(const TRecord *source, TRecord *target,
                      CopyStatistics statistics = CopyStatistics::Recompute);
// Appends a copy of every ring of the source's ten lists to the target and copies the
// version's dating, marker, filter, pith and sapwood facts (not the shifts or statistics).
void CopyDendroData(const TDendroData *source, TDendroData *target);
// Everything else a record holds and its project file keeps: names, notes, site, header,
// colour, flags, visibility. Not its place (group, nodes, members, tick, the record it was
// copied from), the windows on it or what drawing and cross-dating leave on it.
void CopyRecordProperties(const TRecord *source, TRecord *target);
// Full copy; 0 when either record is null (nothing copied), else 1.
int AssignRecord(const TRecord *source, TRecord *target,
                 CopyStatistics statistics = CopyStatistics::Recompute);
void CopyFilterSetting(const TRecord *source, TRecord *target);
void ResetDataVersions(TRecord *record);
void SaveBackupData(TRecord *record);
void RestoreBackupData(TRecord *record);
void DivideRecordValuesByTen(TRecord *record);

// A new GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
QString NewGUIDString();
void EnsureRecordGUID(TRecord *record);

// Header lines are KEY=value; keys compare without letter case.
QString GetHeaderValue(QStringList &list, const QString &key, bool deleteLines);
QString GetHeaderValue(const QStringList &list, const QString &key);
void SetHeaderValue(QStringList &list, const QString &key, const QString &value);

// The header key under which a record keeps the GUID of the companion program's measuring
// path it was read from, when it got a GUID of its own because another record of its
// project holds the path's (a copy of a file imported before).
inline const QString QRVPathGUIDKey = QStringLiteral("QRV4_PathGUID");
// The GUID of the path a record was read from, by which the companion program knows it:
// the one kept under QRVPathGUIDKey, else the record's own.
QString QRVPathGUID(const TRecord &record);

// Colour (0x00BBGGRR) in which a record is drawn before lightening. graphType is the
// type of the coordinate system drawn into (0..4), or -1 when there is none.
int GetRecordColor(const TProject *project, const TRecord *record, int graphType = -1);
