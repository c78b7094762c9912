// The readers against the public reference files: every Tucson and Heidelberg file of
// the shared data folder must give the series count, years and units its README states,
// and files that hold the same data in other forms must give the same values.
#include "formattestutil.h"
#include "testsupport.h"

#include "exchange/tucsonchronology.h"
#include "model/record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

using formattest::firstYear;
using formattest::lastYear;

namespace {

// How the count of records with Precision set is checked. Hundredths means no record has it,
// Thousandths means every record has it, and Mixed means some but not all.
enum class Unit { Hundredths, Thousandths, Mixed };

// What one reference file must give: its number of records, the earliest first year and the latest
// last year over all of them, and its unit.
struct Expected
{
    int series;
    int first;
    int last;
    Unit unit;
};

// Years as the files store them (a year 0 exists), so they are compared with the
// year-zero calendar.
const std::map<QString, Expected> &expectations()
{
    using U = Unit;
    // Keys are paths relative to the reference data folder, in the "folder/name" form that
    // referenceFiles builds. Every file found there must have a row, or the first test fails on
    // it.
    static const std::map<QString, Expected> table{
        {"tucson/dfio-AKK00010.rwl", {1, 1386, 1465, U::Hundredths}},
        {"tucson/dfio-OneSeries.rwl", {1, 1754, 1891, U::Hundredths}},
        {"tucson/dfio-ThreeSeries.rwl", {3, 1739, 1978, U::Hundredths}},
        {"tucson/dfio-ThreeSeriesb.rwl", {3, 1739, 1978, U::Thousandths}},
        {"tucson/dfio-Tucson7.rwl", {21, 1670, 1978, U::Hundredths}},
        {"tucson/dfio-alge001.rwl", {33, 1697, 2005, U::Hundredths}},
        {"tucson/dfio-keny002.rwl", {13, 1935, 1994, U::Hundredths}},
        {"tucson/dfio-hundreds.rwl", {3, 1739, 1978, U::Hundredths}},
        {"tucson/dfio-microns.rwl", {3, 1739, 1978, U::Thousandths}},
        {"tucson/dfio-tenths.rwl", {3, 1739, 1978, U::Thousandths}},
        {"tucson/dfio-morc018.rwl", {100, 977, 2001, U::Hundredths}},
        {"tucson/dfio-Tucson1.crn", {1, 1370, 1988, U::Hundredths}},
        {"tucson/dfio-Tucson2.crn", {1, 1814, 1995, U::Hundredths}},
        {"tucson/dfio-Tucson3.crn", {1, 1454, 1769, U::Hundredths}},
        {"tucson/dplr-cana157.crn", {1, 1530, 1992, U::Hundredths}},
        {"tucson/dplpy-ca533.rwl", {34, 626, 1983, U::Hundredths}},
        {"tucson/dplpy-co021.rwl", {35, 1176, 1963, U::Hundredths}},
        {"tucson/dplpy-wa082.rwl", {23, 1698, 1983, U::Hundredths}},
        {"tucson/dplpy-nm580.rwl", {119, -136, 2004, U::Thousandths}},
        {"tucson/dplpy-nm580e.rwl", {119, -136, 2004, U::Thousandths}},
        {"tucson/dplpy-tx042.rwl", {95, 1473, 1992, U::Thousandths}},
        {"tucson/dplpy-min.rwl", {2, 1, 4, U::Mixed}},
        {"tucson/dplpy-viet001.rwl", {82, 1030, 2008, U::Thousandths}},
        {"tucson/dplr-ca533.rwl", {34, 626, 1983, U::Hundredths}},
        {"tucson/dplr-ca533.p001.rwl", {34, 626, 1983, U::Thousandths}},
        {"tucson/dplr-co021.rwl", {35, 1176, 1963, U::Hundredths}},
        {"tucson/dplr-gp.rwl", {58, 1570, 1990, U::Hundredths}},
        {"tucson/dplr-zof.rwl", {61, 1857, 2012, U::Hundredths}},
        {"tucson/dplr-wa082.rwl", {23, 1698, 1983, U::Hundredths}},
        {"tucson/dplr-nm046.rwl", {8, 1681, 1969, U::Hundredths}},
        {"tucson/itrdb-cana348.rwl", {11, 1752, 2004, U::Thousandths}},
        {"tucson/itrdb-nj001.rwl", {41, 1620, 1982, U::Hundredths}},
        {"tucson/itrdb-arge021.rwl", {29, 1418, 1975, U::Hundredths}},
        {"tucson/itrdb-ut566.rwl", {18, 1912, 1998, U::Thousandths}},
        {"tucson/itrdb-egy002.rwl", {7, -2220, -2070, U::Hundredths}},
        {"tucson/itrdb-turk044.rwl", {43, -1954, -1785, U::Hundredths}},
        {"tucson/itrdb-eth003.rwl", {13, 1947, 2006, U::Hundredths}},
        {"tucson/itrdb-indi010.rwl", {27, 1711, 1988, U::Hundredths}},
        {"tucson/itrdb-germ065.rwl", {2, 1342, 1387, U::Thousandths}},
        {"tucson/itrdb-nv500.rwl", {16, 1, 1967, U::Hundredths}},
        {"tucson/itrdb-swit312.rwl", {421, 1944, 2003, U::Hundredths}},
        {"tucson/itrdb-in024.rwl", {17, 1907, 2015, U::Mixed}},
        {"tucson/itrdb-fran034l.rwl", {7, 1891, 1975, U::Hundredths}},
        {"tucson/itrdb-rus392.rwl", {10, 1544, 1669, U::Hundredths}},
        {"tucson/itrdb-czec1.rwl", {10, 1849, 1965, U::Hundredths}},
        {"tucson/itrdb-ct001.rwl", {32, 1659, 1985, U::Hundredths}},
        {"tucson/itrdb-gree003.rwl", {18, 1812, 1981, U::Hundredths}},
        {"tucson/itrdb-wa045.rwl", {20, 1700, 1966, U::Hundredths}},
        {"tucson/itrdb-norw014.rwl", {20, 1605, 1981, U::Thousandths}},
        {"tucson/itrdb-nm046.rwl", {8, 1681, 1969, U::Hundredths}},
        {"heidelberg/dfio-SET01.FH", {16, -177, -20, U::Hundredths}},
        {"heidelberg/dfio-SET01CHR.FH", {1, -177, -20, U::Hundredths}},
        {"heidelberg/dfio-SET02.FH", {24, -156, 143, U::Hundredths}},
        {"heidelberg/dfio-SET02CHR.FH", {1, -156, 143, U::Hundredths}},
        {"heidelberg/dfio-SET123CH.FH", {1, -177, 485, U::Hundredths}},
        {"heidelberg/dfio-SYNTH.FH", {21, 911, 1200, U::Hundredths}},
        {"heidelberg/dfio-UAKK0530.fh", {1, 987, 1091, U::Hundredths}},
        {"heidelberg/dfio-UAKK0540.fh", {1, 999, 1076, U::Hundredths}},
        {"heidelberg/dfio-UAKK0550.fh", {1, 999, 1078, U::Hundredths}},
        {"heidelberg/dfio-test.fh", {1, 987, 1091, U::Hundredths}},
        {"heidelberg/dfio-coordinates.fh", {1, 987, 1091, U::Hundredths}},
        {"heidelberg/dfio-commented.fh", {7, 1854, 2098, U::Hundredths}},
        {"heidelberg/dfio-commenteddouble.fh", {1, 2095, 2098, U::Hundredths}},
        {"heidelberg/dfio-minimal.fh", {1, 10, 19, U::Hundredths}},
        {"heidelberg/dfio-minimal-dated.fh", {1, 10, 19, U::Hundredths}},
        {"heidelberg/dfio-quadchron.fh", {1, -577, 34, U::Hundredths}},
        {"heidelberg/dfio-singlecol.fh", {1, -81, -66, U::Hundredths}},
        {"heidelberg/fellingdater-DOEL1.fh", {10, 1150, 1324, U::Hundredths}},
    };
    // The table is built on the first call and shared by every later call.
    return table;
}

// Lists only the tucson and heidelberg folders, each sorted by name, as "folder/name" keys that
// match the expectation table.
QStringList referenceFiles()
{
    QStringList files;
    // The base folder comes from testsupport, so the tests follow wherever that places the shared
    // data.
    const QDir root(testsupport::referenceDataDir());
    for (const QString &folder : {QStringLiteral("tucson"), QStringLiteral("heidelberg")}) {
        for (const QString &name : QDir(root.filePath(folder)).entryList(QDir::Files, QDir::Name))
            files.append(folder + QLatin1Char('/') + name);
    }
    return files;
}

// Reads a reference file with default settings except the year-zero calendar. That calendar is on
// by default to match the table's years. A reading error fails the current test but still returns
// whatever records were read.
TRecordList read(const QString &relative, bool useYearZero = true)
{
    // Only UseYearZero is set; every other exchange setting keeps its default.
    TExchangeSettings settings;
    settings.UseYearZero = useYearZero;
    TFormatError error;
    // The folder is joined again here, so callers pass the same relative path as the table keys.
    TRecordList records = formattest::readFile(
        QDir(testsupport::referenceDataDir()).filePath(relative), settings, &error);
    EXPECT_FALSE(error.isError()) << error.text().toStdString();
    return records;
}

// Returns the first record whose Keycode equals the given text exactly, without trimming, or
// nullptr. Callers assert on nullptr before using the result.
const TRecord *byKeycode(const TRecordList &records, const QString &keycode)
{
    for (const auto &r : records) {
        if (r->Keycode == keycode)
            return r.get();
    }
    return nullptr;
}

// The ring values of the record's data, as a plain vector that EXPECT_EQ can compare and print.
std::vector<double> values(const TRecord &r)
{
    return r.DData()->Data.values();
}

} // namespace

