// The companion program's measuring files (binary, fixed records) and project files (XML):
// fixtures built field by field, read back, converted into rings and re-read into records.
#include "qrvfixture.h"

#include "base/base64text.h"
#include "base/questions.h"
#include "exchange/qrvfiles.h"
#include "exchange/qrvmultiimport.h"
#include "exchange/qrvrecords.h"
#include "model/globals.h"
#include "model/record.h"
#include "model/recordtools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Copies the active version's ring values into a vector, so whole series can be compared with one
// EXPECT_EQ.
std::vector<double> widths(const TRecord &record)
{
    std::vector<double> out;
    const TDendroData *d = record.DData();
    for (int i = 0; i < d->length(); ++i)
        out.push_back(d->Data[i]);
    return out;
}

// 1200 dpi: a pixel is 2.11666... hundredths of a millimetre; 12 pixels are 25.4.
constexpr double Pixel1200 = 25.4 / 12;

// Builds a measuring file with an image record, a resolution record and three points, then
// converts it both unrounded and rounded.
TEST(QrvMeasuringFile, ReadsPointsMarkersAndNotes)
{
    QrvFixture fx;
    fx.image("disc 7.jpg").resolution(1200).ignored();
    fx.point(0, 0, 0, 1, "start").point(1, 12, 0, 1, "ring\tone").point(1, 12, 5, 1, "late");
    const TQRVMeasuringFile file = ParseQRVMeasuringFile(fx.bytes());
    EXPECT_TRUE(file.error.isEmpty());
    EXPECT_FALSE(file.truncated);
    EXPECT_EQ(file.imageName, QStringLiteral("disc 7.jpg"));
    EXPECT_EQ(file.dpi, 1200);
    ASSERT_EQ(file.points.size(), 3u);
    EXPECT_EQ(file.countPoints(0), 1);
    EXPECT_EQ(file.countPoints(1), 2);
    EXPECT_EQ(file.points[0].Info, QStringLiteral("start"));
    // A control character anywhere empties the note.
    EXPECT_EQ(file.points[1].Info, QString());
    EXPECT_EQ(file.points[2].sy, 5);
    EXPECT_DOUBLE_EQ(file.points[2].y, 2.5);

    // Worked numbers: the first ring runs from x 0 to 12, which is 12 pixels at 1200 dpi, or 25.4
    // (25 when rounded). The second runs from (12,0) to (12,5), which is 5 pixels, or about 10.58
    // (11 when rounded). The third point's note lands on the second ring.
    for (const bool round : {false, true}) {
        TRecord record;
        ConvertQRVPoints(record, file, file.dpi, round);
        const std::vector<double> w = widths(record);
        ASSERT_EQ(w.size(), 2u);
        EXPECT_NEAR(w[0], round ? 25.0 : 25.4, 1e-4);
        EXPECT_NEAR(w[1], round ? 11.0 : 5 * Pixel1200, 1e-4);
        EXPECT_EQ(record.DData()->Info.value(1), QStringLiteral("late"));
        EXPECT_EQ(record.DData()->Ascending[0], 1);
    }
}

// Three whole points, one index point and two measuring points 6 pixels apart at 600 dpi, are
// followed by a partial record. Its length ranges from one byte to one byte short of a full
// record. Each time the file is marked truncated, yet all three points and both rings survive.
TEST(QrvMeasuringFile, TruncatedLastRecordKeepsWholeRecordsBeforeIt)
{
    QrvFixture fx;
    fx.resolution(600).point(0, 0, 0, 1).point(1, 6, 0, 1).point(1, 12, 0, 1);
    for (const int tail : {1, 150, QRVRecordSize - 1}) {
        QrvFixture cut = fx;
        cut.tail(tail);
        const TQRVMeasuringFile file = ParseQRVMeasuringFile(cut.bytes());
        EXPECT_TRUE(file.truncated) << tail;
        EXPECT_EQ(file.points.size(), 3u) << tail;
        TRecord record;
        ConvertQRVPoints(record, file, file.dpi, false);
        EXPECT_EQ(record.DData()->length(), 2) << tail;
    }
    // Input shorter than one record, or empty, gives no points.
    EXPECT_TRUE(ParseQRVMeasuringFile(QByteArray(10, 'x')).points.empty());
    EXPECT_TRUE(ParseQRVMeasuringFile(QByteArray()).points.empty());
}

