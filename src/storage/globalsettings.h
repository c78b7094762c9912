#pragma once

#include <QString>

// The program's global settings, read once at start-up and written when the settings
// dialog or the main window closes. Only the fields that code reads so far are here;
// the settings store declares each one once with its name, kind and default.
struct TGlobalSettings
{
    bool UseYearZero = false;
    int DefaultMeanvalueType = 2;
};
