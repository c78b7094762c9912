#pragma once

#include "exchange/exchangesettings.h"

// The exchange settings as the program's global settings have them now.
TExchangeSettings CurrentExchangeSettings();
