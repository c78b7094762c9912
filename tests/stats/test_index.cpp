#include "test_scan_rwl.h"
#include "testsupport.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/record.h"
#include "stats/indexapply.h"
#include "stats/indexfunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<TRecord> recordOf(const std::vector<double> &values, const QString &key = "R1")
{
    auto r = std::make_unique<TRecord>();
    for (double v : values)
        r->DData()->appendRing(v);
    r->DData()->Offset = 1000;
    r->Keycode = key;
    return r;
}

TFilterSetting setting(int index, float s1 = 100, float s2 = 0, bool b1 = false,
                       const QString &weights = QString())
{
    TFilterSetting f;
    f.FilterIndex = index;
    f.s1 = s1;
    f.s2 = s2;
    f.b1 = b1;
    f.Weigth = weights;
    return f;
}

// Sets the function on the record's active version and applies it.
bool apply(TRecord *r, const TFilterSetting &f, QString *error = nullptr)
{
    r->DData()->HasFilter = true;
    r->DData()->Filters = f;
    return ApplyIndexFunction(r, error);
}

std::vector<double> dataOf(const TRecord *r)
{
    return r->DData()->Data.values();
}

void expectValues(const std::vector<double> &got, const std::vector<double> &expected, double tol,
                  const char *what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], tol) << what << ", ring " << i;
}

// Progress that presses Cancel when it reaches a given record.
class CancellingProgress : public TSilentProgress
{
public:
    explicit CancellingProgress(int at) : m_at(at) {}
    void StepInfo(const QString &text, int delta) override
    {
        TSilentProgress::StepInfo(text, delta);
        if (position() == m_at)
            cancel();
    }

private:
    int m_at;
};

} // namespace

class IndexFunctions : public ::testing::Test
{
protected:
    void SetUp() override { Globals().reset(); }
};

TEST_F(IndexFunctions, CodesAndNames)
{
    EXPECT_EQ(IndexFunctionCode(0), " ");
    EXPECT_EQ(IndexFunctionCode(1), "ShMv");
    EXPECT_EQ(IndexFunctionCode(16), "SCSp");
    EXPECT_EQ(IndexFunctionName(13), "Subtract value ");
    EXPECT_EQ(IndexFunctionName(10), "Weighted moving average");
    QString text = "keep";
    GetIndexFunctionName(17, text);
    EXPECT_EQ(text, "keep");
    GetIndexFunctionName(-1, text);
    EXPECT_EQ(text, "keep");
    GetIndexFunctionName(7, text);
    EXPECT_EQ(text, "Linear Regression");

    auto r = recordOf({1, 2, 3});
    text = "x";
    GetIndexFunctionCode(r.get(), text);
    EXPECT_EQ(text, "");
    apply(r.get(), setting(9, 100, 2));
    GetIndexFunctionCode(r.get(), text);
    EXPECT_EQ(text, "PolReg");
}

