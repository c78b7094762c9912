#pragma once

#include "model/statresults.h"
#include "model/statsettings.h"
#include "stats/crossdateseries.h"

class TRecord;

// The cross-dating statistics of a sample against a reference where both stand (the
// active version of each, at its current Offset). The records are only read; pass the
// settings copied at the start of a run when calling from a worker thread.

void CalcOverlap(const TRecord *sample, const TRecord *reference, TOverlap &overlap);

// Direction code of ring `index` of the active version against the ring before it:
// 7 rise, 5 equal (and the first ring), 3 fall; the second form counts equal as rise.
int GetTrendCode(const TRecord *record, int index);
int GetTrendCodeEqualUp(const TRecord *record, int index);

float CalcHollsteinValue(const TRecord *record, int index);
float CalcBPValue(const TRecord *record, int index,
                  const TStatSettings &settings = TStatSettings::current());

void CalcTTests(const TRecord *sample, const TRecord *reference, TTestResult &result,
                const TStatSettings &settings = TStatSettings::current());
void CalcTTestsClassic(const TRecord *sample, const TRecord *reference, TTestResult &result,
                       const TStatSettings &settings = TStatSettings::current());
void CalcTTestsCorrelated(const TRecord *sample, const TRecord *reference, TTestResult &result,
                          const TStatSettings &settings = TStatSettings::current());
void CalcGleichlauf(const TRecord *sample, const TRecord *reference, TGleichlaufResult &result,
                    const TStatSettings &settings = TStatSettings::current());
// Mode: 0 ring values, 1 Hollstein values, 2 log10(x + mean/6) (the setting CCLogTrans).
void CalcCorrelation(const TRecord *sample, const TRecord *reference, int mode, TCorResult &result);
float CalcDatingIndex(const TTestResult &tTest, const TGleichlaufResult &gleichlauf,
                      const TStatSettings &settings = TStatSettings::current());

// The mean value among the two records that has the other one as a member, or null.
TRecord *FindMeanContaining(TRecord *recordA, TRecord *recordB);
