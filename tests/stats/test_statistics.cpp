/*
 * Checks the per-series statistics of ring-width records against plain double-precision
 * definitions and hand-worked figures, with edge cases, the text report, year lookup, histogram
 * classes and the median selection. recordOf builds a record whose rings are the given values, a
 * zero standing for a missing ring; RecalcStatistics then fills the stored fields of each version,
 * which the tests read. plainStatistics is the oracle for the parameterised table of StatCase
 * series, run under both the unbiased and the plain skew and kurtosis conventions. The tests fill
 * the fields with RecalcStatistics before calling CalcWSRatio, CalcJarqueBera, StatisticsToText or
 * HistogramPoints, and the Jarque-Bera tests show that CalcJarqueBera reads the stored Skew and
 * Kurtosis.
 */
#include "localeguard.h"

#include "model/globals.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/seriesstatistics.h"
#include "stats/histogram.h"
#include "stats/statisticstext.h"
#include "stats/yearvalues.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The rings go into the record's first version in order. offset sets Offset, the internal year of
// the first ring: -9 with 20 rings gives years -9 to 10, as the year-zero test below relies on.
std::unique_ptr<TRecord> recordOf(const std::vector<double> &x, int offset = 0)
{
    auto r = std::make_unique<TRecord>();
    for (double v : x)
        r->DData()->appendRing(v);
    r->DData()->Offset = offset;
    return r;
}

// The statistics written out plainly from their definitions over the rings that hold
// data, in double precision: the oracle for the table below.
struct Plain
{
    // absLength counts every ring in the range and dataLength only the non-zero ones. minVal and
    // maxVal keep their start values of 100000 and -100000 when there is no data, which is what
    // RecalcStatistics leaves for fewer than two rings.
    int absLength = 0, dataLength = 0;
    double mean = 0, sd = 0, skew = 0, kurt = 0, minVal = 100000, maxVal = -100000;
    double median = 0, ac1 = 0, ms1 = 0, ms2 = 0;
};

// Works on [first, end). Zeros are dropped before the moments are taken. The mean and extremes
// need at least two rings and some data, the standard deviation at least two values, and skew and
// kurtosis more than five values and some spread. The median and the lag and sensitivity figures
// follow other rules, given below.
Plain plainStatistics(const std::vector<double> &all, int first, int end, bool unbiased)
{
    Plain p;
    const std::vector<double> range(all.begin() + first, all.begin() + end);
    std::vector<double> data;
    for (double v : range)
        if (v != 0)
            data.push_back(v);
    p.absLength = int(range.size());
    p.dataLength = int(data.size());
    const double n = double(data.size());
    // The range size, missing rings included, decides here: a single ring gets no mean even though
    // it holds data.
    if (range.size() >= 2 && !data.empty()) {
        p.minVal = *std::min_element(data.begin(), data.end());
        p.maxVal = *std::max_element(data.begin(), data.end());
        for (double v : data)
            p.mean += v / n;
        // With one value n - 1 would be zero, so sd stays 0.
        if (n > 1) {
            double ss = 0;
            for (double v : data)
                ss += (v - p.mean) * (v - p.mean);
            p.sd = std::sqrt(ss / (n - 1));
        }
        // The unbiased kurtosis divides by (n - 3) and standardising divides by sd, so five values
        // or a constant series leave both figures at 0.
        if (n > 5 && p.sd > 0) {
            double s3 = 0, s4 = 0;
            for (double v : data) {
                s3 += std::pow((v - p.mean) / p.sd, 3);
                s4 += std::pow((v - p.mean) / p.sd, 4);
            }
            // Unbiased: s3 · n / ((n - 1)(n - 2)), so with n = 6 the sum of cubes is scaled by
            // 6/20 = 0.3 rather than 1/6.
            p.skew = unbiased ? s3 * n / ((n - 1) * (n - 2)) : s3 / n;
            // The unbiased form is already an excess kurtosis because 3(n - 1)²/((n - 2)(n - 3))
            // is subtracted. The plain form is the raw mean fourth power, which is why the
            // Jarque-Bera check below subtracts 3 for it.
            p.kurt = unbiased ? s4 * n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) -
                                    3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3))
                              : s4 / n;
        }
    }
    // The median is taken over the range with its missing zeros included, and only from six rings
    // on. For {120, 80, 95, 160, 140, 70} the sorted middle pair is 95 and 120, giving 107.5.
    if (range.size() >= 6) {
        std::vector<double> sorted = range;
        std::sort(sorted.begin(), sorted.end());
        const size_t m = sorted.size();
        p.median = m % 2 ? sorted[m / 2] : (sorted[m / 2 - 1] + sorted[m / 2]) / 2;
    }
    // AC1 and the mean sensitivities run over the whole series, missing rings included.
    const double meanF = float(p.mean);
    double sab = 0, saa = 0, sbb = 0;
    // Every neighbouring pair counts, a pair with a missing ring included.
    for (size_t t = 1; t < all.size(); ++t) {
        sab += (all[t] - meanF) * (all[t - 1] - meanF);
        saa += (all[t] - meanF) * (all[t] - meanF);
        sbb += (all[t - 1] - meanF) * (all[t - 1] - meanF);
    }
    // Returns -1 when either sum of squares is zero, which is what a constant series is expected
    // to give.
    p.ac1 = (saa == 0 || sbb == 0) ? -1 : sab / std::sqrt(saa * sbb);
    double a = 0, d = 0, total = 0;
    for (double v : all)
        total += v;
    // A pair of two missing rings is skipped. A present ring next to a missing one adds |v - 0| /
    // (v + 0) = 1 to a.
    for (size_t t = 1; t < all.size(); ++t) {
        if (all[t] == 0 && all[t - 1] == 0)
            continue;
        a += std::abs(all[t] - all[t - 1]) / (all[t] + all[t - 1]);
        d += std::abs(all[t] - all[t - 1]);
    }
    const double N = double(all.size());
    // N counts every ring, missing ones included. For {100, 0, 0, 100}, a = 2 and MS1 = 2/3 · 2.
    p.ms1 = 2 / (N - 1) * a;
    // For {100, 0, 0, 100}, d = 200 and total = 200, so MS2 = 4/3 · 200/200.
    p.ms2 = N / (N - 1) * d / total;
    return p;
}

