// The windows on the companion program's files, offscreen, on files built in a temporary
// folder: examining and importing, binding a record to a path, and the record manager's
// QRV commands.
#include "exchangeuitestutil.h"
#include "qrvfixture.h"

#include "base/base64text.h"
#include "base/progress.h"
#include "devices/companionlink.h"
#include "exchange/qrvrecords.h"
#include "exchange/ui/assigntoqrvwindow.h"
#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/importqrvwindow.h"
#include "exchange/ui/multiimportwindow.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "model/treeoperations.h"
#include "stats/meanvalue.h"
#include "widgets/richtexteditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using exchangeui::series;

namespace {

QString writeText(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return dir.filePath(name);
}

// Two paths of four and one rings, 12 pixels apart at the resolution given.
QByteArray projectFile(const QString &dpi, const QString &secondGuid = QStringLiteral("{G2}"))
{
    return QStringLiteral("<QRVProject><ProjectData Notes=\"%1\" %2/>"
                          "<Path Name=\"north\" GUID=\"{G1}\"><Index XPOS=\"0\" YPOS=\"0\"/>"
                          "<Measurement XPOS=\"12\" YPOS=\"0\"/><Measurement XPOS=\"24\" YPOS=\"0\"/>"
                          "<Measurement XPOS=\"36\" YPOS=\"0\"/><Measurement XPOS=\"48\" YPOS=\"0\"/>"
                          "</Path><Path Name=\"south\" GUID=\"%3\"><Index XPOS=\"0\" YPOS=\"0\"/>"
                          "<Measurement XPOS=\"0\" YPOS=\"24\"/></Path></QRVProject>")
        .arg(Base64EncodeText(QStringLiteral("Disc from the barn")), dpi, secondGuid)
        .toUtf8();
}

QStringList infoRows(const QTreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.append(list->topLevelItem(i)->text(0) + QLatin1Char('=') +
                    list->topLevelItem(i)->text(1));
    return rows;
}

struct QrvWindowFixture
{
    QrvWindowFixture()
    {
        Globals().reset();
        target.AddItem(nullptr, series(QStringLiteral("oak12_north"), 1950, {100, 110}));
    }
    ~QrvWindowFixture() { Globals().reset(); }
    QTemporaryDir dir;
    exchangeui::Answers answers;
    TSilentProgress progress;
    TF_Project target{1};
};

TEST(ImportQRV, MeasuringFileWithoutResolutionTakesTheWindowsValue)
{
    QrvWindowFixture f;
    TF_ImportQRV window;
    window.setProgress(&f.progress);
    window.setTargetSource([&f]() -> IProjectWindow * { return &f.target; });
    QrvFixture fx;
    fx.image("disc.jpg").point(0, 0, 0, 1).point(1, 12, 0, 1).point(1, 24, 0, 1);
    const QString file = fx.write(f.dir, QStringLiteral("ash3.qrv"));
    window.FE_DPI->setValue(600);
    window.selectPaths({file});
    EXPECT_EQ(infoRows(window.LV_Info),
              (QStringList{"QRV 3.x measuring file=ash3.qrv", "Image Filename=disc.jpg",
                           "Assigned DPI=600", "Index points=1", "Measurements=2"}));
    EXPECT_EQ(window.Import(), 1);
    const TRecord *r = f.target.Project()->Tree().allRecords().last();
    EXPECT_EQ(r->Keycode, QStringLiteral("ash3"));
    ASSERT_EQ(r->DData()->length(), 2);
    EXPECT_NEAR(r->DData()->Data[0], 50.8, 1e-4);
    // A measuring file's resolution is its own: the kept one stays.
    EXPECT_EQ(Globals().Settings.QRVDPI, 1200);
    EXPECT_EQ(GetHeaderValue(r->Header, QStringLiteral("DAQ")), QStringLiteral("QRV3"));
    EXPECT_TRUE(f.answers.questions.asked.isEmpty());
}

TEST(ImportQRV, ProjectFileImportsTheCheckedPathsAndAsksAboutTakenKeyCodes)
{
    QrvWindowFixture f;
    Globals().Settings.QRVUsePathName = 1;
    Globals().Settings.QRVDPI = 999;
    TF_ImportQRV window;
    window.setProgress(&f.progress);
    window.setTargetSource([&f]() -> IProjectWindow * { return &f.target; });
    const QString file = writeText(f.dir, QStringLiteral("oak12.qrv4"),
                                   projectFile(QStringLiteral("DPI=\"2400\"")));
    window.selectPaths({file});
    EXPECT_EQ(infoRows(window.LV_Info),
              (QStringList{"QRV 4.x project file=oak12.qrv4", "Image Filename=", "DPI=2400",
                           "Number of paths=2"}));
    EXPECT_EQ(window.FE_DPI->value(), 2400);
    EXPECT_EQ(window.RTFEditor->Editor->toPlainText(), QStringLiteral("Disc from the barn"));
    ASSERT_EQ(window.CLB_Paths->count(), 2);
    EXPECT_EQ(window.CLB_Paths->item(1)->checkState(), Qt::Checked);

    // Only the first path; its key code is taken already: "Load anyway".
    window.CLB_Paths->item(1)->setCheckState(Qt::Unchecked);
    f.answers.questions.push(TModalResult::Yes);
    EXPECT_EQ(window.Import(), 1);
    EXPECT_EQ(f.answers.questions.asked.size(), 1);
    const TRecord *r = f.target.Project()->Tree().allRecords().last();
    EXPECT_EQ(r->GUID, QStringLiteral("{G1}"));
    EXPECT_EQ(r->Notes, QStringLiteral("Disc from the barn"));
    EXPECT_NEAR(r->DData()->Data[0], 12.7, 1e-4);
    // The file's resolution is the one kept, to the next start too.
    EXPECT_EQ(Globals().Settings.QRVDPI, 2400);
    EXPECT_EQ(storedAndLoadedQRVDPI(f.dir), 2400);

    // "Set DPI value" overrides the file's; without notes.
    window.FE_DPI->setValue(1200);
    window.CB_ImportNotes->setChecked(false);
    window.CB_DPI->click();
    EXPECT_TRUE(infoRows(window.LV_Info).contains(QStringLiteral("Assigned DPI=1200")));
    EXPECT_EQ(Globals().Settings.QRVDPI, 1200);
    window.CLB_Paths->item(0)->setCheckState(Qt::Unchecked);
    // A value typed without Enter is assigned by the import.
    window.FE_DPI->setValue(600);
    EXPECT_EQ(window.Import(), 1);
    r = f.target.Project()->Tree().allRecords().last();
    EXPECT_EQ(r->Keycode, QStringLiteral("oak12_south"));
    EXPECT_NEAR(r->DData()->Data[0], 101.6, 1e-4);
    EXPECT_TRUE(r->Notes.isEmpty());
    EXPECT_EQ(Globals().Settings.QRVDPI, 600);
    EXPECT_EQ(storedAndLoadedQRVDPI(f.dir), 600);
}

// A path imported once more comes with a GUID of its own (the path's finds the first
// record), and both records are read again from the path.
TEST(ImportQRV, APathLoadedAgainIsReadAgainFromItsPath)
{
    QrvWindowFixture f;
    TF_ImportQRV window;
    window.setProgress(&f.progress);
    window.setTargetSource([&f]() -> IProjectWindow * { return &f.target; });
    const QString file =
        writeText(f.dir, QStringLiteral("oak12.qrv4"), projectFile(QStringLiteral("DPI=\"2400\"")));
    window.selectPaths({file});
    ASSERT_EQ(window.CLB_Paths->count(), 2);
    window.CLB_Paths->item(1)->setCheckState(Qt::Unchecked);
    f.answers.questions.push(TModalResult::Yes);
    f.answers.questions.push(TModalResult::Yes);
    ASSERT_EQ(window.Import(), 1);
    ASSERT_EQ(window.Import(), 1);
    const TRecordTree &tree = f.target.Project()->Tree();
    const QList<TRecord *> records = tree.allRecords();
    ASSERT_EQ(records.size(), 3);
    TRecord *first = records[1];
    TRecord *again = records[2];
    EXPECT_EQ(tree.GetRecordByGUID(QStringLiteral("{G1}")), first);
    EXPECT_NE(again->GUID, first->GUID);
    for (TRecord *r : {first, again}) {
        r->DData()->SetDate(1800);
        EXPECT_EQ(ReReadQRVRecord(*r), 0);
        EXPECT_EQ(r->DData()->Date(), 1800);
    }
    EXPECT_EQ(again->DData()->Data.values(), first->DData()->Data.values());
}

namespace {

// The text box that shows a project file's notes.
QTextEdit *notesViewer(TF_ImportQRV &window)
{
    auto *viewer = window.findChild<QWidget *>(QStringLiteral("RTFEditor"));
    if (auto *edit = qobject_cast<QTextEdit *>(viewer))
        return edit;
    return viewer ? viewer->findChild<QTextEdit *>() : nullptr;
}

} // namespace

// Notes written in the companion program keep their formatting in the window, read only.
TEST(ImportQRV, ProjectNotesAreShownAsRichText)
{
    QrvWindowFixture f;
    TF_ImportQRV window;
    window.setProgress(&f.progress);
    const QString notes =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Disc from the {\\b barn} "
                       "beam\\par}");
    QByteArray file = projectFile(QStringLiteral("DPI=\"2400\""));
    file.replace(Base64EncodeText(QStringLiteral("Disc from the barn")).toUtf8(),
                 Base64EncodeText(notes).toUtf8());
    window.selectPaths({writeText(f.dir, QStringLiteral("oak12.qrv4"), file)});
    QTextEdit *viewer = notesViewer(window);
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isReadOnly());
    const QString shown = viewer->toPlainText();
    EXPECT_EQ(shown.trimmed(), QStringLiteral("Disc from the barn beam"));
    QTextCursor at(viewer->document());
    at.setPosition(int(shown.indexOf(QStringLiteral("barn"))) + 1);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    at.setPosition(int(shown.indexOf(QStringLiteral("beam"))) + 1);
    EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold);
    // A binary measuring file has no notes: the viewer empties.
    QrvFixture fx;
    fx.image("disc.jpg").point(0, 0, 0, 1).point(1, 12, 0, 1);
    window.selectPaths({fx.write(f.dir, QStringLiteral("ash3.qrv"))});
    EXPECT_TRUE(viewer->toPlainText().isEmpty());
}