TEST(ReferenceFiles, EveryFileGivesItsSeriesYearsAndUnits)
{
    const QStringList files = referenceFiles();
    // At least sixty files must be found, so that a missing or empty data folder cannot pass the
    // loop below by running it zero times.
    ASSERT_GE(files.size(), 60);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const auto it = expectations().find(file);
        // A file added to the folder fails here until it gets a row in the expectation table.
        ASSERT_NE(it, expectations().end()) << "no expectation for this file";
        const Expected &e = it->second;
        const TRecordList records = read(file);
        // The record count is asserted before the spans are summed, so a wrong count stops checks
        // that would only repeat the failure.
        ASSERT_EQ(int(records.size()), e.series);
        if (file.startsWith("tucson/")) {
            // For Tucson files, IsTucsonChronology must be true exactly for the .crn files and
            // false for every .rwl.
            EXPECT_EQ(IsTucsonChronology(QDir(testsupport::referenceDataDir()).filePath(file)),
                      file.endsWith(".crn"));
        }
        // The span starts empty so that min and max over the records give the file's outer years.
        // For dplpy-min, two series give 1 and 4.
        int first = INT_MAX;
        int last = INT_MIN;
        int thousandths = 0;
        for (const auto &r : records) {
            EXPECT_TRUE(r->DData()->listsConsistent());
            EXPECT_GT(r->DData()->length(), 0);
            // Years are taken in the year-zero calendar, matching how the table's years are
            // stored.
            first = std::min(first, firstYear(*r, true));
            last = std::max(last, lastYear(*r, true));
            // A record counts as thousandths when its Precision is nonzero.
            thousandths += r->Precision ? 1 : 0;
            // No ring value may be negative, so negative markers in the files must not survive as
            // values.
            for (double v : values(*r))
                EXPECT_GE(v, 0);
        }
        EXPECT_EQ(first, e.first);
        EXPECT_EQ(last, e.last);
        // With e.series records, Thousandths requires the count to equal e.series, and Mixed
        // requires it to lie strictly between 0 and e.series.
        switch (e.unit) {
        case Unit::Hundredths:
            EXPECT_EQ(thousandths, 0);
            break;
        case Unit::Thousandths:
            EXPECT_EQ(thousandths, e.series);
            break;
        case Unit::Mixed:
            EXPECT_GT(thousandths, 0);
            EXPECT_LT(thousandths, e.series);
            break;
        }
    }
}

