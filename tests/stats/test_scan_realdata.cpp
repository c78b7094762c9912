/*
 * Loads every ring-width file from the shared reference folder through the test reader, turns each
 * series into a record with recalculated statistics, and keeps the sites for the whole process.
 * Tests then check that enough data was read, that each series' statistics and their text are
 * finite, that every pair at its dated position gives finite, bounded results matching the record
 * functions with a mean Gleichlauf well above 50, and that a full scan finds the dated position
 * more often than not.
 */
#include "test_scan_rwl.h"
#include "testsupport.h"

#include "model/recalcstatistics.h"
#include "model/record.h"
#include "stats/crossdatescan.h"
#include "stats/crossdatestatistics.h"
#include "stats/statisticstext.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One file and the records read from it.
struct Site
{
    QString file;
    std::vector<std::unique_ptr<TRecord>> records;
};

// Files come in name order so runs are repeatable; each series' first year becomes the record's
// offset, and files with no readable series are dropped.
std::vector<Site> loadSites()
{
    std::vector<Site> sites;
    const QDir dir(testsupport::referenceDataDir() + "/tucson");
    for (const QString &name : dir.entryList({"*.rwl"}, QDir::Files, QDir::Name)) {
        Site site;
        site.file = name;
        for (const rwl::Series &s : rwl::read(dir.filePath(name))) {
            auto r = std::make_unique<TRecord>();
            r->Keycode = s.id;
            for (double v : s.values)
                r->DData()->appendRing(v);
            r->DData()->Offset = s.firstYear;
            RecalcStatistics(r.get(), TStatSettings());
            site.records.push_back(std::move(r));
        }
        if (!site.records.empty())
            sites.push_back(std::move(site));
    }
    return sites;
}

const std::vector<Site> &sites()
{
    // A function-local static: loaded on the first call and shared by every test after it.
    static const std::vector<Site> loaded = loadSites();
    return loaded;
}

bool finite(double v)
{
    return std::isfinite(v);
}

TEST(RealSites, ReaderFoundTheSharedFiles)
{
    // These floors tell apart a missing or misread data folder from the checks that follow.
    ASSERT_GE(sites().size(), 40u);
    size_t series = 0;
    for (const Site &s : sites())
        series += s.records.size();
    EXPECT_GT(series, 800u);
}

TEST(RealSites, SeriesStatisticsAreFinite)
{
    for (const Site &site : sites()) {
        for (const auto &r : site.records) {
            const TDendroData *v = r->DData();
            // Asserted, so the first non-finite value stops with its file and keycode.
            for (float f : {v->MeanValue, v->StdDev, v->Skew, v->Kurtosis, v->MinVal, v->MaxVal,
                            v->Med, v->AutoCorr, v->MeanSensitivity.MS1, v->MeanSensitivity.MS2})
                ASSERT_TRUE(std::isfinite(f))
                    << site.file.toStdString() << " " << r->Keycode.toStdString();
            QStringList lines;
            StatisticsToText(r.get(), 0, lines, true, true, TStatSettings());
            // The text form is checked too, case-insensitively, for a printed NaN.
            ASSERT_FALSE(lines.join(' ').contains("nan", Qt::CaseInsensitive));
        }
    }
}

