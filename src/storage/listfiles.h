#pragma once

#include "model/catalogs.h"

#include <QString>

#include <memory>
#include <vector>

// The user's list files: species, locations and header key fields, each an XML file whose
// path is a setting. Species and locations can also be exported as tab- or comma-separated
// text.
//
// Loading fills the program-wide catalogue. A file that is missing, is no list of the
// expected kind or cannot be read leaves the catalogue exactly as it was and returns -1
// with a message naming the file; otherwise the catalogue is replaced and the number of
// entries returned.

using TSpeciesList = std::vector<std::unique_ptr<TSpecies>>;
using TLocationList = std::vector<std::unique_ptr<TLocation>>;
using TKeyfieldList = std::vector<std::unique_ptr<THeaderProperty>>;

// Formats of the species and location lists (the save dialog's filter index).
namespace ListFileFormat {
enum : int { Xml = 1, TabSeparated = 2, CommaSeparated = 3 };
}

int LoadSpeciesList(const QString &path, QString *message = nullptr);
int LoadLocationList(const QString &path, QString *message = nullptr);
int LoadKeyfieldList(const QString &path, QString *message = nullptr);

// 0 when written; -1 for an unknown format or a failed write (the message says which).
// Saving the program's own catalogue clears its modified flag.
int SaveSpeciesList(const QString &path, const TSpeciesList &list, int format,
                    QString *message = nullptr);
int SaveLocationList(const QString &path, const TLocationList &list, int format,
                     QString *message = nullptr);
int SaveKeyfieldList(const QString &path, const TKeyfieldList &list, QString *message = nullptr);

// Adds one entry to the XML list file at the path and keeps everything else the file holds,
// whatever the catalogue in memory holds meanwhile; a missing file becomes a list of that
// entry. An entry of the same name (without letter case) that the file holds already is not
// added twice. 0 when the file holds the entry; -1 when the file holds no readable list of
// this kind (it is left as it is) or cannot be written (the message says which).
int AddToSpeciesListFile(const QString &path, const TSpecies &entry, QString *message = nullptr);
int AddToLocationListFile(const QString &path, const TLocation &entry, QString *message = nullptr);

// What is said, in the log at start and on the list's settings page, of a list file that
// the settings name but that is not there ("species list", "location list", "key field list").
QString MissingListFileMessage(const QString &listName, const QString &path);

template <typename T> void FreeListObjects(std::vector<std::unique_ptr<T>> &list)
{
    list.clear();
}
