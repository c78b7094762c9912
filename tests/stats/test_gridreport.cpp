// The grid report's matrix (every pair of a list where the records stand), its thresholds,
// its cell texts and its CSV and HTML forms, and the neighbour check.
#include "gridfixture.h"

#include "model/statsettings.h"
#include "stats/crossdateseries.h"
#include "stats/gridreport.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace {

// Default statistics settings with CCLogTrans set to 0; every test uses this mode unless it sets
// its own, as the correlation test does with 1.
TStatSettings plainStat()
{
    TStatSettings s;
    s.CCLogTrans = 0;
    return s;
}

// Turns each record into a TCrossdateSeries built with the given settings, so that index i in
// owned and raw stands for records[i]. owned keeps the snapshots alive and is what
// TGridEngine::start takes. raw holds the same pointers for ComputeGridMatrix and
// CompareNeighbours, and these stay valid only while owned lives.
struct Snapshots
{
    explicit Snapshots(const std::vector<std::unique_ptr<TRecord>> &records,
                       const TStatSettings &s = plainStat())
    {
        for (const auto &r : records)
            owned.push_back(std::make_shared<const TCrossdateSeries>(r.get(), s));
        // The snapshots live on the heap, so growing owned in the loop above never moves what raw
        // points to.
        for (const auto &o : owned)
            raw.push_back(o.get());
    }
    std::vector<std::shared_ptr<const TCrossdateSeries>> owned;
    std::vector<const TCrossdateSeries *> raw;
};

// Series of random widths at random places, so that some pairs overlap fully, some in
// part and some not at all.
std::vector<std::unique_ptr<TRecord>> randomSeries(int count, unsigned seed)
{
    // A fixed seed makes the series the same on every run, so the counts of overlapping and apart
    // pairs for seeds 11 and 5 do not change between runs.
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, 0.3);
    std::uniform_int_distribution<int> length(20, 120);
    std::uniform_int_distribution<int> start(1700, 1900);
    std::vector<std::unique_ptr<TRecord>> out;
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<TRecord>();
        const int n = length(rng);
        for (int k = 0; k < n; ++k)
            r->AddYear(float(std::round(100 * std::exp(d(rng)))), 1, 0, 0, QString(), false);
        // With starts 1700..1900 and 20..120 rings, one series can end before another begins: one
        // starting in 1700 with 20 rings ends in 1719.
        r->DData()->Offset = start(rng);
        out.push_back(std::move(r));
    }
    return out;
}

// Uses exact equality rather than a tolerance, because a parallel run must reproduce the serial
// cell to the last bit.
void expectSameCell(const TGridResult &a, const TGridResult &b)
{
    EXPECT_EQ(a.Reference, b.Reference);
    EXPECT_EQ(a.Sample, b.Sample);
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.OL, b.OL);
    EXPECT_EQ(a.BP, b.BP);
    EXPECT_EQ(a.HO, b.HO);
    EXPECT_EQ(a.GL, b.GL);
    EXPECT_EQ(a.CC, b.CC);
    EXPECT_EQ(a.SGRad, b.SGRad);
}

} // namespace

TEST(GridMatrix, ThreeRecordsAgainstTheHandComputedValues)
{
    const auto records = gridfixture::threeSeries();
    const Snapshots snaps(records);
    const TGridMatrix m = ComputeGridMatrix(snaps.raw, plainStat());
    ASSERT_EQ(m.records(), 3);
    ASSERT_EQ(m.pairCount(), 3);
    // For a failed cell only the pair, the error flag and the overlap are compared, since its
    // statistics carry no meaning.
    for (const gridfixture::Expected &e : gridfixture::expectedCells()) {
        SCOPED_TRACE(testing::Message() << e.reference << "-" << e.sample);
        const TGridResult &c = m.cell(e.reference, e.sample);
        EXPECT_EQ(c.Reference, e.reference);
        EXPECT_EQ(c.Sample, e.sample);
        EXPECT_EQ(c.error, e.error);
        EXPECT_EQ(c.OL, e.overlap);
        if (e.error)
            continue;
        EXPECT_NEAR(c.BP, e.bp, 1e-3);
        EXPECT_NEAR(c.HO, e.ho, 1e-3);
        EXPECT_NEAR(c.GL, e.gl, 1e-3);
        EXPECT_NEAR(c.CC, e.cc, 1e-4);
        EXPECT_EQ(c.SGRad, QString::fromLatin1(e.marks));
    }
}

