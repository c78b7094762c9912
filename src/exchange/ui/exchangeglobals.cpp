#include "exchange/ui/exchangeglobals.h"

#include "model/globals.h"

TExchangeSettings CurrentExchangeSettings()
{
    TExchangeSettings settings;
    settings.UseYearZero = Globals().Settings.UseYearZero;
    settings.WeiserMinimalReplication = Globals().Settings.clampedWeiserMinimalReplication();
    return settings;
}
