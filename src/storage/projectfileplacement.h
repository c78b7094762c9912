#pragma once

#include "storage/projectfilereader.h"

class IProgress;
class TProject;

// Hangs what LoadProjectFile read into the project's record tree: groups under their
// parent groups (siblings in file order), records under their groups with their check
// marks, then rebuilds the mean values top-down and restores each unlocked group's
// expansion. With `recordsOnly` every record goes to the project root and the groups
// are dropped. The loaded lists are empty afterwards (the tree owns everything).
void PlaceLoadedProject(TProject &project, TLoadedProject &loaded, bool recordsOnly,
                        IProgress *progress = nullptr);

// LoadProjectFile followed, when it succeeds, by PlaceLoadedProject: the project as the
// program shows it after opening the file. Returns the reader's result.
int OpenProjectFile(TProject &project, const QString &path, IProgress &progress,
                    const TProjectFileOptions &options, bool recordsOnly = false);
int OpenProjectFile(TProject &project, const QString &path, IProgress &progress);
