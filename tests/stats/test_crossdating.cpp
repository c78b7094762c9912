/*
 * Checks the crossdating kernels against oracle functions that compute the same quantities
 * straight from their definitions, and against figures worked out by hand. A seeded generator
 * makes one shared yearly signal, and each Pair takes a sample and a reference series from it at
 * chosen offsets. oracle::toRecord turns each Series into the record the kernels read. The
 * parameterized tests run every pair of the table through both kernels and oracles, while the
 * named tests pin edge cases such as short overlaps, flat series, mirror images and single-ring
 * transforms.
 */
#include "test_crossdating_oracle.h"

#include "model/record.h"
#include "model/statsettings.h"
#include "stats/crossdatescan.h"
#include "stats/crossdatestatistics.h"

#include <libalglib/specialfunctions.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using oracle::Series;

namespace {

// A small, portable generator: the same series on every platform.
class Lcg
{
public:
    // The seed is the whole state, so two generators with the same seed give the same sequence.
    explicit Lcg(uint32_t seed) : m_state(seed) {}
    double uniform()
    {
        // A linear congruential step; unsigned 32-bit arithmetic wraps, so the result is reduced
        // modulo 2^32 on every platform.
        m_state = m_state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a value in [0, 1) that a double holds exactly; the
        // low 8 bits are dropped.
        return (m_state >> 8) / double(1 << 24);
    }

private:
    uint32_t m_state;
};

// Ring widths that share a yearly signal (so that pairs correlate), each with its own noise.
std::vector<double> signal(int years, uint32_t seed)
{
    // One value in [0, 1) per year; the seed fixes the signal, so callers passing the same seed
    // share it.
    Lcg g(seed);
    std::vector<double> s(static_cast<size_t>(years));
    for (double &v : s)
        v = g.uniform();
    return s;
}

// Takes count years of the common signal starting at index from; series drawn from matching
// indices at matching offsets line up year by year, and each adds its own noise drawn from its
// seed.
Series ringSeries(const std::vector<double> &common, int from, int count, int offset, uint32_t seed,
                  double noise = 0.5)
{
    Lcg g(seed);
    Series s;
    for (int i = 0; i < count; ++i)
        s.x.push_back(std::round(40 + 150 * (common[size_t(from + i)] + noise * g.uniform())));
    s.offset = offset;
    // The mean is stored with the series; callers that change widths afterwards recompute it
    // themselves.
    s.mean = oracle::meanOfData(s.x);
    return s;
}

struct Pair
{
    const char *name;
    Series sample;
    Series reference;
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const Pair &p, std::ostream *os)
{
    *os << p.name;
}

std::vector<Pair> pairs()
{
    // One 400-year signal with seed 7 feeds every pair, so the table is the same on every run.
    const std::vector<double> common = signal(400, 7);
    std::vector<Pair> list;
    list.push_back(
        {"identical", ringSeries(common, 0, 40, 1000, 3), ringSeries(common, 0, 40, 1000, 3)});
    // Sample index 0 is common[20] at year 1020, and the reference holds common[20] at 1000 + 20,
    // so the shared signal lines up over all 120 sample years.
    list.push_back({"well dated", ringSeries(common, 20, 120, 1020, 11),
                    ringSeries(common, 0, 300, 1000, 12)});
    // The same data placed 37 years later (1057 instead of 1020), so the signal no longer lines
    // up.
    list.push_back(
        {"misdated", ringSeries(common, 20, 120, 1057, 11), ringSeries(common, 0, 300, 1000, 12)});
    // The sample spans 940 to 1019 and the reference 1000 to 1199: a 20-year overlap in which
    // common[60] onward meets itself.
    list.push_back({"sample first", ringSeries(common, 0, 80, 940, 13),
                    ringSeries(common, 60, 200, 1000, 14)});
    // The sample spans 956 to 1005 against a reference starting at 1000, six shared years; the
    // next two cases start it at 955 and 953 for five and three.
    list.push_back({"six-year overlap", ringSeries(common, 0, 50, 956, 15),
                    ringSeries(common, 50, 100, 1000, 16)});
    list.push_back({"five-year overlap", ringSeries(common, 0, 50, 955, 15),
                    ringSeries(common, 50, 100, 1000, 16)});
    list.push_back({"three-year overlap", ringSeries(common, 0, 50, 953, 15),
                    ringSeries(common, 50, 100, 1000, 16)});
    // Ending at 999, the sample meets the reference at 1000 with no shared year; "apart" leaves a
    // 50-year gap instead.
    list.push_back(
        {"touching", ringSeries(common, 0, 50, 950, 15), ringSeries(common, 50, 100, 1000, 16)});
    list.push_back(
        {"apart", ringSeries(common, 0, 50, 900, 15), ringSeries(common, 50, 100, 1000, 16)});
    // Negative offsets: the sample spans -40 to 49 and the reference -50 to 99, aligned on the
    // signal.
    list.push_back({"crossing year 0", ringSeries(common, 10, 90, -40, 17),
                    ringSeries(common, 0, 150, -50, 18)});
    {
        Pair p{"missing rings", ringSeries(common, 0, 100, 500, 19),
               ringSeries(common, 0, 100, 500, 20)};
        // Zero widths scattered through both series, index 6 in each; the means are recomputed
        // because zeroing lowered them.
        for (int i : {5, 6, 30, 31, 32, 70, 99})
            p.sample.x[size_t(i)] = 0;
        for (int i : {0, 6, 50, 71})
            p.reference.x[size_t(i)] = 0;
        p.sample.mean = oracle::meanOfData(p.sample.x);
        p.reference.mean = oracle::meanOfData(p.reference.x);
        list.push_back(p);
    }
    {
        // Marker fields set on both series, with the reference setting only its first valid index;
        // the sample spans 500 to 599 and the reference 490 to 609.
        Pair p{"markers", ringSeries(common, 0, 100, 500, 21), ringSeries(common, 0, 120, 490, 22)};
        p.sample.useMarker = true;
        p.sample.firstValid = 8;
        p.sample.lastValid = 90;
        p.reference.useMarker = true;
        p.reference.firstValid = 30;
        list.push_back(p);
    }
    {
        Pair p{"chronology reference", ringSeries(common, 30, 100, 530, 23),
               ringSeries(common, 0, 200, 500, 24)};
        // A chronology reference carries one weiser count per year, each from 0 to 99, drawn from
        // its own generator.
        p.reference.chrono = true;
        Lcg g(99);
        for (size_t i = 0; i < p.reference.x.size(); ++i)
            p.reference.weiser.push_back(int(g.uniform() * 100));
        list.push_back(p);
    }
    {
        Pair p{"equal neighbours", ringSeries(common, 0, 60, 0, 25),
               ringSeries(common, 0, 60, 3, 26)};
        // Ten equal widths in a row give the kernels a run of level years.
        for (size_t i = 10; i < 20; ++i)
            p.sample.x[i] = 100;
        list.push_back(p);
    }
    return list;
}

class CrossdatePairs : public ::testing::TestWithParam<Pair>
{
};

// Tolerances: the kernels and the oracles both compute in double from the same
// single-precision transforms, so they agree to rounding.
constexpr double tTol = 1e-7;
constexpr double rTol = 1e-9;

// Error flags and overlaps must match the oracle exactly, and t-values must match within a
// tolerance relative to their size.
TEST_P(CrossdatePairs, OverlapAndTValuesMatchTheDefinitions)
{
    const Pair &p = GetParam();
    auto s = oracle::toRecord(p.sample);
    auto r = oracle::toRecord(p.reference);
    const oracle::Overlap want = oracle::overlap(p.sample, p.reference);
    TOverlap got;
    CalcOverlap(s.get(), r.get(), got);
    EXPECT_EQ(got.Error, want.error);
    EXPECT_EQ(got.Length, want.length);
    // First is compared only when the oracle reports no error.
    if (!want.error) {
        EXPECT_EQ(got.First, want.first);
    }

    // Both settings of ExactTTestBP are run, and the oracle is given the same flag.
    for (bool exact : {true, false}) {
        TStatSettings settings;
        settings.ExactTTestBP = exact;
        const oracle::TResult classic = oracle::tClassic(p.sample, p.reference, exact);
        TTestResult t;
        CalcTTestsClassic(s.get(), r.get(), t, settings);
        EXPECT_EQ(t.Error, classic.error);
        EXPECT_EQ(t.Overlap, classic.overlap);
        // The tolerance scales with the value: for bp = 8 it is 8e-7, and for any |bp| up to 1 it
        // stays 1e-7.
        EXPECT_NEAR(t.TTestBP, classic.bp, tTol * std::max(1.0, std::abs(classic.bp)));
        EXPECT_NEAR(t.TTestHO, classic.ho, tTol * std::max(1.0, std::abs(classic.ho)));

        const oracle::TResult corr = oracle::tCorrelated(p.sample, p.reference, exact);
        CalcTTestsCorrelated(s.get(), r.get(), t, settings);
        EXPECT_EQ(t.Error, corr.error);
        EXPECT_EQ(t.Overlap, corr.overlap);
        EXPECT_NEAR(t.TTestBP, corr.bp, tTol * std::max(1.0, std::abs(corr.bp)));
        EXPECT_NEAR(t.TTestHO, corr.ho, tTol * std::max(1.0, std::abs(corr.ho)));

        // CalcTTests picks the classic or correlated variant by TTestClassic and clamps negative
        // values to zero, so the expectation is max(w, 0) and the result is never negative.
        for (bool classicVariant : {true, false}) {
            settings.TTestClassic = classicVariant;
            const oracle::TResult &w = classicVariant ? classic : corr;
            CalcTTests(s.get(), r.get(), t, settings);
            EXPECT_NEAR(t.TTestBP, std::max(w.bp, 0.0), tTol * std::max(1.0, std::abs(w.bp)));
            EXPECT_NEAR(t.TTestHO, std::max(w.ho, 0.0), tTol * std::max(1.0, std::abs(w.ho)));
            EXPECT_GE(t.TTestBP, 0);
            EXPECT_GE(t.TTestHO, 0);
        }
    }
}

TEST_P(CrossdatePairs, GleichlaufMatchesTheDefinition)
{
    const Pair &p = GetParam();
    auto s = oracle::toRecord(p.sample);
    auto r = oracle::toRecord(p.reference);
    const oracle::GResult want = oracle::gleichlauf(p.sample, p.reference);
    TGleichlaufResult g;
    // Default settings; every field is compared exactly, including the marks string.
    CalcGleichlauf(s.get(), r.get(), g, TStatSettings());
    EXPECT_EQ(g.Error, want.error);
    EXPECT_EQ(g.Overlap, want.overlap);
    EXPECT_DOUBLE_EQ(g.Gleichlauf, want.gl);
    EXPECT_DOUBLE_EQ(g.GlWeiser, want.glWeiser);
    EXPECT_EQ(g.NumWeiser, want.numWeiser);
    EXPECT_EQ(g.SGrad, QString::fromLatin1(want.marks));
}

TEST_P(CrossdatePairs, CorrelationMatchesTheDefinitions)
{
    const Pair &p = GetParam();
    auto s = oracle::toRecord(p.sample);
    auto r = oracle::toRecord(p.reference);
    const oracle::Overlap o = oracle::overlap(p.sample, p.reference);
    // The three correlation modes; mode 2 adds a sixth of the mean before taking logarithms, as
    // the Cofecha test below checks.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        TCorResult c;
        CalcCorrelation(s.get(), r.get(), mode, c);
        // With an error or an empty overlap, every coefficient and significance is -1 and the
        // segment length is 0.
        if (o.error || o.length == 0) {
            EXPECT_EQ(c.SegLen, 0);
            EXPECT_EQ(c.CCPearson, -1);
            EXPECT_EQ(c.CCSpearman, -1);
            EXPECT_EQ(c.CCPearsonSig, -1);
            EXPECT_EQ(c.CCSpearmanSig, -1);
            continue;
        }
        std::vector<double> a, b;
        oracle::correlationPairs(p.sample, p.reference, mode, a, b);
        const double rp = oracle::pearson(a, b);
        // Spearman's coefficient is taken as Pearson's on the ranks.
        const double rs = oracle::pearson(oracle::ranks(a), oracle::ranks(b));
        EXPECT_EQ(c.SegLen, o.length);
        EXPECT_NEAR(c.CCPearson, rp, 1e-6);
        EXPECT_NEAR(c.CCSpearman, rs, 1e-6);
        // Left tail of Student's t with n - 2 degrees of freedom (ALGLIB reports 1 for a
        // perfect fit and for very short spans).
        const int n = o.length;
        // Skipped for very short spans and for perfect fits, where 1 - r^2 is zero; for n = 12 and
        // r = -0.6017, tp = -0.6017 x sqrt(10 / 0.638) = -2.38.
        if (n > 3 && std::abs(rp) < 1 - 1e-12) {
            const double tp = rp * std::sqrt((n - 2) / (1 - rp * rp));
            EXPECT_NEAR(c.CCPearsonSig, alglib::studenttdistribution(n - 2, tp), 1e-5);
        }
        // The Spearman significance is only checked to lie in [0, 1], not compared with a value.
        EXPECT_GE(c.CCSpearmanSig, 0);
        EXPECT_LE(c.CCSpearmanSig, 1);
    }
}

