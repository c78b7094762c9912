#pragma once

#include "storage/projectfileoptions.h"
#include "storage/projectfileringdata.h"

#include <QString>

#include <memory>
#include <vector>

class IProgress;
class QIODevice;
class TGroup;
class TProject;
class TRecord;

// Groups and records read from a project file, owned here until they are placed into the
// project's record tree (PlaceLoadedProject). The project's GroupList and RecordList
// index them in file order meanwhile.
struct TLoadedProject
{
    TLoadedProject();
    ~TLoadedProject();
    TLoadedProject(const TLoadedProject &) = delete;
    TLoadedProject &operator=(const TLoadedProject &) = delete;

    std::vector<std::unique_ptr<TGroup>> groups;
    std::vector<std::unique_ptr<TRecord>> records;
};

// Results of LoadProjectFile.
namespace projectfileresult {
inline constexpr int Done = 0;
inline constexpr int Cancelled = 3;
inline constexpr int Incomplete = 999;
inline constexpr int CannotOpen = -1;
} // namespace projectfileresult

// Reads a ".d4p" file into a fresh project: its data, graph panes, groups, mean values,
// records and data versions. 0 done, 3 cancelled by the user, 999 the root element was
// never completed, -1 the file cannot be opened for exclusive reading. Once the file is
// open, the project's Filename is the path in every outcome.
int LoadProjectFile(TProject &project, const QString &path, TLoadedProject &loaded,
                    IProgress &progress, const TProjectFileOptions &options);
int LoadProjectFile(TProject &project, const QString &path, TLoadedProject &loaded,
                    IProgress &progress);
// The same from an open device, without the file checks; the Filename is left alone.
int ReadProjectFile(TProject &project, QIODevice &device, TLoadedProject &loaded,
                    IProgress &progress, const TProjectFileOptions &options);
