// Tucson ring-width and chronology reading and writing on small files made for each case.
#include "formattestutil.h"

#include "base/messagelog.h"
#include "base/progress.h"
#include "base/questions.h"
#include "exchange/tucsonchronology.h"
#include "exchange/tucsonreader.h"
#include "exchange/tucsonwriter.h"
#include "model/record.h"

#include <QSet>

#include <gtest/gtest.h>

#include "scriptedanswers.h"

namespace {

struct ExpectedSeries
{
    QString keycode;
    int offset;
    std::vector<double> values;
    bool thousandths = false;
};

struct ReadCase
{
    const char *name;
    QByteArray text;
    std::vector<ExpectedSeries> series;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

TRecordList readText(const QByteArray &text, TFormatError *error = nullptr,
                     const TTucsonReadOptions &options = {})
{
    TRecordList records;
    TSilentProgress progress;
    TFormatError ignored;
    const int result =
        ReadTucsonData(text, "case.rwl", &records, progress, options, {}, error ? error : &ignored);
    if (!error) {
        EXPECT_EQ(result, 0) << ignored.text().toStdString();
    }
    return records;
}

// One line with texts placed at 0-based columns.
QByteArray columns(std::initializer_list<std::pair<int, const char *>> parts)
{
    QByteArray line;
    for (const auto &[column, text] : parts)
        line = line.leftJustified(column, ' ') + text;
    return line + "\n";
}

class TucsonRead : public ::testing::TestWithParam<ReadCase>
{
};

} // namespace

TEST_P(TucsonRead, SeriesYearsAndValues)
{
    const ReadCase &c = GetParam();
    const TRecordList records = readText(c.text);
    ASSERT_EQ(records.size(), c.series.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const TDendroData *d = records[i]->DData();
        EXPECT_EQ(records[i]->Keycode, c.series[i].keycode);
        EXPECT_EQ(d->Offset, c.series[i].offset);
        EXPECT_EQ(d->Data.values(), c.series[i].values);
        EXPECT_EQ(records[i]->Precision, c.series[i].thousandths);
        EXPECT_TRUE(d->listsConsistent());
        for (int k = 0; k < d->length(); ++k)
            EXPECT_EQ(d->Info.at(k), d->Data[k] == 0 ? "Missing ring" : "");
    }
}

// A preview reads the values alone (with the notes of the rings that have one); completed,
// each record is what the full reading gives.
TEST_P(TucsonRead, ValuesOnlyCompletedIsTheFullReading)
{
    const ReadCase &c = GetParam();
    TTucsonReadOptions valuesOnly;
    valuesOnly.ValuesOnly = true;
    const TRecordList full = readText(c.text);
    const TRecordList lean = readText(c.text, nullptr, valuesOnly);
    ASSERT_EQ(lean.size(), full.size());
    for (size_t i = 0; i < lean.size(); ++i) {
        SCOPED_TRACE(i);
        TDendroData *d = lean[i]->DData();
        const TDendroData *f = full[i]->DData();
        EXPECT_EQ(lean[i]->Keycode, full[i]->Keycode);
        EXPECT_EQ(lean[i]->Precision, full[i]->Precision);
        EXPECT_EQ(d->Offset, f->Offset);
        EXPECT_EQ(d->OriginalDate, f->OriginalDate);
        EXPECT_EQ(d->Data.values(), f->Data.values());
        EXPECT_TRUE(d->BackupData.isEmpty() && d->LateWood.isEmpty() && d->Median.isEmpty());
        d->completeLists();
        EXPECT_EQ(d->BackupData.values(), f->BackupData.values());
        EXPECT_EQ(d->Members.values(), f->Members.values());
        EXPECT_EQ(d->Ascending.values(), f->Ascending.values());
        EXPECT_EQ(d->Info, f->Info);
        EXPECT_EQ(d->LateWood.values(), f->LateWood.values());
        EXPECT_EQ(d->Weiser.values(), f->Weiser.values());
        EXPECT_EQ(d->Median.values(), f->Median.values());
        EXPECT_EQ(d->Maximum.values(), f->Maximum.values());
        EXPECT_EQ(d->Minimum.values(), f->Minimum.values());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TucsonRead,
    ::testing::Values(ReadCase{"EightCharacterIdAndSeventhDash",
                               "ABC123451950   100   200   999\n"
                               "ABC1234-0123    10    20   999\n",
                               {{"ABC12345", 1950, {100, 200}}, {"ABC1234", -123, {10, 20}}}},
                      ReadCase{"ThousandthsKeep999AsARing",
                               "XY01    1950  1234   999  2000 -9999\n",
                               {{"XY01", 1950, {123.4, 99.9, 200}, true}}},
                      ReadCase{"MissingRingsAndMinusOne",
                               "XY01    1950   100     0    -1   -50   200   999\n",
                               {{"XY01", 1950, {100, 0, 0, 200}}}},
                      ReadCase{"OneLineSeriesAtTheEnd",
                               "AA      1950   100   200   999\n"
                               "BB      1960   300   999",
                               {{"AA", 1950, {100, 200}}, {"BB", 1960, {300}}}},
                      ReadCase{"MissingDecadeLineKeepsLaterYears",
                               "AA      1958   100   200\n"
                               "AA      1970   300   400   999\n",
                               {{"AA", 1958, {100, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300, 400}}}},
                      ReadCase{"TabsAndCommentLines",
                               "AA      1958\t100\t200\t\n"
                               "# measured again in 2003\n"
                               "AA      1960   300   400   999\n",
                               {{"AA", 1958, {100, 200, 300, 400}}}},
                      ReadCase{"UnitPerSeriesByItsStopMark",
                               "AA      1950   100   200   999\n"
                               "BB      1950  1000  2000 -9999\n",
                               {{"AA", 1950, {100, 200}}, {"BB", 1950, {100, 200}, true}}},
                      ReadCase{"CarriageReturnLineEnds",
                               "AA      1950   100   200   999\rBB      1950   300   999\r",
                               {{"AA", 1950, {100, 200}}, {"BB", 1950, {300}}}},
                      ReadCase{"HeadLinesWithoutSkipArePassedOver",
                               "SITE   1 Some Site Name                                    PISY\n"
                               "SITE   2 Finland      Scots pine          200M  6500 02500\n"
                               "SITE   3 A. Person\n"
                               "AA      1950   100   200   999\n",
                               {{"AA", 1950, {100, 200}}}},
                      ReadCase{"StopMarkInsideASeriesFillsYears",
                               "AA      1958   100   999\n"
                               "AA      1960   999   300   999\n",
                               {{"AA", 1958, {100, 0, 0, 300}}}},
                      // Written with columns counted in characters: a letter of two or
                      // three bytes must not move the year and the values.
                      ReadCase{
                          "Utf8IdsCountColumnsInCharacters",
                          "KÖLN01  1958   100   200\n"
                          "KÖLN01  1960   300   400   999\n"
                          "MÅLØY€2 1950   500   600   999\n",
                          {{"KÖLN01", 1958, {100, 200, 300, 400}}, {"MÅLØY€2", 1950, {500, 600}}}},
                      ReadCase{"Windows1252IdsStayOneBytePerLetter",
                               "K\xd6LN01  1958   100   200   999\n",
                               {{"KÖLN01", 1958, {100, 200}}}},
                      // Blocks of one ID: joined when they touch or lie a few years
                      // apart, else records of their own with key codes of their own.
                      ReadCase{"BlocksOfOneIdCenturiesApartStaySeparate",
                               "AA      1500   100   110   999\n"
                               "BB      1500   300   999\n"
                               "AA      1900   120   130   999\n",
                               {{"AA", 1500, {100, 110}},
                                {"BB", 1500, {300}},
                                {"AA_2", 1900, {120, 130}}}},
                      ReadCase{"TouchingBlocksJoin",
                               "AA      1950   100   110   999\n"
                               "BB      1950   300   999\n"
                               "AA      1952   120   999\n",
                               {{"AA", 1950, {100, 110, 120}}, {"BB", 1950, {300}}}},
                      ReadCase{"BlocksAFewYearsApartJoinAcrossMissingRings",
                               "AA      1957   200   999\n"
                               "BB      1950   300   999\n"
                               "AA      1950   100   999\n",
                               {{"AA", 1950, {100, 0, 0, 0, 0, 0, 0, 200}}, {"BB", 1950, {300}}}},
                      ReadCase{"OverlappingBlocksStaySeparate",
                               "AA      1950   100   110   999\n"
                               "AA      1951   200   999\n",
                               {{"AA", 1950, {100, 110}}, {"AA_2", 1951, {200}}}},
                      ReadCase{"AJumpOfCenturiesInsideARunStartsAnotherSeries",
                               "AA      1500   100   110\n"
                               "AA      1900   120   999\n",
                               {{"AA", 1500, {100, 110}}, {"AA_2", 1900, {120}}}},
                      // Lines off the six-column grid: values run together, fields
                      // left blank, a sign, text or part of a field at the line's end.
                      ReadCase{"ValuesWiderThanTheirFieldsAreCutAtTheFieldBounds",
                               "AA      1950   100123456   200   999\n"
                               "BB      1950123456   200   999\n",
                               {{"AA", 1950, {100, 123456, 200}}, {"BB", 1950, {123456, 200}}}},
                      ReadCase{"TenValuesALineAtMost",
                               "AA      1950   101   102   103   104   105   106   107   108"
                               "   109   110   111\n"
                               "AA      1960   999\n"
                               "BB      1950   101   102   103   104   105   106   107   108"
                               "   109   110111\n",
                               {{"AA", 1950, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110}},
                                {"BB", 1950, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110111}}}},
                      ReadCase{"BlankFieldsSignsAndTextOffTheGrid",
                               "AA      1950    +5         200 ab\n"
                               "AA      1952   100   200   3\n"
                               "AA      1955  100   999\n",
                               {{"AA", 1950, {5, 200, 100, 200, 3, 100}}}},
                      // Two lines of the file glued together after the end mark.
                      ReadCase{"ALineGluedAfterAnEndMarkIsReadOnItsOwn",
                               "XX-001  1650    10    11    12    13    14    15    16    17"
                               "    18    19\n"
                               "XX-001  1660    20    21    22    23   999XX-002  1660   100   101"
                               "   102   103   104   105   106   107   108   109\n"
                               "XX-002  1670   110   111   999\n",
                               {{"XX-001", 1650, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                  22, 23}},
                                {"XX-002", 1660, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
                                                  110, 111}}}},
                      ReadCase{"ANumberedLineGluedAfterAnEndMarkIsReadOnItsOwn",
                               "538141  1730   228   999538142  1729   160\n"
                               "538142  1730   150   197   999\n",
                               {{"538141", 1730, {228}}, {"538142", 1729, {160, 150, 197}}}},
                      ReadCase{"TheNewKeycodeIsNoneOfTheFilesIds",
                               "AA      1500   100   999\n"
                               "AA_2    1500   300   999\n"
                               "AA      1900   120   999\n",
                               {{"AA", 1500, {100}}, {"AA_2", 1500, {300}}, {"AA_3", 1900, {120}}}}));