// The arithmetic functions on small series with missing rings, against hand-computed
// values.
TEST_F(IndexFunctions, ArithmeticFunctions)
{
    struct Case
    {
        const char *name;
        std::vector<double> raw;
        TFilterSetting f;
        std::vector<double> expected;
    };
    const std::vector<Case> cases{
        {"shift mean 100 on mean 50", {40, 0, 60, 50}, setting(1, 100), {80, 0, 120, 100}},
        {"shift mean of a zero mean", {-5, 5}, setting(1, 100), {-5, 5}},
        {"invert", {1, 2, 3}, setting(6), {3, 2, 1}},
        {"invert with a missing ring", {1, 0, 2, 5}, setting(6), {5, 2, 0, 1}},
        {"add keeps missing rings", {10, 0, 30}, setting(12, 5), {15, 0, 35}},
        {"subtract", {80, 150, 0}, setting(13, 100), {0, 50, 0}},
        {"multiply", {10, 0, 3}, setting(14, 1.5f), {15, 0, 4.5}},
        {"divide", {10, 0, 3}, setting(15, 4), {2.5, 0, 0.75}},
        {"divide by 0 leaves the series", {10, 0, 3}, setting(15, 0), {10, 0, 3}},
        {"first deviation by the mean", {10, 20, 0, 30}, setting(2, 0, 0, true), {10, 20, 0, 20}},
        // Mean 10: 10·1.75/7 = 2.5 -> 2, 10·7/20 = 3.5 -> 4, 10·20/11.25 -> 18.
        {"first deviation, halves to even",
         {1.75, 7, 20, 11.25},
         setting(2, 0, 0, true),
         {2, 4, 18, 10}},
        // Missing rings stay missing, also before a gap and at the end.
        {"first deviation around missing rings",
         {10, 20, 0, 30, 0},
         setting(2, 0, 0, true),
         {10, 20, 0, 20, 0}},
        {"first deviation before two missing rings",
         {10, 0, 0, 30},
         setting(2, 0, 0, true),
         {20, 0, 0, 20}},
    };
    for (const Case &c : cases) {
        auto r = recordOf(c.raw);
        QString error;
        ASSERT_TRUE(apply(r.get(), c.f, &error)) << c.name << ": " << error.toStdString();
        expectValues(dataOf(r.get()), c.expected, 1e-9, c.name);
        EXPECT_EQ(r->DData()->BackupData.values(), c.raw) << c.name;
    }
}