TEST(ImportQRV, AFolderOffersTheImportOfItsTree)
{
    QrvWindowFixture f;
    TF_ImportQRV window;
    window.setTargetSource([&f]() -> IProjectWindow * { return &f.target; });
    QStringList opened;
    window.OpenMultiImport = [&opened](const QString &folder) { opened.append(folder); };
    window.selectPaths({f.dir.path()});
    f.answers.questions.push(TModalResult::No);
    EXPECT_EQ(window.Import(), 0);
    EXPECT_TRUE(opened.isEmpty());
    f.answers.questions.push(TModalResult::Yes);
    window.Import();
    EXPECT_EQ(opened, QStringList{f.dir.path()});
    EXPECT_TRUE(f.answers.questions.asked.last().startsWith(QStringLiteral("Load folder ")));
}

TEST(AssignToQRV, BindsTheRecordToTheSelectedPathOnly)
{
    QrvWindowFixture f;
    TRecord *record = f.target.Project()->Tree().allRecords().first();
    const QString guid = record->GUID;
    const QString file = writeText(f.dir, QStringLiteral("oak12.qrv4"),
                                   projectFile(QString(), QString()));
    TF_AssignToQRV window;
    window.setTargetSource([&f]() -> IProjectWindow * { return &f.target; });
    window.SelectedRecord = record;
    window.selectPaths({file});
    ASSERT_EQ(window.LB_Paths->count(), 2);
    EXPECT_EQ(window.LB_Paths->currentRow(), 0);

    // Nothing selected: nothing happens.
    window.LB_Paths->clearSelection();
    window.LB_Paths->setCurrentRow(-1);
    EXPECT_FALSE(window.Assign());
    EXPECT_EQ(record->GUID, guid);
    // A path without a GUID could never be found again.
    window.LB_Paths->setCurrentRow(1);
    EXPECT_FALSE(window.Assign());
    EXPECT_EQ(record->GUID, guid);

    window.LB_Paths->setCurrentRow(0);
    EXPECT_TRUE(window.Assign());
    EXPECT_EQ(record->GUID, QStringLiteral("{G1}"));
    EXPECT_EQ(record->Imported, 1);
    EXPECT_EQ(GetHeaderValue(record->Header, QStringLiteral("ImageFile")), file);
    EXPECT_EQ(GetHeaderValue(record->Header, QStringLiteral("QRV4_Path")), QStringLiteral("north"));
    // The rings come with the next re-read.
    EXPECT_EQ(record->DData()->length(), 2);
    EXPECT_EQ(window.result(), QDialog::Accepted);

    // A second record bound to the same path keeps a GUID of its own (the path's finds the
    // first) and is read again from the path all the same.
    auto made = series(QStringLiteral("oak12_copy"), 1950, {90});
    TRecord *second = made.get();
    f.target.AddItem(nullptr, std::move(made));
    const QString secondGuid = second->GUID;
    TF_AssignToQRV again;
    again.setTargetSource([&f]() -> IProjectWindow * { return &f.target; });
    again.SelectedRecord = second;
    again.selectPaths({file});
    again.LB_Paths->setCurrentRow(0);
    EXPECT_TRUE(again.Assign());
    EXPECT_EQ(second->GUID, secondGuid);
    EXPECT_EQ(f.target.Project()->Tree().GetRecordByGUID(QStringLiteral("{G1}")), record);
    EXPECT_EQ(ReReadQRVRecord(*second), 0);
    EXPECT_EQ(ReReadQRVRecord(*record), 0);
    EXPECT_GT(second->DData()->length(), 1);
    EXPECT_EQ(second->DData()->Data.values(), record->DData()->Data.values());
}