// The import log says which blocks were joined and which were read apart.
TEST(TucsonRead, TheLogTellsWhatBecameOfBlocksOfOneId)
{
    QStringList log;
    SetLogHandler([&log](TLogType, const QString &text) { log.append(text); });
    const TRecordList records = readText("AA      1500   100   110   999\n"
                                         "BB      1500   300   999\n"
                                         "BB      1504   400   999\n"
                                         "AA      1900   120   130   999\n");
    SetLogHandler(nullptr);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(log, (QStringList{
                       "case.rwl: The blocks 1500 and 1504 of series BB are joined; the 3 years "
                       "1501-1503 between them are missing rings.",
                       "case.rwl: Series AA has another block, 1900-1901, that neither touches "
                       "nor closely follows the first; it is read as AA_2."}));
}

// Text glued to an end mark that is no whole line of rings is left out, and the import
// log names the series and the line, and the years where it can tell them.
TEST(TucsonRead, TheLogNamesWhatFollowsAnEndMarkAndIsLeftOut)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QString note;
    };
    const std::vector<Case> cases{
        {"a line whose values cannot be read",
         "XX-001  1650    10    11   999XX-002  1660   1O0   1O1\n"
         "XX-002  1670   110   111   999\n",
         "case.rwl: Line 1: the line of series XX-002 from 1660, glued to the end mark of series "
         "XX-001, holds no ring values that can be read; it is left out."},
        {"a line cut short before its year",
         "XX-001  1650    10    11   999XX-002\n"
         "XX-002  1670   110   111   999\n",
         "case.rwl: Line 1: \"XX-002\" after the end mark of series XX-001 is no line of rings; "
         "it is left out."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        SetLogHandler([&log](TLogType, const QString &text) { log.append(text); });
        const TRecordList records = readText(c.text);
        SetLogHandler(nullptr);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0]->DData()->Data.values(), (std::vector<double>{10, 11}));
        EXPECT_EQ(records[1]->Keycode, "XX-002");
        EXPECT_EQ(records[1]->DData()->Offset, 1670);
        EXPECT_EQ(log, QStringList{c.note});
    }
}