// pairs() is evaluated once when the suite is registered, and each case is named through
// oracle::caseName.
INSTANTIATE_TEST_SUITE_P(Table, CrossdatePairs, ::testing::ValuesIn(pairs()),
                         [](const auto &info) { return oracle::caseName(info); });

// Named cases with known answers.

// Figures worked out separately (a short script in another language, straight from the
// formulas, Baillie-Pilcher and Hollstein values rounded to single precision); tolerance
// 1e-6. The pair runs against each other, so the t-values are negative.
TEST(Crossdating, IndependentlyComputedPair)
{
    // The sample spans 1000 to 1011 and the reference 998 to 1012, so all 12 sample years overlap,
    // starting at the reference's third value.
    Series s;
    s.x = {120, 95, 130, 88, 102, 140, 77, 99, 115, 108, 91, 125};
    s.offset = 1000;
    Series r;
    r.x = {80, 110, 90, 135, 92, 105, 150, 70, 101, 118, 100, 89, 130, 96, 84};
    r.offset = 998;
    auto sr = oracle::toRecord(s);
    auto rr = oracle::toRecord(r);
    TTestResult t;
    CalcTTestsClassic(sr.get(), rr.get(), t, TStatSettings());
    EXPECT_EQ(t.Overlap, 12);
    EXPECT_NEAR(t.TTestBP, -2.2981240359, 1e-6);
    EXPECT_NEAR(t.TTestHO, -2.7815397735, 1e-6);
    CalcTTestsCorrelated(sr.get(), rr.get(), t, TStatSettings());
    EXPECT_NEAR(t.TTestBP, -2.2723101707, 1e-6);
    // The Hollstein value is the same in both variants; only the Baillie-Pilcher value differs.
    EXPECT_NEAR(t.TTestHO, -2.7815397735, 1e-6);
    TGleichlaufResult g;
    CalcGleichlauf(sr.get(), rr.get(), g, TStatSettings());
    // With the tie counting half: (3 + 0.5) x 100 / 12 = 29.1667.
    EXPECT_NEAR(g.Gleichlauf, 29.1666666667, 1e-6); // 3 agreements, 1 tie, 8 against
    EXPECT_EQ(g.SGrad, "");
    TCorResult c;
    CalcCorrelation(sr.get(), rr.get(), 0, c);
    EXPECT_EQ(c.SegLen, 12);
    EXPECT_NEAR(c.CCPearson, -0.6017086904, 1e-6);
    EXPECT_NEAR(c.CCSpearman, -0.6853146853, 1e-6);
    EXPECT_LT(c.CCPearsonSig, 0.05); // a strong negative correlation: small left tail
}

