#pragma once

#include <QString>

class TRecord;

// The steps of the version control on one record's data versions. Every step is refused
// (false) while an editor window is open on the record: the editor holds the versions.

bool VersionControlAllowed(const TRecord &record);
// Makes version `index` the active one and recomputes the statistics.
bool SetActiveVersion(TRecord &record, int index);
// Removes a version after the first. The version that was active stays active; when it is
// the one removed, the first version becomes active.
bool DeleteVersionKeepingActive(TRecord &record, int index);
// Names a version after the first (an empty name is refused).
bool RenameVersion(TRecord &record, int index, const QString &descriptor);
// A copy of the active version under `descriptor` becomes the active version; returns its
// index, -1 when refused.
int AddVersionControlCopy(TRecord &record, const QString &descriptor);
