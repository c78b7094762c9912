#include "stats/statsettings.h"

#include "model/globals.h"

TStatSettings TStatSettings::current()
{
    // Only the settings the store already keeps are taken from it; the others keep their
    // start-up defaults until the store holds them.
    TStatSettings s;
    s.UseYearZero = Globals().Settings.UseYearZero;
    return s;
}
