#pragma once

#include "model/statresults.h"
#include "model/statsettings.h"

#include <vector>

class TRecord;
class TDendroData;

// The evaluated range of a data version in year order, in single precision.
using TDynData = std::vector<float>;

// Critical value of the Jarque-Bera normality test (chi-squared, two degrees of freedom).
inline constexpr float JarqueBeraCritical = 5.991f;

// Ring indexes [first, end) of the evaluated range of a version: the whole series, or the
// marked rings when the version's markers are switched on.
void EvaluatedRange(const TDendroData *version, int &first, int &end);

// The evaluated range of a version (the whole series, or the marked rings when the
// version's markers are switched on). Returns its length; for an empty range `values` is
// left as it was.
int GetValidValues(const TRecord *record, int versionIndex, TDynData &values);
int GetValidValues(const TDendroData *version, TDynData &values);

// Mean, standard deviation, skewness, kurtosis, extremes and lengths of a version.
void CalcDescriptiveStatistics(TRecord *record, int versionIndex,
                               const TStatSettings &settings = TStatSettings::current());
void CalcDescriptiveStatistics(TDendroData *version, const TStatSettings &settings);
// The same over an evaluated range already at hand.
void DescribeRange(TDendroData *version, const float *values, int n, const TStatSettings &settings);

// Autocorrelation of the whole series at the given lag, around the stored mean; -1 when
// either side has no spread.
float CalcAutoCorrelation(const TDendroData *version, int lag);
// The same over values at hand (the whole series in year order).
float AutoCorrelationOf(const float *values, int n, int lag, float mean);

// Everything the three above compute, for a version whose evaluated range is its whole
// series (`values`: its rings in single precision, v->length() of them), in two passes
// over the rings; the results are those of the three, to the last bit.
void DescribeSeries(TDendroData *version, const float *values, const TStatSettings &settings);

// The two mean sensitivities of the whole series.
void CalcMeanSensitivity(const TDendroData *version, TMeanSensitivity &result);

// Median of the evaluated range, missing rings included; 0 for fewer than six values.
float CalcMedian(const TRecord *record, int versionIndex);
float CalcMedian(const TDendroData *version);
// Median of n values, which it may reorder; 0 for fewer than six.
float MedianInPlace(float *values, int n);

// Normality test statistics of a version; 0 when it holds no data.
float CalcJarqueBera(TRecord *record, int versionIndex,
                     const TStatSettings &settings = TStatSettings::current());
float CalcWSRatio(TRecord *record, int versionIndex);

// Bounds of the W/S test for n rings holding data.
void GetWSCriticalValues(int n, float &lower, float &upper);
