// WinDendro text exports: the public sample and files made for each case.
#include "formattestutil.h"
#include "testsupport.h"

#include "exchange/windendroreader.h"
#include "model/record.h"
#include "model/recordtools.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The public sample read by the first test; the test appends a character to this path to name a
// file that is not there.
QString windendroSample()
{
    return QDir(testsupport::referenceDataDir()).filePath("windendro/dfio-IRA1-5(Kelcey).TXT");
}

// A series line: the named fields at the columns of `names`, the values from `dataColumn`
// (0-based) on.
QByteArray seriesLine(const QStringList &names, const std::map<QString, QString> &fields,
                      int dataColumn, const QStringList &values)
{
    // Starts with max(names.size(), dataColumn) empty fields, so the values begin at index
    // dataColumn only while dataColumn is at least names.size(); every case below passes 7 or more
    // against five names. With dataColumn 12 the values fill fields 12 on, which is column 13
    // counted from 1, as the first line "WinDendro 3 R 13" states.
    QStringList out(std::max<qsizetype>(names.size(), dataColumn));
    for (const auto &[name, value] : fields)
        out[names.indexOf(name)] = value;
    out += values;
    // Tab-separated and ended by CR LF, as in the sample.
    return out.join('\t').toUtf8() + "\r\n";
}

// Reads in-memory text under the name "case.txt", which is the name the error messages below
// report; error and numbers may be left null.
TRecordList readWinDendro(const QByteArray &text, TFormatError *error = nullptr,
                          std::vector<int> *numbers = nullptr)
{
    TRecordList records;
    ReadWinDendroData(text, "case.txt", records, numbers, {}, error);
    return records;
}

} // namespace

TEST(WinDendro, TheSampleGivesItsSixSeries)
{
    TFormatError error;
    TRecordList records;
    std::vector<int> numbers;
    // The return value is the count of series read, and numbers gets the index of each one in the
    // file.
    ASSERT_EQ(ReadWinDendroFile(windendroSample(), records, &numbers, {}, &error), 6);
    EXPECT_FALSE(error.isError()) << error.text().toStdString();
    struct Expected
    {
        const char *keycode;
        int rings;
        std::vector<double> firstValues;
        double lastValue;
    };
    const std::vector<Expected> table{
        {"3", 67, {39.5, 23.4, 42}, 136.4},   {"5", 58, {80.2, 66.9, 82.3}, 76.9},
        {"1", 56, {46.5, 22.4, 17.9}, 136.5}, {"2b", 52, {19.8, 24.9, 53.1}, 61.3},
        {"32", 52, {27.1, 15.7, 10}, 78.1},   {"4", 44, {44.3, 71.3, 30.6}, 75.2},
    };
    ASSERT_EQ(records.size(), table.size());
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].keycode);
        const TRecord &r = *records[i];
        const TDendroData *d = r.DData();
        EXPECT_EQ(r.Keycode, table[i].keycode);
        EXPECT_EQ(r.Location, "IRA");
        EXPECT_EQ(GetHeaderValue(r.Header, "ImageFile"), "IRA1-5(Kelcey).tif");
        ASSERT_EQ(d->length(), table[i].rings);
        // The last ring lies in the year the line names, 1997.
        EXPECT_EQ(formattest::lastYear(r, false), 1997);
        // With 67 rings ending in 1997, the first ring lies in 1931.
        EXPECT_EQ(formattest::firstYear(r, false), 1997 - table[i].rings + 1);
        for (size_t k = 0; k < table[i].firstValues.size(); ++k)
            EXPECT_DOUBLE_EQ(d->Data[int(k)], table[i].firstValues[k]);
        EXPECT_DOUBLE_EQ(d->Data[d->length() - 1], table[i].lastValue);
        EXPECT_TRUE(d->listsConsistent());
        // Every record read gets a GUID.
        EXPECT_FALSE(r.GUID.isEmpty());
    }

    TRecord one;
    // Reads only the series at index 3 into one and returns 0 on success.
    EXPECT_EQ(ReadWinDendroSeries(&one, windendroSample(), 3), 0);
    EXPECT_EQ(one.Keycode, "2b");
    // The blank line at the end holds no series, nor does anything after it.
    EXPECT_EQ(ReadWinDendroSeries(&one, windendroSample(), 6), 1);
    EXPECT_EQ(ReadWinDendroSeries(&one, windendroSample(), 7), 1);
    // The failed read leaves one with no ring values, not with the series read before it.
    EXPECT_EQ(one.DData()->length(), 0);
    // A path that does not exist also gives 1.
    EXPECT_EQ(ReadWinDendroSeries(&one, windendroSample() + "x", 0), 1);
}