TEST(RecordManagerQRV, CommandsFollowTheSelectionAndReachTheirFiles)
{
    QrvWindowFixture f;
    TF_RecordManager *rm = f.target.RecMan;
    TRecord *record = f.target.Project()->Tree().allRecords().first();
    exchangeui::selectInTree(f.target, {record->Node});
    rm->AM_RecManUpdate();
    for (const char *name : {"A_OpenWithQRV", "A_QRVReRead", "PM_AssignToQRV"})
        EXPECT_TRUE(rm->action(QLatin1String(name))->isEnabled()) << name;
    exchangeui::selectInTree(f.target, {});
    rm->AM_RecManUpdate();
    for (const char *name : {"A_OpenWithQRV", "A_QRVReRead", "PM_AssignToQRV"})
        EXPECT_FALSE(rm->action(QLatin1String(name))->isEnabled()) << name;
    // "Assign" with nothing selected does nothing.
    int shown = 0;
    rm->AssignDialogRunner = [&shown](TF_AssignToQRV *) { ++shown; };
    rm->PM_AssignToQRVExecute();
    EXPECT_EQ(shown, 0);

    // Bound to a path through the window, then re-read from it.
    const QString file = writeText(f.dir, QStringLiteral("oak12.qrv4"),
                                   projectFile(QStringLiteral("DPI=\"1200\"")));
    exchangeui::selectInTree(f.target, {record->Node});
    rm->AssignDialogRunner = [&shown, &file](TF_AssignToQRV *window) {
        ++shown;
        window->selectPaths({file});
        window->Assign();
    };
    ASSERT_TRUE(rm->trigger(QStringLiteral("PM_AssignToQRV")));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(record->GUID, QStringLiteral("{G1}"));
    const int date = record->DData()->Date();
    ASSERT_TRUE(rm->trigger(QStringLiteral("A_QRVReRead")));
    EXPECT_EQ(record->DData()->length(), 4);
    EXPECT_NEAR(record->DData()->Data[3], 25.4, 1e-4);
    EXPECT_EQ(record->DData()->Date(), date);

    // A file that went: the search is offered; cancelled, the failure is reported.
    SetHeaderValue(record->Header, QStringLiteral("ImageFile"), f.dir.filePath("gone.qrv4"));
    f.answers.questions.push(TModalResult::No);
    ASSERT_TRUE(rm->trigger(QStringLiteral("A_QRVReRead")));
    EXPECT_TRUE(f.answers.questions.asked.last().startsWith(QStringLiteral("Reading QRV file ")));
    EXPECT_EQ(record->DData()->length(), 4);

    // Without the companion program the desktop opens pictures and companion files only.
    QStringList opened;
    rm->OpenWithDesktop = [&opened](const QString &path) {
        opened.append(path);
        return true;
    };
    const QString script = writeText(f.dir, QStringLiteral("run.sh"), "echo");
    SetHeaderValue(record->Header, QStringLiteral("ImageFile"), script);
    ASSERT_TRUE(rm->trigger(QStringLiteral("A_OpenWithQRV")));
    EXPECT_TRUE(opened.isEmpty());
    SetHeaderValue(record->Header, QStringLiteral("ImageFile"), file);
    ASSERT_TRUE(rm->trigger(QStringLiteral("A_OpenWithQRV")));
    EXPECT_EQ(opened, QStringList{file});

    // With the companion program connected, it is told to open the record instead.
    TCompanionLink link;
    TCompanionLinkConfig config;
    config.port = 0;
    ASSERT_TRUE(link.open(config));
    SetCompanionLinkInstance(&link);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, link.serverPort());
    ASSERT_TRUE(client.waitForConnected(10000));
    ASSERT_TRUE(QTest::qWaitFor([&link] { return link.hasClients(); }, 10000));
    // It knows the record by its path's GUID, also where the record got a GUID of its own.
    record->GUID = NewGUIDString();
    SetHeaderValue(record->Header, QRVPathGUIDKey, QStringLiteral("{G1}"));
    ASSERT_TRUE(rm->trigger(QStringLiteral("A_OpenWithQRV")));
    QByteArray received;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            received += client.readAll();
            return received.count('\n') >= 11;
        },
        10000));
    EXPECT_TRUE(received.startsWith("DORVA\r\n45\r\nOPEN\r\n" + file.toLocal8Bit() + "\r\n{G1}\r\n"));
    EXPECT_EQ(opened.size(), 1);
    SetCompanionLinkInstance(nullptr);
}