// Both markers 0 means no markers. A first marker with lastMarker 0 means the range runs to the
// series' end, as the test below reads them.
struct StatCase
{
    const char *name;
    std::vector<double> x;
    int firstMarker = 0;
    int lastMarker = 0;
};

// gtest finds this overload by argument lookup and prints the case by its name instead of its raw
// bytes.
void PrintTo(const StatCase &c, std::ostream *os)
{
    *os << c.name;
}

// Rounded to whole numbers: base plus two sinusoids of combined amplitude at most 85, plus a
// rising trend. With the bases used here (100 and above) every value stays above zero, so a ring
// is missing only where a test sets it to 0.
std::vector<double> wavy(int n, double base)
{
    std::vector<double> x;
    for (int i = 0; i < n; ++i)
        x.push_back(std::round(base + 60 * std::sin(i * 0.7) + 25 * std::cos(i * 2.3) + i));
    return x;
}

// Six and seven rings are the shortest series with shape and median, one even and one odd. The
// other cases cover a long series, a single high outlier, missing rings, both markers, a first
// marker only, and index values close to 1.
std::vector<StatCase> statCases()
{
    std::vector<StatCase> c;
    c.push_back({"six rings", {120, 80, 95, 160, 140, 70}});
    c.push_back({"seven rings", {120, 80, 95, 160, 140, 70, 101}});
    c.push_back({"long", wavy(250, 150)});
    c.push_back({"skewed", {10, 11, 12, 10, 11, 13, 12, 90, 11, 10, 12, 11}});
    {
        // Two missing rings in a row (3 and 4), one alone (20) and the last ring (59).
        StatCase m{"missing rings", wavy(60, 120)};
        for (int i : {3, 4, 20, 59})
            m.x[size_t(i)] = 0;
        c.push_back(m);
    }
    c.push_back({"markers", wavy(80, 100), 10, 70});
    c.push_back({"first marker only", wavy(30, 100), 5, 0});
    c.push_back({"index values", {0.91, 1.05, 1.12, 0.87, 0.99, 1.21, 0.78, 1.02, 1.0, 1.07}});
    return c;
}

class SeriesStatistics : public ::testing::TestWithParam<StatCase>
{
};

// Each case runs under both conventions on a fresh record, so the second run does not see fields
// stored by the first.
TEST_P(SeriesStatistics, MatchTheDefinitions)
{
    const StatCase &c = GetParam();
    for (bool unbiased : {true, false}) {
        SCOPED_TRACE(unbiased);
        auto r = recordOf(c.x);
        TDendroData *v = r->DData();
        int first = 0, end = int(c.x.size());
        // Markers are switched on only when the case sets one. end is exclusive, hence lastMarker
        // + 1, and a first marker alone leaves end at the series' size.
        if (c.firstMarker || c.lastMarker) {
            v->UseMarker = true;
            v->SetFirstAndLastValidRing(c.firstMarker, c.lastMarker);
            first = c.firstMarker;
            if (c.lastMarker)
                end = c.lastMarker + 1;
        }
        TStatSettings settings;
        settings.UnbiasedSkew = unbiased;
        settings.UnbiasedKurtosis = unbiased;
        RecalcStatistics(r.get(), settings);
        const Plain p = plainStatistics(c.x, first, end, unbiased);

        // Stored in single precision: relative 1e-6, absolute for values near 0.
        auto near = [](double got, double want) {
            EXPECT_NEAR(got, want, 2e-6 * std::max(1.0, std::abs(want)));
        };
        EXPECT_EQ(v->AbsLength, p.absLength);
        EXPECT_EQ(v->DataLength, p.dataLength);
        near(v->MeanValue, p.mean);
        near(v->StdDev, p.sd);
        near(v->Skew, p.skew);
        near(v->Kurtosis, p.kurt);
        near(v->MinVal, p.minVal);
        near(v->MaxVal, p.maxVal);
        near(v->Med, p.median);
        near(v->AutoCorr, p.ac1);
        EXPECT_FALSE(v->MeanSensitivity.error);
        near(v->MeanSensitivity.MS1, p.ms1);
        near(v->MeanSensitivity.MS2, p.ms2);
        // The WS ratio is the data's range over its standard deviation.
        near(CalcWSRatio(r.get(), 0), (p.maxVal - p.minVal) / p.sd);
        // The plain kurtosis is the raw fourth moment, so 3 is taken off to get the excess
        // kurtosis that the Jarque-Bera formula needs. The unbiased one already is an excess.
        const double excess = unbiased ? p.kurt : p.kurt - 3;
        // JB = n/6 · (S² + K²/4), where n counts only the rings that hold data.
        near(CalcJarqueBera(r.get(), 0, settings),
             p.dataLength / 6.0 * (p.skew * p.skew + excess * excess / 4));
    }
}

