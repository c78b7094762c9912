#include "stats/meanvaluesettings.h"

TMeanValueSettings CurrentMeanValueSettings()
{
    // The global settings do not carry these two values yet; until they do, the
    // program's defaults are in force.
    return TMeanValueSettings{};
}