TEST(GridMatrix, SizesAndCellPlaces)
{
    for (int n : {0, 1, 2, 5}) {
        const TGridMatrix m(n);
        // n records give n(n-1)/2 pairs, for example 10 for 5, and 0 for 0 or 1 record.
        EXPECT_EQ(m.pairCount(), n > 1 ? n * (n - 1) / 2 : 0) << n;
    }
    // Every pair has its own cell, named by its two records.
    TGridMatrix m(6);
    // Collecting cell addresses shows that no two pairs share storage: 6 records must give 15
    // distinct cells.
    std::set<const TGridResult *> seen;
    for (int i = 0; i < 6; ++i) {
        for (int k = i + 1; k < 6; ++k) {
            EXPECT_EQ(m.cell(i, k).Reference, i);
            EXPECT_EQ(m.cell(i, k).Sample, k);
            EXPECT_TRUE(m.cell(i, k).error) << "not computed yet";
            seen.insert(&m.cell(i, k));
        }
    }
    EXPECT_EQ(int(seen.size()), m.pairCount());
}

TEST(GridMatrix, CorrelationFollowsTheTransformAndIsPearsonsAlways)
{
    const auto records = gridfixture::threeSeries();
    TStatSettings s = plainStat();
    s.CCPearson = false; // the lists would show Spearman's; the grid keeps Pearson's
    s.CCLogTrans = 1;
    const Snapshots snaps(records, s);
    const TGridResult hollstein = CompareGridPair(*snaps.raw[1], *snaps.raw[0], s);
    // Pearson's r of the Hollstein values over the overlap is the one behind THO.
    EXPECT_NEAR(hollstein.CC, 0.96237, 1e-4);
}

TEST(GridEngine, WorkersGiveTheSerialMatrix)
{
    const auto records = randomSeries(40, 11);
    const Snapshots snaps(records);
    const TGridMatrix serial = ComputeGridMatrix(snaps.raw, plainStat());
    // One worker and three workers must both give the same cells as the serial pass.
    for (int workers : {1, 3}) {
        TGridEngine engine;
        engine.start(snaps.owned, plainStat(), workers);
        engine.wait();
        EXPECT_FALSE(engine.running());
        // The engine records its peak number of pairs computed at once, and that peak may not
        // exceed the requested worker count.
        EXPECT_LE(engine.maxConcurrent(), workers);
        EXPECT_EQ(engine.pairsDone(), serial.pairCount());
        const TGridMatrix &m = engine.matrix();
        ASSERT_EQ(m.pairCount(), serial.pairCount());
        int errors = 0;
        for (int i = 0; i < 40; ++i)
            for (int k = i + 1; k < 40; ++k) {
                expectSameCell(m.cell(i, k), serial.cell(i, k));
                // A cell's error flag is a bool, so adding it counts the failed pairs.
                errors += m.cell(i, k).error;
            }
        // The fixture has both kinds of pair.
        EXPECT_GT(errors, 0);
        EXPECT_LT(errors, serial.pairCount());
    }
}

TEST(GridEngine, AnAbortedRunKeepsOnlyWholeCells)
{
    const auto records = randomSeries(120, 5);
    const Snapshots snaps(records);
    const TGridMatrix serial = ComputeGridMatrix(snaps.raw, plainStat());
    TGridEngine engine;
    engine.start(snaps.owned, plainStat(), 2);
    // Aborting right after start leaves the number of finished pairs up to timing, so the checks
    // below use only upper bounds.
    engine.abort();
    engine.wait();
    EXPECT_LE(engine.pairsDone(), serial.pairCount());
    // A cell is either computed as a whole or left empty.
    const TGridMatrix m = engine.takeMatrix();
    int computed = 0;
    for (int i = 0; i < 120; ++i)
        for (int k = i + 1; k < 120; ++k) {
            // Not reached, or reached with a failed t-test: shown empty either way.
            const TGridResult &c = m.cell(i, k);
            if (c.error)
                continue;
            expectSameCell(c, serial.cell(i, k));
            ++computed;
        }
    // Failed pairs also count as done but are skipped above, so computed can fall short of
    // pairsDone.
    EXPECT_LE(computed, engine.pairsDone());
    // A second start on an empty list, and destroying a running engine, are harmless.
    TGridEngine other;
    other.start({}, plainStat(), 4);
    other.wait();
    EXPECT_EQ(other.matrix().pairCount(), 0);
    auto running = std::make_unique<TGridEngine>();
    running->start(snaps.owned, plainStat(), 3);
    // Destroying an engine whose workers may still run must neither hang nor crash; the test has
    // no other check here.
    running.reset();
}

