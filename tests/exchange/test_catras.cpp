// CATRAS binary files: the public reference files and heads made for each case.
#include "formattestutil.h"
#include "testsupport.h"

#include "exchange/catrasreader.h"
#include "model/record.h"
#include "model/recordtools.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A CATRAS file built field by field.
class CatrasFixture
{
public:
    // A zeroed 128-byte head with a site at offset 0 and a keycode at 32, so each case only sets
    // the fields it tests.
    CatrasFixture() : m_bytes(128, '\0')
    {
        text(0, "site");
        text(32, "SER01");
    }
    CatrasFixture &text(int at, const QByteArray &value)
    {
        // Overwrites in place: the head keeps its size as long as the text fits before its end.
        m_bytes.replace(at, value.size(), value);
        return *this;
    }
    // Two bytes, low first, as the reader takes 16-bit fields; raw16 can also set byte pairs that
    // form no plain number, such as blanks.
    CatrasFixture &raw16(int at, int low, int high)
    {
        m_bytes[at] = char(low);
        m_bytes[at + 1] = char(high);
        return *this;
    }
    // Masking writes negatives in two's complement: -4 becomes 0xFC 0xFF and -50 becomes 0xCE
    // 0xFF.
    CatrasFixture &int16(int at, int value) { return raw16(at, value & 0xFF, (value >> 8) & 0xFF); }
    CatrasFixture &byte(int at, int value)
    {
        m_bytes[at] = char(value);
        return *this;
    }
    // The values, then each further block list (sample depths, rising counts) padded
    // like the values to whole blocks of 128 bytes.
    QByteArray file(const std::vector<int> &values,
                    const std::vector<std::vector<int>> &blocks = {}) const
    {
        QByteArray out = m_bytes;
        auto append = [&out](const std::vector<int> &list, bool pad) {
            QByteArray part;
            for (const int v : list) {
                part.append(char(v & 0xFF));
                part.append(char((v >> 8) & 0xFF));
            }
            if (pad)
                part = part.leftJustified((part.size() + 127) / 128 * 128, '\0');
            out += part;
        };
        // The values are padded only when blocks follow, so each block starts on a 128-byte
        // boundary while a lone value list ends right after its last value, which the cut-values
        // case relies on.
        append(values, !blocks.empty());
        for (const auto &block : blocks)
            append(block, true);
        return out;
    }

private:
    QByteArray m_bytes;
};

// The outcome of one in-memory read: the record, the reader's return code and its error.
struct CatrasRead
{
    std::unique_ptr<TRecord> record = std::make_unique<TRecord>();
    int result = 0;
    TFormatError error;
};

CatrasRead readCatras(const QByteArray &bytes, bool useYearZero = false)
{
    CatrasRead r;
    TExchangeSettings settings;
    settings.UseYearZero = useYearZero;
    // The name case.cat only labels the data; the error messages begin with it.
    r.result = ReadCatrasData(r.record.get(), bytes, "case.cat", settings, &r.error);
    return r;
}

QString reference(const QString &relative)
{
    return QDir(testsupport::referenceDataDir()).filePath(relative);
}

} // namespace

