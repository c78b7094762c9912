// dorva-dump run as a process, as it is used from the shell.
#include "dumprunner.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::dump;
using testsupport::DumpResult;

// Resolves a path inside the reference data folder.
QString shared(const QString &relative)
{
    return QDir(testsupport::referenceDataDir()).filePath(relative);
}

} // namespace

TEST(DorvaDump, PrintsOneJsonObjectPerRecord)
{
    // The three-series Tucson file gives three objects. The first runs from 1754 to 1891, which is
    // 1891 − 1754 + 1 = 138 values, and a Tucson series has no header lines.
    const DumpResult r = dump({shared("tucson/dfio-ThreeSeries.rwl")});
    ASSERT_EQ(r.exitCode, 0) << r.errorText.toStdString();
    ASSERT_EQ(r.records.size(), 3);
    const QJsonObject &first = r.records[0];
    EXPECT_EQ(first["keycode"].toString(), "538132");
    EXPECT_EQ(first["firstYear"].toInt(), 1754);
    EXPECT_EQ(first["lastYear"].toInt(), 1891);
    const QJsonArray values = first["values"].toArray();
    ASSERT_EQ(values.size(), 138);
    EXPECT_EQ(values[0].toDouble(), 394);
    EXPECT_EQ(values[1].toDouble(), 370);
    EXPECT_TRUE(first["header"].toArray().isEmpty());
    EXPECT_EQ(r.records[1]["keycode"].toString(), "538141");
    EXPECT_EQ(r.records[1]["firstYear"].toInt(), 1739);
}

TEST(DorvaDump, FormatOptionAndHeaderLines)
{
    // The format named on the command line wins over the extension.
    QTemporaryDir dir;
    // The Heidelberg file is copied under a .dat name, so its format cannot come from the
    // extension.
    const QString copy = dir.filePath("singlecol.dat");
    ASSERT_TRUE(QFile::copy(shared("heidelberg/dfio-singlecol.fh"), copy));
    const DumpResult unknown = dump({copy});
    // Exit code 2 here is for a file whose format is not known. Code 1, below, is for a file that
    // fails to read.
    EXPECT_EQ(unknown.exitCode, 2);
    const DumpResult r = dump({"--format", "heidelberg", copy});
    ASSERT_EQ(r.exitCode, 0) << r.errorText.toStdString();
    ASSERT_EQ(r.records.size(), 1);
    EXPECT_EQ(r.records[0]["keycode"].toString(), "271017");
    // Negative years are kept as given: the series runs from -81 to -66.
    EXPECT_EQ(r.records[0]["firstYear"].toInt(), -81);
    EXPECT_EQ(r.records[0]["lastYear"].toInt(), -66);
    EXPECT_TRUE(r.records[0]["header"].toArray().contains(QJsonValue("State=Tennessy")));
}

TEST(DorvaDump, UnreadableFileGivesTheReadersMessage)
{
    const DumpResult r =
        dump({"--format", "tucson", testsupport::testDataDir() + "/formats/garbage.rwl"});
    EXPECT_EQ(r.exitCode, 1);
    // The message has the form file name, line, text, with the file name alone and no folder.
    EXPECT_EQ(r.errorText, "garbage.rwl, line 3: The file is not a text file.");
    EXPECT_TRUE(r.records.isEmpty());
    EXPECT_EQ(dump({testsupport::testDataDir() + "/formats/badyear.fh"}).exitCode, 1);
    // An unknown format name gives exit code 2.
    EXPECT_EQ(dump({"--format", "vantrel", shared("tucson/dplpy-min.rwl")}).exitCode, 2);
    // A Tucson file forced through the CATRAS reader fails on its length with the reader's own
    // message.
    const DumpResult notCatras = dump({"--format", "catras", shared("tucson/dplpy-min.rwl")});
    EXPECT_EQ(notCatras.exitCode, 1);
    EXPECT_EQ(notCatras.errorText,
              "dplpy-min.rwl: The file is shorter than the 128 bytes of a CATRAS head.");
}