TEST(Crossdating, IdenticalSeriesAreAPerfectFit)
{
    // pl[0] is the "identical" pair.
    const auto pl = pairs();
    auto s = oracle::toRecord(pl[0].sample);
    auto r = oracle::toRecord(pl[0].reference);
    TTestResult t;
    CalcTTestsClassic(s.get(), r.get(), t, TStatSettings());
    EXPECT_FALSE(t.Error);
    // A perfect fit gives exactly 100 for both t-values, not an unbounded number.
    EXPECT_EQ(t.TTestBP, 100);
    EXPECT_EQ(t.TTestHO, 100);
    CalcTTestsCorrelated(s.get(), r.get(), t, TStatSettings());
    EXPECT_EQ(t.TTestBP, 100);
    EXPECT_EQ(t.TTestHO, 100);
    TGleichlaufResult g;
    CalcGleichlauf(s.get(), r.get(), g, TStatSettings());
    EXPECT_EQ(g.Gleichlauf, 100);
    EXPECT_EQ(g.SGrad, "###");
    TCorResult c;
    CalcCorrelation(s.get(), r.get(), 0, c);
    EXPECT_FLOAT_EQ(c.CCPearson, 1);
    EXPECT_FLOAT_EQ(c.CCSpearman, 1);
}

TEST(Crossdating, ShortOverlapsGiveErrorsNotValues)
{
    const auto pl = pairs();
    // Falls back to the first pair when no name matches, so a misspelt name tests "identical"
    // instead of crashing.
    auto byName = [&](const char *name) {
        for (const Pair &p : pl)
            if (std::string(p.name) == name)
                return p;
        return pl[0];
    };
    struct Expect
    {
        const char *name;
        int overlap;
        bool classicError;
        bool correlatedError;
        bool glError;
    };
    // Classic t-values fail from five shared years down, correlated ones at three, and Gleichlauf
    // only with no shared year at all.
    const Expect table[] = {
        {"six-year overlap", 6, false, false, false},
        {"five-year overlap", 5, true, false, false},
        {"three-year overlap", 3, true, true, false},
        {"touching", 0, true, true, true},
        {"apart", 0, true, true, true},
    };
    for (const Expect &e : table) {
        SCOPED_TRACE(e.name);
        const Pair p = byName(e.name);
        auto s = oracle::toRecord(p.sample);
        auto r = oracle::toRecord(p.reference);
        TTestResult t;
        CalcTTestsClassic(s.get(), r.get(), t, TStatSettings());
        EXPECT_EQ(t.Error, e.classicError);
        EXPECT_EQ(t.Overlap, e.overlap);
        CalcTTestsCorrelated(s.get(), r.get(), t, TStatSettings());
        EXPECT_EQ(t.Error, e.correlatedError);
        if (e.correlatedError) {
            // A failed correlated test leaves the BP value at -1.
            EXPECT_EQ(t.TTestBP, -1);
        }
        TGleichlaufResult g;
        CalcGleichlauf(s.get(), r.get(), g, TStatSettings());
        EXPECT_EQ(g.Error, e.glError);
        TOverlap o;
        CalcOverlap(s.get(), r.get(), o);
        // Only a gap between the series is an overlap error; "touching" just has length 0.
        EXPECT_EQ(o.Error, std::string(e.name) == "apart");
    }
}

