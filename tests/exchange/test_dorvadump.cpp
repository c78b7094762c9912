// dorva-dump run as a process, as it is used from the shell.
#include "dumprunner.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::dump;
using testsupport::DumpResult;

QString shared(const QString &relative)
{
    return QDir(testsupport::referenceDataDir()).filePath(relative);
}

} // namespace

TEST(DorvaDump, PrintsOneJsonObjectPerRecord)
{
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
    const QString copy = dir.filePath("singlecol.txt");
    ASSERT_TRUE(QFile::copy(shared("heidelberg/dfio-singlecol.fh"), copy));
    const DumpResult unknown = dump({copy});
    EXPECT_EQ(unknown.exitCode, 2);
    const DumpResult r = dump({"--format", "heidelberg", copy});
    ASSERT_EQ(r.exitCode, 0) << r.errorText.toStdString();
    ASSERT_EQ(r.records.size(), 1);
    EXPECT_EQ(r.records[0]["keycode"].toString(), "271017");
    EXPECT_EQ(r.records[0]["firstYear"].toInt(), -81);
    EXPECT_EQ(r.records[0]["lastYear"].toInt(), -66);
    EXPECT_TRUE(r.records[0]["header"].toArray().contains(QJsonValue("State=Tennessy")));
}

TEST(DorvaDump, UnreadableFileGivesTheReadersMessage)
{
    const DumpResult r =
        dump({"--format", "tucson", testsupport::testDataDir() + "/formats/garbage.rwl"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errorText, "garbage.rwl, line 3: The file is not a text file.");
    EXPECT_TRUE(r.records.isEmpty());
    EXPECT_EQ(dump({testsupport::testDataDir() + "/formats/badyear.fh"}).exitCode, 1);
    EXPECT_EQ(dump({"--format", "catras", shared("tucson/dplpy-min.rwl")}).exitCode, 2);
}

TEST(DorvaDump, TridasDocuments)
{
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

    const DumpResult refused = dump({shared("tridas/dfio-1.2.3.xml")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errorText.contains("only TRiDaS 1.2.2 documents are read"))
        << refused.errorText.toStdString();
    EXPECT_TRUE(refused.records.isEmpty());
}