// With no resolution record the dpi reads as 0, and the conversion yields no rings instead of
// dividing by it.
TEST(QrvMeasuringFile, WithoutResolutionRecordNothingIsDividedByZero)
{
    QrvFixture fx;
    fx.point(0, 0, 0, 1).point(1, 12, 0, 1);
    const TQRVMeasuringFile file = ParseQRVMeasuringFile(fx.bytes());
    EXPECT_EQ(file.dpi, 0);
    TRecord record;
    ConvertQRVPoints(record, file, file.dpi, false);
    EXPECT_EQ(record.DData()->length(), 0);
    // A resolution given by the user converts as a stored one would.
    ConvertQRVPoints(record, file, 2400, false);
    ASSERT_EQ(record.DData()->length(), 1);
    EXPECT_NEAR(record.DData()->Data[0], 12.7, 1e-4);
    // A previous file's resolution is not carried over to the next one.
    QrvFixture withDpi;
    withDpi.resolution(300).point(0, 0, 0, 1);
    EXPECT_EQ(ParseQRVMeasuringFile(withDpi.bytes()).dpi, 300);
    EXPECT_EQ(ParseQRVMeasuringFile(fx.bytes()).dpi, 0);
}

// Worked numbers: path 1 has x 0, 12 and 24, giving 25.4 and 25.4. Path 2 has y 1000, 1024 and
// 1036, giving 24 pixels (50.8) and 12 pixels (25.4). The path-9 point falls outside the range and
// adds no ring.
TEST(QrvMeasuringFile, DistancesAreMeasuredOnlyWithinAPath)
{
    // Points of paths 1 and 2 alternate in the file; each path measures its own points,
    // path 1's rings come first, and a path number beyond the range adds nothing.
    QrvFixture fx;
    fx.resolution(1200)
        .point(0, 0, 0, 1)
        .point(0, 1000, 1000, 2)
        .point(1, 12, 0, 1)
        .point(1, 1000, 1024, 2)
        .point(1, 24, 0, 1)
        .point(1, 5000, 5000, 9)
        .point(1, 1000, 1036, 2);
    const TQRVMeasuringFile file = ParseQRVMeasuringFile(fx.bytes());
    TRecord record;
    ConvertQRVPoints(record, file, file.dpi, false);
    const std::vector<double> w = widths(record);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_NEAR(w[0], 25.4, 1e-4);
    EXPECT_NEAR(w[1], 25.4, 1e-4);
    EXPECT_NEAR(w[2], 50.8, 1e-4);
    EXPECT_NEAR(w[3], 25.4, 1e-4);
    // A path beginning with a measuring point measures from nothing.
    QrvFixture second;
    // The first point of path 2 here is a measuring point, so only the second point, 12 pixels on,
    // yields a ring.
    second.resolution(1200).point(1, 0, 0, 2).point(1, 0, 12, 2);
    TRecord r2;
    ConvertQRVPoints(r2, ParseQRVMeasuringFile(second.bytes()), 1200, false);
    EXPECT_EQ(r2.DData()->length(), 1);
}