// A series without spread has no correlation with anything: that is an error, never the
// perfect t-value of 100 and never a division by zero.
TEST(Crossdating, SeriesWithoutSpreadGiveErrors)
{
    const std::vector<double> common = signal(200, 5);
    Series good = ringSeries(common, 0, 80, 0, 1);
    Series flat;
    // Flat: 80 equal widths of 120, with the mean set to match.
    flat.x.assign(80, 120.0);
    flat.mean = 120;
    Series empty;
    empty.x.assign(80, 0.0);
    for (const Series *degenerate : {&flat, &empty}) {
        // Each degenerate series is tried as the sample (order 0) and as the reference (order 1).
        for (int order = 0; order < 2; ++order) {
            SCOPED_TRACE(order);
            auto a = oracle::toRecord(order ? good : *degenerate);
            auto b = oracle::toRecord(order ? *degenerate : good);
            TTestResult t;
            for (bool classic : {true, false}) {
                TStatSettings settings;
                settings.TTestClassic = classic;
                CalcTTests(a.get(), b.get(), t, settings);
                EXPECT_TRUE(t.Error);
                EXPECT_EQ(t.TTestBP, 0);
                EXPECT_EQ(t.TTestHO, 0);
                // The 80-year overlap is still reported alongside the error.
                EXPECT_EQ(t.Overlap, 80);
            }
            TGleichlaufResult g;
            CalcGleichlauf(a.get(), b.get(), g, TStatSettings());
            EXPECT_FALSE(g.Error); // level years are ties: GL is defined
            EXPECT_TRUE(std::isfinite(g.Gleichlauf));
            for (int mode : {0, 1, 2}) {
                TCorResult c;
                CalcCorrelation(a.get(), b.get(), mode, c);
                EXPECT_EQ(c.SegLen, 0) << mode;
                EXPECT_EQ(c.CCPearson, -1) << mode;
            }
        }
    }
}

