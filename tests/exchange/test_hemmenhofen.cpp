// Hemmenhofen files: written by our writer and read back, and heads from other writers.
#include "formattestutil.h"

#include "exchange/hemmenhofenreader.h"
#include "exchange/hemmenhofenwriter.h"
#include "model/record.h"
#include "model/recordtools.h"

#include <gtest/gtest.h>

namespace {

// Describes one series for makeRecord: the name goes into the TreeNo header and the key code,
// offset becomes the first year, and chrono and thousandths set IsChrono and Precision.
struct SeriesSpec
{
    const char *name;
    int offset;
    std::vector<double> values;
    bool chrono = false;
    bool thousandths = false;
};

// Builds a record with fixed location, species, Waldkante and header values, so every difference a
// round trip shows comes from the values, the offset or the flags in the spec.
std::unique_ptr<TRecord> makeRecord(const SeriesSpec &spec)
{
    auto r = std::make_unique<TRecord>();
    r->Location = "Bodman";
    r->Species = "QUSP";
    r->Waldkante = "WK";
    r->IsChrono = spec.chrono;
    r->Precision = spec.thousandths;
    SetHeaderValue(r->Header, "KeyNo", "123456");
    SetHeaderValue(r->Header, "TreeNo", spec.name);
    SetHeaderValue(r->Header, "Sequence", "AB");
    r->Keycode = QStringLiteral("Bodman ") + spec.name;
    int i = 0;
    for (const double v : spec.values) {
        // Chronologies: one more member every ring, about half of them rising.
        const int members = spec.chrono ? 1 + i : 1;
        // For a chronology, ring i has 1 + i members, and the number rising is all of them for the
        // first ring and half (rounded down) after that. For example, i = 3 gives 4 members with 2
        // rising; a tree series has 1 and 1 on every ring.
        const int ascending = !spec.chrono ? 1 : (i == 0 ? members : members / 2);
        r->AddYear(0, members, ascending, 0, QString(), false);
        // AddYear adds the ring with a value of 0, and the spec's value is then put into both Data
        // and BackupData. The round-trip test compares these lists with what the reader fills in.
        r->DData()->Data.values().back() = v;
        r->DData()->BackupData.values().back() = v;
        ++i;
    }
    TDendroData *d = r->DData();
    d->Offset = spec.offset;
    d->Pith = true;
    d->SapWood = 17;
    // Only series with more than 4 values get valid-ring marks: 11 values give first 2 and last 9.
    // Shorter series keep 0 and 0, so UseMarker below stays false for them.
    d->SetFirstValidRing(spec.values.size() > 4 ? 2 : 0);
    d->SetLastValidRing(spec.values.size() > 4 ? int(spec.values.size()) - 2 : 0);
    d->UseMarker = d->FirstValidRing() > 0;
    return r;
}

// Writes all records into one list of lines, in order. A nonzero result from the writer fails the
// test but does not stop the loop, so later records are still written.
QStringList write(const TRecordList &records, bool chronoLayout, bool thousandths)
{
    QStringList lines;
    for (const auto &r : records)
        EXPECT_EQ(WriteHemmenhofenRecord(r.get(), lines, chronoLayout, thousandths), 0);
    return lines;
}

// Joins the lines with CRLF and adds one after the last line, then reads them as a file named
// "case.m" (the name every expected message starts with) with default settings. Without an error
// argument, a local one takes the error and it is dropped.
TRecordList readLines(const QStringList &lines, TFormatError *error = nullptr)
{
    TRecordList records;
    TFormatError ignored;
    ReadHemmenhofenData((lines.join("\r\n") + "\r\n").toLatin1(), "case.m", records, {},
                        error ? error : &ignored);
    return records;
}

// Turns every problem into its text, in order, so a whole log can be compared with one
// QStringList.
QStringList texts(const std::vector<TFormatError> &problems)
{
    QStringList out;
    for (const TFormatError &problem : problems)
        out.append(problem.text());
    return out;
}

// A line with texts placed at 1-based columns, as the format's description counts them.
QString at(std::initializer_list<std::pair<int, const char *>> parts)
{
    // leftJustified pads the line to column - 1 characters, so the next text starts at that
    // 1-based column: {{1, "."}, {9, "Site"}} gives "." plus seven blanks, then "Site" at index 8.
    // It never cuts text, so parts must come in rising column order and must not overlap.
    QString line;
    for (const auto &[column, text] : parts)
        line = line.leftJustified(column - 1, ' ') + QString::fromUtf8(text);
    return line;
}

// Gives n values from 50 to 449 that change on every ring without a simple pattern: i = 11 gives
// 50 + 407 % 400 = 57.
std::vector<double> ramp(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(50 + (i * 37) % 400);
    return v;
}

} // namespace