// The same series in other files, other units or another writer's layout.
TEST(ReferenceFiles, CopiesOfTheSameDataGiveTheSameValues)
{
    // Each pair is compared record by record in file order. The catras files are read only here,
    // not in the first test, which lists just two folders.
    const std::vector<std::pair<QString, QString>> pairs{
        {"tucson/dfio-hundreds.rwl", "tucson/dfio-ThreeSeries.rwl"},
        {"tucson/dfio-hundreds.rwl", "tucson/dfio-microns.rwl"},
        {"tucson/dfio-microns.rwl", "tucson/dfio-tenths.rwl"},
        {"tucson/dfio-ThreeSeries.rwl", "tucson/dfio-ThreeSeriesb.rwl"},
        {"tucson/dplpy-ca533.rwl", "tucson/dplr-ca533.rwl"},
        {"tucson/dplr-ca533.rwl", "tucson/dplr-ca533.p001.rwl"},
        {"tucson/dplpy-co021.rwl", "tucson/dplr-co021.rwl"},
        {"tucson/dplpy-wa082.rwl", "tucson/dplr-wa082.rwl"},
        {"tucson/itrdb-nm046.rwl", "tucson/dplr-nm046.rwl"},
        {"heidelberg/dfio-UAKK0530.fh", "heidelberg/dfio-test.fh"},
        {"heidelberg/dfio-UAKK0530.fh", "heidelberg/dfio-coordinates.fh"},
        {"catras/dfio-AKK00010.CAT", "tucson/dfio-AKK00010.rwl"},
        {"catras/dfio-UAKK0530.CAT", "heidelberg/dfio-UAKK0530.fh"},
        {"catras/dfio-UAKK0550.CAT", "heidelberg/dfio-UAKK0550.fh"},
    };
    for (const auto &[a, b] : pairs) {
        SCOPED_TRACE((a + " / " + b).toStdString());
        const TRecordList ra = read(a);
        const TRecordList rb = read(b);
        // The sizes are asserted first so that indexing rb with each index of ra stays in range.
        ASSERT_EQ(ra.size(), rb.size());
        for (size_t i = 0; i < ra.size(); ++i) {
            // Key codes are trimmed because different layouts may pad them differently. The offset
            // and the values must match exactly.
            EXPECT_EQ(ra[i]->Keycode.trimmed(), rb[i]->Keycode.trimmed());
            EXPECT_EQ(ra[i]->DData()->Offset, rb[i]->DData()->Offset);
            EXPECT_EQ(values(*ra[i]), values(*rb[i]));
        }
    }
}

