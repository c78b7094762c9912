#include "model/drawsettings.h"

#include "model/globals.h"

QString drawFontFamily(const QString &settingName)
{
    return settingName.isEmpty() ? Globals().DefaultFontName : settingName;
}
