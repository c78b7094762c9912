// Heidelberg reading and writing on small files made for each case.
#include "formattestutil.h"

#include "base/progress.h"
#include "base/questions.h"
#include "exchange/heidelbergreader.h"
#include "exchange/heidelbergwriter.h"
#include "model/globals.h"
#include "model/record.h"
#include "model/recordtools.h"

#include <gtest/gtest.h>

#include "scriptedanswers.h"

namespace {

// Parses text as if read from case.fh. With no error passed in, any read error fails the test;
// with one passed in, the caller checks it. The false argument, as in ReadFHFile below, replaces
// the list instead of adding to it.
TRecordList readText(const QByteArray &text, bool useYearZero = false,
                     TFormatError *error = nullptr)
{
    TRecordList records;
    TSilentProgress progress;
    TExchangeSettings settings;
    settings.UseYearZero = useYearZero;
    TFormatError ignored;
    ReadFHData(text, "case.fh", records, false, progress, settings, error ? error : &ignored);
    if (!error) {
        EXPECT_FALSE(ignored.isError()) << ignored.text().toStdString();
    }
    return records;
}

// Builds a series with one ring per value, each appended with 1 and 1 as its other two counts,
// starting in year offset.
std::unique_ptr<TRecord> series(const QString &keycode, const std::vector<double> &values,
                                int offset)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = keycode;
    for (double v : values)
        r->DData()->appendRing(v, 1, 1);
    r->DData()->Offset = offset;
    return r;
}

// Writes the record's active data and joins the lines with LF plus a final LF, so that readText
// can parse the result back.
QByteArray written(const TRecord &r, const TFHWriteOptions &options, bool useYearZero = false)
{
    QStringList lines;
    TExchangeSettings settings;
    settings.UseYearZero = useYearZero;
    WriteFHRecord(&r, r.ActiveData, &lines, options, settings);
    return (lines.join("\n") + "\n").toUtf8();
}

} // namespace

