// dorva-dump on project files, run as a process as it is used from the shell.
#include "dumprunner.h"
#include "projectfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Dump = testsupport::DumpResult;
using testsupport::dump;

} // namespace

// The fixture project is saved to a temporary .d4p file and dumped by running the tool as a
// separate process; each output line becomes one JSON record.
TEST(ProjectFileDump, PrintsResultThenTheTreeInOrder)
{
    QTemporaryDir dir;
    TProject project;
    projectfixture::build(project);
    const QString path = dir.filePath(QStringLiteral("every.d4p"));
    projectfixture::writeFile(path, projectfixture::saveBytes(project, projectfixture::options()));

    const Dump d = dump({path});
    EXPECT_EQ(d.exitCode, 0);
    // Ten records: the first carries the reader's result, then one for each of the nine groups and
    // records of the fixture tree.
    ASSERT_EQ(d.records.size(), 10);
    EXPECT_EQ(d.records[0].value("result").toInt(-1), 0);
    QStringList order;
    // Groups are named by their name and records by their keycode, so the joined list shows the
    // tree depth first, each group before its contents.
    for (qsizetype i = 1; i < d.records.size(); ++i) {
        const QJsonObject &o = d.records[i];
        order.append(o.value("kind").toString() == "group" ? o.value("name").toString()
                                                           : o.value("keycode").toString());
    }
    EXPECT_EQ(order.join(',').toStdString(), "Site A,Tree B,b1,b2,a1,a2,Loose,c1,r0");

    // Indices follow the order above: 2 is Tree B, 7 is Loose, 9 is r0.
    const QJsonObject treeB = d.records[2];
    EXPECT_EQ(treeB.value("parent").toString(), QStringLiteral("Site A"));
    EXPECT_TRUE(treeB.value("checked").toBool());
    EXPECT_TRUE(treeB.value("hasMeanValue").toBool());
    const QJsonObject loose = d.records[7];
    EXPECT_FALSE(loose.value("hasCheckBox").toBool());
    const QJsonObject r0 = d.records[9];
    // r0 hangs at the root, so its parent is JSON null rather than a group name.
    EXPECT_TRUE(r0.value("parent").isNull());
    EXPECT_EQ(r0.value("activeData").toInt(), 2);
    const QJsonArray versions = r0.value("versions").toArray();
    ASSERT_EQ(versions.size(), 3);
    EXPECT_EQ(versions[1].toObject().value("descriptor").toString(), QStringLiteral("Spline 32"));
    EXPECT_EQ(versions[2].toObject().value("offset").toInt(), 1661);
    EXPECT_EQ(versions[0].toObject().value("rings").toInt(), 80);
}

TEST(ProjectFileDump, ReportsTheReadersResultCode)
{
    QTemporaryDir dir;
    const QString cut = dir.filePath(QStringLiteral("cut.d4p"));
    // The file stops right after the project element, and the root is never closed.
    projectfixture::writeFile(cut, "<?xml version=\"1.0\"?><DORVA_4_PROJECT_FILE><PROJECT/>");
    const Dump truncated = dump({cut});
    // A nonzero result code gives exit code 1, and only the result record is printed.
    EXPECT_EQ(truncated.exitCode, 1);
    ASSERT_EQ(truncated.records.size(), 1);
    EXPECT_EQ(truncated.records[0].value("result").toInt(), 999);

    // --format project names the reader explicitly; for a file that does not exist the result is
    // -1.
    const Dump missing = dump({QStringLiteral("--format"), QStringLiteral("project"),
                               dir.filePath(QStringLiteral("missing.xml"))});
    EXPECT_EQ(missing.exitCode, 1);
    ASSERT_EQ(missing.records.size(), 1);
    EXPECT_EQ(missing.records[0].value("result").toInt(), -1);
}