// The attribute text is inserted as it is, so an empty string leaves ProjectData without a DPI.
// The notes are stored Base64-encoded and come back decoded. Path A has 11 points and path B has
// 4, 15 in all. Path B's upper-case element names are still read. Path C has no points and an
// empty GUID.
QByteArray projectXml(const QString &dpiAttribute)
{
    const QString notes = Base64EncodeText(QStringLiteral("Oak disc, north side"));
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<QRVProject>\n"
                                 "<ProjectData Notes=\"%1\" %2/>\n")
                      .arg(notes, dpiAttribute);
    // Path A: index point, a sapwood mark on the second point, ten rings 12 pixels apart.
    xml += QStringLiteral("<Path Name=\"A\" GUID=\"{G1}\" Pith=\"True\">\n"
                          "<Index XPOS=\"0\" YPOS=\"0\" Info=\"s\"/>\n");
    // The ten measurements lie at x 12 to 120, each carrying the comment c1 to c10, and only the
    // first has SW="True".
    for (int i = 1; i <= 10; ++i)
        xml += QStringLiteral("<Measurement XPOS=\"%1\" YPOS=\"0\" SW=\"%2\" Comment=\"c%3\"/>\n")
                   .arg(12 * i)
                   .arg(i == 1 ? QStringLiteral("True") : QStringLiteral("False"))
                   .arg(i);
    xml += QStringLiteral("</Path>\n");
    // Path B: sapwood on the first point, a second index point in the middle.
    xml += QStringLiteral("<PATH Name=\"B\" GUID=\"{G2}\">\n"
                          "<INDEX XPOS=\"0\" YPOS=\"0\" SW=\"true\"/>\n"
                          "<MEASUREMENT XPOS=\"0\" YPOS=\"24\"/>\n"
                          "<INDEX XPOS=\"100\" YPOS=\"100\"/>\n"
                          "<MEASUREMENT XPOS=\"100\" YPOS=\"x\"/>\n"
                          "</PATH>\n<Path Name=\"C\" GUID=\"\"/>\n</QRVProject>\n");
    return xml.toUtf8();
}

TEST(QrvProjectFile, ReadsPathsPointsNotesAndResolution)
{
    // Three paths and 15 points are read, with B's upper-case tags included.
    const TQRV4Project project = ParseQRV4Project(projectXml(QStringLiteral("DPI=\"2400\"")));
    EXPECT_TRUE(project.error.isEmpty()) << project.error.toStdString();
    EXPECT_EQ(project.dpi, 2400);
    EXPECT_EQ(project.notes, QStringLiteral("Oak disc, north side"));
    ASSERT_EQ(project.paths.size(), 3u);
    EXPECT_TRUE(project.paths[0].Pith);
    EXPECT_FALSE(project.paths[1].Pith);
    EXPECT_EQ(project.paths[1].GUID, QStringLiteral("{G2}"));
    EXPECT_EQ(project.points.size(), 15u);
    // Missing or unreadable resolutions read as 1200.
    EXPECT_EQ(ParseQRV4Project(projectXml(QString())).dpi, 1200);
    EXPECT_EQ(ParseQRV4Project(projectXml(QStringLiteral("DPI=\"high\""))).dpi, 1200);
}

// Path A at the default 1200 dpi gives ten rings of 12 pixels, each 25.4. The last ring carries
// the tenth comment. Passing true here copies the project notes into the record, while B,
// converted with false, gets none.
TEST(QrvProjectFile, PathsBecomeRingsWithSapwoodAndPith)
{
    const TQRV4Project project = ParseQRV4Project(projectXml(QString()));
    TRecord a;
    ConvertQRV4Path(a, project, 0, true, project.dpi, false);
    ASSERT_EQ(a.DData()->length(), 10);
    EXPECT_NEAR(a.DData()->Data[0], 25.4, 1e-4);
    EXPECT_EQ(a.DData()->SapWood, 9);
    EXPECT_TRUE(a.DData()->Pith);
    EXPECT_EQ(a.DData()->Descriptor, QStringLiteral("Original"));
    EXPECT_EQ(a.DData()->Info[9], QStringLiteral("c10"));
    EXPECT_EQ(a.Notes, QStringLiteral("Oak disc, north side"));

    TRecord b;
    // Worked rounded numbers for B: from (0,0) to (0,24) is 24 pixels, 50.8, rounded to 51. The
    // second index point (100,100) restarts the measuring, and YPOS "x" reads as 0, so the step to
    // (100,0) is 100 pixels, 211.67, rounded to 212. An SW flag on an index point gives no
    // sapwood.
    ConvertQRV4Path(b, project, 1, false, project.dpi, true);
    // The index point in the middle starts a new measurement; a non-number reads as 0.
    EXPECT_EQ(widths(b), (std::vector<double>{51.0, 212.0}));
    EXPECT_EQ(b.DData()->SapWood, 0);
    EXPECT_TRUE(b.Notes.isEmpty());
}