TEST(Catras, ReferenceFilesGiveTheirSeries)
{
    struct Expected
    {
        const char *file;
        const char *keycode;
        const char *location;
        int rings;
        int first;
        int last;
        std::vector<double> firstValues;
        double lastValue;
        bool chrono;
        const char *person;
    };
    // One row per reference file: keycode, location, ring count, shown first and last year, the
    // first three values, the last value, whether it is a chronology, and the PersId header entry.
    const std::vector<Expected> table{
        {"dfio-AKK00010.CAT",
         "AKK00010",
         "amsterdam kostverloren 4-1-14",
         80,
         1386,
         1465,
         {200, 130, 70},
         165,
         false,
         "EH"},
        {"dfio-OBL10001.CAT",
         "OBL10001",
         "AVERAGE 1",
         96,
         249,
         344,
         {140, 118, 102},
         219,
         false,
         "TW"},
        {"dfio-OBL10002.CAT",
         "OBL10002",
         "AVERAGE 2",
         96,
         249,
         344,
         {140, 118, 102},
         219,
         true,
         "TW"},
        {"dfio-UAKK0530.CAT",
         "UAKK0530",
         "AKKERMAN2  053 0",
         105,
         987,
         1091,
         {125, 125, 264},
         46,
         false,
         "TW"},
        {"dfio-UAKK0540.CAT",
         "UAKK0540",
         "AKKERMAN2  054 0",
         76,
         999,
         1074,
         {273, 336, 285},
         175,
         false,
         "TW"},
        {"dfio-UAKK0550.CAT",
         "UAKK0550",
         "AKKERMAN2  055 0",
         80,
         999,
         1078,
         {393, 356, 321},
         117,
         false,
         "TW"},
        {"dfio-addated.CAT", "P853041D", "test ad", 79, 5, 83, {373, 374, 368}, 90, false, ""},
    };
    // Comparing the count ties the folder to the table: a reference file added without a row fails
    // here.
    const QStringList files = QDir(reference("catras")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), int(table.size()));
    for (const Expected &e : table) {
        SCOPED_TRACE(e.file);
        TRecord record;
        TFormatError error;
        ASSERT_EQ(
            ReadCatrasFile(&record, reference(QStringLiteral("catras/") + e.file), {}, &error), 0)
            << error.text().toStdString();
        const TDendroData *d = record.DData();
        EXPECT_EQ(record.Keycode, e.keycode);
        EXPECT_EQ(record.Location, e.location);
        ASSERT_EQ(d->length(), e.rings);
        EXPECT_EQ(formattest::firstYear(record, false), e.first);
        EXPECT_EQ(formattest::lastYear(record, false), e.last);
        // For these files the original date is the last shown year.
        EXPECT_EQ(d->OriginalDate, e.last);
        for (size_t i = 0; i < e.firstValues.size(); ++i)
            EXPECT_EQ(d->Data[int(i)], e.firstValues[i]);
        EXPECT_EQ(d->Data[e.rings - 1], e.lastValue);
        EXPECT_EQ(record.IsChrono, e.chrono);
        EXPECT_EQ(GetHeaderValue(record.Header, "PersId"), e.person);
        // After reading, the record passes its own list consistency check and carries statistics,
        // which a positive mean stands for here.
        EXPECT_TRUE(d->listsConsistent());
        EXPECT_GT(d->MeanValue, 0); // statistics computed
    }
}

TEST(Catras, AChronologyBringsItsSampleDepths)
{
    TRecord record;
    ASSERT_EQ(ReadCatrasFile(&record, reference("catras/dfio-OBL10002.CAT")), 0);
    const TDendroData *d = record.DData();
    ASSERT_TRUE(record.IsChrono);
    // Depths 1 1 1 1 2 2 ..., and of the years with two series, how many rose.
    EXPECT_EQ(std::vector<int32_t>(d->Members.values().begin(), d->Members.values().begin() + 6),
              (std::vector<int32_t>{1, 1, 1, 1, 2, 2}));
    // Index 0 has one series and it counts as rising; at index 4 two series run but one rose, at
    // index 5 both did.
    EXPECT_EQ(d->Ascending[0], 1);
    EXPECT_EQ(d->Ascending[4], 1);
    EXPECT_EQ(d->Ascending[5], 2);
    EXPECT_EQ(d->Members[95], 2);
    // The same rings as the tree curve of the same series, which has no depths.
    TRecord curve;
    ASSERT_EQ(ReadCatrasFile(&curve, reference("catras/dfio-OBL10001.CAT")), 0);
    // OBL10001 holds the same values as a tree curve; with no depths in the file, each year gets
    // depth 1.
    EXPECT_EQ(curve.DData()->Data.values(), d->Data.values());
    EXPECT_EQ(curve.DData()->Members[5], 1);
}