// Each spec tests one edge: a negative offset that crosses year 0, missing rings as zeros, values
// wider than four digits, a single ring, 3000 rings over many lines, and a chronology with member
// counts.
TEST(Hemmenhofen, WrittenAndReadBackIdentical)
{
    const std::vector<SeriesSpec> specs{
        {"across0", -5, {120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220}},
        {"missing", 1950, {0, 120, 0, 0, 130, 0}},
        {"wide", 1950, {12345, 9999, 10000, 1, 123456}},
        {"one", 2001, {77}},
        {"long", 1, ramp(3000)},
        {"chrono", -20, {100, 12345, 98, 0, 105, 110, 99}, true},
    };
    // The same specs run once with hundredths and once with thousandths, and each run writes with
    // the chronology layout.
    for (const bool thousandths : {false, true}) {
        SCOPED_TRACE(thousandths ? "thousandths" : "hundredths");
        TRecordList source;
        for (SeriesSpec spec : specs) {
            // In the thousandths run every value gets 0.4 added, so the round trip must keep a
            // fractional part as well.
            if (thousandths)
                for (double &v : spec.values)
                    v += 0.4;
            spec.thousandths = thousandths;
            source.push_back(makeRecord(spec));
        }
        // All records go into one list of lines, so the reader must also find where one series
        // ends and the next begins.
        const QStringList lines = write(source, true, thousandths);
        TFormatError error;
        const TRecordList back = readLines(lines, &error);
        EXPECT_FALSE(error.isError()) << error.text().toStdString();
        ASSERT_EQ(back.size(), source.size());
        for (size_t i = 0; i < source.size(); ++i) {
            const TRecord &a = *source[i];
            const TRecord &b = *back[i];
            SCOPED_TRACE(a.Keycode.toStdString());
            const TDendroData *da = a.DData();
            const TDendroData *db = b.DData();
            EXPECT_EQ(b.Keycode, a.Keycode);
            EXPECT_EQ(b.Location, a.Location);
            EXPECT_EQ(b.Species, a.Species);
            EXPECT_EQ(b.Waldkante, a.Waldkante);
            EXPECT_EQ(b.IsChrono, a.IsChrono);
            // Precision is compared with the run's setting, so the reader must take the precision
            // from the file itself.
            EXPECT_EQ(b.Precision, thousandths);
            EXPECT_EQ(GetHeaderValue(b.Header, "KeyNo"), "123456");
            EXPECT_EQ(GetHeaderValue(b.Header, "TreeNo"), GetHeaderValue(a.Header, "TreeNo"));
            EXPECT_EQ(GetHeaderValue(b.Header, "Sequence"), "AB");
            EXPECT_EQ(db->Offset, da->Offset);
            EXPECT_EQ(db->Data.values(), da->Data.values());
            EXPECT_EQ(db->Members.values(), da->Members.values());
            EXPECT_EQ(db->Ascending.values(), da->Ascending.values());
            EXPECT_EQ(db->Pith, da->Pith);
            EXPECT_EQ(db->SapWood, da->SapWood);
            EXPECT_EQ(db->FirstValidRing(), da->FirstValidRing());
            EXPECT_EQ(db->LastValidRing(), da->LastValidRing());
            // Checks that the read record's lists still agree with each other, beyond the values
            // compared above.
            EXPECT_TRUE(db->listsConsistent());
        }
        // Written again, the records read back give the same file.
        EXPECT_EQ(write(back, true, thousandths), lines);
    }
}