// The XML breaks inside path B. Path A, which is complete before the break, is kept along with the
// error. Bytes that are not XML at all also give an error.
TEST(QrvProjectFile, BrokenXmlKeepsThePathsBeforeTheBreak)
{
    QByteArray xml = projectXml(QString());
    xml.truncate(xml.indexOf("<PATH"));
    xml.append("<PATH Name=\"B\" <<<");
    const TQRV4Project project = ParseQRV4Project(xml);
    EXPECT_FALSE(project.error.isEmpty());
    EXPECT_EQ(project.paths.size(), 1u);
    EXPECT_FALSE(ParseQRV4Project(QByteArray("\x01\x02 not xml")).error.isEmpty());
}

// Setting 0 gives the file's base name. Setting 1 appends "_" and the path name. Setting 2 appends
// the suffix and the path number counted from one, so index 2 becomes "_P3".
TEST(QrvProjectFile, KeyCodesFollowThePathNameSetting)
{
    struct Case
    {
        int use;
        QString suffix;
        QString expected;
    };
    for (const Case &c : {Case{0, {}, QStringLiteral("oak12")},
                          Case{1, {}, QStringLiteral("oak12_north")},
                          Case{2, QStringLiteral("_P"), QStringLiteral("oak12_P3")}}) {
        TQRVRecordOptions options;
        options.usePathName = c.use;
        options.pathSuffix = c.suffix;
        EXPECT_EQ(QRV4Keycode(QStringLiteral("/data/oak12.qrv4"), QStringLiteral("north"), 2,
                              options),
                  c.expected);
    }
}

// The globals are reset before and after each test, so settings such as QRVDPI set by one test
// never reach another. The temporary folder is removed with the fixture.
class QrvReRead : public ::testing::Test
{
protected:
    void SetUp() override { Globals().reset(); }
    void TearDown() override { Globals().reset(); }