// A multi-file import of the fixture's project that scans the folder and its subfolders
// for new and held files alike.
void searchEverything(TF_MultiImport &window, QrvWindowFixture &f, bool groupByFolders,
                      const QString &folder)
{
    window.setProgress(&f.progress);
    window.setTarget(&f.target);
    window.CB_Recurse->setChecked(true);
    window.CB_New->setChecked(true);
    window.CB_Existing->setChecked(true);
    window.CB_PreserveFolderNames->setChecked(groupByFolders);
    window.StartSearch(folder);
}

TEST(MultiImport, NewFilesGroupedByFolderAndHeldOnesReadAgain)
{
    QrvWindowFixture f;
    QDir(f.dir.path()).mkpath(QStringLiteral("barn"));
    QDir(f.dir.path()).mkpath(QStringLiteral("mill"));
    const QString held = writeText(f.dir, QStringLiteral("barn/oak12.qrv4"),
                                   projectFile(QStringLiteral("DPI=\"1200\"")));
    writeText(f.dir, QStringLiteral("barn/ash.qrv4"), projectFile(QStringLiteral("DPI=\"1200\""),
                                                                  QStringLiteral("{G3}")));
    QrvFixture fx;
    fx.point(0, 0, 0, 1).point(1, 12, 0, 1);
    QDir(f.dir.path()).mkpath(QStringLiteral("mill"));
    fx.write(f.dir, QStringLiteral("mill/elm.qrv"));
    // The project's record of path {G1} of the held file.
    TRecord *record = f.target.Project()->Tree().allRecords().first();
    record->GUID = QStringLiteral("{G1}");
    SetHeaderValue(record->Header, QStringLiteral("ImageFile"), held);
    record->DData()->SetDate(1900);
    int asked = 0;
    const TQRVResolutionAsker dialogAsker = QRVResolutionAsker();
    QRVResolutionAsker() = [&asked](const QString &) {
        ++asked;
        return 600;
    };

    TF_MultiImport window;
    searchEverything(window, f, true, f.dir.path());
    EXPECT_EQ(window.PC_Pages->currentIndex(), 1);
    // The held file once as existing (not as new), the others new.
    ASSERT_EQ(window.rows().size(), 3u);
    EXPECT_EQ(window.L_Found->text(), QStringLiteral("3 records found"));
    int existing = 0;
    for (const TImportFile &row : window.rows())
        existing += row.State == 1 && row.Filename == held && row.OldRecord == record ? 1 : 0;
    EXPECT_EQ(existing, 1);
    EXPECT_EQ(window.VST->topLevelItem(0)->text(0), QStringLiteral("Exisiting"));
    EXPECT_EQ(window.VST->selectedItems().size(), 3);

    EXPECT_EQ(window.Import(), 4);
    // The new file of the barn folder went into a group of that name, the lone elm did not.
    TGroup *barn = f.target.Project()->Tree().GroupExists(QStringLiteral("barn"));
    ASSERT_NE(barn, nullptr);
    EXPECT_EQ(f.target.Project()->Tree().GroupExists(QStringLiteral("mill")), nullptr);
    EXPECT_EQ(asked, 1);
    // The held record: a new active version with the file's rings, its date kept.
    EXPECT_EQ(record->DData()->Descriptor, QStringLiteral("QRV Edited"));
    EXPECT_EQ(record->DData()->length(), 4);
    EXPECT_EQ(record->DData()->Date(), 1900);
    EXPECT_EQ(record->versionCount(), 2);

    // QRV3 files only: no existing files to read again.
    window.SearchAgain();
    window.CB_FileType->setCurrentIndex(1);
    EXPECT_TRUE(window.GB_Existing->isHidden());
    QRVResolutionAsker() = dialogAsker;
}