// Instance names take the case name with spaces turned into underscores, since gtest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Table, SeriesStatistics, ::testing::ValuesIn(statCases()),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// Figures worked out separately from the formulas (unbiased skew and kurtosis); the
// statistics are stored in single precision, so the tolerance is 1e-5 relative.
TEST(SeriesStatisticsEdges, IndependentlyComputedSeries)
{
    // Twelve rings, none missing, under the default settings, which are the unbiased conventions.
    // For example, the sorted middle pair is 102 and 108, giving the median of 105, and the sum is
    // 1290, giving the mean of 107.5.
    auto r = recordOf({120, 95, 130, 88, 102, 140, 77, 99, 115, 108, 91, 125});
    RecalcStatistics(r.get(), TStatSettings());
    const TDendroData *v = r->DData();
    struct Expect
    {
        const char *name;
        double got, want;
    };
    const Expect table[] = {
        {"mean", v->MeanValue, 107.5},
        {"sd", v->StdDev, 18.8848183374},
        {"skew", v->Skew, 0.1691027324},
        {"kurtosis", v->Kurtosis, -0.8023364110},
        {"AC1", v->AutoCorr, -0.5518170072},
        {"MS1", v->MeanSensitivity.MS1, 0.2653668715},
        {"MS2", v->MeanSensitivity.MS2, 0.2646934461},
        {"median", v->Med, 105},
        {"min", v->MinVal, 77},
        {"max", v->MaxVal, 140},
    };
    // The tolerance is relative above 1 and absolute below it, so the figures near 0 are held to
    // 1e-5.
    for (const Expect &e : table)
        EXPECT_NEAR(e.got, e.want, 1e-5 * std::max(1.0, std::abs(e.want))) << e.name;
}

// Longer lags read the ring Lag years back, from t = Lag on.
TEST(SeriesStatisticsEdges, AutoCorrelationAtLongerLags)
{
    const std::vector<double> x = wavy(40, 100);
    auto r = recordOf(x);
    RecalcStatistics(r.get(), TStatSettings());
    const double mean = r->DData()->MeanValue;
    // Each reference sums over t from lag onwards and is centred on the stored mean, not on a mean
    // of its own. The two routes therefore differ only by rounding.
    for (int lag : {1, 2, 3, 7}) {
        double sab = 0, saa = 0, sbb = 0;
        for (size_t t = size_t(lag); t < x.size(); ++t) {
            const double a = x[t] - mean, b = x[t - size_t(lag)] - mean;
            sab += a * b;
            saa += a * a;
            sbb += b * b;
        }
        EXPECT_NEAR(CalcAutoCorrelation(r->DData(), lag), sab / std::sqrt(saa * sbb), 1e-6) << lag;
    }
    // With two rings a lag of 2 leaves no pair, and the result is -1.
    auto shortSeries = recordOf({5, 6});
    EXPECT_EQ(CalcAutoCorrelation(shortSeries->DData(), 2), -1);
}

// Five rings fall below the six needed for skew, kurtosis and median, which stay 0. The standard
// deviation is still computed.
TEST(SeriesStatisticsEdges, FiveRingsHaveNoShapeOrMedian)
{
    auto r = recordOf({120, 80, 95, 160, 140});
    RecalcStatistics(r.get(), TStatSettings());
    const TDendroData *v = r->DData();
    EXPECT_EQ(v->Skew, 0);
    EXPECT_EQ(v->Kurtosis, 0);
    EXPECT_EQ(v->Med, 0);
    EXPECT_GT(v->StdDev, 0);
}

// A series without spread has no shape: zeros everywhere, never a division by zero.
TEST(SeriesStatisticsEdges, ConstantSeries)
{
    // 0.1 and 1/3 have no exact single-precision form, yet the standard deviation must come out
    // exactly 0, with no rounding remainder from the mean.
    for (double value : {100.0, 0.1, 1.0 / 3.0}) {
        auto r = recordOf(std::vector<double>(50, value));
        RecalcStatistics(r.get(), TStatSettings());
        const TDendroData *v = r->DData();
        EXPECT_FLOAT_EQ(v->MeanValue, float(value));
        EXPECT_EQ(v->StdDev, 0) << value;
        EXPECT_EQ(v->Skew, 0);
        EXPECT_EQ(v->Kurtosis, 0);
        EXPECT_EQ(v->AutoCorr, -1);
        EXPECT_EQ(CalcWSRatio(r.get(), 0), 0);
        EXPECT_EQ(CalcJarqueBera(r.get(), 0, TStatSettings()), 0);
        EXPECT_TRUE(v->MeanSensitivity.error); // no change from year to year
        EXPECT_TRUE(std::isfinite(v->MeanSensitivity.MS1));
    }
}

