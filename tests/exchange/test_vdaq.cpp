// VIASDAQ files: series with ring widths, density series with earlywood and latewood,
// the embedded picture, and files that end in a fault.
#include "testsupport.h"

#include "exchange/formaterror.h"
#include "exchange/vdaqproject.h"
#include "model/record.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

// Readable QStrings in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Fixture path under the shared test data directory.
QString millFile()
{
    return QDir(testsupport::testDataDir()).filePath(QStringLiteral("formats/vdaq/mill.vdaq"));
}

// Builds a real, solid-coloured JPEG and Base64-encodes it, the form the reader takes from a
// picture's CDATA section.
QByteArray jpegBase64(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return jpeg.toBase64();
}

QByteArray vdaqDocument(const QByteArray &body)
{
    return "<?xml version=\"1.0\"?>\n<VIASDAQ>\n" + body + "\n</VIASDAQ>\n";
}

// Copies the record's ring widths into a vector so that whole series compare in one EXPECT_EQ.
std::vector<double> ringsOf(const TRecord &record)
{
    return record.DData()->Data.values();
}

} // namespace

TEST(Vdaq, ReadsTheProjectItsPictureAndEverySeries)
{
    TVProject project;
    TFormatError error;
    QStringList problems;
    // The error text is streamed so a failed read shows why.
    ASSERT_TRUE(project.Read(millFile(), &error, &problems)) << error.text().toStdString();
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(project.Filename, millFile());
    EXPECT_EQ(project.Description, "Beams of the old mill, measured in 2019");
    EXPECT_EQ(project.Image.size(), QSize(24, 8));
    ASSERT_EQ(project.MOS.size(), 3u);

    const TVMeasurementObject &mill1 = project.MOS[0];
    EXPECT_EQ(mill1.Name, "MILL01");
    EXPECT_EQ(mill1.Description, "north beam");
    EXPECT_EQ(mill1.Species, "QUSP");
    EXPECT_EQ(mill1.Location, "Lauf");
    EXPECT_EQ(mill1.Filename, millFile());
    EXPECT_FALSE(mill1.Density);
    EXPECT_TRUE(mill1.Mark);
    // The key as most files spell it...
    EXPECT_EQ(mill1.Sapwood, 12);
    // ...and as some others do.
    EXPECT_EQ(project.MOS[1].Sapwood, 7);
    EXPECT_TRUE(project.MOS[1].Density);
    EXPECT_FALSE(project.MOS[1].Mark);
    EXPECT_EQ(project.MOS[2].Sapwood, 0);

    // A density series: EW + LW, latewood as EW / LW, none where there is no latewood;
    // lower-case names and a decimal comma read too.
    const auto mill2 = VDAQSeriesToRecord(project.MOS[1], true);
    EXPECT_EQ(ringsOf(*mill2), (std::vector<double>{60, 35, 42.5}));
    EXPECT_EQ(mill2->DData()->LateWood.values(), (std::vector<double>{2, 0, 30.5 / 12}));
    EXPECT_EQ(mill2->DData()->Info, (QStringList{"frost ring", "", ""}));

    // Ring widths only.
    const auto mill3 = VDAQSeriesToRecord(project.MOS[2], true);
    // Ring widths alone still give one latewood entry per ring, each 0, so the lists keep equal
    // length.
    EXPECT_EQ(ringsOf(*mill3), (std::vector<double>{88, 91.5}));
    EXPECT_EQ(mill3->DData()->LateWood.values(), (std::vector<double>{0, 0}));
}

// The infos flag only decides whether measurement Info texts are copied; without it each ring
// still gets an empty entry.
TEST(Vdaq, SeriesBecomeRecordsAsTheImportMakesThem)
{
    TVProject project;
    ASSERT_TRUE(project.Read(millFile(), nullptr));
    for (const bool infos : {true, false}) {
        const auto r = VDAQSeriesToRecord(project.MOS[0], infos);
        EXPECT_EQ(r->Header, QStringList{"Import_VDAQ " + millFile()});
        EXPECT_EQ(r->Keycode, "MILL01");
        EXPECT_EQ(r->Species, "QUSP");
        EXPECT_EQ(r->Location, "Lauf");
        EXPECT_FALSE(r->GUID.isEmpty());
        const TDendroData *d = r->DData();
        EXPECT_EQ(d->SapWood, 12);
        EXPECT_TRUE(d->Pith);
        // A ring of 0 is a missing ring and stays one.
        EXPECT_EQ(d->Data.values(), (std::vector<double>{123.5, 98, 0, 101.25}));
        // After import the backup copy holds the same widths as the data.
        EXPECT_EQ(d->BackupData.values(), d->Data.values());
        // One member and one ascending flag of 1 per ring, four rings here.
        EXPECT_EQ(d->Members.values(), (std::vector<int32_t>{1, 1, 1, 1}));
        EXPECT_EQ(d->Ascending.values(), (std::vector<int32_t>{1, 1, 1, 1}));
        EXPECT_EQ(d->Info, infos ? QStringList({"", "crack", "", ""}) : QStringList({"", "", "", ""}));
        EXPECT_TRUE(d->listsConsistent());
        EXPECT_GT(d->MeanValue, 0);
    }
    // Every import gets a GUID of its own.
    EXPECT_NE(VDAQSeriesToRecord(project.MOS[0], true)->GUID,
              VDAQSeriesToRecord(project.MOS[0], true)->GUID);
}

