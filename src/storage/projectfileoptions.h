#pragma once

#include <QChar>

// The settings that shape how a project file is written and read. Core code takes them
// as a value so that tests and tools can pin them; the program fills them from the
// global settings.
struct TProjectFileOptions
{
    // The user's decimal separator, used for reals written into the file. Reading
    // accepts either separator.
    QChar decimalSeparator = QLatin1Char('.');
    // Indent the saved file, one element per line.
    bool xmlWhiteSpace = false;
    // Year rule used when a version's original date is taken from its last year.
    bool useYearZero = false;
    // The default series colour: a group colour equal to it is stored as "no colour".
    int defaultSeriesColor = 0;
};

// The options as the running program's settings and locale give them.
TProjectFileOptions ProjectFileOptionsFromGlobals();