TEST(SeriesStatisticsEdges, DegenerateSeriesStayFinite)
{
    // The table holds an empty series, one ring, only missing rings, a lone ring after a missing
    // one, a lone ring before missing ones, and negative widths.
    const std::vector<std::vector<double>> table = {
        {},
        {150},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0, 120},
        {120, 0, 0, 0, 0, 0, 0, 0},
        {-5, 5, -5, 5, 20, 30, 40}, // negative widths (corrupt input) cancel out in MS1
    };
    for (const auto &x : table) {
        SCOPED_TRACE(x.size());
        auto r = recordOf(x);
        RecalcStatistics(r.get(), TStatSettings());
        const TDendroData *v = r->DData();
        // Every stored field is checked, since any of them may be used in the report below.
        for (float f : {v->MeanValue, v->StdDev, v->Skew, v->Kurtosis, v->MinVal, v->MaxVal, v->Med,
                        v->AutoCorr, v->MeanSensitivity.MS1, v->MeanSensitivity.MS2})
            EXPECT_TRUE(std::isfinite(f));
        EXPECT_TRUE(std::isfinite(CalcWSRatio(r.get(), 0)));
        EXPECT_TRUE(std::isfinite(CalcJarqueBera(r.get(), 0, TStatSettings())));
        QStringList lines;
        // Both flags are set, so the report includes the header and the normality block.
        StatisticsToText(r.get(), 0, lines, true, true, TStatSettings());
        EXPECT_FALSE(lines.join(' ').contains("nan", Qt::CaseInsensitive));
        EXPECT_FALSE(lines.join(' ').contains("inf", Qt::CaseInsensitive));
    }
    // Fewer than two values: no moments, extremes at their start values, and the count of
    // rings holding data is still current.
    auto one = recordOf({150});
    RecalcStatistics(one.get(), TStatSettings());
    EXPECT_EQ(one->DData()->AbsLength, 1);
    EXPECT_EQ(one->DData()->DataLength, 1);
    // With one ring the extremes keep their start values, while AbsLength and DataLength are still
    // set.
    EXPECT_EQ(one->DData()->MinVal, 100000);
    EXPECT_EQ(one->DData()->MaxVal, -100000);
    auto missing = recordOf({0, 0, 0, 0, 0, 0, 0, 0});
    RecalcStatistics(missing.get(), TStatSettings());
    EXPECT_EQ(missing->DData()->DataLength, 0);
    EXPECT_EQ(missing->DData()->MinVal, 100000);
    EXPECT_EQ(missing->DData()->MaxVal, -100000);
    // With every ring missing the mean stays 0.
    EXPECT_EQ(missing->DData()->MeanValue, 0);
}

// The two passes over a whole series against the stepwise computations, to the last
// bit, over series that stress the ends and the lanes of the passes: no ring, one and two
// rings, odd and even lengths, missing rings at the ends and in a row, a constant series
// with missing rings, widths that single precision cannot hold, negative widths whose
// pair sums cancel, and widths whose sums depend on the order of the additions.
TEST(SeriesStatisticsEdges, TwoPassesOverTheSeriesGiveTheStepwiseResults)
{
    std::vector<std::vector<double>> table = {
        {},
        {0},
        {120},
        {120, 80},
        {0, 0},
        {0, 50},
        {120, 80, 95},
        {120, 80, 95, 160, 140},
        {120, 80, 95, 160, 140, 70},
        {120, 80, 95, 160, 140, 70, 101},
        {0, 0, 50, 50, 0, 50, 0, 0},
        {50, 50, 50, 0, 50},
        {0.1, 0.2, 0.3, 0.7, 1.1, 0.9, 1.3, 0.35},
        {30, -30, 20, 40, 10, 5},
        {-5, 5, 0, 0, 7},
        wavy(250, 150),
        wavy(251, 150),
        wavy(252, 150),
        wavy(253, 150),
        {120, 80, 95, 160, 140, 70, 101, 88, 93},
        {120, 80, 95, 160, 140, 70, 101, 88, 93, 0},
        {0, 0, 95, 160, 140, 70, 101, 88, 93, 0, 0},
        // Widths so far apart that a sum depends on the order of its additions.
        {0x1p60, 5, 1, 5, -0x1p60, 5, 1, 5, 7},
        {5, 0x1p60, 5, 1, 5, -0x1p60, 5, 1, 5, 7, 3, 2},
    };
    // Missing rings are the first three, a pair in the middle and the last one.
    std::vector<double> gappy = wavy(97, 120);
    for (int i : {0, 1, 2, 40, 41, 96})
        gappy[size_t(i)] = 0;
    table.push_back(gappy);
    for (const auto &x : table) {
        for (const bool unbiased : {true, false}) {
            SCOPED_TRACE(::testing::Message() << x.size() << " rings, unbiased " << unbiased);
            TStatSettings settings;
            settings.UnbiasedSkew = unbiased;
            settings.UnbiasedKurtosis = unbiased;
            // The stepwise route runs four steps in order. GetValidValues collects the range, and
            // DescribeRange fills the moments. AutoCorrelationOf at lag 1 then reads the MeanValue
            // stored by DescribeRange, so it has to come after it, and CalcMeanSensitivity runs
            // last.
            auto stepwise = recordOf(x);
            TDendroData *s = stepwise->DData();
            TDynData range;
            const int n = GetValidValues(s, range);
            DescribeRange(s, range.data(), n, settings);
            s->AutoCorr = AutoCorrelationOf(range.data(), n, 1, s->MeanValue);
            CalcMeanSensitivity(s, s->MeanSensitivity);

            // The pass route fills the same fields from a single DescribeSeries call over the same
            // collected values.
            auto passes = recordOf(x);
            TDendroData *p = passes->DData();
            TDynData values;
            GetValidValues(p, values);
            DescribeSeries(p, values.data(), settings);

            EXPECT_EQ(p->AbsLength, s->AbsLength);
            EXPECT_EQ(p->DataLength, s->DataLength);
            // These are compared for exact equality, not within a tolerance, because the two
            // routes must agree to the last bit.
            const std::pair<float, float> fields[] = {
                {p->MeanValue, s->MeanValue},
                {p->StdDev, s->StdDev},
                {p->Skew, s->Skew},
                {p->Kurtosis, s->Kurtosis},
                {p->MinVal, s->MinVal},
                {p->MaxVal, s->MaxVal},
                {p->AutoCorr, s->AutoCorr},
                {p->MeanSensitivity.MS1, s->MeanSensitivity.MS1},
                {p->MeanSensitivity.MS2, s->MeanSensitivity.MS2},
            };
            for (size_t k = 0; k < std::size(fields); ++k)
                EXPECT_EQ(fields[k].first, fields[k].second) << "field " << k;
            EXPECT_EQ(p->MeanSensitivity.error, s->MeanSensitivity.error);
        }
    }
}