// Each fault makes ReadData return false with one exact message, yet the series read before it
// stay in MOS.
TEST(Vdaq, AFaultEndsTheReadingAndKeepsTheSeriesBeforeIt)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        size_t seriesKept;
        QString message;
    };
    // One measurement, so every kept first series is checked at 331 for exactly one.
    const QByteArray good = "<SERIES Name=\"A\"><MEASUREMENT RW=\"5\"/></SERIES>\n";
    const std::vector<Case> cases{
        {"ring width no number",
         vdaqDocument(good + "<SERIES Name=\"B\"><MEASUREMENT RW=\"1\"/>\n"
                             "<MEASUREMENT RW=\"x\"/></SERIES>"),
         1, "bad.vdaq, line 5: Series \"B\": The measurement's RW value \"x\" is no number."},
        {"no value at all",
         vdaqDocument(good + "<SERIES Name=\"B\"><MEASUREMENT Info=\"?\"/></SERIES>"), 1,
         "bad.vdaq, line 4: Series \"B\": The measurement gives no ring width (RW) and no "
         "earlywood and latewood widths (EW, LW)."},
        {"measurement before a series", vdaqDocument("<MEASUREMENT RW=\"1\"/>"), 0,
         "bad.vdaq, line 3: A measurement stands before the first series."},
        {"broken XML", vdaqDocument(good + "<SERIES Name=\"B\">"), 2,
         "bad.vdaq, line 5: The file is no well-formed XML document: Opening and ending "
         "tag mismatch."},
        {"a DTD", "<?xml version=\"1.0\"?>\n<!DOCTYPE V [<!ENTITY e \"x\">]>\n<V/>", 0,
         "bad.vdaq, line 2: The document declares a DTD, which VIASDAQ files do not use; it "
         "is not read."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TVProject project;
        TFormatError error;
        // The directory part of the given path does not appear in the messages; they name only
        // bad.vdaq.
        EXPECT_FALSE(project.ReadData(c.bytes, "dir/bad.vdaq", &error));
        EXPECT_EQ(error.text().toStdString(), c.message.toStdString());
        // A series with a bad measurement is dropped (1 kept), but with broken XML the already
        // opened series B is kept (2).
        ASSERT_EQ(project.MOS.size(), c.seriesKept);
        if (c.seriesKept > 0) {
            EXPECT_EQ(project.MOS[0].Measurements.size(), 1u);
        }
    }
}

// Picture faults are problems, not errors: the read still succeeds, the image stays null and the
// series are kept.
TEST(Vdaq, PicturesThatCannotBeShownLeaveTheSeriesReadable)
{
    struct Case
    {
        const char *name;
        QByteArray cdata;
        QString problem;
    };
    const std::vector<Case> cases{
        {"no Base64", "#### not base64 ####",
         "p.vdaq, line 3: The embedded picture is no Base64 text; it is not shown."},
        {"no JPEG", QByteArray("GIF89a fake").toBase64(),
         "p.vdaq, line 3: The embedded picture is no JPEG image; it is not shown."},
        // The header claims 60000 x 60000 pixels: 14 GB once decoded.
        {"too large", [] {
             // Starts from a genuine 16 x 16 JPEG so that only the size fields differ from a valid
             // file.
             QByteArray jpeg = QByteArray::fromBase64(jpegBase64(16, 16));
             const qsizetype sof = jpeg.indexOf("\xFF\xC0");
             // In the JPEG SOF0 segment, marker (2 bytes), length (2) and precision (1) come
             // before height and width, big-endian 16-bit each; 0xEA60 is 60000.
             jpeg[sof + 5] = char(0xEA);
             jpeg[sof + 6] = char(0x60);
             jpeg[sof + 7] = char(0xEA);
             jpeg[sof + 8] = char(0x60);
             return jpeg.toBase64();
         }(),
         "p.vdaq, line 3: The embedded picture (60000 × 60000 pixels) is too large to be "
         "shown."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TVProject project;
        QStringList problems;
        TFormatError error;
        EXPECT_TRUE(project.ReadData(vdaqDocument("<IMAGE><![CDATA[" + c.cdata + "]]></IMAGE>\n"
                                                  "<SERIES Name=\"A\"><MEASUREMENT RW=\"5\"/>"
                                                  "</SERIES>"),
                                     "p.vdaq", &error, &problems));
        EXPECT_TRUE(project.Image.isNull());
        EXPECT_EQ(problems, QStringList{c.problem});
        EXPECT_EQ(project.MOS.size(), 1u);
    }

    // No picture at all is no problem; a later picture replaces an earlier one.
    TVProject project;
    QStringList problems;
    // The error pointer may be null.
    ASSERT_TRUE(project.ReadData(vdaqDocument("<SERIES Name=\"A\"/>"), "p.vdaq", nullptr, &problems));
    EXPECT_TRUE(project.Image.isNull());
    EXPECT_TRUE(problems.isEmpty());
    ASSERT_TRUE(project.ReadData(vdaqDocument("<I><![CDATA[" + jpegBase64(4, 4) + "]]></I><I><![CDATA[" +
                                              jpegBase64(8, 2) + "]]></I>"),
                                 "p.vdaq", nullptr, &problems));
    EXPECT_EQ(project.Image.size(), QSize(8, 2));
    // Reading again empties the project first.
    EXPECT_TRUE(project.MOS.empty());
}