// Each application starts from the raw values; index 0 restores them.
TEST_F(IndexFunctions, ApplicationsStartFromTheRawValues)
{
    auto r = recordOf({1, 2, 3});
    apply(r.get(), setting(6));
    apply(r.get(), setting(6));
    EXPECT_EQ(dataOf(r.get()), (std::vector<double>{3, 2, 1}));

    TScriptedQuestions q;
    TSilentProgress progress;
    TIndexRun run;
    run.Index = 0;
    ASSERT_TRUE(DoIndexFunction({r.get()}, run, progress, q));
    EXPECT_EQ(dataOf(r.get()), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(r->DData()->HasFilter);
}

// Moving averages: a window position outside the series counts as the centre ring, at
// both ends; a missing ring inside the window adds 0.
TEST_F(IndexFunctions, MovingAverages)
{
    auto r = recordOf({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    apply(r.get(), setting(3, 100));
    const std::vector<double> d = dataOf(r.get());
    // Ring 0: 3·10 + 10 + 20 + 30 + 40 = 130 over 7; ring 5: 30..90 = 420 over 7;
    // ring 9: 70 + 80 + 90 + 100 + 3·100 = 640 over 7.
    EXPECT_NEAR(d[0], 100 * 10 / (130 / 7.0), 1e-9);
    EXPECT_NEAR(d[5], 100.0, 1e-9);
    EXPECT_NEAR(d[9], 100 * 100 / (640 / 7.0), 1e-9);

    // s1 of 0 scales by the series' mean (55).
    apply(r.get(), setting(3, 0));
    EXPECT_NEAR(dataOf(r.get())[5], 55.0, 1e-9);

    struct Case
    {
        const char *name;
        std::vector<double> raw;
        int index;
        std::vector<double> expected;
    };
    const double third = 350.0 / 3; // 100 · 40 / (6 · 40 / 7)
    const std::vector<Case> cases{
        // A flat series indexes flat up to its first ring (counting nothing before the
        // start would give 175 there).
        {"flat, 3 years", std::vector<double>(8, 40), 3, std::vector<double>(8, 100)},
        {"flat, 11 years", std::vector<double>(8, 40), 4, std::vector<double>(8, 100)},
        {"flat, 21 years", std::vector<double>(30, 40), 5, std::vector<double>(30, 100)},
        // The missing ring lies in the window of every ring but the last.
        {"missing ring, 3 years",
         {40, 40, 40, 0, 40, 40, 40, 40},
         3,
         {third, third, third, 0, third, third, third, 100}},
        // 22 · 40 over 23 and 42 · 40 over 43 for every ring.
        {"missing ring, 11 years",
         {40, 40, 40, 0, 40, 40, 40, 40},
         4,
         {4000 * 23 / 880.0, 4000 * 23 / 880.0, 4000 * 23 / 880.0, 0, 4000 * 23 / 880.0,
          4000 * 23 / 880.0, 4000 * 23 / 880.0, 4000 * 23 / 880.0}},
        {"missing ring, 21 years",
         {40, 0, 40},
         5,
         {4000 * 43 / 1680.0, 0, 4000 * 43 / 1680.0}},
    };
    for (const Case &c : cases) {
        auto rec = recordOf(c.raw);
        QString error;
        ASSERT_TRUE(apply(rec.get(), setting(c.index, 100), &error)) << c.name;
        expectValues(dataOf(rec.get()), c.expected, 1e-9, c.name);
    }
}

TEST_F(IndexFunctions, WeightedMovingAverage)
{
    // y = 0.25 x(i-1) + 0.5 x(i) + 0.25 x(i+1) with the ends clamped:
    // 12.5, 20, 30, 37.5; mean 25; result round(100 · y / 25).
    auto r = recordOf({10, 20, 30, 40});
    ASSERT_TRUE(apply(r.get(), setting(10, 100, 0, false, "0,25 0,50 0,25")));
    EXPECT_EQ(dataOf(r.get()), (std::vector<double>{50, 80, 120, 150}));
    // A decimal point reads the same.
    ASSERT_TRUE(apply(r.get(), setting(10, 100, 0, false, "0.25 0.5 0.25")));
    EXPECT_EQ(dataOf(r.get()), (std::vector<double>{50, 80, 120, 150}));

    // A high-pass filter swings below 0 and is lifted by the mean (25) before scaling:
    // y = -5, 0, 0, 5 -> 20, 25, 25, 30 over their mean 25.
    ASSERT_TRUE(apply(r.get(), setting(10, 100, 0, false, "-0,5 1 -0,5")));
    EXPECT_EQ(dataOf(r.get()), (std::vector<double>{80, 100, 100, 120}));

    // The mean taken before the lift would be 0 here: the index is scaled by the mean of
    // the lifted series it divides.

    // A missing ring stays missing and adds 0 to its neighbours' windows: y = 40, -, 40, 60
    // with the mean 140 / 3.
    auto gap = recordOf({20, 0, 20, 20});
    ASSERT_TRUE(apply(gap.get(), setting(10, 100, 0, false, "1 1 1")));
    EXPECT_EQ(dataOf(gap.get()), (std::vector<double>{86, 0, 86, 129}));
}

TEST_F(IndexFunctions, WeightsAreChecked)
{
    struct Case
    {
        const char *text;
        bool ok;
        size_t count;
    };
    for (const Case c :
         {Case{"0,25 0,50 0,25", true, 3}, Case{" 1  2 1 ", true, 3}, Case{"0,5 0,5", false, 0},
          Case{"", false, 0}, Case{"1 x 1", false, 0}, Case{"1", true, 1}}) {
        std::vector<double> w;
        QString error;
        EXPECT_EQ(ParseWeights(c.text, w, error), c.ok) << c.text;
        EXPECT_EQ(w.size(), c.count) << c.text;
        EXPECT_EQ(error.isEmpty(), c.ok) << c.text;
    }

    // An even number of weights is refused before anything changes.
    auto r = recordOf({10, 20, 30, 40});
    TScriptedQuestions q;
    TSilentProgress progress;
    TIndexRun run;
    run.Index = 10;
    run.s1 = 100;
    run.Weights = "0,5 0,5";
    EXPECT_FALSE(DoIndexFunction({r.get()}, run, progress, q));
    EXPECT_EQ(q.asked.size(), 1);
    EXPECT_EQ(dataOf(r.get()), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_FALSE(r->DData()->HasFilter);
}

// Regression and spline detrending: a series that follows its fit exactly indexes to s1
// everywhere, missing rings stay missing.
TEST_F(IndexFunctions, FittedCurvesDivideOut)
{
    struct Case
    {
        const char *name;
        TFilterSetting f;
        std::function<double(int)> curve;
        double tol;
    };
    const std::vector<Case> cases{
        {"linear", setting(7, 100), [](int i) { return 200 - 3.0 * i; }, 1e-9},
        {"exponential", setting(8, 100), [](int i) { return 50 + 150 * std::exp(-0.08 * i); },
         1e-4},
        {"polynomial degree 2.6 -> 3", setting(9, 100, 2.6f),
         [](int i) { return 100 + 4.0 * i - 0.3 * i * i + 0.006 * i * i * i; }, 1e-7},
        {"cubic spline", setting(11, 100, 8),
         [](int i) { return 100 + 4.0 * i - 0.3 * i * i + 0.006 * i * i * i; }, 1e-7},
        {"smoothing spline on a line", setting(16, 100, 20), [](int i) { return 90 + 1.5 * i; },
         1e-7},
    };
    for (const Case &c : cases) {
        std::vector<double> raw, expected;
        for (int i = 0; i < 40; ++i) {
            const bool missing = i == 5 || i == 17;
            raw.push_back(missing ? 0 : c.curve(i));
            expected.push_back(missing ? 0 : 100);
        }
        auto r = recordOf(raw);
        QString error;
        ASSERT_TRUE(apply(r.get(), c.f, &error)) << c.name << ": " << error.toStdString();
        expectValues(dataOf(r.get()), expected, c.tol, c.name);
    }

    // Degree 2.5 rounds to 2, which cannot meet a cubic.
    std::vector<double> cubic;
    for (int i = 0; i < 40; ++i)
        cubic.push_back(100 + 4.0 * i - 0.3 * i * i + 0.006 * i * i * i);
    auto r = recordOf(cubic);
    apply(r.get(), setting(9, 100, 2.5f));
    const auto d = dataOf(r.get());
    EXPECT_GT(*std::max_element(d.begin(), d.end()) - *std::min_element(d.begin(), d.end()), 1);
}

// LMO01A of alge001 rises for a century and falls at the end: the free exponential fit
// dives through 0 there and gave indices from -730 to 636. The index of a positive curve
// stays positive and of the order of the new mean; the fit says that it became a line.
TEST_F(IndexFunctions, ExponentialIndexOfARealSeriesStaysPositive)
{
    std::vector<double> raw;
    for (const rwl::Series &s :
         rwl::read(testsupport::referenceDataDir() + "/tucson/dfio-alge001.rwl"))
        if (s.id == QLatin1String("LMO01A"))
            raw = s.values;
    ASSERT_EQ(raw.size(), 184u);
    auto r = recordOf(raw);
    r->DData()->HasFilter = true;
    r->DData()->Filters = setting(8, 100);
    QString error;
    QString note;
    ASSERT_TRUE(ApplyIndexFunction(r.get(), &error, nullptr, &note)) << error.toStdString();
    EXPECT_TRUE(note.contains("straight line")) << note.toStdString();
    const std::vector<double> d = dataOf(r.get());
    for (size_t i = 0; i < d.size(); ++i) {
        if (raw[i] == 0) {
            EXPECT_EQ(d[i], 0) << "a missing ring stays missing, ring " << i;
            continue;
        }
        EXPECT_GT(d[i], 0) << "ring " << i;
        EXPECT_LT(d[i], 300) << "ring " << i;
    }
    // A run over an edit list has no preview to say it in: the message log names the record.
    QStringList notices;
    SetLogHandler([&notices](TLogType type, const QString &text) {
        if (type == TLogType::Notice)
            notices << text;
    });
    TScriptedQuestions q;
    TSilentProgress progress;
    TIndexRun run;
    run.Index = 8;
    run.s1 = 100;
    auto listed = recordOf(raw, QStringLiteral("LMO01A"));
    EXPECT_TRUE(DoIndexFunction({listed.get()}, run, progress, q));
    SetLogHandler(nullptr);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains("LMO01A")) << notices[0].toStdString();
    EXPECT_EQ(dataOf(listed.get()), d);
    // A series with an exponential fit has no note.
    std::vector<double> decay;
    for (int i = 0; i < 50; ++i)
        decay.push_back(30 + 200 * std::exp(-0.1 * i));
    auto e = recordOf(decay);
    e->DData()->HasFilter = true;
    e->DData()->Filters = setting(8, 100);
    ASSERT_TRUE(ApplyIndexFunction(e.get(), &error, nullptr, &note));
    EXPECT_TRUE(note.isEmpty()) << note.toStdString();
}

TEST_F(IndexFunctions, PreviewGivesTheFittedCurve)
{
    // A series across year 0: the points are placed on internal years -2 .. 1.
    auto r = recordOf({10, 20, 30, 40});
    r->DData()->Offset = -2;
    r->DData()->HasFilter = true;
    r->DData()->Filters = setting(7, 100);
    QList<QPointF> preview;
    ASSERT_TRUE(ApplyIndexFunction(r.get(), nullptr, &preview));
    ASSERT_EQ(preview.size(), 4);
    EXPECT_DOUBLE_EQ(preview[0].x(), -2);
    EXPECT_DOUBLE_EQ(preview[2].x(), 0);
    EXPECT_NEAR(preview[3].y(), 40, 1e-9);
    expectValues(dataOf(r.get()), {100, 100, 100, 100}, 1e-9, "linear series");
    // Only the regressions and the cubic spline draw a curve.
    preview.clear();
    r->DData()->Filters = setting(16, 100, 5);
    ApplyIndexFunction(r.get(), nullptr, &preview);
    EXPECT_TRUE(preview.isEmpty());
}

// No inf or NaN is ever stored: series that leave nothing to scale by give an error, the
// raw values stay and the version no longer claims the function.
TEST_F(IndexFunctions, DegenerateSeriesGiveAnError)
{
    struct Case
    {
        const char *name;
        std::vector<double> raw;
        TFilterSetting f;
    };
    const std::vector<Case> cases{
        {"first deviation by the spread of a constant series",
         {7, 7, 7, 7},
         setting(2, 0, 0, false)},
        {"first deviation of an all-missing series", {0, 0, 0}, setting(2, 0, 0, true)},
        {"linear regression without rings", {0, 0, 0}, setting(7)},
        {"exponential on two rings", {0, 4, 5}, setting(8)},
        {"cubic spline on three rings", {3, 4, 5}, setting(11, 100, 5)},
        {"smoothing spline without rings", {0, 0}, setting(16, 100, 5)},
        {"weighted average with zero mean", {10, 10, 10}, setting(10, 100, 0, false, "1 -2 1")},
        {"moving average without rings", {0, 0, 0}, setting(3)},
        {"polynomial of an absurd degree", {3, 4, 5, 6}, setting(9, 100, 3e9f)},
    };
    for (const Case &c : cases) {
        auto r = recordOf(c.raw);
        QString error;
        EXPECT_FALSE(apply(r.get(), c.f, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(dataOf(r.get()), c.raw) << c.name;
        EXPECT_FALSE(r->DData()->HasFilter) << c.name;
    }
}

TEST_F(IndexFunctions, CommonIndexFunction)
{
    auto a = recordOf({1, 2});
    auto b = recordOf({1, 2});
    auto c = recordOf({1, 2});
    EXPECT_EQ(GetCommonIndexFunction({a.get(), b.get()}), 0);
    for (TRecord *r : {a.get(), b.get(), c.get()}) {
        r->DData()->HasFilter = true;
        r->DData()->Filters = setting(10, 100, 0, false, "0,25 0,50 0,25");
    }
    EXPECT_EQ(GetCommonIndexFunction({a.get(), b.get(), c.get()}), 10);
    EXPECT_EQ(GetCommonIndexFunction({a.get()}), 0);
    c->DData()->Filters.Weigth = "0,2 0,6 0,2";
    EXPECT_EQ(GetCommonIndexFunction({a.get(), b.get(), c.get()}), -1);
    c->DData()->Filters.Weigth = a->DData()->Filters.Weigth;
    c->DData()->Filters.s3 = 1;
    EXPECT_EQ(GetCommonIndexFunction({a.get(), c.get()}), -1);
    // Versions without a function compare alike whatever number they hold.
    a->DData()->HasFilter = false;
    b->DData()->HasFilter = false;
    b->DData()->Filters.FilterIndex = 4;
    EXPECT_EQ(GetCommonIndexFunction({a.get(), b.get()}), 0);
    EXPECT_EQ(b->DData()->Filters.FilterIndex, 4);
    b->DData()->Filters.s1 = 7;
    EXPECT_EQ(GetCommonIndexFunction({a.get(), b.get()}), -1);
}

TEST_F(IndexFunctions, RunOverAnEditList)
{
    auto a = recordOf({40, 60}, "A");
    auto mean = recordOf({50, 50}, "M");
    mean->IsMeanValue = true;
    auto b = recordOf({7, 7, 7}, "B"); // constant: no spread for the first deviation
    auto c = recordOf({30, 10}, "C");
    TScriptedQuestions q;
    TSilentProgress progress;
    TIndexRun run;
    run.Index = 2;
    run.s1 = 100;
    QStringList failures;
    int changed = -1;
    ASSERT_TRUE(DoIndexFunction({a.get(), mean.get(), b.get(), c.get()}, run, progress, q,
                                &failures, &changed));
    EXPECT_EQ(changed, 2) << "the mean value is skipped and B kept as it was";
    EXPECT_EQ(progress.action(), "Applying index function 1st Deviation");
    EXPECT_EQ(progress.position(), 4);
    EXPECT_FALSE(progress.visible());
    // f = standard deviation of 40, 60 = √200; round(√200 · 40 / 60) = 9.
    EXPECT_NEAR(dataOf(a.get())[0], 9, 0);
    EXPECT_NEAR(dataOf(a.get())[1], std::sqrt(200.0), 1e-5);
    EXPECT_EQ(a->DData()->Filters.FilterIndex, 2);
    EXPECT_TRUE(a->DData()->HasFilter);
    EXPECT_EQ(dataOf(mean.get()), (std::vector<double>{50, 50}));
    // The failed record keeps its data and its setting, and is reported once.
    EXPECT_EQ(dataOf(b.get()), (std::vector<double>{7, 7, 7}));
    EXPECT_FALSE(b->DData()->HasFilter);
    EXPECT_EQ(b->DData()->Filters.FilterIndex, 0);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith("B: "));
    EXPECT_EQ(q.asked.size(), 1);
    EXPECT_TRUE(c->DData()->HasFilter);
}

TEST_F(IndexFunctions, CancelKeepsWhatWasDone)
{
    auto a = recordOf({1, 2, 3}, "A");
    auto b = recordOf({1, 2, 3}, "B");
    auto c = recordOf({1, 2, 3}, "C");
    TIndexRun run;
    run.Index = 6;
    // No: the run goes on; Yes: it ends before the record it was at.
    {
        TScriptedQuestions q;
        q.push(TModalResult::No);
        CancellingProgress progress(2);
        EXPECT_TRUE(DoIndexFunction({a.get(), b.get(), c.get()}, run, progress, q));
        EXPECT_EQ(q.asked, QStringList{"Cancel applying index function?"});
        EXPECT_EQ(dataOf(c.get()), (std::vector<double>{3, 2, 1}));
    }
    run.Index = 14;
    run.s1 = 2;
    TScriptedQuestions q;
    q.push(TModalResult::Yes);
    CancellingProgress progress(2);
    int changed = -1;
    EXPECT_FALSE(DoIndexFunction({a.get(), b.get(), c.get()}, run, progress, q, nullptr, &changed));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(dataOf(a.get()), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(dataOf(b.get()), (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(b->DData()->Filters.FilterIndex, 6);
}

TEST_F(IndexFunctions, PermanentlyAndVersionCopy)
{
    auto r = recordOf({40, 0, 60});
    TScriptedQuestions q;
    TSilentProgress progress;
    TIndexRun run;
    run.Index = 1;
    run.s1 = 100;
    run.Permanently = true;
    run.CreateVersionCopy = true;
    ASSERT_TRUE(DoIndexFunction({r.get()}, run, progress, q));
    ASSERT_EQ(r->versionCount(), 2);
    EXPECT_EQ(r->ActiveData, 1);
    EXPECT_EQ(r->DData()->Descriptor, "Indexed ShMv");
    EXPECT_EQ(r->DData()->BackupData.values(), (std::vector<double>{80, 0, 120}));
    EXPECT_FALSE(r->DData()->HasFilter);
    EXPECT_EQ(r->version(0)->Data.values(), (std::vector<double>{40, 0, 60}));
    EXPECT_EQ(r->version(0)->BackupData.values(), (std::vector<double>{40, 0, 60}));

    // A copy whose function fails is taken back.
    auto flat = recordOf({5, 5});
    run.Index = 2;
    run.b1 = false;
    DoIndexFunction({flat.get()}, run, progress, q);
    EXPECT_EQ(flat->versionCount(), 1);
    EXPECT_EQ(flat->ActiveData, 0);

    RememberLastFilterSetting(run);
    EXPECT_EQ(Globals().LastFilterSetting.FilterIndex, 2);
    EXPECT_TRUE(Globals().LastFilterSetting.permanently);
}

// Scaling statistics come from the raw values of the marked range.
TEST_F(IndexFunctions, MeanOfTheMarkedRange)
{
    auto r = recordOf({1000, 40, 0, 60, 1000});
    r->DData()->SetFirstAndLastValidRing(1, 3);
    r->DData()->UseMarker = true;
    apply(r.get(), setting(1, 100));
    EXPECT_EQ(dataOf(r.get()), (std::vector<double>{2000, 80, 0, 120, 2000}));
}

// A selected mean value stands for its members (also those of a mean below it); each
// record comes once.
TEST_F(IndexFunctions, EditListOfASelection)
{
    auto a = recordOf({1, 2}, "A");
    auto b = recordOf({1, 2}, "B");
    auto c = recordOf({1, 2}, "C");
    auto inner = recordOf({1, 2}, "Inner");
    inner->IsMeanValue = true;
    inner->MemberList = {c.get()};
    auto outer = recordOf({1, 2}, "Outer");
    outer->IsMeanValue = true;
    outer->MemberList = {b.get(), inner.get()};
    EXPECT_EQ(IndexEditList({a.get(), outer.get(), b.get(), inner.get()}),
              (QList<TRecord *>{a.get(), b.get(), c.get()}));
    EXPECT_TRUE(IndexEditList({}).isEmpty());

    // The dialog's list: two headings (number 0), no 11- or 21-year moving average.
    QList<TIndexFunctionLine> lines{{"stale", 4}};
    FillIndexFunctionList(lines);
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines.first().number, -1);
    EXPECT_EQ(lines[8].text, "----- DETRENDING FUNCTIONS -----");
    EXPECT_EQ(lines.last().text, "   Smoothing cubic spline");
    for (const TIndexFunctionLine &line : lines)
        EXPECT_TRUE(line.number != 4 && line.number != 5) << line.text.toStdString();
}
