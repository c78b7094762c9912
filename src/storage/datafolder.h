#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The program's data folder below the user's documents folder, with its "Backup" and
// "Temporary files" subfolders, and the checks run before a project file is touched.

QString GetMyDocumentsFolder();
// Documents folder + "DORVA5"; creates nothing.
QString GetDataFolder();
// Creates the data folder and its two subfolders where missing; returns the folders
// that could not be created.
QStringList EnsureDataFolders(const QString &dataFolder);

// The folders that hold the data files shipped with the program, in search order:
// share/dorva5 beside the program's folder (an installed program, and the build tree, which
// repeats that layout), "dorva5" in each of the desktop's data folders, the program's folder.
QStringList ShippedDataFolders();
// The shipped file of that name in the first of the folders that holds it; empty when none.
QString ShippedDataFile(const QString &name, const QStringList &folders = ShippedDataFolders());
// A list file that the settings name by default is the data folder's, where the user can
// change it, and a first start finds none there: when `path` is the data folder's file of a
// shipped file and is missing, the shipped copy is put there, writable by the user. True
// when the file is there afterwards. A path elsewhere is never written: true when it exists.
// False, with the reason, when the file is not there and could not be put there.
bool ProvideShippedFile(const QString &path, const QString &dataFolder,
                        const QStringList &shippedFolders, QString *message = nullptr);

// True when the file exists and can be opened for reading while no other program holds
// a lock on it.
bool CanOpenFileExclusive(const QString &path);
// True when the file can be opened for writing (or, when missing, created; the test file
// is removed again). With `report`, a failure is told to the user.
bool CheckWriteAccess(const QString &path, bool report);

// Backup copy name: <data folder>/Backup/<file name with extension>_yyyymmdd-hhmmss.d4p
QString BackupFileName(const QString &dataFolder, const QString &projectPath,
                       const QDateTime &stamp);
// Names of the timed backups of the open projects (their file paths, empty for a project
// never saved) for one tick: <data folder>/Backup/<file name or "New project">_<stamp>.d4p.
// Projects that would share a name (two unsaved ones, or files of the same name in
// different folders) are told apart by " (2)", " (3)", ... after the name, so no backup
// overwrites another project's.
QStringList TimedBackupFileNames(const QString &dataFolder, const QStringList &projectFiles,
                                 const QString &stamp);

// Copies the project file into the backup folder under the current time. An existing
// copy of the same name is never overwritten (the copy is skipped). True when a backup
// of that name is in place afterwards; false when the copy failed.
bool BackupProjectFile(const QString &path);
bool BackupProjectFile(const QString &path, const QString &dataFolder, const QDateTime &stamp);