// Values at places where the files are awkward: fillers, touching values, shifted
// columns, tabs, leading zeros, per-series units.
TEST(ReferenceFiles, AwkwardPlacesReadRight)
{
    // One checked ring: its file and series, its year in the year-zero calendar read() uses, the
    // expected value, and the expected ring info ("" for none).
    struct Spot
    {
        QString file;
        QString keycode;
        int year;
        double value;
        QString info;
    };
    const std::vector<Spot> spots{
        // 999 inside a series fills missing years; the series goes on after them.
        {"tucson/itrdb-czec1.rwl", "895031", 1913, 176, ""},
        {"tucson/itrdb-czec1.rwl", "895031", 1914, 0, "Missing ring"},
        {"tucson/itrdb-czec1.rwl", "895031", 1923, 0, "Missing ring"},
        {"tucson/itrdb-czec1.rwl", "895031", 1924, 219, ""},
        {"tucson/itrdb-czec1.rwl", "895031", 1965, 105, ""},
        // -999 marks missing rings.
        {"tucson/dfio-Tucson7.rwl", "538161", 1880, 0, "Missing ring"},
        {"tucson/dfio-Tucson7.rwl", "538161", 1881, 15, ""},
        // Values wider than their six columns touch their neighbour.
        {"tucson/itrdb-eth003.rwl", "E20C", 1968, 35100, ""},
        {"tucson/itrdb-eth003.rwl", "E20C", 1969, 117400, ""},
        // A decade line shifted one column to the right.
        {"tucson/itrdb-indi010.rwl", "kancd11a", 1960, 140, ""},
        {"tucson/itrdb-indi010.rwl", "kancd11a", 1961, 143, ""},
        {"tucson/itrdb-indi010.rwl", "kancd11a", 1969, 295, ""},
        // Tabs after the values, thousandths.
        {"tucson/itrdb-ut566.rwl", "DAY-02E", 1928, 210, ""},
        {"tucson/itrdb-ut566.rwl", "DAY-02E", 1929, 265.1, ""},
        {"tucson/itrdb-ut566.rwl", "DAY-02E", 1930, 266.6, ""},
        // Leading zeros in years and values.
        {"tucson/itrdb-nv500.rwl", "027011", 360, 17, ""},
        {"tucson/itrdb-nv500.rwl", "027011", 370, 8, ""},
        // One series in hundredths, the next in thousandths.
        {"tucson/dplpy-min.rwl", "SeriesA", 4, 70, ""},
        {"tucson/dplpy-min.rwl", "SeriesB", 4, 80, ""},
        // Chronology index values and leading no-data pairs.
        {"tucson/dfio-Tucson2.crn", "REAMSS", 1814, 105.5, ""},
        {"tucson/dfio-Tucson2.crn", "REAMSS", 1820, 116.4, ""},
        // A series written twice in the same file joins across its gap.
        {"tucson/itrdb-cana348.rwl", "sr02b", 1766, 70, ""},
        {"tucson/itrdb-cana348.rwl", "sr02b", 1801, 0, "Missing ring"},
        {"tucson/itrdb-cana348.rwl", "sr02b", 1825, 82.6, ""},
        // Heidelberg ring comments.
        {"heidelberg/dfio-commented.fh", "Scheibe_fr1_1", 1854, 34, "abc;comment"},
        {"heidelberg/dfio-commenteddouble.fh", "Scheibe_fr1_1", 2096, 313, "ABGF;Bad Ring"},
        {"heidelberg/dfio-commenteddouble.fh", "Scheibe_fr1_1", 2098, 207, "Only Comment"},
        {"heidelberg/fellingdater-DOEL1.fh", "K1_091", 1158, 250, ""},
        {"heidelberg/dfio-singlecol.fh", "271017", -81, 125, ""},
        {"heidelberg/dfio-singlecol.fh", "271017", -66, 174, ""},
    };
    for (const Spot &s : spots) {
        SCOPED_TRACE((s.file + " " + s.keycode + " " + QString::number(s.year)).toStdString());
        // Each spot reads its file again, so spots stay independent of one another.
        const TRecordList records = read(s.file);
        const TRecord *r = byKeycode(records, s.keycode);
        ASSERT_NE(r, nullptr);
        // The year becomes an index into the series. For example, with Offset 1900 the year 1913
        // gives index 13. The two assertions below keep the index inside both Data and Info before
        // either is read.
        const int index = s.year - r->DData()->Offset;
        ASSERT_GE(index, 0);
        ASSERT_LT(index, r->DData()->length());
        EXPECT_DOUBLE_EQ(r->DData()->Data[index], s.value);
        // Info.at is used because the asserts above have already bounded the index. An empty
        // string means the ring carries no info.
        EXPECT_EQ(r->DData()->Info.at(index), s.info);
    }
}