TEST(WinDendro, TheFirstLineSaysWhereTheValuesStartAndInWhichOrder)
{
    const QStringList names{"treename", "SITE IDENTIFICATION", "RingCount", "YearLastRing",
                            "ImageName"};
    struct Case
    {
        const char *name;
        QByteArray firstLine;
        int dataColumn;
        std::vector<double> values;
    };
    // The fourth field is the column where values start, counted from 1, so 36 gives index 35;
    // version 3 without it starts at column 13. The fifth field, P or B, says whether the values
    // run from pith or from bark.
    const std::vector<Case> cases{
        {"version 4, column 36", "WINDENDRO\t4\tR\t36\tP\tI\tN\tRING", 35, {123.4, 50, 0}},
        {"version 3, column 13", "WinDendro\t3\tR\t13\tP\tI\tN\tRING", 12, {123.4, 50, 0}},
        {"version 3 without a column", "WINDENDRO\t3", 12, {123.4, 50, 0}},
        {"stated column", "WINDENDRO\t4\tR\t8\tP\tI\tN\tRING", 7, {123.4, 50, 0}},
        {"bark to pith", "WINDENDRO\t4\tR\t36\tB\tI\tN\tRING", 35, {0, 50, 123.4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // RingCount 3 takes three of the four values: 1.234 and 0.5 read as 123.4 and 50, "x"
        // reads as 0, and 9.9 is left out. "B" reverses these three.
        const QByteArray text = c.firstLine + "\r\n" + names.join('\t').toUtf8() + "\r\n" +
                                seriesLine(names,
                                           {{"treename", "T1"},
                                            {"SITE IDENTIFICATION", "Here"},
                                            {"RingCount", "3"},
                                            {"YearLastRing", "2001"}},
                                           c.dataColumn, {"1.234", "0.5", "x", "9.9"});
        TFormatError error;
        const TRecordList records = readWinDendro(text, &error);
        ASSERT_EQ(records.size(), 1u) << error.text().toStdString();
        EXPECT_FALSE(error.isError());
        const TRecord &r = *records[0];
        EXPECT_EQ(r.Keycode, "T1");
        EXPECT_EQ(r.Location, "Here");
        EXPECT_TRUE(GetHeaderValue(r.Header, "ImageFile").isEmpty());
        EXPECT_EQ(r.DData()->Data.values(), c.values);
        // Three rings with 2001 as the year of the last ring begin in 1999.
        EXPECT_EQ(formattest::firstYear(r, false), 1999);
        EXPECT_EQ(r.DData()->OriginalDate, 2001);
    }
}

TEST(WinDendro, DamagedAndUnknownFiles)
{
    const QByteArray head = "WINDENDRO\t4\tR\t3\tP\tI\tN\tRING\r\nTreeName\tRingCount\r\n";
    TFormatError error;
    std::vector<int> numbers;
    // Values start in the third column. "A" states four rings and gives two, a blank line follows,
    // and "B" has no number as its ring count.
    const TRecordList records = readWinDendro(head + "A\t4\t1\t2\r\n"
                                                     "\r\n"
                                                     "B\tmany\t1\r\n"
                                                     "C\t2\t3\t4\r\n",
                                              &error, &numbers);
    // A short line keeps what it holds; a ring count that is no number loses its line.
    ASSERT_EQ(records.size(), 2u);
    // The numbers count every line after the two header lines, the blank one too: A is 0, the
    // blank 1, B 2 and C 3. Lines that give no series leave gaps.
    EXPECT_EQ(numbers, (std::vector<int>{0, 3}));
    EXPECT_EQ(records[0]->DData()->Data.values(), (std::vector<double>{100, 200}));
    EXPECT_EQ(records[1]->Keycode, "C");
    EXPECT_EQ(error.text(), "case.txt, line 3: A holds 2 of its 4 ring values.");
    // Without a year of the last ring a series is undated.
    EXPECT_EQ(records[1]->DData()->Offset, 0);

    TFormatError notWinDendro;
    EXPECT_TRUE(readWinDendro("TreeName\tRingCount\r\nA\t1\t2\r\n", &notWinDendro).empty());
    EXPECT_EQ(notWinDendro.text(),
              "case.txt, line 1: The first line does not name WinDENDRO: this is not a "
              "WinDendro file.");
}