TEST(DorvaDump, EveryFormatByExtensionAndByName)
{
    QTemporaryDir dir;
    // Writes a file into the temporary folder and returns its full path. A failed open is a
    // non-fatal failure.
    auto write = [&dir](const QString &name, const QByteArray &content) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    struct Case
    {
        // A negative record count marks a case that must fail, checked by the branch in the loop.
        QStringList arguments;
        int records;
        QString firstKeycode;
        int firstYear;
        double firstValue;
    };
    const QString hemmenhofen =
        write("site.m", ".   12  Site       T7              AB M   2 ---    2  1950\r\n"
                        "  123  124\r\n");
    // The comma in 12,5 reads as a decimal point, giving 12.5 as the first value.
    const QString raw = write("values.txt", "12,5;13 14\n15\n");
    // Copies under .bin names can only be read through --format, which shows the named format
    // replacing the extension.
    const QString catrasCopy = dir.filePath("akk.bin");
    EXPECT_TRUE(QFile::copy(shared("catras/dfio-AKK00010.CAT"), catrasCopy));
    const QString fixtures = testsupport::testDataDir();
    const QString workbook = fixtures + "/formats/spreadsheet/oak.xls";
    const QString workbookCopy = dir.filePath("oak.bin");
    EXPECT_TRUE(QFile::copy(workbook, workbookCopy));
    const std::vector<Case> cases{
        {{fixtures + "/formats/vdaq/mill.vdaq"}, 3, "MILL01", 1, 123.5},
        // A record per filled column of every sheet, the first value in year 2 (row 1).
        {{fixtures + "/formats/spreadsheet/oak.xlsx"}, 6, "Oak_1", 2, 1990},
        {{"--format", "xls", workbookCopy}, 6, "Oak_1", 2, 1990},
        {{shared("catras/dfio-AKK00010.CAT")}, 1, "AKK00010", 1386, 200},
        {{"--format", "catras", catrasCopy}, 1, "AKK00010", 1386, 200},
        {{shared("windendro/dfio-IRA1-5(Kelcey).TXT")}, 6, "3", 1931, 39.5},
        {{hemmenhofen}, 1, "Site T7", 1950, 123},
        {{raw}, 1, "RAW Import", 1, 12.5},
        {{"--format", "raw", hemmenhofen}, -1, "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const DumpResult r = dump(c.arguments);
        // The raw reader on the Hemmenhofen file must stop at its first token ".".
        if (c.records < 0) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.errorText.startsWith("site.m: Line 1: \".\" is not a number."))
                << r.errorText.toStdString();
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.errorText.toStdString();
        ASSERT_EQ(r.records.size(), c.records);
        EXPECT_EQ(r.records[0]["keycode"].toString(), c.firstKeycode);
        EXPECT_EQ(r.records[0]["firstYear"].toInt(), c.firstYear);
        EXPECT_EQ(r.records[0]["values"].toArray()[0].toDouble(), c.firstValue);
    }

    // A workbook cut short is refused with the reader's message.
    QFile whole(fixtures + "/formats/spreadsheet/oak.xlsx");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // Half of a valid .xlsx workbook is refused with exit code 1 and the reader's message.
    const DumpResult cut = dump({write("cut.xlsx", whole.read(whole.size() / 2))});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_TRUE(cut.records.empty());
    EXPECT_TRUE(cut.errorText.startsWith("cut.xlsx: The file is no .xlsx workbook"))
        << cut.errorText.toStdString();
}

TEST(DorvaDump, TridasDocuments)
{
    // Two records: a series from -3 to 2 in thousandths with pith, then a chronology.
    const DumpResult r = dump({testsupport::testDataDir() + "/formats/tridas/small.xml"});
    ASSERT_EQ(r.exitCode, 0) << r.errorText.toStdString();
    ASSERT_EQ(r.records.size(), 2);
    EXPECT_EQ(r.records[0]["keycode"].toString(), "B1A1");
    EXPECT_EQ(r.records[0]["species"].toString(), "Quercus robur");
    EXPECT_EQ(r.records[0]["firstYear"].toInt(), -3);
    EXPECT_EQ(r.records[0]["lastYear"].toInt(), 2);
    EXPECT_TRUE(r.records[0]["thousandths"].toBool());
    EXPECT_TRUE(r.records[0]["pith"].toBool());
    EXPECT_EQ(r.records[0]["values"].toArray()[0].toDouble(), 123.4);
    EXPECT_TRUE(r.records[1]["chronology"].toBool());
    EXPECT_EQ(r.records[1]["values"].toArray()[0].toDouble(), 101.5);

    // A TRiDaS 1.2.3 document is refused, since only 1.2.2 documents are read.
    const DumpResult refused = dump({shared("tridas/dfio-1.2.3.xml")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errorText.contains("only TRiDaS 1.2.2 documents are read"))
        << refused.errorText.toStdString();
    EXPECT_TRUE(refused.records.isEmpty());
}