// The chronologies of the reference files written again in two other layouts: each line
// short of its last field (the falling count, which no reading uses), and each group
// spread over two lines, the value on one and its counts on the next. Both give the rings
// of the file as it is.
TEST(ReferenceFiles, HeidelbergChronologiesInOtherLayouts)
{
    // The file with every data line replaced by the lines `relayout` makes of its fields.
    const auto relaid = [](const QString &file, int group, const auto &relayout) {
        // Reads the file as Latin-1. Lines are copied unchanged up to and including the first one
        // starting with "DATA:" (any case), and blank lines are copied anywhere. Each later line
        // is split on spaces and replaced by what relayout returns. The result is written with
        // CRLF to a temp file that carries the original's name.
        QFile in(QDir(testsupport::referenceDataDir()).filePath(file));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QStringList out;
        bool data = false;
        for (QString line : QString::fromLatin1(in.readAll()).split(QLatin1Char('\n'))) {
            line.remove(QLatin1Char('\r'));
            const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!data || fields.isEmpty()) {
                // Once set, data stays set, so every line after the DATA: line goes through
                // relayout.
                data = data || line.startsWith(QLatin1String("DATA:"), Qt::CaseInsensitive);
                out.append(line);
                continue;
            }
            // A data line whose field count is not a multiple of group would be cut across groups
            // by spread, so that fails here first.
            EXPECT_EQ(fields.size() % group, 0) << line.toStdString();
            out += relayout(fields);
        }
        return formattest::writeTemp(QFileInfo(file).fileName(), out.join("\r\n").toLatin1());
    };
    // Drops the last field of the line and joins the rest back into one line.
    const auto shortOfTheLastField = [](QStringList fields) {
        fields.removeLast();
        return QStringList{fields.join(QLatin1Char(' '))};
    };
    // Puts the first field of each group on its own line and the remaining group - 1 fields on the
    // next. For group 4, "a b c d e f g h" becomes "a", "b c d", "e", "f g h".
    const auto spread = [](int group) {
        return [group](const QStringList &fields) {
            QStringList lines;
            for (int at = 0; at < fields.size(); at += group) {
                lines.append(fields[at]);
                lines.append(fields.mid(at + 1, group - 1).join(QLatin1Char(' ')));
            }
            return lines;
        };
    };
    struct Case
    {
        QString file;
        int group;
    };
    // Group is the number of fields that belong together on a data line. Only the four-field files
    // also get the variant that drops the last field.
    const std::vector<Case> cases{
        {"heidelberg/dfio-SET01CHR.FH", 4},
        {"heidelberg/dfio-SET123CH.FH", 4},
        {"heidelberg/dfio-quadchron.fh", 4},
        {"heidelberg/dfio-UAKK0530.fh", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const TRecordList original = read(c.file);
        // Each file holds one series, so original[0] is the whole comparison.
        ASSERT_EQ(original.size(), 1u);
        const TDendroData *o = original[0]->DData();
        // More than fifty rings, so the comparison spans several data lines and is not trivially
        // short.
        ASSERT_GT(o->length(), 50);
        std::vector<QString> variants{relaid(c.file, c.group, spread(c.group))};
        if (c.group == 4)
            variants.push_back(relaid(c.file, c.group, shortOfTheLastField));
        for (const QString &path : variants) {
            TExchangeSettings settings;
            settings.UseYearZero = true;
            TFormatError error;
            // Each variant is read with year zero on, like read(), so Offset is comparable with
            // the original.
            const TRecordList back = formattest::readFile(path, settings, &error);
            EXPECT_FALSE(error.isError()) << error.text().toStdString();
            ASSERT_EQ(back.size(), 1u);
            const TDendroData *d = back[0]->DData();
            // Values, member counts, ascending counts and offset must all be as the original file
            // gives them.
            EXPECT_EQ(d->Data.values(), o->Data.values());
            EXPECT_EQ(d->Members.values(), o->Members.values());
            EXPECT_EQ(d->Ascending.values(), o->Ascending.values());
            EXPECT_EQ(d->Offset, o->Offset);
        }
    }
}