// Copies of a project file already imported (a folder copied or moved) are new files, but
// their paths carry the GUIDs of records the project holds, and a record is found by its
// GUID: each imported copy gets a GUID of its own, and the held records stay the ones
// their GUIDs find. The copies keep their paths: each is read again from its own file, and
// the next search finds them held.
TEST(MultiImport, CopiesOfImportedFilesBringRecordsWithGUIDsOfTheirOwn)
{
    QrvWindowFixture f;
    QDir(f.dir.path()).mkpath(QStringLiteral("copies/a"));
    QDir(f.dir.path()).mkpath(QStringLiteral("copies/b"));
    const QByteArray content = projectFile(QStringLiteral("DPI=\"1200\""));
    writeText(f.dir, QStringLiteral("copies/a/oak12.qrv4"), content);
    writeText(f.dir, QStringLiteral("copies/b/oak12.qrv4"), content);
    // The project's record of path {G1}, imported from the file where it was first.
    TRecordTree &tree = f.target.Project()->Tree();
    TRecord *held = tree.allRecords().first();
    held->GUID = QStringLiteral("{G1}");
    SetHeaderValue(held->Header, QStringLiteral("ImageFile"), f.dir.filePath("barn/oak12.qrv4"));

    TF_MultiImport window;
    searchEverything(window, f, false, f.dir.filePath("copies"));
    ASSERT_EQ(window.rows().size(), 2u);
    for (const TImportFile &row : window.rows())
        EXPECT_EQ(row.State, 0);

    EXPECT_EQ(window.Import(), 4);
    const QList<TRecord *> records = tree.allRecords();
    ASSERT_EQ(records.size(), 5);
    QSet<QString> guids;
    for (const TRecord *r : records) {
        EXPECT_FALSE(r->GUID.isEmpty());
        guids.insert(r->GUID);
    }
    EXPECT_EQ(guids.size(), 5);
    EXPECT_EQ(tree.GetRecordByGUID(QStringLiteral("{G1}")), held);
    // The first copy of path {G2} keeps the GUID the project did not hold yet.
    const TRecord *south = tree.GetRecordByGUID(QStringLiteral("{G2}"));
    ASSERT_NE(south, nullptr);
    EXPECT_EQ(GetHeaderValue(south->Header, QStringLiteral("ImageFile")),
              f.dir.filePath("copies/a/oak12.qrv4"));

    // Every copy is read again from its own file, by the path it came from.
    QList<TRecord *> copies = records;
    copies.removeOne(held);
    for (TRecord *copy : copies) {
        SCOPED_TRACE(copy->Keycode.toStdString());
        copy->DData()->SetDate(1700);
        EXPECT_EQ(ReReadQRVRecord(*copy), 0);
        EXPECT_EQ(copy->DData()->Date(), 1700);
    }
    EXPECT_TRUE(f.answers.questions.asked.isEmpty())
        << f.answers.questions.asked.join('\n').toStdString();
    // Searched again, the copies are files the project holds: read again, not imported twice.
    window.SearchAgain();
    searchEverything(window, f, false, f.dir.filePath("copies"));
    ASSERT_EQ(window.rows().size(), 4u);
    for (const TImportFile &row : window.rows()) {
        EXPECT_EQ(row.State, 1);
        EXPECT_TRUE(copies.contains(row.OldRecord));
    }
    EXPECT_EQ(window.Import(), 4);
    EXPECT_EQ(tree.allRecords().size(), 5);
    for (const TRecord *copy : copies)
        EXPECT_EQ(copy->DData()->Descriptor, QStringLiteral("QRV Edited"));
}

