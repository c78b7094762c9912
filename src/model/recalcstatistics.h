#pragma once

#include "model/statsettings.h"

class TRecord;
class TDendroData;

// Recomputes the descriptive statistics of every data version of a record. Called after
// every change of ring values.
void RecalcStatistics(TRecord *record);
void RecalcStatistics(TRecord *record, const TStatSettings &settings);
// The same for one version.
void RecalcVersionStatistics(TDendroData *version, const TStatSettings &settings);