TEST(ReferenceFiles, HeidelbergHeadsAndChronologies)
{
    const TRecordList doel = read("heidelberg/fellingdater-DOEL1.fh");
    const TRecord *k1 = byKeycode(doel, "K1_091");
    ASSERT_NE(k1, nullptr);
    // The location and species from the file's head fill the record's own fields.
    EXPECT_EQ(k1->Location, "Doel_Deurganckdok");
    EXPECT_EQ(k1->Species, "QUSP");
    EXPECT_EQ(k1->DData()->SapWood, 15);
    EXPECT_FALSE(k1->DData()->Pith);
    EXPECT_TRUE(k1->DData()->Dated);
    EXPECT_TRUE(k1->Header.contains("Country=Belgium"));
    // Recognised keys do not repeat in the header.
    EXPECT_FALSE(k1->Header.filter("KeyCode=").size() > 0);
    EXPECT_FALSE(k1->Header.contains("Dated=Dated"));
    // Counts the records marked as chronologies; DOEL1 must hold three.
    int quadro = 0;
    for (const auto &r : doel)
        quadro += r->IsChrono ? 1 : 0;
    EXPECT_EQ(quadro, 3);

    const TRecordList quad = read("heidelberg/dfio-quadchron.fh");
    ASSERT_EQ(quad.size(), 1u);
    EXPECT_TRUE(quad[0]->IsChrono);
    // 612 rings, from -577 to 34 in the year-zero calendar: 34 - (-577) + 1 = 612, matching the
    // table's span.
    EXPECT_EQ(quad[0]->DData()->length(), 612);
    // The first ring's ascending count equals its member count.
    EXPECT_EQ(quad[0]->DData()->Ascending[0], quad[0]->DData()->Members[0]);

    const TRecordList commented = read("heidelberg/dfio-commenteddouble.fh");
    ASSERT_EQ(commented.size(), 1u);
    const TDendroData *d = commented[0]->DData();
    // Four rings, 2095 to 2098 as in the table, with member counts 2, 2, 2 and 3.
    EXPECT_EQ(d->Members.values(), (std::vector<int32_t>{2, 2, 2, 3}));
}