// Return starts the search in the folder picked, and on the found files' page imports them:
// on each page the button that moves on is the default one.
TEST(MultiImport, ReturnStartsTheSearchAndThenTheImport)
{
    QrvWindowFixture f;
    QrvFixture fx;
    fx.point(0, 0, 0, 1).point(1, 12, 0, 1);
    fx.write(f.dir, QStringLiteral("elm.qrv"));
    const TQRVResolutionAsker dialogAsker = QRVResolutionAsker();
    QRVResolutionAsker() = [](const QString &) { return 600; };
    const int before = int(f.target.Project()->Tree().allRecords().size());

    TF_MultiImport window;
    window.setProgress(&f.progress);
    window.setTarget(&f.target);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The options as the last run left them: new files are imported.
    window.CB_New->setChecked(true);
    EXPECT_TRUE(window.B_Continue->isDefault());
    window.VET->browseTo(f.dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        window.VET->browseTo(f.dir.path());
        return window.VET->folders()->filePath(window.VET->currentIndex()) == f.dir.path();
    }));
    window.VET->setFocus();
    QTest::keyClick(window.VET, Qt::Key_Return);
    ASSERT_EQ(window.PC_Pages->currentIndex(), 1);
    ASSERT_EQ(window.rows().size(), 1u);

    EXPECT_TRUE(window.BB_Import->isDefault());
    EXPECT_FALSE(window.B_Continue->isDefault());
    window.VST->setFocus();
    QTest::keyClick(window.VST, Qt::Key_Return);
    EXPECT_EQ(int(f.target.Project()->Tree().allRecords().size()), before + 1);
    QRVResolutionAsker() = dialogAsker;
}

} // namespace