TEST(TucsonRead, HeadLinesGiveSiteFactsWhenAskedFor)
{
    const QByteArray text = columns({{0, "SITE01 1 Laagennus Pyhantunturi"}, {61, "PISY"}}) +
                            columns({{0, "SITE01 2 Finland   Scots pine"}}) +
                            "SITE01 3 F. Schweingruber   \n"
                            "AA      1950   100   200   999\n";
    TTucsonReadOptions options;
    options.SkipLines = 3;
    options.UseHeader = true;
    TFormatError error;
    const TRecordList records = readText(text, &error, options);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->Location, "Laagennus Pyhantunturi");
    EXPECT_EQ(records[0]->Species, "PISY");
    EXPECT_TRUE(records[0]->Header.contains("Country=Finland   "));
    EXPECT_TRUE(records[0]->Header.contains("Lead Investigator=F. Schweingruber"));
    EXPECT_FALSE(records[0]->GUID.isEmpty());
}

TEST(TucsonRead, OneSeriesByNumber)
{
    const QString path =
        formattest::writeTemp("series.rwl", "AA      1950   100   200   999\n"
                                            "BB      1950  1234   999  2000 -9999\n");
    TRecord record;
    bool thousandths = false;
    EXPECT_EQ(ReadTucsonSeries(&record, path, 1, &thousandths, false, 0), 0);
    EXPECT_TRUE(thousandths);
    EXPECT_EQ(record.Keycode, "BB");
    EXPECT_EQ(record.DData()->Data.values(), (std::vector<double>{123.4, 99.9, 200}));
    EXPECT_EQ(ReadTucsonSeries(&record, path, 2, &thousandths, false, 0),
              tucsonresult::NoSuchSeries);
    EXPECT_EQ(ReadTucsonSeries(&record, path + "x", 0, &thousandths, false, 0),
              tucsonresult::FileMissing);

    // A fault in the second series leaves the first whole; the second keeps what was
    // read before the fault and says where it stopped.
    const QString faulty = formattest::writeTemp("faulty.rwl", "AA      1950   100   200   999\n"
                                                               "BB      1950   300   400\n"
                                                               "BB      19x0   500   999\n");
    EXPECT_EQ(ReadTucsonSeries(&record, faulty, 0, &thousandths, false, 0), 0);
    EXPECT_EQ(record.DData()->Data.values(), (std::vector<double>{100, 200}));
    TFormatError error;
    EXPECT_EQ(ReadTucsonSeries(&record, faulty, 1, &thousandths, false, 0, {}, &error),
              tucsonresult::Unreadable);
    EXPECT_EQ(record.DData()->Data.values(), (std::vector<double>{300, 400}));
    EXPECT_EQ(error.Line, 3);
}