TEST(SeriesStatisticsEdges, MissingRingsInTheMeanSensitivity)
{
    // A ring next to a missing one adds 1 to the sum of MS1; two missing in a row nothing.
    auto r = recordOf({100, 0, 0, 100});
    TMeanSensitivity ms;
    CalcMeanSensitivity(r->DData(), ms);
    EXPECT_FALSE(ms.error);
    // The pairs (100, 0) and (0, 100) each add 1 and (0, 0) adds nothing, so the sum is 2, scaled
    // by 2/(4 - 1).
    EXPECT_FLOAT_EQ(ms.MS1, 2.0f / 3 * 2);
    // The sum of absolute changes is 200 and the total is 200, scaled by 4/(4 - 1).
    EXPECT_FLOAT_EQ(ms.MS2, 4.0f / 3 * 200 / 200);
}

TEST(SeriesStatisticsEdges, EachVersionGetsItsOwnMedian)
{
    auto r = recordOf({10, 20, 30, 40, 50, 60, 70});
    // The second version gets six rings of its own, an even count, against the first version's
    // seven.
    TDendroData *indexed = r->addVersion("Index");
    for (double v : {1.5, 0.5, 1.0, 0.9, 1.1, 1.2})
        indexed->appendRing(v);
    // One call fills the median of every version.
    RecalcStatistics(r.get(), TStatSettings());
    EXPECT_FLOAT_EQ(r->version(0)->Med, 40);
    // The sorted middle pair is 1.0 and 1.1, so the median is their mean of 1.05.
    EXPECT_FLOAT_EQ(r->version(1)->Med, 1.05f);
}

// The evaluated range in single precision: every value rounds as on its own, whatever
// its place in the range and however long the range is.
TEST(SeriesStatisticsEdges, EvaluatedRangeRoundsEachValueToSinglePrecision)
{
    // memcmp below compares bit patterns. A value such as -0.0 or NaN must therefore convert
    // exactly as float(x) does, which == could not check, since -0.0 == 0 and NaN never equals
    // itself.
    const std::vector<double> odd = {0.1,
                                     16777217,
                                     -0.0,
                                     1e300,
                                     -1e300,
                                     1e-45,
                                     2.5e-39,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     123.456789,
                                     0,
                                     -7.3,
                                     3.4028235677973366e38};
    // Every prefix length from 0 to 12 is tried with first markers 0 to 2. The last marker is
    // length - 1, which is -1 for an empty series, and markers are on only when first is above 0.
    for (size_t length = 0; length <= odd.size(); ++length) {
        for (int first = 0; first < 3; ++first) {
            std::vector<double> x(odd.begin(), odd.begin() + long(length));
            auto r = recordOf(x);
            TDendroData *v = r->DData();
            v->SetFirstAndLastValidRing(first, int(length) - 1);
            v->UseMarker = first > 0;
            TDynData values;
            const int n = GetValidValues(v, values);
            // A first marker beyond the end is clipped to the length, so it yields no values.
            const int from = std::min(first, int(length));
            ASSERT_EQ(n, std::max(0, int(length) - from)) << length << " " << first;
            for (int i = 0; i < n; ++i) {
                const float want = float(x[size_t(from + i)]);
                EXPECT_EQ(std::memcmp(&values[size_t(i)], &want, sizeof want), 0)
                    << length << " " << first << " ring " << from + i;
            }
        }
    }
}

TEST(SeriesStatisticsEdges, MarkersOnlyWhenSwitchedOn)
{
    auto r = recordOf({500, 10, 20, 30, 40, 50, 60, 70, 500});
    TDendroData *v = r->DData();
    v->SetFirstAndLastValidRing(1, 7);
    TDynData values;
    // Markers are set but switched off, so all nine rings are read.
    EXPECT_EQ(GetValidValues(r.get(), 0, values), 9);
    v->UseMarker = true;
    // Markers are switched on, so rings 1 to 7 are read: seven values, without the 500s at both
    // ends.
    EXPECT_EQ(GetValidValues(r.get(), 0, values), 7);
    EXPECT_EQ(values.front(), 10);
    EXPECT_EQ(values.back(), 70);
    // Markers beyond the series (from a damaged file) stop at its end.
    v->SetFirstAndLastValidRing(3, 40);
    // The last marker of 40 stops at ring 8, so rings 3 to 8 give six values.
    EXPECT_EQ(GetValidValues(r.get(), 0, values), 6);
    // An empty range leaves the array as it was.
    auto empty = recordOf({});
    // The array is filled beforehand so the test can see that it is left untouched.
    values = {1, 2};
    EXPECT_EQ(GetValidValues(empty.get(), 0, values), 0);
    EXPECT_EQ(values.size(), 2u);
}

TEST(SeriesStatisticsEdges, JarqueBeraByKurtosisConvention)
{
    auto r = recordOf(wavy(20, 100));
    RecalcStatistics(r.get(), TStatSettings());
    TDendroData *v = r->DData();
    TStatSettings unbiased;
    v->Skew = 0;
    v->Kurtosis = 0;
    // Under the default unbiased convention a kurtosis of 0 already counts as normal, so JB is 0.
    EXPECT_EQ(CalcJarqueBera(r.get(), 0, unbiased), 0);
    TStatSettings plain;
    plain.UnbiasedKurtosis = false;
    v->Kurtosis = 3;
    // Under the plain convention a kurtosis of 3 counts as normal, so CalcJarqueBera must subtract
    // 3 before squaring to get 0.
    EXPECT_EQ(CalcJarqueBera(r.get(), 0, plain), 0);
}