// Every pair of every site at its dated position: nothing crashes, nothing non-finite
// comes out, and the site's series agree as dated series do. The transforms of each
// series are made once per site, as a scan makes them; the record functions (which make
// them per call) are run on the first pairs of every site.
TEST(RealSites, EveryPairAtItsDatedPosition)
{
    int pairsCompared = 0;
    double glSum = 0;
    int glCount = 0;
    int sitesJudged = 0;
    for (const Site &site : sites()) {
        SCOPED_TRACE(site.file.toStdString());
        double siteGl = 0;
        int siteCount = 0;
        // Each site runs once per t-test kind; snapshots are rebuilt for each because they are
        // made from the settings.
        for (bool classic : {true, false}) {
            TStatSettings settings;
            settings.TTestClassic = classic;
            std::vector<TCrossdateSeries> series;
            for (const auto &r : site.records)
                series.emplace_back(r.get(), settings);
            for (size_t i = 0; i < series.size(); ++i) {
                for (size_t j = i + 1; j < series.size(); ++j) {
                    const TCrossdateScan scan(series[i], series[j], settings);
                    // The sample sits at its own dated offset.
                    const int at = series[i].offset;
                    const TTestResult t = scan.tTests(at);
                    ASSERT_TRUE(finite(t.TTestBP) && finite(t.TTestHO));
                    // Only TBP has a lower bound here; THO is checked only against 100.
                    ASSERT_GE(t.TTestBP, 0);
                    ASSERT_LE(t.TTestBP, 100);
                    ASSERT_LE(t.TTestHO, 100);
                    const TGleichlaufResult g = scan.gleichlauf(at);
                    ASSERT_TRUE(finite(g.Gleichlauf) && finite(g.GlWeiser));
                    for (int mode : {0, 1, 2}) {
                        const TCorResult c = scan.correlation(at, mode);
                        ASSERT_TRUE(finite(c.CCPearson) && finite(c.CCSpearman) &&
                                    finite(c.CCPearsonSig) && finite(c.CCSpearmanSig));
                    }
                    ASSERT_TRUE(finite(CalcDatingIndex(t, g, settings)));
                    // With j above i, this limits the slower per-call record functions to pairs
                    // among each site's first six series.
                    if (j < 6) {
                        const TRecord *s = site.records[i].get();
                        const TRecord *r = site.records[j].get();
                        TTestResult rt;
                        CalcTTests(s, r, rt, settings);
                        EXPECT_EQ(rt.TTestBP, t.TTestBP);
                        EXPECT_EQ(rt.TTestHO, t.TTestHO);
                        TGleichlaufResult rg;
                        CalcGleichlauf(s, r, rg, settings);
                        EXPECT_EQ(rg.Gleichlauf, g.Gleichlauf);
                        TCorResult rc;
                        CalcCorrelation(s, r, settings.CCLogTrans, rc);
                        EXPECT_EQ(rc.CCPearson, scan.correlation(at, 0).CCPearson);
                    }
                    // Only the classic pass counts, so each pair adds its Gleichlauf once, and
                    // only with at least 50 shared years.
                    if (classic && !g.Error && g.Overlap >= 50) {
                        siteGl += g.Gleichlauf;
                        ++siteCount;
                    }
                    ++pairsCompared;
                }
            }
        }
        // Sites with fewer than three such pairs are not judged; a mean above 55 per site and
        // above 60 overall lies well beyond the 50 of unrelated series.
        if (siteCount >= 3) {
            const double mean = siteGl / siteCount;
            EXPECT_GT(mean, 55) << siteCount << " pairs";
            glSum += siteGl;
            glCount += siteCount;
            ++sitesJudged;
        }
    }
    // Counts both passes, so each pair is counted twice.
    EXPECT_GT(pairsCompared, 10000);
    EXPECT_GT(sitesJudged, 30);
    ASSERT_GT(glCount, 0);
    EXPECT_GT(glSum / glCount, 60);
    std::cout << pairsCompared << " pairs; mean GL over " << glCount << " pairs of " << sitesJudged
              << " sites: " << glSum / glCount << "\n";
}

// Scanning a series along another of the same site, its dated position is the best by
// both t-values far more often than chance would have it.
TEST(RealSites, ScanFindsTheDatedPosition)
{
    const TStatSettings settings;
    int scanned = 0;
    int foundBP = 0;
    int foundHO = 0;
    for (const Site &site : sites()) {
        // At most eight series per site, taken in both orders as sample and reference.
        const size_t n = std::min<size_t>(site.records.size(), 8);
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = 0; j < n; ++j) {
                if (i == j)
                    continue;
                const TCrossdateSeries s(site.records[i].get(), settings);
                const TCrossdateSeries r(site.records[j].get(), settings);
                if (s.length() < 80 || r.length() < 80)
                    continue;
                const TCrossdateScan scan(s, r, settings);
                // Only pairs whose dated overlap is long enough to decide.
                if (scan.overlap(s.offset).Length < 80)
                    continue;
                double bestBP = -1, bestHO = -1;
                int atBP = 0, atHO = 0;
                // From the position where the sample ends just before the reference to the one
                // where it starts just after; a 100-ring sample against a reference at 1500 of 200
                // rings scans 1400 to 1700.
                for (int at = r.offset - s.length(); at <= r.offset + r.length(); ++at) {
                    const TTestResult t = scan.tTests(at);
                    ASSERT_TRUE(finite(t.TTestBP) && finite(t.TTestHO));
                    // Positions sharing fewer than 50 years cannot become the best.
                    if (t.Overlap < 50)
                        continue;
                    // Strict comparison keeps the earliest position on ties.
                    if (t.TTestBP > bestBP) {
                        bestBP = t.TTestBP;
                        atBP = at;
                    }
                    if (t.TTestHO > bestHO) {
                        bestHO = t.TTestHO;
                        atHO = at;
                    }
                }
                ++scanned;
                // A true comparison adds one.
                foundBP += atBP == s.offset;
                foundHO += atHO == s.offset;
            }
        }
    }
    ASSERT_GT(scanned, 200);
    EXPECT_GT(foundBP, scanned / 2) << foundBP << " of " << scanned;
    EXPECT_GT(foundHO, scanned / 2) << foundHO << " of " << scanned;
    std::cout << "dated position best by TBP " << foundBP << ", by THO " << foundHO << " of "
              << scanned << " scans\n";
}

} // namespace
