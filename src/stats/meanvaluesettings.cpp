/*
 * Copies the global settings a mean-value build reads, clamping replication and thread count;
 * workers get one thread more.
 */
#include "stats/meanvaluesettings.h"

#include "model/globals.h"

TMeanValueSettings CurrentMeanValueSettings()
{
    const TGlobalSettings &s = Globals().Settings;
    TMeanValueSettings settings;
    settings.AllowSparseMV = s.AllowSparseMV;
    settings.WeiserMinimalReplication = s.clampedWeiserMinimalReplication();
    settings.Workers = s.clampedThreadMaxCount() + 1;
    return settings;
}
