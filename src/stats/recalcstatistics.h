#pragma once

class TRecord;
class TDendroData;

// Recomputes the descriptive statistics of every data version of a record. Called after
// every change of ring values.
void RecalcStatistics(TRecord *record);