TEST(SeriesStatisticsEdges, WSCriticalValues)
{
    struct Row
    {
        int n;
        float lower, upper;
    };
    // The rows probe both sides of each band edge (5 and 6, 10 and 11, 100 and 101) and the ends.
    // Every n of 5 or less and of 1000 or more gives the pair that 1000 gives.
    const Row table[] = {{0, 5.79f, 7.33f},   {5, 5.79f, 7.33f},   {6, 2.67f, 3.685f},
                         {10, 2.67f, 3.685f}, {11, 3.18f, 4.49f},  {100, 4.31f, 5.90f},
                         {101, 4.59f, 6.18f}, {500, 5.47f, 6.94f}, {1000, 5.79f, 7.33f},
                         {1001, 5.79f, 7.33f}};
    for (const Row &row : table) {
        float lower = 0, upper = 0;
        GetWSCriticalValues(row.n, lower, upper);
        EXPECT_EQ(lower, row.lower) << row.n;
        EXPECT_EQ(upper, row.upper) << row.n;
    }
}

TEST(SeriesStatisticsText, BlocksAndVerdicts)
{
    // Offset 1500 with 60 rings gives the dates 1500 to 1559.
    auto r = recordOf(wavy(60, 150), 1500);
    r->Keycode = "ABC01";
    r->Species = "QUSP";
    r->Location = "Here";
    RecalcStatistics(r.get(), TStatSettings());
    QStringList lines{"old"};
    // The first flag set replaces the list's contents, so "old" is gone. The second adds the
    // Keycode, Species and Location lines before the length.
    StatisticsToText(r.get(), 0, lines, true, true, TStatSettings());
    ASSERT_GE(lines.size(), 20);
    EXPECT_EQ(lines[0], "Keycode: \tABC01");
    EXPECT_EQ(lines[1], "Species: \tQUSP");
    EXPECT_EQ(lines[2], "Location :\tHere");
    EXPECT_EQ(lines[3], "Length:  \t60");
    EXPECT_EQ(lines[4], "Date:    \t1500 - 1559");
    EXPECT_EQ(lines[5].section('\t', 0, 0), "Minimum: ");
    EXPECT_FALSE(lines.contains("Markers set"));
    EXPECT_TRUE(lines.contains("Normality testing"));
    // There are exactly two verdict lines, one for each normality test.
    EXPECT_EQ(lines.count(" -> PASSED") + lines.count(" -> FAILED"), 2);

    // Appending without the header, markers on: the marked block follows the dates.
    r->DData()->UseMarker = true;
    // Rings 10 to 49 give the marked dates 1510 to 1549 and a length of 40.
    r->DData()->SetFirstAndLastValidRing(10, 49);
    r->DData()->appendRing(0); // one ring without data at the end is not in the range
    RecalcStatistics(r.get(), TStatSettings());
    QStringList more{"kept"};
    StatisticsToText(r.get(), 0, more, false, false, TStatSettings());
    EXPECT_EQ(more[0], "kept");
    // The overall length counts all 61 rings, the appended missing one included.
    EXPECT_EQ(more[1], "Length:  \t61");
    EXPECT_EQ(more[3], "Markers set");
    EXPECT_EQ(more[4], "Date:    \t1510 - 1549");
    EXPECT_EQ(more[5], "Length:  \t40");
    EXPECT_EQ(more[6], "Omitted: 0");
    EXPECT_EQ(more[7], "Rings containing data: 40");
}

// Plain general format: five significant digits, the locale's decimal separator and no
// separator between thousands.
TEST(SeriesStatisticsText, NumbersWithoutThousandsSeparators)
{
    struct Case
    {
        QLocale locale;
        const char *maximum, *mean, *variance;
    };
    const testsupport::LocaleGuard locale;
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "1244.2", "612.5", "1600"},
        {QLocale(QLocale::German, QLocale::Germany), "1244,2", "612,5", "1600"},
    };
    auto r = recordOf(wavy(60, 150), 1500);
    RecalcStatistics(r.get(), TStatSettings());
    TDendroData *v = r->DData();
    // The fields are set after the recalculation, so the report formats exactly these numbers. A
    // standard deviation of 40 gives a variance of 1600, which must appear without a thousands
    // separator.
    v->MaxVal = 1244.2f;
    v->MeanValue = 612.5f;
    v->StdDev = 40;
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale);
        QStringList lines;
        StatisticsToText(r.get(), 0, lines, true, false, TStatSettings());
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_TRUE(lines.contains(QStringLiteral("Maximum: \t") + c.maximum)) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Mean:    \t") + c.mean));
        EXPECT_TRUE(lines.contains(QStringLiteral("Variance:\t") + c.variance));
    }
}