TEST(HeidelbergRead, KeycodesFromTheFileNameWhenNoneIsGiven)
{
    // With no Keycode key, each record is named after the file plus its position, "#1" and "#2".
    // Each also gets its own non-empty GUID.
    const TRecordList records = readText("HEADER:\nDATA:Tree\n1 2\nHEADER:\nDATA:Tree\n3\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->Keycode, "case.fh #1");
    EXPECT_EQ(records[1]->Keycode, "case.fh #2");
    EXPECT_FALSE(records[0]->GUID.isEmpty());
    EXPECT_NE(records[0]->GUID, records[1]->GUID);
}

TEST(HeidelbergRead, TreeValuesRingInformationAndPadding)
{
    struct Case
    {
        const char *data;
        std::vector<double> values;
        QStringList info;
    };
    // In these cases, zeros at the end of a line are padding and go. A zero between values is kept
    // as a ring marked "Ring inserted", and "0 0 0" leaves one such ring. Tokens such as "x",
    // "12a" and "-3" are dropped, "+5" is read, and "-0" counts as an inserted 0. Values beyond
    // the 32-bit range (2147483648, 12345678901) are dropped.
    const std::vector<Case> cases{
        // ";;" opens the ring's information; nothing after it on the line is a value.
        {"12 34;;crack 56\n", {12, 34}, {"", "crack 56"}},
        // Other programs write value;flags;comment.
        {"12;AB;split\n13;;\n14;C\n", {12, 13, 14}, {"AB;split", "", "C"}},
        {"5 0 7 0 0\n", {5, 0, 7}, {"", "Ring inserted", ""}},
        {"0 0 0\n", {0}, {"Ring inserted"}},
        {"5\tx -3 6\n", {5, 6}, {"", ""}},
        // Signs, numbers beyond the 32-bit range and tokens that are no numbers.
        {"+5 12a 7 -0 1234567890 2147483648 12345678901 8\n",
         {5, 7, 0, 1234567890, 8},
         {"", "", "Ring inserted", "", ""}},
        {"7 2147483648 12345678901 1234567890\n12a 8;x\n", {7, 1234567890, 8}, {"", "", "x"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        const TRecordList records =
            readText(QByteArray("HEADER:\nKeycode=A\nDATA:Tree\n") + c.data);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->DData()->Data.values(), c.values);
        EXPECT_EQ(records[0]->DData()->Info, c.info);
        // Data and Info must have the same length after every case.
        EXPECT_TRUE(records[0]->DData()->listsConsistent());
    }
    // However many values a line holds, each is a ring.
    QByteArray longLine;
    // 150 values on one line all become rings.
    std::vector<double> many;
    for (int v = 1; v <= 150; ++v) {
        longLine += QByteArray::number(v) + ' ';
        many.push_back(v);
    }
    const TRecordList manyRead = readText("HEADER:\nDATA:Tree\n" + longLine + "\n");
    ASSERT_EQ(manyRead.size(), 1u);
    EXPECT_EQ(manyRead[0]->DData()->Data.values(), many);
    // A long series of plain lines, one line with ring information amid them: every
    // value in its place.
    QByteArray longSeries = "HEADER:\nDATA:Tree\n";
    std::vector<double> series;
    for (int line = 0; line < 300; ++line) {
        for (int k = 1; k <= 10; ++k) {
            series.push_back(line * 10 + k);
            longSeries += QByteArray::number(line * 10 + k).rightJustified(6);
        }
        longSeries += line == 150 ? ";;note\n" : "\n";
    }
    const TRecordList longRead = readText(longSeries);
    ASSERT_EQ(longRead.size(), 1u);
    EXPECT_EQ(longRead[0]->DData()->Data.values(), series);
    EXPECT_EQ(longRead[0]->DData()->Info.at(1509), "note");
    // The stated length keeps missing rings at the end of the series.
    const TRecordList kept = readText("HEADER:\nLength=4\nDATA:Tree\n5 6 0 0 0 0 0 0 0 0\n");
    EXPECT_EQ(kept[0]->DData()->Data.values(), (std::vector<double>{5, 6, 0, 0}));
}

TEST(HeidelbergRead, HeadKeysAndHeaderLines)
{
    // Key names match in any letter case (KeyCode, SPECIES). The valid-ring keys also set
    // UseMarker, and "After=data" after the data section does not reach the header.
    const TRecordList records = readText("HEADER:\n"
                                         "KeyCode=K1\n"
                                         "Location=Doel\n"
                                         "SPECIES=QUSP\n"
                                         "WaldKante=WKE\n"
                                         "SapWoodRings=12\n"
                                         "Pith=M\n"
                                         "FirstValidRing=1\n"
                                         "LastValidRing=3\n"
                                         "Project=Ships\n"
                                         "DATA:Other\n"
                                         "1 2 3\n"
                                         "DATA:Single\n"
                                         "10 20 30 40 50\n"
                                         "After=data\n");
    ASSERT_EQ(records.size(), 1u);
    const TRecord &r = *records[0];
    EXPECT_EQ(r.Keycode, "K1");
    EXPECT_EQ(r.Location, "Doel");
    EXPECT_EQ(r.Species, "QUSP");
    EXPECT_EQ(r.Waldkante, "WKE");
    EXPECT_EQ(r.DData()->SapWood, 12);
    EXPECT_TRUE(r.DData()->Pith);
    EXPECT_EQ(r.DData()->FirstValidRing(), 1);
    EXPECT_EQ(r.DData()->LastValidRing(), 3);
    EXPECT_TRUE(r.DData()->UseMarker);
    // An unknown data marker and its lines stay in the header.
    EXPECT_EQ(r.Header, (QStringList{"Project=Ships", "DATA:Other", "1 2 3"}));
    EXPECT_FALSE(r.DData()->Dated);
    EXPECT_EQ(r.DData()->Offset, 1); // an undated series starts in year 1
    EXPECT_EQ(r.DData()->Data.values(), (std::vector<double>{10, 20, 30, 40, 50}));
}

TEST(HeidelbergRead, EndYearsInBothCalendars)
{
    struct Case
    {
        const char *key;
        bool yearZero;
        int offset; // internal year of the first of three rings
        bool dated;
    };
    // Each case reads three rings, so the offset is the end year minus 2 in internal years.
    // Without year zero, 1 BC (-1) is internal year 0, so -1 gives -2; with year zero it gives -3.
    // DateEndRel gives an undated series, 10 − 2 = 8, unless a Dated key says otherwise.
    const std::vector<Case> cases{
        {"DateEnd=-1", false, -2, true}, // 1 BC is the internal year 0
        {"DateEnd=-1", true, -3, true},
        {"DateEnd=1950", false, 1948, true},
        {"DateEndRel=10", false, 8, false},
        {"DateEnd=1950\nDated=Undated", false, 1948, false},
        {"DateEndRel=10\nDated=Dated", false, 8, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const TRecordList records =
            readText(QByteArray("HEADER:\n") + c.key + "\nDATA:Tree\n1 2 3\n", c.yearZero);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->DData()->Offset, c.offset);
        EXPECT_EQ(records[0]->DData()->Dated, c.dated);
        EXPECT_EQ(records[0]->DData()->OriginalDate, records[0]->DData()->Date(c.yearZero));
    }
}

TEST(HeidelbergRead, UnitsTheFileStates)
{
    struct Case
    {
        const char *unit;
        double value;
        bool thousandths;
        bool inHeader;
    };
    // 1/100 mm leaves 1234 as it is. Both spellings of thousandths divide by 10 to 123.4 and set
    // Precision. 1/10 mm multiplies by 10 to 12340. An unknown unit leaves the value alone and
    // keeps its line in the header.
    const std::vector<Case> cases{
        {"Unit=1/100 mm", 1234, false, false}, {"Unit=1/1000 mm", 123.4, true, false},
        {"Unit=mm/1000", 123.4, true, false},  {"Unit=1/10 mm", 12340, false, false},
        {"Unit=furlongs", 1234, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        // A record that states no unit follows; the caller learns which records stated one.
        TRecordList records;
        TSilentProgress progress;
        QSet<const TRecord *> stated;
        const QByteArray text =
            QByteArray("HEADER:\n") + c.unit + "\nDATA:Tree\n1234\nHEADER:\nDATA:Tree\n5\n";
        // Default settings, no error object, and the set that receives the records whose unit was
        // understood. The second record never states one.
        ReadFHData(text, "case.fh", records, false, progress, {}, nullptr, &stated);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_DOUBLE_EQ(records[0]->DData()->Data[0], c.value);
        EXPECT_EQ(records[0]->Precision, c.thousandths);
        EXPECT_EQ(records[0]->Header.contains(c.unit), c.inHeader);
        EXPECT_EQ(stated, c.inHeader ? QSet<const TRecord *>{}
                                     : QSet<const TRecord *>{records[0].get()});
    }
}

TEST(HeidelbergRead, ChronologySections)
{
    // Chrono lines hold groups of value, members, ascending, descending. A value of 0 inside is
    // kept as a year without data, and the all-zero groups at the end are padding.
    const TRecordList records = readText("HEADER:\nKeycode=C\nDATA:Chrono\n"
                                         "  100    5    0    0  110    6    4    2"
                                         "    0    6    3    3  130    7    5    2\n"
                                         "  140    8    8    0    0    0    0    0"
                                         "    0    0    0    0    0    0    0    0\n"
                                         "HEADER:\nKeycode=H\nDATA:HalfChrono\n"
                                         "100 3 110 0 120 2\n");
    ASSERT_EQ(records.size(), 2u);
    const TDendroData *c = records[0]->DData();
    // A 0 value inside a chronology is a year without data; the padding goes.
    EXPECT_EQ(c->Data.values(), (std::vector<double>{100, 110, 0, 130, 140}));
    EXPECT_EQ(c->Members.values(), (std::vector<int32_t>{5, 6, 6, 7, 8}));
    // The first group's ascending count of 0 reads as its members, 5.
    EXPECT_EQ(c->Ascending.values(), (std::vector<int32_t>{5, 4, 3, 5, 8}));
    EXPECT_TRUE(records[0]->IsChrono);
    // Weiser values are percentages rounded: 4 of 6 is 66.7, read as 67.
    EXPECT_EQ(c->Weiser[1], 67);  // 4 of 6 agree
    EXPECT_EQ(c->Weiser[4], 100); // all 8 rise
    const TDendroData *h = records[1]->DData();
    EXPECT_EQ(h->Data.values(), (std::vector<double>{100, 110, 120}));
    // In the HalfChrono pairs a member count of 0 reads as 1.
    EXPECT_EQ(h->Members.values(), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(h->Ascending.values(), (std::vector<int32_t>{3, 1, 1}));
    EXPECT_TRUE(records[1]->IsChrono);

    // A mean that starts with single series and gains members later.
    const TRecordList growing = readText("HEADER:\nDATA:Quad\n"
                                         "  100    1    0    0  110    1    1    0"
                                         "  120    3    2    1  130    1    1    0\n");
    ASSERT_EQ(growing.size(), 1u);
    EXPECT_EQ(growing[0]->DData()->Members.values(), (std::vector<int32_t>{1, 1, 3, 1}));
    EXPECT_EQ(growing[0]->DData()->Ascending.values(), (std::vector<int32_t>{1, 1, 2, 1}));
    EXPECT_TRUE(growing[0]->IsChrono);
}

// Chronology lines hold whole groups, and a line short of its last fields reads them as
// 0, however many lines are short; only a block whose groups, read as one stream, go on
// over the line ends whole and with possible counts is read so.
TEST(HeidelbergRead, ChronologyLinesAndGroupsSpreadOverLines)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        std::vector<double> rings;
        std::vector<int32_t> members;
        std::vector<int32_t> ascending;
        QStringList info;
    };
    // Each case sets a different short or spread layout against the rings, counts and ring texts
    // it must give.
    const std::vector<Case> cases{
        {"a line short of its last field",
         "DATA:Chrono\n100 3 0\n200 4 3 1\n",
         {100, 200},
         {3, 4},
         {3, 3},
         {"", ""}},
        {"a short line between full ones",
         "DATA:Chrono\n100 5 0 0 110 6 4 2 120 6 3\n130 7 5 2\n",
         {100, 110, 120, 130},
         {5, 6, 6, 7},
         {5, 4, 3, 5},
         {"", "", "", ""}},
        {"a half-chronology line short of its members",
         "DATA:HalfChrono\n100 3 110\n120 2 130 2\n",
         {100, 110, 120, 130},
         {3, 1, 2, 2},
         {3, 1, 1, 1},
         {"", "", "", ""}},
        {"each value with its comment on a line of its own",
         "DATA:Chrono\n100;;crack\n5 0 0\n110;;frost\n6 4 2\n",
         {100, 110},
         {5, 6},
         {5, 4},
         {"crack", "frost"}},
        {"each value with its comment on a line of its own, the last counts short of one",
         "DATA:Chrono\n100;;crack\n5 0 0\n110;;frost\n6 4\n",
         {100, 110},
         {5, 6},
         {5, 4},
         {"crack", "frost"}},
        {"one field a line",
         "DATA:Quad\n100\n5\n0\n0\n110\n6\n4\n2\n",
         {100, 110},
         {5, 6},
         {5, 4},
         {"", ""}},
        {"every line short of its descending count",
         "DATA:Chrono\n100 3 0\n200 4 3\n300 5 4\n400 6 5\n",
         {100, 200, 300, 400},
         {3, 4, 5, 6},
         {3, 3, 4, 5},
         {"", "", "", ""}},
        {"every line short of both counts",
         "DATA:Chrono\n100 3\n200 4\n300 5\n400 6\n",
         {100, 200, 300, 400},
         {3, 4, 5, 6},
         {3, 0, 0, 0},
         {"", "", "", ""}},
        {"a half-chronology of one value a line",
         "DATA:Double\n100\n200\n300\n",
         {100, 200, 300},
         {1, 1, 1},
         {1, 1, 1},
         {"", "", ""}},
        {"a half-chronology of an even number of values, one a line",
         "DATA:Double\n100\n200\n300\n400\n",
         {100, 200, 300, 400},
         {1, 1, 1, 1},
         {1, 1, 1, 1},
         {"", "", "", ""}},
        {"a half-chronology of value and member lines",
         "DATA:HalfChrono\n250\n2\n313\n3\n",
         {250, 313},
         {2, 3},
         {2, 1},
         {"", ""}},
        {"a half-chronology of value and member lines, the last members missing",
         "DATA:Double\n250\n2\n313\n2\n400\n",
         {250, 313, 400},
         {2, 2, 1},
         {2, 1, 1},
         {"", "", ""}},
        {"a half-chronology of commented values and member lines, the last members missing",
         "DATA:Double\n100;;crack\n5\n110;;frost\n",
         {100, 110},
         {5, 1},
         {5, 1},
         {"crack", "frost"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TRecordList records = readText("HEADER:\nKeycode=C\n" + c.data);
        ASSERT_EQ(records.size(), 1u);
        const TDendroData *d = records[0]->DData();
        EXPECT_EQ(d->Data.values(), c.rings);
        EXPECT_EQ(d->Members.values(), c.members);
        EXPECT_EQ(d->Ascending.values(), c.ascending);
        EXPECT_EQ(d->Info, c.info);
        EXPECT_TRUE(records[0]->IsChrono);
    }
}

TEST(HeidelbergRead, TheLastLineOfTheFileIsRead)
{
    // The file ends without a final line end, and the second record has no data section, yet its
    // Species is still read.
    const TRecordList records = readText("HEADER:\nKeycode=A\nDATA:Tree\n1 2\n"
                                         "HEADER:\nSpecies=PISY");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]->Species, "PISY");
}

TEST(HeidelbergRead, CancelKeepsTheRecordsReadSoFar)
{
    QByteArray text;
    for (int i = 0; i < 300; ++i)
        text += "HEADER:\nKeycode=R" + QByteArray::number(i) + "\nDATA:Tree\n1 2 3\n";
    // The first cancel question is answered No, so reading goes on. The second is answered Yes,
    // which stops it.
    testsupport::ScriptedQuestions answers;
    TScriptedQuestions &questions = answers.questions;
    questions.push(TModalResult::No);
    questions.push(TModalResult::Yes);
    class CancelAt : public TSilentProgress
    {
    public:
        // Asks to cancel at every progress step, so each step raises the scripted question.
        void StepInfo(const QString &text, int delta) override
        {
            TSilentProgress::StepInfo(text, delta);
            cancel();
        }
    } progress;
    TRecordList records;
    ReadFHData(text, "c.fh", records, false, progress);
    EXPECT_EQ(questions.asked, (QStringList{"Cancel parsing FH file?", "Cancel parsing FH file?"}));
    EXPECT_GT(records.size(), 0u);
    EXPECT_LT(records.size(), 300u);
    // When reading stops, the progress text reports 200 lines read, and only part of the 300
    // records has been kept.
    EXPECT_EQ(progress.info(), "200 lines read");
}

TEST(HeidelbergRead, AppendKeepsTheListsRecords)
{
    const QString path = formattest::writeTemp("append.fh", "HEADER:\nDATA:Tree\n1\n");
    TRecordList records;
    TSilentProgress progress;
    // Each call returns the number of records it read. true adds to the list, and false replaces
    // what it holds.
    EXPECT_EQ(ReadFHFile(path, records, false, progress), 1);
    EXPECT_EQ(ReadFHFile(path, records, true, progress), 1);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(ReadFHFile(path, records, false, progress), 1);
    EXPECT_EQ(records.size(), 1u);
    // The action text is set while reading, and the progress is hidden again afterwards.
    EXPECT_EQ(progress.action(), "Parsing FH file...");
    EXPECT_FALSE(progress.visible());
}

TEST(HeidelbergWrite, RecordLinesAndLayouts)
{
    // Project is added to the key catalog so that "Project=Ships" is written while "Other=not
    // written" is not. The catalog is reset right after writing so that this entry does not reach
    // later tests.
    Globals().reset();
    auto p = std::make_unique<THeaderProperty>();
    p->Name = "Project";
    Globals().KeyfieldCatalog.push_back(std::move(p));
    auto r = series("K1", {12, 1234567, 7}, 1948);
    r->Species = "QUSP";
    r->Location = "Site";
    r->Waldkante = "WKE-x";
    r->DData()->SapWood = 3;
    r->DData()->Pith = true;
    r->Header = QStringList{"Project=Ships", "Other=not written"};
    QStringList lines;
    ASSERT_EQ(WriteFHRecord(r.get(), 0, &lines, {}), 0);
    Globals().reset();
    // DateEnd is 1948 + 3 − 1 = 1950. WaldKante keeps only "WKE" of "WKE-x", and Pith is written
    // as 1. Values fill six columns each, 1234567 takes seven, and the line is padded with zeros
    // to ten fields.
    EXPECT_EQ(lines, (QStringList{"HEADER:", "Keycode=K1", "Length=3", "DateEnd=1950",
                                  "Species=QUSP", "Location=Site", "WaldKante=WKE",
                                  "SapWoodRings=3", "Pith=1", "Project=Ships", "DATA:Tree",
                                  "    12 1234567     7     0     0     0     0     0     0"
                                  "     0"}));
    // Nothing without a list.
    EXPECT_EQ(WriteFHRecord(r.get(), 0, nullptr, {}), 0);
}

TEST(HeidelbergWrite, ThousandthsKeepTheirLastDigitAndSaySo)
{
    auto r = series("T", {123.4, 0.5}, 1950);
    TFHWriteOptions options;
    options.Write1000s = true;
    const QByteArray text = written(*r, options);
    EXPECT_TRUE(text.contains("\nUnit=1/1000 mm\n"));
    // 123.4 and 0.5 become 1234 and 5 under a Unit line, and reading back divides them again.
    EXPECT_TRUE(text.contains("  1234     5     0"));
    const TRecordList back = readText(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->DData()->Data.values(), (std::vector<double>{123.4, 0.5}));
    EXPECT_TRUE(back[0]->Precision);
}

TEST(HeidelbergWrite, RingInformationAndLineBreaksInTexts)
{
    // A line break in the keycode must not start a new "HEADER:" section on the way back. Each CR
    // and LF in a ring text becomes a space, giving "crack;  split".
    auto r = series("A\nHEADER:", {10, 0, 30}, 1950);
    r->DData()->Info[1] = "Ring inserted";
    r->DData()->Info[2] = "crack;\r\nsplit";
    TFHWriteOptions options;
    options.AddRingInfo = true;
    const QByteArray text = written(*r, options);
    const TRecordList back = readText(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->Keycode, "A HEADER:");
    EXPECT_EQ(back[0]->DData()->Data.values(), (std::vector<double>{10, 0, 30}));
    EXPECT_EQ(back[0]->DData()->Info, (QStringList{"", "Ring inserted", "crack;  split"}));
}

TEST(HeidelbergWrite, UndatedSeriesComeBackDatedInEitherCalendar)
{
    for (const bool yearZero : {false, true}) {
        // The offsets include years around year 0 in both calendars. An undated series must come
        // back dated, with the same first year.
        for (const int offset : {-5, -2, 0, 1, 1950}) {
            auto r = series("U", {1, 2, 3}, offset);
            r->DData()->Dated = false;
            const TRecordList back = readText(written(*r, {}, yearZero), yearZero);
            ASSERT_EQ(back.size(), 1u);
            EXPECT_TRUE(back[0]->DData()->Dated);
            EXPECT_EQ(back[0]->DData()->Offset, offset) << yearZero;
        }
    }
}

TEST(HeidelbergWrite, ChronologyLayoutReadsBack)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = "MEAN";
    r->IsChrono = true;
    // Each entry is value, members, ascending.
    const std::vector<std::array<int, 3>> rings{
        {100, 5, 2}, {110, 6, 4}, {120, 6, 1}, {130, 7, 7}, {140, 8, 3}};
    for (const auto &[v, m, a] : rings)
        r->DData()->appendRing(v, m, a);
    r->DData()->Offset = 1900;
    TFHWriteOptions options;
    options.ChronosAsChronos = true;
    const QByteArray text = written(*r, options);
    // The first group is written as members with ascending and descending both 0. The second has 6
    // members, 4 ascending and 6 − 4 = 2 descending.
    EXPECT_TRUE(text.contains("\nDATA:Chrono\n  100    5    0    0  110    6    4    2"));
    const TRecordList back = readText(text);
    ASSERT_EQ(back.size(), 1u);
    const TDendroData *d = back[0]->DData();
    EXPECT_EQ(d->Data.values(), (std::vector<double>{100, 110, 120, 130, 140}));
    EXPECT_EQ(d->Members.values(), (std::vector<int32_t>{5, 6, 6, 7, 8}));
    // The first ring's ascending count is not written; it reads back as its members.
    EXPECT_EQ(d->Ascending.values(), (std::vector<int32_t>{5, 4, 1, 7, 3}));
    EXPECT_TRUE(back[0]->IsChrono);
    // Without the option a chronology is written as a tree series.
    EXPECT_TRUE(written(*r, {}).contains("\nDATA:Tree\n"));
}