TEST(TucsonRead, CancelKeepsTheSeriesReadSoFar)
{
    QByteArray text;
    for (int i = 0; i < 5; ++i)
        text += "S" + QByteArray::number(i) + "      1950   100   999\n";
    testsupport::ScriptedQuestions answers;
    TScriptedQuestions &questions = answers.questions;
    questions.push(TModalResult::Yes);
    TRecordList records;
    // Cancel is pressed as the reading starts; the reader asks after the first series.
    class RaisedProgress : public TSilentProgress
    {
    public:
        void Reset(const QString &a, int min, int max) override
        {
            TSilentProgress::Reset(a, min, max);
            cancel();
        }
    } raised;
    EXPECT_EQ(ReadTucsonData(text, "c.rwl", &records, raised), 0);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(questions.asked, QStringList{"Cancel parsing Tucson file?"});
}

TEST(TucsonChronology, PairsDepthsAndTheStartYear)
{
    const QByteArray text =
        columns({{0, "CHR001 1 Some Site"}, {61, "QUSP"}}) +
        columns({{0, "CHR001 2 Germany      Oak"}, {40, " 340M  4900 00800"}}) +
        "CHR001 3 A. Person\n"
        "CHR00112309990  09990  09990  09990  01000  4 500  5 900  6   0  61100  71200  8\n"
        "CHR00112401300  91400 101500 111500 129990  09990  0\n";
    TRecord record;
    TFormatError error;
    ASSERT_EQ(ReadITRDBChronologyData(&record, text, "c.crn", 0, false, true, {}, &error), 0)
        << error.text().toStdString();
    const TDendroData *d = record.DData();
    // Leading no-data pairs fill the decade before the first value.
    EXPECT_EQ(d->Offset, 1234);
    EXPECT_EQ(d->Data.values(),
              (std::vector<double>{100, 50, 90, 0, 110, 120, 130, 140, 150, 150}));
    EXPECT_EQ(d->Members.values(), (std::vector<int32_t>{4, 5, 6, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(d->Ascending[0], 2);
    EXPECT_EQ(d->Info.at(3), "Missing ring");
    EXPECT_TRUE(record.IsChrono);
    EXPECT_EQ(record.Keycode, "CHR001");
    EXPECT_EQ(record.Location, "Some Site");
    EXPECT_EQ(record.Species, "QUSP");
    EXPECT_EQ(record.Elevation, 340);
    EXPECT_TRUE(record.Notes.startsWith("c.crn\n\nCHR001 1"));
    EXPECT_EQ(ReadITRDBChronologyData(&record, text, "c.crn", 1, false, true), 1);
}

TEST(TucsonChronology, TellsChronologiesFromThousandthsFiles)
{
    EXPECT_TRUE(
        IsTucsonChronology(formattest::writeTemp("chrono.crn", "CHR00112309990  0 100  4\n")));
    // 9.99 mm is an ordinary ring in thousandths.
    EXPECT_FALSE(
        IsTucsonChronology(formattest::writeTemp("rings.rwl", "AA      1950  9990  1000 -9999\n")));
    EXPECT_FALSE(IsTucsonChronology(formattest::writeTemp("plain.rwl", "AA 1950 100 999\n")));
    EXPECT_FALSE(IsTucsonChronology(
        formattest::writeTemp("wide.rwl", "AA      1950  9990   100\nAA      1952   100   999\n")));
}

namespace {

std::unique_ptr<TRecord> series(int offset, const std::vector<double> &values)
{
    auto r = std::make_unique<TRecord>();
    for (double v : values)
        r->DData()->appendRing(v, 1, 1);
    r->DData()->Offset = offset;
    return r;
}

} // namespace

TEST(TucsonWrite, LinesEndAtDecadesWithTheUnitsStopMark)
{
    struct Case
    {
        int offset;
        std::vector<double> values;
        bool thousandths;
        QStringList lines;
    };
    const std::vector<Case> cases{
        {1234, {1, 2, 3, 4}, false, {"AB0001  1234     1     2     3     4   999"}},
        {1234,
         {1, 2, 3, 4, 5, 6},
         false,
         {"AB0001  1234     1     2     3     4     5     6", "AB0001  1240   999"}},
        {1234, {12.34, 5}, true, {"AB0001  1234   123    50 -9999"}},
        // Across year 0: file years count with a year 0, as internal years do.
        {-2, {1, 2, 3, 4}, false, {"AB0001 -0002     1     2", "AB0001  0000     3     4   999"}},
        // A value of 999 would read back as the stop mark: the series goes in thousandths.
        {1950, {999, 5}, false, {"AB0001  1950  9990    50 -9999"}},
        // Six digits fill their field exactly.
        {1950, {123456, 5}, false, {"AB0001  1950123456     5   999"}},
    };
    for (const Case &c : cases) {
        QStringList lines;
        EXPECT_EQ(
            WriteTucsonRecord(series(c.offset, c.values).get(), "AB0001", lines, c.thousandths), 0);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(TucsonWrite, IdsNeverOverrunTheirColumns)
{
    // Seven characters with a year of either sign, and a longer ID cut to seven.
    for (const int offset : {1950, -123}) {
        for (const QString &id :
             {QStringLiteral("ABCDEFG"), QStringLiteral("ABCDEFGHIJ"), QStringLiteral("7")}) {
            QStringList lines;
            ASSERT_EQ(WriteTucsonRecord(series(offset, {10, 20}).get(), id, lines, false), 0);
            TRecordList back = readText((lines.join("\n") + "\n").toLatin1());
            ASSERT_EQ(back.size(), 1u);
            EXPECT_EQ(back[0]->Keycode, id.size() == 1 ? "000007" : "ABCDEFG");
            EXPECT_EQ(back[0]->DData()->Offset, offset);
            EXPECT_EQ(back[0]->DData()->Data.values(), (std::vector<double>{10, 20}));
        }
    }
}

TEST(TucsonWrite, ValuesAndYearsThatDoNotFitAreRefused)
{
    QStringList lines;
    EXPECT_EQ(WriteTucsonRecord(series(1950, {1234567}).get(), "A", lines, false), 2);
    EXPECT_EQ(WriteTucsonRecord(series(1950, {123456}).get(), "A", lines, true), 2);
    EXPECT_EQ(WriteTucsonRecord(series(-12000, {1, 2}).get(), "A", lines, false), 1);
    EXPECT_TRUE(lines.isEmpty());
}

TEST(TucsonWrite, SeriesIdsOfTheExport)
{
    QStringList warnings;
    EXPECT_EQ(TucsonSeriesIds({"x", "y"}, true, "AB", 7, &warnings),
              (QStringList{"AB0007", "AB0008"}));
    EXPECT_EQ(TucsonSeriesIds({"x", "y"}, true, "ABCDEFG", 12, &warnings),
              (QStringList{"DEFG12", "DEFG13"}));
    EXPECT_TRUE(warnings.isEmpty());
    // Key codes that share their first six characters would give one ID twice.
    const QStringList ids =
        TucsonSeriesIds({"kancd11a", "kancd11b", "kancd12a", "kancd1"}, false, "", 0, &warnings);
    EXPECT_EQ(ids, (QStringList{"kancd1", "kancd2", "kancd3", "kancd4"}));
    EXPECT_EQ(ids.size(), QSet<QString>(ids.begin(), ids.end()).size());
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_EQ(warnings[0], "The series ID kancd1 is used more than once: kancd11b is written "
                           "as kancd2.");
}