TEST(SeriesStatisticsText, JarqueBeraAtTheCriticalValuePasses)
{
    // With n = 6 and the unbiased kurtosis, JB = skew^2 + kurtosis^2 / 4. The skewness is
    // set just below the root of the critical value, and the kurtosis to the
    // single-precision number that makes JB the critical value exactly; then to the next
    // ones up, until JB passes it.
    auto r = recordOf(wavy(6, 100));
    RecalcStatistics(r.get(), TStatSettings());
    TDendroData *v = r->DData();
    ASSERT_EQ(v->DataLength, 6);
    // The skew is set one single-precision step below the square root of the critical value, so S²
    // stays just under it.
    v->Skew = std::nextafter(std::sqrt(JarqueBeraCritical), 0.0f);
    const auto jbOf = [&](float kurtosis) {
        v->Kurtosis = kurtosis;
        return CalcJarqueBera(r.get(), 0, TStatSettings());
    };
    // The search starts from the closed form K = 2√(C - S²), worked out in double and rounded to
    // single precision.
    float atCritical =
        float(2 * std::sqrt(double(JarqueBeraCritical) - double(v->Skew) * double(v->Skew)));
    // The search then steps one float at a time towards JB == C, at most 64 steps, in case the
    // rounding of JB has no exact hit.
    for (int step = 0; step < 64 && jbOf(atCritical) != JarqueBeraCritical; ++step)
        atCritical =
            std::nextafter(atCritical, jbOf(atCritical) < JarqueBeraCritical ? 10.0f : 0.0f);
    ASSERT_EQ(jbOf(atCritical), JarqueBeraCritical);
    float above = atCritical;
    // This finds the smallest kurtosis whose JB is strictly above the critical value.
    while (jbOf(above) <= JarqueBeraCritical)
        above = std::nextafter(above, 10.0f);

    const std::pair<float, const char *> cases[] = {{atCritical, " -> PASSED"},
                                                    {above, " -> FAILED"}};
    for (const auto &[kurtosis, verdict] : cases) {
        v->Kurtosis = kurtosis;
        QStringList lines;
        StatisticsToText(r.get(), 0, lines, true, false, TStatSettings());
        // The verdict sits two lines below the block title, after the estimator line.
        const int at = int(lines.indexOf("Normality testing"));
        ASSERT_GT(at, 0);
        EXPECT_TRUE(lines[at + 1].startsWith("Jarque Bera estimator:"));
        EXPECT_EQ(lines[at + 2].toStdString(), verdict) << lines[at + 1].toStdString();
    }
}

TEST(SeriesStatisticsText, ShowsYearsAcrossYearZero)
{
    // Because the first flag clears the list and the header is off, lines[0] is the length and
    // lines[1] the date.
    auto r = recordOf(wavy(20, 100), -9); // internal -9 .. 10
    RecalcStatistics(r.get(), TStatSettings());
    QStringList lines;
    TStatSettings noZero;
    StatisticsToText(r.get(), 0, lines, true, false, noZero);
    // Without year zero the internal years up to 0 are shown one lower, so -9 appears as -10.
    EXPECT_EQ(lines[1], "Date:    \t-10 - 10");
    TStatSettings withZero;
    withZero.UseYearZero = true;
    StatisticsToText(r.get(), 0, lines, true, false, withZero);
    EXPECT_EQ(lines[1], "Date:    \t-9 - 10");
}

TEST(YearValues, ReadOutAndIndexes)
{
    // Info[1] belongs to index 1, which is internal year 0.
    auto r = recordOf({10, 20, 30}, -1); // internal years -1, 0, 1
    r->DData()->Info[1] = "note";
    TYear y;
    ReadYearValues(r.get(), 0, y);
    EXPECT_FALSE(y.error);
    EXPECT_EQ(y.Data, 20);
    EXPECT_EQ(y.Index, 1);
    EXPECT_EQ(y.info, "note");
    EXPECT_EQ(y.Members, 1);
    // The years just outside -1 to 1 and far away are all rejected. out keeps its Data, so an
    // error writes nothing but the flag.
    for (int year : {-2, 2, 1 << 30, -(1 << 30)}) {
        TYear out;
        out.Data = 7;
        ReadYearValues(r.get(), year, out);
        EXPECT_TRUE(out.error) << year;
        EXPECT_EQ(out.Data, 7) << "nothing else written";
        EXPECT_EQ(YearToIndex(r.get(), year), -1);
    }
    EXPECT_EQ(YearToIndex(r.get(), -1), 0);
    // In internal years, year 1 is index 2.
    EXPECT_EQ(VersionYearToIndex(r->DData(), 1), 2);
    EXPECT_EQ(GetValueAtIndex(r.get(), 2), 30);
    // An index outside the rings, past the end or negative, reads as 0.
    EXPECT_EQ(GetValueAtIndex(r.get(), 3), 0);
    EXPECT_EQ(GetValueAtIndex(r.get(), -1), 0);
}

TEST(Histogram, ClassesOfTheRingWidths)
{
    // MaxVal 200: class width 10; class i counts values that round to i.
    auto r = recordOf({0, 4, 10, 14, 16, 100, 104, 200, 196, 55});
    RecalcStatistics(r.get(), TStatSettings());
    const QList<QPointF> pts = HistogramPoints(r.get(), 0);
    // 22 points with a class width of 10, from 0 to 210, and the last class is empty.
    ASSERT_EQ(pts.size(), 22);
    EXPECT_EQ(pts.front(), QPointF(0, 0));
    EXPECT_EQ(pts[1], QPointF(10, 2)); // 10, 14
    EXPECT_EQ(pts[2], QPointF(20, 1)); // 16
    EXPECT_EQ(pts[6], QPointF(60, 1)); // 55 rounds half to even: 5.5 -> 6
    EXPECT_EQ(pts[10], QPointF(100, 2));
    EXPECT_EQ(pts[20], QPointF(200, 2));
    EXPECT_EQ(pts.back(), QPointF(210, 0));

    // Index series (values about 1) still get classes, one unit wide.
    auto idx = recordOf({0.9, 1.1, 1.0, 0.8});
    RecalcStatistics(idx.get(), TStatSettings());
    const QList<QPointF> small = HistogramPoints(idx.get(), 0);
    // With a maximum of 1.1 the width is 1, and 0.8 to 1.1 all round to class 1.
    ASSERT_EQ(small.size(), 22);
    EXPECT_EQ(small[1], QPointF(1, 4));
    // Values beyond the classes (outside the marked range) are left out, not counted wrongly.
    auto wide = recordOf({5000, 20, 40, 60});
    // With the marked range 1 to 3 the maximum is 60, so 5000 lies beyond every class and is left
    // out, leaving a count of 3.
    wide->DData()->UseMarker = true;
    wide->DData()->SetFirstAndLastValidRing(1, 3);
    RecalcStatistics(wide.get(), TStatSettings());
    const QList<QPointF> w = HistogramPoints(wide.get(), 0);
    double counted = 0;
    for (const QPointF &p : w)
        counted += p.y();
    EXPECT_EQ(counted, 3);
}

} // namespace