// A mirror image is the opposite of a fit: its t-values are 0 after the clamp, not 100.
TEST(Crossdating, MirroredSeriesIsNoFit)
{
    Series a;
    Series b;
    Lcg g(4);
    for (int i = 0; i < 60; ++i) {
        // v = 100 e^(u - 0.5) lies between about 60.7 and 164.9; b = 10000 / v mirrors it around
        // 100, so each logarithmic step of b is the negative of a's.
        const double v = 100 * std::exp(g.uniform() - 0.5);
        a.x.push_back(v);
        b.x.push_back(10000.0 / v);
    }
    auto s = oracle::toRecord(a);
    auto r = oracle::toRecord(b);
    TTestResult t;
    CalcTTestsClassic(s.get(), r.get(), t, TStatSettings());
    EXPECT_FALSE(t.Error);
    // Mirrored logarithmic steps drive the Hollstein value to its negative extreme of -100.
    EXPECT_EQ(t.TTestHO, -100);
    EXPECT_LT(t.TTestBP, -5);
    // Default settings, so negative values are clamped to zero.
    CalcTTests(s.get(), r.get(), t, TStatSettings());
    EXPECT_EQ(t.TTestBP, 0);
    EXPECT_EQ(t.TTestHO, 0);
}

TEST(Crossdating, TransformsOfSingleRings)
{
    Series s;
    // The widths hold a zero ring, a level step (50 to 50), rises and falls.
    s.x = {100, 200, 0, 50, 50, 80, 40};
    auto r = oracle::toRecord(s);
    const int n = int(s.x.size());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetTrendCode(r.get(), i), oracle::trend(s, i));
        EXPECT_EQ(GetTrendCodeEqualUp(r.get(), i), oracle::trendEqualUp(s, i));
        EXPECT_EQ(CalcHollsteinValue(r.get(), i), oracle::hollstein(s, i));
        for (bool exact : {true, false}) {
            TStatSettings settings;
            settings.ExactTTestBP = exact;
            EXPECT_EQ(CalcBPValue(r.get(), i, settings), oracle::bpValue(s, i, exact));
        }
    }
    // Hand-worked values.
    EXPECT_EQ(GetTrendCode(r.get(), 0), 5);
    EXPECT_EQ(GetTrendCode(r.get(), 2), 3); // a missing ring after a positive one is a fall
    // The level step from 50 to 50 gives 5 here and 7 in the EqualUp variant.
    EXPECT_EQ(GetTrendCode(r.get(), 4), 5);
    EXPECT_EQ(GetTrendCodeEqualUp(r.get(), 4), 7);
    EXPECT_FLOAT_EQ(CalcHollsteinValue(r.get(), 1), float(std::log(2.0)));
    EXPECT_EQ(CalcHollsteinValue(r.get(), 3), 0); // next to a missing ring
    // BP value = 100 x (rings in the window) x width / window sum, over up to five rings centred
    // on i and clipped at the ends: index 0 uses 100 + 200 + 0 = 300 from three rings.
    EXPECT_FLOAT_EQ(CalcBPValue(r.get(), 0), 300.0f * 100 / 300);
    // Index 1 sees four rings, indices 0 to 3, summing to 350.
    EXPECT_FLOAT_EQ(CalcBPValue(r.get(), 1), 400.0f * 200 / 350);
    // Index 3 sees the full five, indices 1 to 5: 200 + 0 + 50 + 50 + 80 = 380.
    EXPECT_FLOAT_EQ(CalcBPValue(r.get(), 3), 500.0f * 50 / 380);
    TStatSettings exact;
    // Default settings are exact: the last ring's clipped window of three (50 + 80 + 40 = 170)
    // scales by 300.
    EXPECT_FLOAT_EQ(CalcBPValue(r.get(), 6, exact), 300.0f * 40 / 170);
    exact.ExactTTestBP = false;
    // Without ExactTTestBP the factor stays 500 even for a clipped window.
    EXPECT_FLOAT_EQ(CalcBPValue(r.get(), 6, exact), 500.0f * 40 / 170);

    // Negative widths (corrupt input) have no logarithm: treated like missing rings.
    Series negative;
    negative.x = {100, -50, 80, 90};
    auto neg = oracle::toRecord(negative);
    // Both neighbours of the negative width give 0, while index 3 is computed normally.
    EXPECT_EQ(CalcHollsteinValue(neg.get(), 1), 0);
    EXPECT_EQ(CalcHollsteinValue(neg.get(), 2), 0);
    EXPECT_FLOAT_EQ(CalcHollsteinValue(neg.get(), 3), float(std::log(90.0 / 80)));

    Series zeros;
    zeros.x = {0, 0, 0, 0};
    auto z = oracle::toRecord(zeros);
    EXPECT_EQ(CalcBPValue(z.get(), 2), 1); // a zero window gives 1
}