// An import window reads file after file into the one record it keeps for its preview:
// each read must leave exactly what a fresh record gets from that file, whatever the
// files before it held (depths, notes, late wood, other versions).
TEST(Catras, ARecordReadAgainHoldsOnlyTheLastFile)
{
    QFile chronoFile(reference("catras/dfio-OBL10002.CAT"));
    ASSERT_TRUE(chronoFile.open(QIODevice::ReadOnly));
    const QByteArray chrono = chronoFile.readAll();
    // A 7-ring series from 1900 with zero widths inside; read after a chronology, its depths must
    // fall back to 1 per ring instead of keeping the previous file's.
    const QByteArray plain = CatrasFixture().int16(44, 7).int16(54, 1900).file(
        {120, 0, 95, 300, 0, 0, 41});
    // Claims 5 rings but holds 3, so the read fails; the reused record must still match a fresh
    // record after the same failed read.
    const QByteArray damaged = CatrasFixture().int16(44, 5).file({1, 2, 3});

    auto sameAsFresh = [](const TRecord &reused, const QByteArray &bytes) {
        TRecord fresh;
        ReadCatrasData(&fresh, bytes, "case.cat");
        // A version copy made before the read must not survive it.
        ASSERT_EQ(reused.versionCount(), 1);
        const TDendroData *a = reused.DData();
        const TDendroData *b = fresh.DData();
        EXPECT_TRUE(a->listsConsistent());
        EXPECT_EQ(a->Data, b->Data);
        EXPECT_EQ(a->BackupData, b->BackupData);
        EXPECT_EQ(a->Info, b->Info);
        EXPECT_EQ(a->Members, b->Members);
        EXPECT_EQ(a->Ascending, b->Ascending);
        EXPECT_EQ(a->LateWood, b->LateWood);
        EXPECT_EQ(a->Weiser, b->Weiser);
        EXPECT_EQ(a->Median, b->Median);
        EXPECT_EQ(a->Maximum, b->Maximum);
        EXPECT_EQ(a->Minimum, b->Minimum);
        EXPECT_EQ(a->Offset, b->Offset);
        EXPECT_EQ(a->Descriptor, b->Descriptor);
        // Statistics are compared exactly, since the same bytes go through the same computation.
        for (auto [x, y] : {std::pair{a->MeanValue, b->MeanValue}, {a->StdDev, b->StdDev},
                            {a->Med, b->Med}, {a->AutoCorr, b->AutoCorr},
                            {a->MinVal, b->MinVal}, {a->MaxVal, b->MaxVal}})
            EXPECT_EQ(x, y);
    };

    TRecord record;
    ASSERT_EQ(ReadCatrasData(&record, chrono, "case.cat"), 0);
    sameAsFresh(record, chrono);
    // The user works on the preview: a note, late wood, a second version.
    record.DData()->Info[2] = QStringLiteral("note");
    record.DData()->LateWood.PutItem(3, 0.5);
    record.CreateVersionCopy();
    ASSERT_EQ(ReadCatrasData(&record, plain, "case.cat"), 0);
    sameAsFresh(record, plain);
    EXPECT_EQ(record.DData()->Members.values(), std::vector<int32_t>(7, 1));
    EXPECT_EQ(ReadCatrasData(&record, damaged, "case.cat"), catrasresult::Unreadable);
    sameAsFresh(record, damaged);
    // Reading the chronology last shows that the depths and ascending counts come back after files
    // that had none.
    ASSERT_EQ(ReadCatrasData(&record, chrono, "case.cat"), 0);
    sameAsFresh(record, chrono);
}

