#include "storage/projectfileoptions.h"

#include "model/globals.h"

#include <QLocale>

TProjectFileOptions ProjectFileOptionsFromGlobals()
{
    TProjectFileOptions options;
    const QString point = QLocale().decimalPoint();
    options.decimalSeparator = point.startsWith(QLatin1Char(',')) ? QLatin1Char(',')
                                                                  : QLatin1Char('.');
    options.xmlWhiteSpace = Globals().Settings.XMLWhiteSpace;
    options.useYearZero = Globals().Settings.UseYearZero;
    options.defaultSeriesColor = Globals().ProgramColors[ColorRole::DefaultSeries];
    return options;
}