TEST(GridThresholds, CombinationsAndEquality)
{
    TGridResult cell;
    cell.error = false;
    cell.BP = 4.0f;
    cell.HO = 3.0f;
    cell.GL = 75.0f;
    cell.CC = 0.5f;
    cell.OL = 20;
    // Builds thresholds with BP 3.5, HO 3.5, GL 75, CC 0.6 and overlap 20, and turns on only the
    // chosen checks, joined by AND or OR.
    const auto only = [](bool bp, bool ho, bool gl, bool cc, bool ol, bool orCombined) {
        TGridThresholds t;
        t.TBP = 3.5;
        t.THO = 3.5;
        t.GL = 75;
        t.CC = 0.6;
        t.OLAP = 20;
        t.DisplayBP = bp;
        t.DisplayHO = ho;
        t.DisplayGL = gl;
        t.DisplayCC = cc;
        t.DisplayOL = ol;
        t.combineOr = orCombined;
        return t;
    };
    struct Case
    {
        const char *name;
        TGridThresholds t;
        bool passes;
    };
    // Against the cell, BP 4 and the equal GL 75 and overlap 20 pass, while HO 3 and CC 0.5 fail.
    // AND over no checks is true and OR over none is false. The AND of BP, HO and GL fails on HO,
    // and the OR of HO, CC and overlap passes on the overlap alone.
    const Case cases[] = {
        {"AND without checks passes", only(false, false, false, false, false, false), true},
        {"OR without checks fails", only(false, false, false, false, false, true), false},
        {"BP above", only(true, false, false, false, false, false), true},
        {"HO below", only(false, true, false, false, false, false), false},
        {"GL equal passes", only(false, false, true, false, false, false), true},
        {"overlap equal passes", only(false, false, false, false, true, false), true},
        {"CC below", only(false, false, false, true, false, false), false},
        {"AND with one below", only(true, true, true, false, false, false), false},
        {"OR with one above", only(false, true, false, true, true, true), true},
        {"OR with all below", only(false, true, false, true, false, true), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PassesThresholds(cell, c.t), c.passes) << c.name;
}

TEST(GridThresholds, CellTextShowsTheCheckedStatisticsInOrder)
{
    // The C locale makes the decimal separator a point, so the expected texts do not depend on the
    // machine.
    QLocale::setDefault(QLocale::c());
    TGridResult cell;
    cell.error = false;
    cell.BP = 18.98505f;
    cell.HO = 7.91947f;
    cell.GL = 92.85714f;
    cell.CC = 0.99148f;
    cell.OL = 7;
    TGridThresholds t;
    // Default thresholds show BP, HO and GL, each on its own line with a leading space and rounded
    // to two decimals: 18.98505 becomes 18.99.
    EXPECT_EQ(GridCellText(cell, t), QStringLiteral(" BP=18.99\n HO=7.92\n GL=92.86"));
    t.DisplayHO = false;
    t.DisplayCC = true;
    t.DisplayOL = true;
    EXPECT_EQ(GridCellText(cell, t), QStringLiteral(" BP=18.99\n GL=92.86\n CC=0.99\n OL=7"));
    // Four significant digits before the two decimals.
    cell.BP = 123.456f;
    EXPECT_TRUE(GridCellText(cell, t).startsWith(QStringLiteral(" BP=123.50\n")));
    // A failed cell shows no text, whatever the thresholds ask for.
    cell.error = true;
    EXPECT_EQ(GridCellText(cell, t), QString());
}

TEST(GridExport, CsvAndHtmlEscapeWhatTheyHold)
{
    QLocale::setDefault(QLocale::c());
    const auto records = gridfixture::threeSeries();
    const Snapshots snaps(records);
    const TGridMatrix m = ComputeGridMatrix(snaps.raw, plainStat());
    // The three codes test a comma with quotes, a leading equals sign and HTML markup with a
    // non-ASCII letter.
    const QStringList codes{QStringLiteral("Oak, \"old\""), QStringLiteral("=SUM(A1)"),
                            QStringLiteral("<b>Eiche & Kiefer</b> \u00e4")};
    TGridThresholds t;
    t.DisplayHO = false;

    const QString csv = GridReportCsv(m, codes, t);
    const QStringList lines = csv.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4); // header, two rows, the empty rest after the last CRLF
    // Columns are the first two records and rows the last two. A code with a comma or quote is
    // wrapped in quotes with its inner quotes doubled, and a leading '=' gets an apostrophe so it
    // is not read as a formula.
    EXPECT_EQ(lines[0], QStringLiteral(",\"Oak, \"\"old\"\"\",'=SUM(A1)"));
    // A cell of several lines is one quoted field; the cell above the diagonal is empty.
    EXPECT_EQ(lines[1], QStringLiteral("'=SUM(A1),\" BP=18.99\n GL=92.86\","));
    // Markup passes into the CSV unchanged. The empty field at A-C is the cell whose t-test
    // failed.
    EXPECT_EQ(lines[2], QStringLiteral("<b>Eiche & Kiefer</b> \u00e4,,\" BP=6.11\n GL=93.75\""));
    EXPECT_TRUE(lines[3].isEmpty());

    // Raising GL to 93 drops A-B (92.86) and keeps B-C (93.75).
    t.GL = 93;
    const QString html = GridReportHtml(m, codes, t);
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(
        html.contains(QStringLiteral("<th>&lt;b&gt;Eiche &amp; Kiefer&lt;/b&gt; \u00e4</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Oak, &quot;old&quot;</th>")));
    // No raw tag survives, so every code was escaped in the headers.
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    // Only B-C reaches GL 93 (AND of BP and GL): it alone is marked.
    EXPECT_EQ(html.count(QStringLiteral("class=\"pass\"")), 1);
    EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"pass\"> BP=6.11<br> GL=93.75</td>")));
    // The empty cell of a failed t-test is a cell, the upper one is none.
    EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"cell\"></td>")));

    // Fewer than two records make no table.
    EXPECT_TRUE(GridReportCsv(TGridMatrix(1), {QStringLiteral("A")}, t).isEmpty());
}