// A real file with the first line of each series glued to the end mark of the series
// before it, as some files of the data bank hold them: every series keeps its first year.
TEST(ReferenceFiles, TucsonLinesGluedToTheEndMarkBeforeThem)
{
    const QString file = QStringLiteral("tucson/dfio-ThreeSeries.rwl");
    QFile in(QDir(testsupport::referenceDataDir()).filePath(file));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray glued = in.readAll();
    // Exactly two end marks are followed by a bare LF. Removing that LF puts the next series'
    // first line on the same line as the mark.
    ASSERT_EQ(glued.count("   999\n"), 2);
    glued.replace("   999\n", "   999");
    const TRecordList original = read(file);
    // The glued copy is read with default settings and compared with the file as read() gives it.
    const TRecordList back =
        formattest::readFile(formattest::writeTemp("glued.rwl", glued), TExchangeSettings());
    ASSERT_EQ(original.size(), 3u);
    ASSERT_EQ(back.size(), original.size());
    for (size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(original[i]->Keycode.toStdString());
        // Key code, offset and values must survive the gluing, so no series loses or shifts its
        // first line.
        EXPECT_EQ(back[i]->Keycode, original[i]->Keycode);
        EXPECT_EQ(back[i]->DData()->Offset, original[i]->DData()->Offset);
        EXPECT_EQ(back[i]->DData()->Data.values(), original[i]->DData()->Data.values());
    }
}