TEST(Crossdating, GleichlaufOfAStartInsideTheReferenceIsATie)
{
    Series ref;
    ref.x = {10, 20, 30, 40, 50, 60};
    Series sample;
    sample.x = {30, 40, 50, 60};
    sample.offset = 2;
    auto s = oracle::toRecord(sample);
    auto r = oracle::toRecord(ref);
    TGleichlaufResult g;
    CalcGleichlauf(s.get(), r.get(), g, TStatSettings());
    // The sample equals the reference's last four values; its first year counts as a
    // half-agreement tie and the three rises agree: 3.5 x 100 / 4 = 87.5.
    EXPECT_DOUBLE_EQ(g.Gleichlauf, (0.5 + 3) * 100 / 4);
}

TEST(Crossdating, GleichlaufMarksAtHundredYears)
{
    struct Case
    {
        double gl;
        const char *marks;
    };
    // Boundaries for 100 years: one mark from 58.27, two from 61.631, three from 65.45 = 50 +
    // 154.5 / 10; the marks are right-aligned in three characters.
    const Case table[] = {{58.26, ""},     {58.27, "  #"}, {61.62, "  #"},
                          {61.631, " ##"}, {65.44, " ##"}, {65.45, "###"}};
    for (const Case &c : table)
        EXPECT_EQ(GleichlaufMarks(c.gl, 100), QString::fromLatin1(c.marks)) << c.gl;
    // 50 + 154.5/sqrt(10) = 98.857: identical series of ten years get all three marks.
    EXPECT_EQ(GleichlaufMarks(98.85, 10), " ##");
    EXPECT_EQ(GleichlaufMarks(98.86, 10), "###");
    EXPECT_EQ(GleichlaufMarks(100, 10), "###");
}