TEST(NeighbourCheck, ConsecutivePairsInListOrder)
{
    const auto records = gridfixture::threeSeries();
    const Snapshots snaps(records);
    // Only consecutive pairs are compared: 0-1 and 1-2.
    const std::vector<TGridResult> rows = CompareNeighbours(snaps.raw, plainStat());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Reference, 0);
    EXPECT_EQ(rows[0].Sample, 1);
    EXPECT_NEAR(rows[0].BP, 18.98505, 1e-3);
    EXPECT_NEAR(rows[0].GL, 92.85714, 1e-3);
    EXPECT_EQ(rows[1].OL, 8);
    EXPECT_NEAR(rows[1].HO, 2.48746, 1e-3);
    // The check leaves the other statistics alone.
    EXPECT_EQ(rows[1].CC, 0.0f);
    EXPECT_TRUE(rows[1].SGRad.isEmpty());
    EXPECT_FALSE(rows[1].error);

    // Reordered, other records are neighbours: A and C overlap 5 years, too few for the
    // t-test but enough for the Gleichläufigkeit.
    const std::vector<const TCrossdateSeries *> acb{snaps.raw[0], snaps.raw[2], snaps.raw[1]};
    const std::vector<TGridResult> other = CompareNeighbours(acb, plainStat());
    ASSERT_EQ(other.size(), 2u);
    EXPECT_EQ(other[0].OL, 5);
    // The BP of 0 here has no error flag, unlike a grid cell whose t-test fails.
    EXPECT_EQ(other[0].BP, 0.0f);
    EXPECT_GT(other[0].GL, 0.0f);
    EXPECT_FALSE(other[0].error);

    // Apart: overlap 0 and the zeros the kernels report.
    auto far = gridfixture::threeSeries();
    // Offset 1500 moves B far away from A, so the pair has no common year.
    far[1]->DData()->Offset = 1500;
    const Snapshots farSnaps(far);
    const std::vector<TGridResult> apart = CompareNeighbours(
        std::vector<const TCrossdateSeries *>{farSnaps.raw[0], farSnaps.raw[1]}, plainStat());
    ASSERT_EQ(apart.size(), 1u);
    EXPECT_EQ(apart[0].OL, 0);
    EXPECT_EQ(apart[0].BP, 0.0f);
    EXPECT_EQ(apart[0].HO, 0.0f);
    EXPECT_EQ(apart[0].GL, 0.0f);

    // With no records or just one there is no neighbour pair, so the result is empty.
    EXPECT_TRUE(CompareNeighbours({}, plainStat()).empty());
    EXPECT_TRUE(CompareNeighbours({snaps.raw[0]}, plainStat()).empty());
}

TEST(GridMatrix, RecordsWithoutRingsGiveEmptyCells)
{
    auto records = gridfixture::threeSeries();
    // E has no rings and One has a single ring, so no pair with either of them can be computed.
    records.push_back(gridfixture::makeSeries(QStringLiteral("E"), 1905, {}));
    records.push_back(gridfixture::makeSeries(QStringLiteral("One"), 1905, {120}));
    const Snapshots snaps(records);
    const TGridMatrix m = ComputeGridMatrix(snaps.raw, plainStat());
    for (int i = 0; i < 5; ++i) {
        // Starting k at 3 covers every pair in which E or One takes part; pairs among the first
        // three are not checked here.
        for (int k = std::max(i + 1, 3); k < 5; ++k) {
            EXPECT_TRUE(m.cell(i, k).error) << i << "-" << k;
            EXPECT_TRUE(GridCellText(m.cell(i, k), TGridThresholds()).isEmpty());
        }
    }
    const std::vector<TGridResult> rows =
        CompareNeighbours({snaps.raw[3], snaps.raw[4]}, plainStat());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].OL, 0);
}