TEST(Catras, HeadFields)
{
    struct Case
    {
        const char *name;
        CatrasFixture head;
        std::vector<int> values;
        int rings;
        bool pith;
        QString waldkante;
        int offset;
    };
    // Three rings from 1950; each case changes one field of this head.
    auto base = [] { return CatrasFixture().int16(44, 3).int16(54, 1950); };
    // Byte 52 holds the edge flags: 1 pith, 2 waney edge, 3 both, while 7 gives neither. A blank
    // first year gives offset 1, and -50 in the file becomes offset -49 without a year 0.
    const std::vector<Case> cases{
        {"plain", base(), {10, 20, 30}, 3, false, "", 1950},
        // A blank pair is an empty field; a blank low byte alone is the number 32.
        {"blank ring count", base().raw16(44, 0x20, 0x20), {10, 20, 30}, 0, false, "", 1950},
        {"blank low byte", base().raw16(44, 0x20, 0x01), std::vector<int>(0x120, 5), 0x120, false,
         "", 1950},
        {"blank first year", base().raw16(54, 0x20, 0x20), {10, 20, 30}, 3, false, "", 1},
        {"edge pith", base().byte(52, 1), {10, 20, 30}, 3, true, "", 1950},
        {"edge waney", base().byte(52, 2), {10, 20, 30}, 3, false, "WK ", 1950},
        {"edge pith and waney", base().byte(52, 3), {10, 20, 30}, 3, true, "WK ", 1950},
        {"edge other", base().byte(52, 7), {10, 20, 30}, 3, false, "", 1950},
        {"before 0", base().int16(54, -50), {10, 20, 30}, 3, false, "", -49},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Values are not padded here, so the blank-low-byte case needs all 0x120 = 288 values to
        // be complete.
        const CatrasRead r = readCatras(c.head.file(c.values));
        ASSERT_EQ(r.result, 0) << r.error.text().toStdString();
        EXPECT_EQ(r.record->DData()->length(), c.rings);
        EXPECT_EQ(r.record->DData()->Pith, c.pith);
        EXPECT_EQ(r.record->Waldkante, c.waldkante);
        EXPECT_EQ(r.record->DData()->Offset, c.offset);
    }
    // With a year 0 the file's year stands as it is.
    EXPECT_EQ(readCatras(base().int16(54, -50).file({1, 2, 3}), true).record->DData()->Offset, -50);
    // The three rings shown as -50 to -48 end at -48.
    EXPECT_EQ(readCatras(base().int16(54, -50).file({1, 2, 3})).record->DData()->OriginalDate, -48);
}

TEST(Catras, TextsAreDosTextTrimmed)
{
    // Location at 0, keycode at 32, species at 59, PersId at 84, sapwood count at 46; 0x81 and
    // 0x8E are the DOS code page's ü and Ä, and control characters and surrounding blanks are
    // dropped.
    const CatrasFixture head = CatrasFixture()
                                   .text(0, "  M\x81hle \x8E 3\t  ")
                                   .text(32, "\x01"
                                             "AB12   ")
                                   .text(59, "QU")
                                   .text(84, "\x01J\x02K ")
                                   .int16(44, 1)
                                   .int16(46, 12);
    // One ring of 42, as the count at offset 44 says.
    const CatrasRead r = readCatras(head.file({42}));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.record->Location, QString::fromUtf8("Mühle Ä 3"));
    EXPECT_EQ(r.record->Keycode, "AB12");
    EXPECT_EQ(r.record->Species, "QU");
    EXPECT_EQ(GetHeaderValue(r.record->Header, "PersId"), "JK");
    EXPECT_EQ(r.record->DData()->SapWood, 12);
}

TEST(Catras, DamagedFilesAreRefusedWithAReason)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString message;
    };
    // Too short for a head, fewer values than counted, and a negative count; each message starts
    // with the file name.
    const std::vector<Case> cases{
        {"short head", QByteArray(100, ' '),
         "case.cat: The file is shorter than the 128 bytes of a CATRAS head."},
        {"cut values", CatrasFixture().int16(44, 5).file({1, 2, 3}),
         "case.cat: The file ends after 3 of its 5 ring values."},
        {"negative count", CatrasFixture().int16(44, -4).file({}),
         "case.cat: The ring count -4 is not valid."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CatrasRead r = readCatras(c.bytes);
        EXPECT_EQ(r.result, catrasresult::Unreadable);
        EXPECT_EQ(r.error.text(), c.message);
        // A refused file leaves an empty series in a single version, not a partial read.
        EXPECT_EQ(r.record->DData()->length(), 0);
        EXPECT_EQ(r.record->versionCount(), 1);
    }
    TRecord record;
    // A missing file has its own result, apart from an unreadable one.
    EXPECT_EQ(ReadCatrasFile(&record, reference("catras/none.CAT")), catrasresult::FileMissing);
}