TEST(Hemmenhofen, TheHeadLineKeepsEveryFieldInItsColumns)
{
    // Six values make a chronology with first valid ring 2 and last valid ring 6 - 2 = 4. These
    // give the "2" at column 69 and the "4" at column 74; the ring count 6 is at column 52 and the
    // offset -5 at column 57.
    auto r = makeRecord({"T-0815", -5, {120, 130, 140, 150, 160, 170}, true});
    QStringList lines;
    ASSERT_EQ(WriteHemmenhofenRecord(r.get(), lines, true, false), 0);
    EXPECT_EQ(lines[0], at({{1, "."},
                            {2, "123456"}, // six characters take the blank of column 7
                            {8, "+"},
                            {9, "Bodman"},
                            {20, "T-0815"},
                            {35, "QUSP"}, // four letters take the blank of column 38
                            {39, "M"},
                            {42, "17"},
                            {45, "WK"},
                            {52, "6"},
                            {57, "-5"},
                            {64, "0"},
                            {69, "2"},
                            {74, "4"},
                            {76, "AB  "}}));
    // Without the chronology option the series is written as a tree series.
    lines.clear();
    // With the chronology layout off, column 8 (index 7) stays blank. The six widths are written
    // in four-character fields, and four zeros fill the line to ten fields.
    ASSERT_EQ(WriteHemmenhofenRecord(r.get(), lines, false, false), 0);
    EXPECT_EQ(lines[0].mid(7, 1), " ");
    EXPECT_EQ(lines[1], " 120 130 140 150 160 170   0   0   0   0");

    // Empty fields keep their places; long texts are cut to their columns.
    TRecord plain;
    plain.Keycode = "A very long key code";
    plain.Location = "A very long location";
    // This record has no pith, sapwood, Waldkante or header values. The expected head line shows
    // "-", "0", "---" and "----" in their places, and the ring count of 1 comes from the single
    // AddYear.
    plain.AddYear(5, 1, 1, 0, QString(), false);
    lines.clear();
    QStringList notes;
    ASSERT_EQ(WriteHemmenhofenRecord(&plain, lines, true, false, &notes), 0);
    EXPECT_EQ(lines[0], at({{1, "."},
                            {9, "A very lon"},
                            {20, "A very long"},
                            {39, "-"},
                            {43, "0"},
                            {45, "---"},
                            {52, "1"},
                            {58, "0"},
                            {64, "0"},
                            {69, "0"},
                            {74, "0"},
                            {76, "----"}}));
    // Only the cut in the tree field is reported. The location is also cut to 10 characters ("A
    // very lon") without a note.
    EXPECT_EQ(notes, QStringList{"A very long key code: TreeNo cut to 12 characters"});

    // Numbers too wide for their fields are refused, not written out of place.
    plain.DData()->Offset = -123456;
    lines.clear();
    notes.clear();
    EXPECT_EQ(WriteHemmenhofenRecord(&plain, lines, true, false, &notes),
              hemmenhofenwrite::DoesNotFit);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(notes.size(), 1);
}

