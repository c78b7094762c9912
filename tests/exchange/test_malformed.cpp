// Input the readers cannot read gives a message naming the file and the line, keeps the
// records read before the fault and never crashes.
#include "formattestutil.h"
#include "testsupport.h"

#include "base/progress.h"
#include "exchange/heidelbergreader.h"
#include "exchange/tucsonchronology.h"
#include "exchange/tucsonreader.h"
#include "model/record.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Chooses which reader readBytes runs on the bytes: the Tucson ring-width reader, the Heidelberg
// reader or the single-chronology reader.
enum class Reader { Tucson, Heidelberg, Chronology };

// One malformed input and what the reader must report for it: the error's line and message, and
// how many records it must keep from before the fault.
struct BadCase
{
    const char *name;
    Reader reader;
    QByteArray text;
    // The line the error must name; 0 means the error names no line, and its text must then start
    // with the file name alone, as the check in NamesFileAndLine expects.
    int line;
    QString message;
    // Defaults to 0, so cases that fail before any series is complete need not set it.
    size_t recordsBefore = 0;
};

// GoogleTest prints a parameter with this. Printing only the name keeps the raw bytes of the
// binary cases out of test names and failure output.
void PrintTo(const BadCase &c, std::ostream *os)
{
    *os << c.name;
}

// Runs one reader on in-memory bytes under the fixed name "bad.rwl", so every case can expect that
// name in its error. It checks two things even when reading fails: each returned record has lists
// of the same length, and the progress display is not left showing. records may be null, as in the
// fuzz test, which needs only those checks.
TFormatError readBytes(Reader reader, const QByteArray &text, size_t *records)
{
    TFormatError error;
    TRecordList list;
    TSilentProgress progress;
    switch (reader) {
    case Reader::Tucson:
        ReadTucsonData(text, "bad.rwl", &list, progress, {}, {}, &error);
        break;
    case Reader::Heidelberg:
        ReadFHData(text, "bad.rwl", list, false, progress, {}, &error);
        break;
    // The chronology reader fills one local record and not the list, so this case always reports 0
    // records.
    case Reader::Chronology: {
        TRecord record;
        ReadITRDBChronologyData(&record, text, "bad.rwl", 0, false, true, {}, &error);
        break;
    }
    }
    // The check runs on records kept after a failed read too, because those must stay usable.
    for (const auto &r : list)
        EXPECT_TRUE(r->DData()->listsConsistent());
    if (records)
        *records = list.size();
    EXPECT_FALSE(progress.visible());
    return error;
}

class Malformed : public ::testing::TestWithParam<BadCase>
{
};

} // namespace

TEST_P(Malformed, NamesFileAndLine)
{
    const BadCase &c = GetParam();
    size_t records = 0;
    const TFormatError error = readBytes(c.reader, c.text, &records);
    ASSERT_TRUE(error.isError());
    EXPECT_EQ(error.FileName, "bad.rwl");
    EXPECT_EQ(error.Line, c.line);
    EXPECT_EQ(error.Message, c.message);
    EXPECT_TRUE(error.text().startsWith(c.line > 0
                                            ? QStringLiteral("bad.rwl, line %1: ").arg(c.line)
                                            : QStringLiteral("bad.rwl: ")));
    // Records completed before the fault are kept and not dropped with the error.
    EXPECT_EQ(records, c.recordsBefore);
}

// The two binary cases pass an explicit length because their data hold zero bytes, and without the
// length the QByteArray would end at the first one. Whitespace-only input counts as empty. Input
// with no recognisable series, or no chronology, is reported without a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, Malformed,
    ::testing::Values(
        BadCase{"TucsonEmpty", Reader::Tucson, "", 0, "The file is empty."},
        BadCase{"TucsonBlankLines", Reader::Tucson, "\r\n  \r\n\t\n", 0, "The file is empty."},
        BadCase{"TucsonBinary", Reader::Tucson,
                QByteArray("AA      1950   100\nAA      1960 \x01\x02\x00\xff", 33), 2,
                "The file is not a text file."},
        BadCase{"TucsonYearNotANumber", Reader::Tucson,
                "AA      1950   100   200\nAA      19x0   300   999\n", 2,
                "The year \"19x0\" of series AA is not a number.", 1},
        BadCase{"TucsonTruncatedLine", Reader::Tucson,
                "ZZ      1940   100   999\nAA      1950   100   200\nAA      19", 3,
                "The line of series AA ends before its values.", 2},
        BadCase{"TucsonValuesNotNumbers", Reader::Tucson,
                "AA      1950   100   200\nAA      1960   abc   def\n", 2,
                "The values of series AA are not numbers.", 1},
        BadCase{"TucsonNoSeries", Reader::Tucson, "just some text\nand more of it\n", 0,
                "The file holds no Tucson ring-width series."},
        BadCase{"HeidelbergEmpty", Reader::Heidelberg, "", 0, "The file is empty."},
        BadCase{"HeidelbergBinary", Reader::Heidelberg, QByteArray("HEADER:\n\x00\x00", 10), 2,
                "The file is not a text file."},
        BadCase{"HeidelbergNoHeader", Reader::Heidelberg, "Keycode=A\nDATA:Tree\n1 2 3\n", 1,
                "No \"HEADER:\" line: this is not a Heidelberg file."},
        BadCase{"HeidelbergEndYear", Reader::Heidelberg,
                "HEADER:\nDATA:Tree\n1\nHEADER:\nKeycode=B\nDateEnd=abc\nDATA:Tree\n1 2\n", 6,
                "The end year \"abc\" is not a number.", 2},
        BadCase{"ChronologyWithoutData", Reader::Chronology, "a head line\nanother\n", 0,
                "The file holds no chronology 1."}));

