// The multi-file import of companion files: the folder walk, the sorting of files into new
// ones and ones that feed records of the project, and the update of such a record.
#include "qrvfixture.h"

#include "exchange/qrvmultiimport.h"
#include "exchange/qrvrecords.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates missing parent folders first, so nested paths such as "barn/oak.qrv4" can be written
// directly.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Two paths, with GUIDs {G1} and {G2}, each hold an index point at 0 and one measurement step
// pixels away. At 1200 dpi a step of 12 gives 25.4 and a step of 24 gives 50.8.
QByteArray twoPaths(int step)
{
    QString xml = QStringLiteral("<QRVProject><ProjectData DPI=\"1200\"/>");
    for (const char *guid : {"{G1}", "{G2}"}) {
        xml += QStringLiteral("<Path Name=\"p\" GUID=\"%1\"><Index XPOS=\"0\" YPOS=\"0\"/>"
                              "<Measurement XPOS=\"%2\" YPOS=\"0\"/></Path>")
                   .arg(QLatin1String(guid))
                   .arg(step);
    }
    return (xml + QStringLiteral("</QRVProject>")).toUtf8();
}

// The walk reports .qrv and .qrv4 files in any letter case and skips c.txt. It descends into real
// subfolders only. The linked folder, the linked file and the loop link back to root are none of
// them reported.
TEST(QrvMultiImport, FolderWalkKeepsTheWantedFilesAndFollowsNoLinks)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    writeFile(root + "/a.qrv", "x");
    writeFile(root + "/b.QRV4", "x");
    writeFile(root + "/c.txt", "x");
    writeFile(root + "/sub/d.qrv4", "x");
    writeFile(dir.filePath("outside/e.qrv"), "x");
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), root + "/linked"));
    ASSERT_TRUE(QFile::link(dir.filePath("outside/e.qrv"), root + "/f.qrv"));
    // A link back up would loop for ever if it were followed.
    ASSERT_TRUE(QFile::link(root, root + "/sub/loop"));

    QStringList seen;
    QStringList folders;
    EXPECT_TRUE(ScanQRVFolders(root, true, 0, [&](const QString &folder, const QStringList &files) {
        folders.append(QFileInfo(folder).fileName());
        for (const QString &f : files)
            seen.append(QFileInfo(f).fileName());
        return true;
    }));
    EXPECT_EQ(seen, (QStringList{"a.qrv", "b.QRV4", "d.qrv4"}));
    EXPECT_EQ(folders, (QStringList{"root", "sub"}));

    seen.clear();
    // With these arguments only root's a.qrv is reported, under its full path.
    ScanQRVFolders(root, false, 1, [&](const QString &, const QStringList &files) {
        seen += files;
        return true;
    });
    EXPECT_EQ(seen, QStringList{root + "/a.qrv"});
    // Stopped at the first folder.
    int calls = 0;
    // A callback returning false ends the walk after the first folder, and the walk then returns
    // false.
    EXPECT_FALSE(ScanQRVFolders(root, true, 0, [&](const QString &, const QStringList &) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
}

// held.qrv4 feeds a project record through path {G1}, and ash.qrv4 feeds none. The measuring-file
// record names its file in upper case and still matches, so file names are compared regardless of
// case.
TEST(QrvMultiImport, FilesFeedingProjectRecordsAreListedAsExisting)
{
    Globals().reset();
    QTemporaryDir dir;
    const QString held = writeFile(dir.filePath("barn/oak.qrv4"), twoPaths(12));
    const QString fresh = writeFile(dir.filePath("barn/ash.qrv4"), twoPaths(12));
    QrvFixture fx;
    fx.resolution(1200).point(0, 0, 0, 1).point(1, 12, 0, 1);
    const QString measured = fx.write(dir, QStringLiteral("elm.qrv"));

    TProject project;
    TRecordList records = QRV4FileRecords(held, ReadQRV4Project(held), 1200, {}, false);
    TRecord *r1 = records[0].get();
    project.Tree().AddItem(nullptr, std::move(records[0]));
    auto elm = QRVFileRecord(measured, ParseQRVMeasuringFile(fx.bytes()), 1200, {});
    TRecord *elmRecord = elm.get();
    // Named with other letter case.
    SetHeaderValue(elm->Header, QStringLiteral("ImageFile"), measured.toUpper());
    project.Tree().AddItem(nullptr, std::move(elm));

    const std::vector<TImportFile> rows =
        SortQRVFiles({held, fresh}, project.Tree());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Filename, held);
    EXPECT_EQ(rows[0].State, 1);
    EXPECT_EQ(rows[0].OldRecord, r1);
    EXPECT_EQ(rows[1].State, 0);
    // Several rows from one folder name it; a single row does not.
    EXPECT_EQ(rows[0].RelativePathName, QStringLiteral("barn"));
    const std::vector<TImportFile> one = SortQRVFiles({measured}, project.Tree());
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].State, 1);
    EXPECT_EQ(one[0].OldRecord, elmRecord);
    EXPECT_TRUE(one[0].RelativePathName.isEmpty());

    // The record of a path gone from the file: the file is new again.
    r1->GUID = QStringLiteral("{GONE}");
    const std::vector<TImportFile> again = SortQRVFiles({held}, project.Tree());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].State, 0);
}

TEST(QrvMultiImport, ReReadRecordKeepsItsVersionsAndDate)
{
    Globals().reset();
    QTemporaryDir dir;
    const QString file = writeFile(dir.filePath("oak.qrv4"), twoPaths(12));
    TRecordList before = QRV4FileRecords(file, ReadQRV4Project(file), 1200, {}, false);
    TRecord &old = *before[0];
    old.DData()->SetDate(1900);
    writeFile(file, twoPaths(24));
    TRecordList loaded = QRV4FileRecords(file, ReadQRV4Project(file), 1200, {}, false);

    // With true, true the new values go into a second version that becomes active and is marked
    // "QRV Edited". Version 0 keeps the old 25.4 next to the new 50.8, and the date of 1900
    // survives.
    UpdateRecordFromQRV(old, *loaded[0], true, true);
    ASSERT_EQ(old.versionCount(), 2);
    EXPECT_EQ(old.ActiveData, 1);
    EXPECT_EQ(old.DData()->Descriptor, QStringLiteral("QRV Edited"));
    EXPECT_NEAR(old.DData()->Data[0], 50.8, 1e-4);
    EXPECT_NEAR(old.version(0)->Data[0], 25.4, 1e-4);
    EXPECT_EQ(old.DData()->Date(), 1900);

    // With false, false no version is added. The active values are replaced by those of path {G2}
    // at step 12, which is 25.4, and the date is still kept.
    UpdateRecordFromQRV(old, *before[1], false, false);
    EXPECT_EQ(old.versionCount(), 2);
    EXPECT_NEAR(old.DData()->Data[0], 25.4, 1e-4);
    EXPECT_EQ(old.DData()->Date(), 1900);
}

} // namespace
