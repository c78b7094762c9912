#pragma once

#include <QString>

// The notes of a project file, read for a preview: only the file's start up to the
// project element is read, and no more than `maxBytes` of it, so that a large or hostile
// file cannot make the preview slow or large.
struct TProjectNotesPreview
{
    // False when the file could not be read or its start is no well-formed XML.
    bool ok = false;
    // The notes as stored (rich text), empty when the project has none or the first
    // element is no project.
    QString notes;
    QString error;
};

inline constexpr qint64 MaxNotesPreviewBytes = 8 * 1024 * 1024;

TProjectNotesPreview ReadProjectNotesPreview(const QString &path,
                                             qint64 maxBytes = MaxNotesPreviewBytes);