    // Overwrites any file of that name. The default name "oak12.qrv4" makes keycodes start with
    // oak12.
    QString writeProject(const QByteArray &xml, const QString &name = QStringLiteral("oak12.qrv4"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        return path;
    }

    QTemporaryDir dir;
    // Supplies scripted answers to questions and records each question asked, which later checks
    // read back.
    TScriptedQuestions questions;
};

// QRVDPI is set to 777 first, so any write to it by these calls would show. Each of the three
// paths becomes a record, the pointless path C included, and 12 pixels at 2400 dpi give 12.7.
TEST_F(QrvReRead, ProjectFileRecordsCarryTheirPathAndNeverTouchTheStoredResolution)
{
    Globals().Settings.QRVDPI = 777;
    const QString file = writeProject(projectXml(QStringLiteral("DPI=\"2400\"")));
    TQRVRecordOptions options;
    options.usePathName = 1;
    const TQRV4Project project = ReadQRV4Project(file);
    TRecordList records = QRV4FileRecords(file, project, project.dpi, options, true);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(Globals().Settings.QRVDPI, 777);
    const TRecord &a = *records[0];
    EXPECT_EQ(a.Keycode, QStringLiteral("oak12_A"));
    EXPECT_EQ(a.GUID, QStringLiteral("{G1}"));
    EXPECT_EQ(a.Imported, 1);
    EXPECT_TRUE(a.ImageFileExists);
    EXPECT_EQ(GetHeaderValue(a.Header, QStringLiteral("DAQ")), QStringLiteral("QRV4"));
    EXPECT_EQ(GetHeaderValue(a.Header, QStringLiteral("ImageFile")), file);
    EXPECT_EQ(GetHeaderValue(a.Header, QStringLiteral("QRV4_Path")), QStringLiteral("A"));
    EXPECT_EQ(a.DData()->Date(), 10);
    EXPECT_NEAR(a.DData()->Data[0], 12.7, 1e-4);
    // A path without a GUID gets a new one.
    EXPECT_FALSE(records[2]->GUID.isEmpty());
    // Only the wanted paths.
    EXPECT_EQ(QRV4FileRecords(file, project, 2400, options, false, [](int k) { return k == 1; })
                  .size(),
              1u);
}

// The record is first made at 1200 dpi with a date and a filter index. The file is then rewritten
// with the same pixels at 600 dpi, so every width doubles from 25.4 to 50.8. Re-reading must
// replace the values but keep the date, the original date and the filter index.
TEST_F(QrvReRead, RecordTakesTheChangedPathAndKeepsItsDateAndIndexFunction)
{
    const QString file = writeProject(projectXml(QString()));
    TRecordList records = QRV4FileRecords(file, ReadQRV4Project(file), 1200, {}, false);
    TRecord &record = *records[0];
    record.DData()->SetDate(1850);
    record.DData()->OriginalDate = 1850;
    record.DData()->Filters.FilterIndex = 3;
    record.DData()->HasFilter = false;

    // The companion program moved the path's points: twice the distances.
    QByteArray changed = projectXml(QStringLiteral("DPI=\"600\""));
    writeProject(changed);
    TQRVReReadHooks hooks;
    hooks.questions = &questions;
    ASSERT_EQ(ReReadQRVRecord(record, hooks), 0);
    EXPECT_EQ(record.DData()->length(), 10);
    EXPECT_NEAR(record.DData()->Data[0], 50.8, 1e-4);
    EXPECT_EQ(record.DData()->Date(), 1850);
    EXPECT_EQ(record.DData()->OriginalDate, 1850);
    EXPECT_EQ(record.DData()->Filters.FilterIndex, 3);

    // A record whose path is gone: the message, and the record stays as it is.
    record.GUID = QStringLiteral("{GONE}");
    EXPECT_EQ(ReReadQRVRecord(record, hooks), -1);
    EXPECT_TRUE(questions.asked.contains(QStringLiteral("Cannot find path in the QRV file!")));
    EXPECT_NEAR(record.DData()->Data[0], 50.8, 1e-4);
}

// The resolution a companion project file was read at is the one the program keeps, also
// for its next start; a binary measuring file's own resolution is never kept.
TEST_F(QrvReRead, AProjectFileReadKeepsItsResolutionToTheNextStart)
{
    const QString project = writeProject(projectXml(QStringLiteral("DPI=\"2400\"")));
    const QString unnamed =
        writeProject(projectXml(QStringLiteral("DPI=\"0\"")), QStringLiteral("unnamed.qrv4"));
    QrvFixture fx;
    fx.resolution(300).point(0, 0, 0, 1).point(1, 12, 0, 1);
    const QString measured = fx.write(dir, QStringLiteral("ash.qrv"));
    // The records to read again are made without reading anything into the settings.
    const auto reRead = [this](const QString &file) {
        TRecordList records;
        if (IsQRV4ProjectFile(file))
            records = QRV4FileRecords(file, ReadQRV4Project(file), 1200, {}, false);
        else
            records.push_back(QRVFileRecord(file, ReadQRVMeasuringFile(file), 1200, {}));
        TQRVReReadHooks hooks;
        hooks.questions = &questions;
        hooks.askDpi = [](const QString &) { return 1500; };
        return ReReadQRVRecord(*records.front(), hooks);
    };
    const auto load = [](const QString &file) {
        return int(QRVImportFileRecords(file, [](const QString &) { return 1500; }).size());
    };
    struct Case
    {
        const char *name;
        std::function<int()> action;
        int kept;
    };
    const std::vector<Case> cases{
        {"a record read again", [&] { return reRead(project); }, 2400},
        {"a file that names none, given one", [&] { return reRead(unnamed); }, 1500},
        {"files loaded by the folder import", [&] { return load(project); }, 2400},
        {"a measuring file read again", [&] { return reRead(measured); }, 777},
        {"a measuring file loaded", [&] { return load(measured); }, 777},
    };
    // Each case starts from QRVDPI 777, so a case that keeps no resolution must leave exactly 777.
    // Both the setting in memory and the result of storedAndLoadedQRVDPI must match.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Globals().reset();
        Globals().Settings.QRVDPI = 777;
        EXPECT_GE(c.action(), 0);
        EXPECT_EQ(Globals().Settings.QRVDPI, c.kept);
        EXPECT_EQ(storedAndLoadedQRVDPI(dir), c.kept);
    }
}