// Three series from other writers with LF-free blank lines between them. The first is a chronology
// from its "+"; the second has a blank ring count, so its trailing zeros are padding; the third
// counts 4 rings at column 52.
TEST(Hemmenhofen, HeadsOfOtherWriters)
{
    // A "+" on the location marks a chronology; a blank ring count leaves the padding of
    // the last line to be dropped; an empty line is no end of the file.
    const QStringList lines{
        at({{1, "."},
            {5, "12"},
            {9, "+ABC"},
            {20, "T7"},
            {35, "PISY"},
            {39, "-"},
            {43, "3"},
            {45, "WK"},
            {55, "1900"}}),
        "   123    2     1     0     0     0     0     0",
        "",
        at({{1, "."},
            {5, "13"},
            {9, "Site"},
            {20, "T8"},
            {36, "AB"},
            {39, "M"},
            {43, "2"},
            {45, "---"},
            {55, "1950"}}),
        "  123    0   -5   47    0    0",
        "",
        at({{1, "."},
            {5, "14"},
            {9, "Site"},
            {20, "T9"},
            {36, "AB"},
            {39, "M"},
            {43, "2"},
            {45, "---"},
            {52, "4"},
            {55, "1950"}}),
        "  123    0   -5   47    0    0",
    };
    TFormatError error;
    // Reads the lines with CRLF endings. The error is checked for one text only, the width below 0
    // in the second series.
    const TRecordList records = readLines(lines, &error);
    // The width below 0 is the only fault of the file.
    EXPECT_EQ(error.text(), "case.m, line 5: The ring width -5 of Site T8 in the year 1952 "
                            "is below 0 and is read as a missing ring.");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0]->IsChrono);
    EXPECT_EQ(records[0]->Keycode, "ABC T7");
    EXPECT_EQ(records[0]->Location, "ABC");
    // The chronology's line is read in groups of four numbers. Only the group (123, 2, 1, 0) is a
    // ring; the zeros after it are padding, which is dropped because the ring count is blank.
    EXPECT_EQ(records[0]->DData()->Data.values(), (std::vector<double>{123}));
    EXPECT_EQ(records[0]->DData()->Members[0], 2);
    EXPECT_EQ(records[0]->Species, "PISY");
    EXPECT_EQ(GetHeaderValue(records[0]->Header, "KeyNo"), "12");
    EXPECT_FALSE(records[1]->IsChrono);
    EXPECT_EQ(records[1]->Keycode, "Site T8");
    // The -5 of "123 0 -5 47 0 0" holds its place as 0, and the two trailing zeros are dropped,
    // which gives four rings. Starting from 1950, the -5 falls in 1952, the year the message
    // names.
    EXPECT_EQ(records[1]->DData()->Data.values(), (std::vector<double>{123, 0, 0, 47}));
    EXPECT_TRUE(records[1]->DData()->Pith);
    // Column 43 gave "2" for the sapwood and "M" at column 39 set the pith; "---" at column 45
    // leaves Waldkante empty.
    EXPECT_EQ(records[1]->DData()->SapWood, 2);
    EXPECT_TRUE(records[1]->Waldkante.isEmpty());
    // With a ring count, the count says which values are rings.
    EXPECT_EQ(records[2]->DData()->Data.values(), (std::vector<double>{123, 0, 0, 47}));
    EXPECT_EQ(records[2]->DData()->Offset, 1950);

    TRecord third;
    // The same lines, now with LF endings, are written to a file for ReadHemmenhofenSeries, which
    // reads one series by its 0-based index.
    const QString path = formattest::writeTemp("other.k", (lines.join("\n") + "\n").toLatin1());
    // Index 2 is the third series, T9, and index 3 is past the last one. A path with "x" added
    // names no written file, so the result is NotRead.
    EXPECT_EQ(ReadHemmenhofenSeries(&third, path, 2), 0);
    EXPECT_EQ(third.Keycode, "Site T9");
    EXPECT_EQ(ReadHemmenhofenSeries(&third, path, 3), hemmenhofenresult::NoSuchSeries);
    EXPECT_EQ(ReadHemmenhofenSeries(&third, path + "x", 0), hemmenhofenresult::NotRead);
}