TEST(Crossdating, DatingIndex)
{
    TTestResult t;
    t.TTestBP = 4;
    t.TTestHO = 6;
    t.Overlap = 120;
    TGleichlaufResult g;
    g.Gleichlauf = 70;
    struct Case
    {
        int slot;
        double bp;
        float want;
    };
    // Slot 0 always gives 0; with BP = 4 and the inputs set above, slot 1 gives 100 and slot 2
    // gives 24, and a negative BP gives 0 in both slots.
    const Case table[] = {{0, 4, 0}, {1, 4, 100}, {2, 4, 24}, {1, -0.5, 0}, {2, -0.5, 0}};
    for (const Case &c : table) {
        TStatSettings s;
        s.SlotTest = c.slot;
        t.TTestBP = c.bp;
        EXPECT_FLOAT_EQ(CalcDatingIndex(t, g, s), c.want) << c.slot << " " << c.bp;
    }
    // Slot 0 has no short name.
    EXPECT_EQ(DatingIndexShortName(0), "");
    EXPECT_EQ(DatingIndexShortName(1), "DI1");
    EXPECT_EQ(DatingIndexShortName(2), "DI2");
}

TEST(Crossdating, CofechaTransformAddsASixthOfTheMean)
{
    Series a;
    a.x = {10, 50, 20, 80, 30, 100, 40};
    // The stored mean sets the offset, not the data's own mean of 330 / 7: 60 / 6 = 10, so the
    // transform is log10(x + 10).
    a.mean = 60;
    Series b;
    b.x = {20, 40, 10, 90, 50, 70, 30};
    b.mean = 60;
    auto s = oracle::toRecord(a);
    auto r = oracle::toRecord(b);
    TCorResult c;
    CalcCorrelation(s.get(), r.get(), 2, c);
    std::vector<double> la, lb;
    for (size_t i = 0; i < a.x.size(); ++i) {
        la.push_back(std::log10(a.x[i] + 10));
        lb.push_back(std::log10(b.x[i] + 10));
    }
    EXPECT_NEAR(c.CCPearson, oracle::pearson(la, lb), 1e-6);

    // Without a mean (nothing holds data) the logarithm of a missing ring has no value.
    a.mean = 0;
    // A zeroed ring with a zero mean yields the sentinel result, SegLen 0 and CCPearson -1.
    a.x[3] = 0;
    auto s0 = oracle::toRecord(a);
    CalcCorrelation(s0.get(), r.get(), 2, c);
    EXPECT_EQ(c.SegLen, 0);
    EXPECT_EQ(c.CCPearson, -1);
}

TEST(Crossdating, FindMeanContaining)
{
    TRecord mean, member, other;
    mean.IsMeanValue = true;
    mean.MemberList << &member;
    // The lookup works in either argument order: it returns whichever of the two is a mean value
    // that lists the other.
    EXPECT_EQ(FindMeanContaining(&mean, &member), &mean);
    EXPECT_EQ(FindMeanContaining(&member, &mean), &mean);
    EXPECT_EQ(FindMeanContaining(&mean, &other), nullptr);
    EXPECT_EQ(FindMeanContaining(&member, &other), nullptr);
    // A member list alone is not enough; the mean-value flag must be set.
    mean.IsMeanValue = false;
    EXPECT_EQ(FindMeanContaining(&mean, &member), nullptr);
}

} // namespace
