#pragma once

#include "storage/projectfileoptions.h"
#include "storage/projectfileringdata.h"

#include <QByteArray>
#include <QString>

class IProgress;
class TProject;
class TRecord;

// Writes a project as a ".d4p" file: project data, graph panes, then every group and
// record of the record tree in tree order. The file is replaced only once it is
// completely written; where its folder takes no temporary file but the file may be
// written, it is written in place and gets its old content back should that fail.
// 0 when written, -1 when the path cannot be written. Unless `backup` is set, the
// project's Filename becomes the path.
int SaveProjectFile(TProject &project, const QString &path, bool backup, IProgress &progress,
                    const TProjectFileOptions &options);
int SaveProjectFile(TProject &project, const QString &path, bool backup, IProgress &progress);

// The document SaveProjectFile writes, for a project whose file is named `fileName`.
QByteArray ProjectFileBytes(TProject &project, const QString &fileName, IProgress &progress,
                            const TProjectFileOptions &options);