// No ring is narrower than nothing: a width below 0 holds its ring's place as a missing
// ring, so the rings after it keep their years, and the reader says so for each of them.
TEST(Hemmenhofen, WidthsBelowZeroAreMissingRings)
{
    struct Case
    {
        const char *name;
        QStringList lines;
        bool useYearZero;
        std::vector<double> rings;
        std::vector<int> members;
        QStringList notes;
    };
    // The tree head counts 5 rings from -1, and the chronology head counts 4 rings from 1900;
    // neither has a key number, species or pith field.
    const QString tree = at({{1, "."}, {9, "Site"}, {20, "T1"}, {52, "5"}, {55, "-1"}});
    const QString chrono = at({{1, "."}, {9, "+Site"}, {20, "C1"}, {52, "4"}, {55, "1900"}});
    // In the chronology case the values come in groups of four, and the second number of each is
    // the member count: (100,3,0,0), (-7,4,2,1), (90,5,3,2), (80,5,1,4) give rings 100, 0, 90, 80
    // with members 3, 4, 5, 5.
    const std::vector<Case> cases{
        {"one below 0 across year 0",
         {tree, " 100 -12  80  70  60"},
         false,
         {100, 0, 80, 70, 60},
         {1, 1, 1, 1, 1},
         {"case.m, line 2: The ring width -12 of Site T1 in the year -1 is below 0 and is read "
          "as a missing ring."}},
        {"with year 0",
         {tree, " 100 -12  80  70  60"},
         true,
         {100, 0, 80, 70, 60},
         {1, 1, 1, 1, 1},
         {"case.m, line 2: The ring width -12 of Site T1 in the year 0 is below 0 and is read "
          "as a missing ring."}},
        {"several over two lines",
         {tree, " 100  90", " -3  -4.5  60"},
         false,
         {100, 90, 0, 0, 60},
         {1, 1, 1, 1, 1},
         {"case.m, line 3: The ring width -3 of Site T1 in the year 1 is below 0 and is read "
          "as a missing ring.",
          "case.m, line 3: The ring width -4.5 of Site T1 in the year 2 is below 0 and is read "
          "as a missing ring."}},
        {"chronology",
         {chrono, " 100  3  0  0  -7  4  2  1  90  5  3  2  80  5  1  4"},
         false,
         {100, 0, 90, 80},
         {3, 4, 5, 5},
         {"case.m, line 2: The ring width -7 of Site C1 in the year 1901 is below 0 and is "
          "read as a missing ring."}},
        {"none below 0",
         {tree, " 100   0  80  70  60"},
         false,
         {100, 0, 80, 70, 60},
         {1, 1, 1, 1, 1},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TExchangeSettings settings;
        // UseYearZero changes only the year named in the message (-1 or 0 for the same second
        // ring), not the rings read.
        settings.UseYearZero = c.useYearZero;
        TRecordList records;
        TFormatError error;
        std::vector<TFormatError> problems;
        // The result is checked against 1, the number of series each case holds, so ring 0 of the
        // record list exists below.
        ASSERT_EQ(ReadHemmenhofenData((c.lines.join("\n") + "\n").toLatin1(), "case.m", records,
                                      settings, &error, &problems),
                  1);
        const TDendroData *d = records[0]->DData();
        EXPECT_EQ(d->Data.values(), c.rings);
        EXPECT_EQ(d->BackupData.values(), c.rings);
        EXPECT_EQ(d->Members.values(), c.members);
        EXPECT_TRUE(d->listsConsistent());
        // The last ring stays in the year the file gives it.
        EXPECT_EQ(d->Offset + d->length() - 1, c.lines[0].startsWith(tree) ? 3 : 1903);
        EXPECT_EQ(texts(problems), c.notes);
        // The error keeps the first note, and QStringList::value(0) gives an empty string when a
        // case expects no note.
        EXPECT_EQ(error.isError() ? error.text() : QString(), c.notes.value(0));
    }
}

// Every value of a series is read: the head line's ring count only tells missing rings at
// the end from the zeros that pad the last line, and where it disagrees with the values
// the log says so with the series.
TEST(Hemmenhofen, EveryValueIsReadWhateverTheHeadLineCounts)
{
    struct Case
    {
        const char *name;
        QStringList lines;
        std::vector<double> rings;
        QStringList notes;
    };
    // The head puts the ring count at column 52, the first year 1900 at column 55 and an optional
    // last year at column 61.
    auto head = [](const char *count, const char *lastYear = "") {
        return at({{1, "."}, {9, "Site"}, {20, "T1"}, {52, count}, {55, "1900"}, {61, lastYear}});
    };
    const QString chrono = at({{1, "."}, {9, "+Site"}, {20, "C1"}, {52, "1"}, {55, "1900"}});
    // With the last year 1903 and the first year 1900, the head line counts 1903 - 1900 + 1 = 4
    // rings. The fifth value is still read, and the note says so.
    const std::vector<Case> cases{
        {"count below the values",
         {head("2"), "  11  22  33  44"},
         {11, 22, 33, 44},
         {"case.m, line 1: Series Site T1 holds 4 rings where its head line counts 2: all 4 are "
          "read."}},
        {"count of 0",
         {head("0"), "  11  22  33  44"},
         {11, 22, 33, 44},
         {"case.m, line 1: Series Site T1 holds 4 rings where its head line counts 0: all 4 are "
          "read."}},
        {"count below the values, padded line",
         {head("2"), "  11  22  33  44   0   0   0   0   0   0"},
         {11, 22, 33, 44},
         {"case.m, line 1: Series Site T1 holds 4 rings where its head line counts 2: all 4 are "
          "read."}},
        {"count keeps missing rings at the end",
         {head("6"), "  11  22  33  44   0   0   0   0   0   0"},
         {11, 22, 33, 44, 0, 0},
         {}},
        {"count above the values",
         {head("6"), "  11  22"},
         {11, 22},
         {"case.m, line 1: Series Site T1 holds 2 of its 6 rings."}},
        {"last year below the values",
         {head("", "1903"), "  11  22  33  44  55"},
         {11, 22, 33, 44, 55},
         {"case.m, line 1: Series Site T1 holds 5 rings where its head line counts 4: all 5 are "
          "read."}},
        {"chronology",
         {chrono, " 100  3  0  0  90  4  2  1   0  0  0  0   0  0  0  0"},
         {100, 90},
         {"case.m, line 1: Series Site C1 holds 2 rings where its head line counts 1: all 2 are "
          "read."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRecordList records;
        std::vector<TFormatError> problems;
        // No error object is passed (nullptr), so the log of problems is the only report checked
        // here.
        ASSERT_EQ(ReadHemmenhofenData((c.lines.join("\n") + "\n").toLatin1(), "case.m", records,
                                      {}, nullptr, &problems),
                  1);
        const TDendroData *d = records[0]->DData();
        EXPECT_EQ(d->Data.values(), c.rings);
        EXPECT_TRUE(d->listsConsistent());
        // Whatever the count, the first ring stays in the head's first year.
        EXPECT_EQ(d->Offset, 1900);
        EXPECT_EQ(texts(problems), c.notes);
    }
}

// A head line that ends the file heads no values: it gives no series, and the log says so.
TEST(Hemmenhofen, AHeadLineAtTheEndOfTheFileIsNoSeries)
{
    const QString first = at({{1, "."}, {9, "Site"}, {20, "T1"}, {52, "2"}, {55, "1900"}});
    const QString last = at({{1, "."}, {9, "Site"}, {20, "T2"}, {52, "4"}, {55, "1950"}});
    // The bare head line ends the file either with no line ending at all or with two blank lines
    // after it; both must give the same result.
    for (const QString &end : {QString(), QStringLiteral("\n\n")}) {
        SCOPED_TRACE(end.isEmpty() ? "last line" : "blank lines after it");
        const QByteArray bytes = (QStringList{first, "  11  22", last}.join("\n") + end).toLatin1();
        TRecordList records;
        std::vector<TFormatError> problems;
        EXPECT_EQ(ReadHemmenhofenData(bytes, "case.m", records, {}, nullptr, &problems), 1);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->Keycode, "Site T1");
        EXPECT_EQ(texts(problems), QStringList{"case.m, line 3: The head line at the end of the "
                                               "file has no values after it and gives no "
                                               "series."});

        const QString path = formattest::writeTemp("bare.m", bytes);
        TRecord record;
        // Index 0 reads T1, and index 1 is NoSuchSeries, because the last head line does not count
        // as a series for the series reader either.
        EXPECT_EQ(ReadHemmenhofenSeries(&record, path, 0), 0);
        EXPECT_EQ(ReadHemmenhofenSeries(&record, path, 1), hemmenhofenresult::NoSuchSeries);
    }
}

TEST(Hemmenhofen, ASeriesWithoutRingsIsPassedOverAndNamed)
{
    // Its values add no ring (zeros after a count of 0, a field that is no number): nothing to
    // import, wherever it stands, and what is written of the others reads back the same.
    auto head = [](const char *tree, const char *count) {
        return at({{1, "."}, {9, "Site"}, {20, tree}, {52, count}, {55, "1900"}});
    };
    // T1 and T3 count 0 rings, and their values are zeros or "x", so neither adds a ring. T2
    // between them has two rings. The join adds no line ending after the last line.
    const QStringList lines{head("T1", "0"), "   0   0   x",  head("T2", "2"), "  11  22",
                            head("T3", "0"), "   0"};
    TRecordList records;
    std::vector<TFormatError> problems;
    EXPECT_EQ(ReadHemmenhofenData(lines.join("\n").toLatin1(), "case.m", records, {}, nullptr,
                                  &problems),
              1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->Keycode, "Site T2");
    const QStringList said = texts(problems);
    EXPECT_TRUE(said.contains("case.m, line 1: Series Site T1 holds no rings and is passed over."))
        << said.join("\n").toStdString();
    EXPECT_TRUE(said.contains("case.m, line 5: Series Site T3 holds no rings and is passed over."))
        << said.join("\n").toStdString();

    QStringList written;
    // T2 is written again with the chronology layout and read back without a final line ending;
    // the result must be one series.
    ASSERT_EQ(WriteHemmenhofenRecord(records[0].get(), written, true, false), 0);
    TRecordList again;
    EXPECT_EQ(ReadHemmenhofenData(written.join("\r\n").toLatin1(), "again.m", again), 1);
}

TEST(Hemmenhofen, DamagedSeriesAreNamedAndTheOthersRead)
{
    auto head = [](const char *tree, const char *count, const char *year) {
        return at({{1, "."}, {9, "Site"}, {20, tree}, {52, count}, {55, year}});
    };
    // T1's first year "19x0" is not a number, so T1 gives no series. In T2, "1x4" is passed over,
    // which leaves 1 of its 3 rings. T3 is read in full.
    const QStringList lines{
        head("T1", "2", "19x0"), "  123  124", head("T2", "3", "1950"), "  123  1x4",
        head("T3", "2", "1960"), "  200  201",
    };
    TFormatError error;
    std::vector<TFormatError> problems;
    TRecordList records;
    ReadHemmenhofenData((lines.join("\r\n") + "\r\n").toLatin1(), "case.m", records, {}, &error,
                        &problems);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->Keycode, "Site T2");
    EXPECT_EQ(records[0]->DData()->Data.values(), (std::vector<double>{123}));
    EXPECT_EQ(records[1]->DData()->Data.values(), (std::vector<double>{200, 201}));
    // The error object holds only the first fault of the file, while the problem list below holds
    // all three in file order.
    EXPECT_EQ(error.text(), "case.m, line 1: The first year \"19x0\" is not a number.");
    // Every fault of the file, in its order, each with its series and year.
    EXPECT_EQ(texts(problems),
              (QStringList{"case.m, line 1: The first year \"19x0\" is not a number.",
                           "case.m, line 3: Series Site T2 holds 1 of its 3 rings.",
                           "case.m, line 4: The value \"1x4\" of Site T2 in the year 1951 is not "
                           "a number and is passed over."}));

    TFormatError notHemmenhofen;
    EXPECT_TRUE(readLines({"HEADER:", ".  1"}, &notHemmenhofen).empty());
    EXPECT_EQ(notHemmenhofen.text(),
              "case.m, line 1: The file does not begin with \".\": this is not a Hemmenhofen "
              "file.");
}

// Member and rising counts of a chronology beyond any integer take the nearest bound.
TEST(Hemmenhofen, CountsBeyondAnyIntegerTakeTheNearestBound)
{
    // The member counts of the first ring have 20 digits, far beyond int32_t. The second ring has
    // 3 members and a negative rising count.
    const QStringList lines{
        at({{1, "."}, {9, "+Site"}, {20, "C1"}, {52, "2"}, {55, "1900"}}),
        " 100 99999999999999999999 99999999999999999999 0",
        " 200 3 -99999999999 0",
    };
    TFormatError error;
    const TRecordList records = readLines(lines, &error);
    ASSERT_EQ(records.size(), 1u);
    const TDendroData *d = records[0]->DData();
    // The first ring's 20-digit member and rising counts are both expected as the largest int32_t,
    // and the second ring's member count stays 3.
    EXPECT_EQ(d->Members.values(), (std::vector<int32_t>{std::numeric_limits<int32_t>::max(), 3}));
    EXPECT_EQ(d->Ascending.values(),
              (std::vector<int32_t>{std::numeric_limits<int32_t>::max(), 0}));
}