namespace {

// The selection behind the median against a full sort, over lengths around the even/odd
// boundary and value sets with many ties (ring widths are whole hundredths).
TEST(Median, SelectionMatchesASortedCopy)
{
    // A linear congruential generator with a fixed seed, so each run draws the same values. The
    // low 8 bits are dropped.
    uint32_t state = 17;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int n = 6; n <= 80; ++n) {
        // A spread of 1 gives all zeros and 3 gives heavy ties, while 1000000 gives few ties.
        for (uint32_t spread : {1u, 3u, 50u, 1000000u}) {
            std::vector<float> v;
            for (int i = 0; i < n; ++i)
                v.push_back(float(next() % spread));
            std::vector<float> sorted = v;
            std::sort(sorted.begin(), sorted.end());
            const size_t m = sorted.size();
            // For even lengths the middle pair is averaged in double before the comparison.
            const double want =
                m % 2 ? sorted[m / 2] : (double(sorted[m / 2 - 1]) + sorted[m / 2]) / 2;
            EXPECT_FLOAT_EQ(MedianInPlace(v.data(), n), float(want)) << n << " " << spread;
        }
    }
    // A value that is not a number (a damaged list) gives some value, but returns.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each position gets a NaN in turn, and then every value is NaN. Only the return is tested,
    // not the result.
    for (int at = 0; at < 7; ++at) {
        std::vector<float> v = {3, 1, 2, 5, 4, 6, 7};
        v[size_t(at)] = nan;
        MedianInPlace(v.data(), int(v.size()));
        std::vector<float> all(7, nan);
        MedianInPlace(all.data(), 7);
    }

    std::vector<float> five = {5, 1, 4, 2, 3};
    // Five values give 0, the same as the stored median of a five-ring series.
    EXPECT_EQ(MedianInPlace(five.data(), 5), 0);
}

// Long series: the median is found among the values near the middle only; it must still
// be the one of a full sort, also where the values picked to bound the middle miss it.
TEST(Median, LongSeriesMatchASortedCopy)
{
    uint32_t state = 29;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const float inf = std::numeric_limits<float>::infinity();
    using Pattern = std::function<float(int i, int n)>;
    const std::vector<std::pair<const char *, Pattern>> patterns{
        {"whole hundredths", [&](int, int) { return float(next() % 500); }},
        {"few values", [&](int, int) { return float(next() % 3); }},
        {"all equal", [](int, int) { return 7.f; }},
        {"rising", [](int i, int) { return float(i); }},
        {"falling", [](int i, int n) { return float(n - i); }},
        {"negative and fine", [&](int, int) { return float(int(next() % 20001) - 10000) / 7; }},
        {"missing rings", [&](int, int) { return next() % 3 ? float(next() % 300) : 0.f; }},
        {"infinite ends", [&](int i, int) { return i % 5 == 0 ? (i % 2 ? inf : -inf) : float(next() % 9); }},
        // Narrow bands, alternately high and low: a sample spread evenly over the series
        // can see one kind only, and the middle then lies outside what it spans.
        {"high bands", [](int i, int n) { return (i * 62 / n) % 2 ? 1000.f + i : float(i % 50); }},
        {"low bands", [](int i, int n) { return (i * 62 / n) % 2 ? float(i % 50) : 1000.f + i; }},
        {"high fifth", [](int i, int n) { return i > n / 5 && i < n - n / 5 ? 1e6f : float(i); }},
        {"sawtooth", [](int i, int) { return float((i * 37) % 101); }},
    };
    for (const auto &[name, value] : patterns) {
        // The lengths run from 149 to 153 in single steps, then larger ones up to 4097, both odd
        // and even.
        for (int n : {149, 150, 151, 152, 153, 400, 401, 999, 1000, 4097}) {
            std::vector<float> v;
            for (int i = 0; i < n; ++i)
                v.push_back(value(i, n));
            std::vector<float> sorted = v;
            std::sort(sorted.begin(), sorted.end());
            const size_t m = sorted.size();
            const float want =
                m % 2 ? sorted[m / 2] : float((double(sorted[m / 2 - 1]) + sorted[m / 2]) / 2);
            // The result must equal the sorted copy's median exactly, with an even median averaged
            // in double and then rounded to single precision.
            EXPECT_EQ(MedianInPlace(v.data(), n), want) << name << " " << n;
        }
    }
    // A value that is not a number among many gives some value, but returns.
    std::vector<float> v(500);
    for (int i = 0; i < 500; ++i)
        v[size_t(i)] = float(i % 37);
    // The NaN sits in the middle of 500 values that repeat every 37.
    v[250] = std::numeric_limits<float>::quiet_NaN();
    MedianInPlace(v.data(), 500);
}

} // namespace
