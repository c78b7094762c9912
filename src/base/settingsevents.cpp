#include "base/settingsevents.h"

TSettingsEvents &SettingsEvents()
{
    static TSettingsEvents events;
    return events;
}