// A record read again from its file may be a member of a mean value: the mean follows its
// new rings, and the project counts as changed.
TEST(MultiImport, AMemberReadAgainTakesItsMeanValueAlong)
{
    QrvWindowFixture f;
    const QString held = writeText(f.dir, QStringLiteral("oak12.qrv4"),
                                   projectFile(QStringLiteral("DPI=\"1200\"")));
    TRecordTree &tree = f.target.Project()->Tree();
    TRecord *record = tree.allRecords().first();
    record->GUID = QStringLiteral("{G1}");
    SetHeaderValue(record->Header, QStringLiteral("ImageFile"), held);
    auto made = std::make_unique<TGroup>();
    made->Name = QStringLiteral("Oak");
    made->HasMeanValue = true;
    TGroup *oak = made.get();
    TTreeNode *groupNode = f.target.AddItem(tree.root(), std::move(made));
    ASSERT_TRUE(MoveNodeInto(tree, tree.GetNode(record), groupNode, 0));
    TTreeNode *other = f.target.AddItem(groupNode, series(QStringLiteral("ash"), 1949, {50, 60, 70}));
    tree.GetNode(record)->checked = true;
    other->checked = true;
    f.target.projectChanged();
    ASSERT_TRUE(oak->HasMeanValue);
    f.target.Changed = false;

    TF_MultiImport window;
    window.setTarget(&f.target);
    window.CB_Recurse->setChecked(true);
    window.CB_New->setChecked(false);
    window.CB_Existing->setChecked(true);
    window.StartSearch(f.dir.path());
    ASSERT_EQ(window.Import(), 1);
    ASSERT_EQ(record->DData()->length(), 4);

    TRecord fresh;
    fresh.Group = oak;
    ASSERT_GT(BuildMeanValue(tree.CheckedMembers(oak), &fresh, oak->IsChrono, nullptr, false), 0);
    EXPECT_EQ(oak->MeanValue->DData()->Offset, fresh.DData()->Offset);
    EXPECT_EQ(oak->MeanValue->DData()->Data.values(), fresh.DData()->Data.values());
    EXPECT_TRUE(f.target.Changed);
}