// Reads real files from the test data folder. The error text names the file by its name without
// its folder.
TEST(Malformed, FilesOnDiskNameThemselves)
{
    const QDir dir(testsupport::testDataDir() + "/formats");
    TRecordList records;
    TSilentProgress progress;
    TFormatError error;
    EXPECT_EQ(ReadTucsonFile(dir.filePath("garbage.rwl"), &records, progress, {}, {}, &error),
              tucsonresult::Unreadable);
    EXPECT_EQ(error.text(), "garbage.rwl, line 3: The file is not a text file.");
    // The error is reset so that each check sees only the error of its own read.
    error = TFormatError();
    EXPECT_EQ(ReadFHFile(dir.filePath("badyear.fh"), records, false, progress, {}, &error), 1);
    EXPECT_EQ(error.text(), "badyear.fh, line 3: The end year \"19x5\" is not a number.");
    error = TFormatError();
    EXPECT_EQ(ReadTucsonFile(dir.filePath("missing.rwl"), &records, progress, {}, {}, &error),
              tucsonresult::FileMissing);
    EXPECT_EQ(error.text(), "missing.rwl: The file does not exist.");
    // Without a list to fill, the reader returns NoList; no error object is passed here.
    EXPECT_EQ(ReadTucsonFile(dir.filePath("garbage.rwl"), nullptr, progress), tucsonresult::NoList);
}

// Damaged copies of real files: flipped bytes, cut lines, stray signs and digits. None
// may crash a reader or leave a record with lists of different lengths.
TEST(Malformed, DamagedRealFilesNeverCrash)
{
    const QDir root(testsupport::referenceDataDir());
    const QStringList sources{"tucson/dfio-Tucson7.rwl",          "tucson/dplpy-min.rwl",
                              "tucson/dfio-Tucson2.crn",          "heidelberg/dfio-commented.fh",
                              "heidelberg/fellingdater-DOEL1.fh", "heidelberg/dfio-quadchron.fh"};
    // A fixed seed gives the same damage on every run, so a crash can be reproduced.
    QRandomGenerator random(20261212);
    // Digits, signs, separators, line ends and header letters are the characters the readers
    // parse. Damage built from them reaches deeper into the parsing code than random bytes would.
    const QByteArray alphabet = "0123456789-+ ;=\n\r\t:HEADERDATA999";
    for (const QString &source : sources) {
        QFile f(root.filePath(source));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        for (int round = 0; round < 150; ++round) {
            QByteArray damaged = original;
            // Between 1 and 20 edits per copy, since bounded(20) yields 0 to 19.
            const int edits = 1 + int(random.bounded(20));
            // A truncation or removal can empty the copy. The loop then stops, because bounded(0)
            // would have no valid range to draw a position from.
            for (int e = 0; e < edits && !damaged.isEmpty(); ++e) {
                const int at = int(random.bounded(int(damaged.size())));
                switch (random.bounded(4)) {
                case 0:
                    damaged[at] = alphabet[int(random.bounded(int(alphabet.size())))];
                    break;
                case 1:
                    // Removes 0 to 39 bytes; a length that runs past the end removes only up to
                    // the end.
                    damaged.remove(at, int(random.bounded(40)));
                    break;
                case 2:
                    // Inserts up to three alphabet characters; a start near the end of the
                    // alphabet gives fewer.
                    damaged.insert(at, alphabet.mid(int(random.bounded(int(alphabet.size()))), 3));
                    break;
                default:
                    damaged.truncate(at);
                    break;
                }
            }
            // Every damaged copy goes through all three readers, whatever its real format, so each
            // reader also meets foreign formats. Nothing is expected of the result beyond the
            // checks inside readBytes.
            for (const Reader reader : {Reader::Tucson, Reader::Heidelberg, Reader::Chronology})
                readBytes(reader, damaged, nullptr);
        }
    }
}
