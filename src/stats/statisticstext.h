#pragma once

#include "model/statsettings.h"

#include <QStringList>

class TRecord;

// Writes the statistics of one version as lines of "label<tab>value" text, with the two
// normality tests at the end. `clear` empties the list first; `header` adds key code,
// species and location.
void StatisticsToText(TRecord *record, int versionIndex, QStringList &lines, bool clear,
                      bool header, const TStatSettings &settings = TStatSettings::current());
