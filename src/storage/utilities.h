#pragma once

#include "base/platform.h"

#include <QString>
#include <QUrl>

// Helpers that reach the desktop and the catalogues.

// Opens an http(s) address in the user's web browser. Any other scheme, or a text that
// is no valid address, is refused (false) and nothing is started.
bool OpenInWebBrowser(const QString &address);
// The address a link in a note may open: an http(s) address with a host, or a mailto
// address; a text beginning "www." is taken as an http address. Anything else (files,
// scripts, other schemes) gives an invalid address.
QUrl NoteLinkUrl(const QString &address);
// Opens an existing regular file with the desktop's program for it; false otherwise.
bool OpenFileWithSystem(const QString &path);

struct TFileVersion
{
    int major = 0;
    int minor = 0;
    int build = 0;
    int release = 0;
};
// Version numbers of a program file. Linux files carry no version resource: the program
// knows only its own, so this is true for the running program's file and false else.
bool GetFileVersionNumbers(const QString &file, TFileVersion *version);

// True when the name is empty or a species (location) of the catalogue, compared without
// letter case. Otherwise false; with `ask`, the user is asked whether to add it and,
// unless the answer is No, it is appended (the result stays false) and added to its list
// file (the data folder's "species.xml" or "locations.xml" when the settings name none):
// that entry alone, so that unsaved edits of the list stay out of the file. An entry that
// cannot be kept there leaves the list marked unsaved, and the user is told.
bool CheckSpeciesInList(const QString &name, bool ask);
bool CheckLocationInList(const QString &name, bool ask);