// The record is built from moved.qrv and then pointed at a path that does not exist. The fixture
// has no resolution record, so a read also needs a resolution from askDpi.
TEST_F(QrvReRead, MissingFileIsSearchedForOrLeftAlone)
{
    QrvFixture fx;
    fx.point(0, 0, 0, 1).point(1, 12, 0, 1).point(1, 36, 0, 1);
    const QString moved = fx.write(dir, QStringLiteral("moved.qrv"));
    auto record = QRVFileRecord(moved, ParseQRVMeasuringFile(fx.bytes()), 1200, {});
    EXPECT_EQ(GetHeaderValue(record->Header, QStringLiteral("DAQ")), QStringLiteral("QRV3"));
    const QString gone = dir.filePath(QStringLiteral("gone.qrv"));
    SetHeaderValue(record->Header, QStringLiteral("ImageFile"), gone);
    const std::vector<double> before = widths(*record);

    QStringList searched;
    TQRVReReadHooks hooks;
    hooks.questions = &questions;
    hooks.locateFile = [&searched, &moved](const QString &missing) {
        searched.append(missing);
        return moved;
    };
    int dpiAsked = 0;
    hooks.askDpi = [&dpiAsked](const QString &) {
        ++dpiAsked;
        return 0;
    };
    // "Cancel" to the search question; then Yes, but no resolution given.
    questions.push(TModalResult::No);
    // Answering No skips the search entirely, and locateFile is never called.
    EXPECT_EQ(ReReadQRVRecord(*record, hooks), -1);
    EXPECT_TRUE(searched.isEmpty());
    // Answering Yes locates the file, but askDpi returns 0, so the read is dropped. The values and
    // the stored file path stay unchanged.
    questions.push(TModalResult::Yes);
    EXPECT_EQ(ReReadQRVRecord(*record, hooks), -1);
    EXPECT_EQ(dpiAsked, 1);
    EXPECT_EQ(widths(*record), before);
    EXPECT_EQ(GetHeaderValue(record->Header, QStringLiteral("ImageFile")), gone);

    // With a resolution from the user the file is read and its place remembered.
    hooks.askDpi = [](const QString &) { return 2400; };
    questions.push(TModalResult::Yes);
    // Worked numbers: the points at x 12 and 36 are 24 pixels apart, which at 2400 dpi is 0.01
    // inch, or 25.4.
    ASSERT_EQ(ReReadQRVRecord(*record, hooks), 0);
    EXPECT_EQ(GetHeaderValue(record->Header, QStringLiteral("ImageFile")), moved);
    ASSERT_EQ(record->DData()->length(), 2);
    EXPECT_NEAR(record->DData()->Data[1], 25.4, 1e-4);

    // Any other kind of file leaves the record alone.
    SetHeaderValue(record->Header, QStringLiteral("ImageFile"), writeProject("x", "a.txt"));
    EXPECT_EQ(ReReadQRVRecord(*record, hooks), -1);
}

} // namespace
