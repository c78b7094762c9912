/*
 * Tests the Heidelberg import window by writing records into .fh files in a temporary folder,
 * pointing the window at them with selectPaths, and calling Import on a project window.
 * selectPaths reads the files into the preview tree VSTP, and Import moves the checked preview
 * records into the target project and returns how many it added. Questions the window asks are
 * answered from a queue in exchangeui::Answers: answers are pushed before Import, and the texts
 * asked are kept in order for checking. Each test builds its own ImportFixture, whose target
 * already holds A and B, so a file can meet duplicate keycodes.
 */
#include "exchangeuitestutil.h"
#include "eventwait.h"
#include "settingsstore.h"
#include "typeahead.h"

#include "base/progress.h"
#include "exchange/heidelbergwriter.h"
#include "exchange/ui/foldertreemodel.h"
#include "exchange/ui/foldertreeview.h"
#include "exchange/ui/importfhwindow.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "workspace/projectwindow.h"

#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using exchangeui::series;

namespace {

// Writes the records as one Heidelberg file.
QString writeFH(const QString &path, const QList<TRecord *> &records)
{
    // Each record writes its own block of lines into this list; the blocks are then joined into
    // one file.
    QStringList lines;
    for (const TRecord *r : records)
        WriteFHRecord(r, r->ActiveData, &lines, {});
    QFile file(path);
    // If the file cannot be opened, the empty path is returned, so a selectPaths call made with it
    // gets no file.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // Lines are joined with CR LF, and one more CR LF is added so the last line ends like the
    // others.
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    return path;
}

// Builds one series per keycode, dated 1950, with four widths around `width`; with the default 120
// these are 120, 130, 110 and 125.
QString writeFH(const QString &path, std::initializer_list<QString> keycodes, double width = 120)
{
    // The unique_ptrs keep the series alive until the file is written; `records` only borrows them
    // for the overload above.
    std::vector<std::unique_ptr<TRecord>> owned;
    QList<TRecord *> records;
    for (const QString &k : keycodes) {
        owned.push_back(series(k, 1950, {width, width + 10, width - 10, width + 5}));
        records.append(owned.back().get());
    }
    return writeFH(path, records);
}

// Keycodes come in the order that Tree().allRecords() gives, so expected lists follow the tree's
// order.
QStringList keycodesOf(const TF_Project &w)
{
    QStringList out;
    for (const TRecord *r : w.Project()->Tree().allRecords())
        out.append(r->Keycode);
    return out;
}

// Members are destroyed in reverse order, so `window` goes before `progress` and `target`, which
// it uses through setProgress and Import.
struct ImportFixture
{
    ImportFixture()
    {
        // The constructor body runs after all members are built, so this reset clears global state
        // left by earlier tests before any test step runs.
        Globals().reset();
        window.setProgress(&progress);
        // A and B in the target make any file holding A or B meet a duplicate keycode on import.
        target.AddItem(nullptr, series(QStringLiteral("A"), 1950, {100, 110}));
        target.AddItem(nullptr, series(QStringLiteral("B"), 1950, {100, 110}));
    }
    QTemporaryDir dir;
    exchangeui::Answers answers;
    TSilentProgress progress;
    TF_Project target{1};
    TF_ImportFH window;
};

} // namespace

// The file holds A, C and B; A and B already exist in the target, so only C is new.
TEST(ImportFH, OneDuplicateQuestionAnswersTheRestWhenApplyToAllIsTicked)
{
    ImportFixture f;
    const QString file = writeFH(f.dir.filePath(QStringLiteral("site.fh")),
                                 {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")});
    f.window.selectPaths({file});
    ASSERT_EQ(f.window.VSTP->topLevelItemCount(), 3);
    EXPECT_EQ(f.window.L_Content->text(), QStringLiteral(" Content: 3 records found"));

    // The first question gets No (skip the record) with apply-to-all ticked, so B is skipped
    // without a second question.
    f.answers.questions.push(TModalResult::No, true); // Skip record, apply to all
    // Import returns the number of records added: A and B are skipped and C is added, which gives
    // 1.
    EXPECT_EQ(f.window.Import(&f.target), 1);
    ASSERT_EQ(f.answers.questions.asked.size(), 1);
    EXPECT_EQ(f.answers.questions.asked[0],
              QStringLiteral("A record with the keycode A already exists!"));
    EXPECT_EQ(keycodesOf(f.target),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // C is the only record added, so it is last in the tree.
    const TRecord *c = f.target.Project()->Tree().allRecords().last();
    // An imported record's header names the source file as "Import_FH=" followed by its path.
    EXPECT_TRUE(c->Header.contains(QStringLiteral("Import_FH=") + file));
    EXPECT_FALSE(c->GUID.isEmpty());
    EXPECT_TRUE(f.target.Changed);

    // A new import asks again; Load anyway without the box asks for each duplicate.
    f.answers.questions.push(TModalResult::Yes);
    f.answers.questions.push(TModalResult::Yes);
    f.answers.questions.push(TModalResult::Yes);
    // All three keycodes now exist, and the earlier apply-to-all does not carry over, so each one
    // asks: 1 + 3 = 4 questions, and 3 + 3 = 6 records.
    EXPECT_EQ(f.window.Import(&f.target), 3);
    EXPECT_EQ(f.answers.questions.asked.size(), 4);
    EXPECT_EQ(f.target.Project()->RecordList.size(), 6);
}

// Records are found by their GUID (selection, undo, monitoring, the companion link): a
// preview record loaded again beside its first copy gets a GUID of its own.
TEST(ImportFH, ARecordLoadedAgainGetsAGUIDOfItsOwn)
{
    // P and Q are new to the target, so the first import asks nothing and the second import meets
    // both of them as duplicates.
    ImportFixture f;
    const QString file = writeFH(f.dir.filePath(QStringLiteral("site.fh")),
                                 {QStringLiteral("P"), QStringLiteral("Q")});
    f.window.selectPaths({file});
    ASSERT_EQ(f.window.VSTP->topLevelItemCount(), 2);
    QStringList previewGUIDs;
    for (const auto &r : f.window.previewRecords())
        previewGUIDs.append(r->GUID);

    EXPECT_EQ(f.window.Import(&f.target), 2);
    // Load anyway for P, then for Q, in the order the file lists them.
    f.answers.questions.push(TModalResult::Yes); // Load anyway
    f.answers.questions.push(TModalResult::Yes);
    EXPECT_EQ(f.window.Import(&f.target), 2);
    EXPECT_EQ(f.answers.questions.asked.size(), 2);

    const QList<TRecord *> records = f.target.Project()->Tree().allRecords();
    // Two fixture records, two from the first import and two from the second give 6.
    ASSERT_EQ(records.size(), 6);
    QSet<QString> guids;
    for (const TRecord *r : records) {
        EXPECT_FALSE(r->GUID.isEmpty());
        guids.insert(r->GUID);
    }
    // Six distinct GUIDs means the second copies did not reuse their preview GUIDs.
    EXPECT_EQ(guids.size(), 6);
    // The first copies keep the GUIDs they were read with.
    EXPECT_EQ(records[2]->GUID, previewGUIDs[0]);
    // The indices rely on allRecords giving A, B, P, Q, P, Q: the first import's copies sit at 2
    // and 3.
    EXPECT_EQ(records[3]->GUID, previewGUIDs[1]);
    // A lookup by the preview GUID finds the first copy, not the one loaded again.
    EXPECT_EQ(f.target.Project()->Tree().GetRecordByGUID(previewGUIDs[0]), records[2]);
}

// The file holds C, A and D; D is unchecked, and the question about A is answered with Abort.
TEST(ImportFH, CancelKeepsWhatWasImportedAndReadsThePreviewAgain)
{
    ImportFixture f;
    const QString file = writeFH(f.dir.filePath(QStringLiteral("site.fh")),
                                 {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("D")});
    f.window.selectPaths({file});
    f.window.VSTP->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    // Two rows stay checked, so the Import button stays enabled.
    EXPECT_TRUE(f.window.BB_Import->isEnabled());
    f.answers.questions.push(TModalResult::Abort);
    // C comes in before the question about A and is kept; the Abort stops the import before D,
    // which was unchecked anyway.
    EXPECT_EQ(f.window.Import(&f.target), 1);
    EXPECT_EQ(keycodesOf(f.target),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // After the cancel the preview is read again, so the row unchecked before is checked once
    // more.
    ASSERT_EQ(f.window.VSTP->topLevelItemCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(f.window.VSTP->topLevelItem(row)->checkState(0), Qt::Checked);
}

// Both records in the file are T, and T is not in the target.
TEST(ImportFH, KeycodesAreTakenFromTheProjectOnceBeforeTheImport)
{
    ImportFixture f;
    const QString file = writeFH(f.dir.filePath(QStringLiteral("twins.fh")),
                                 {QStringLiteral("T"), QStringLiteral("T")});
    f.window.selectPaths({file});
    // The second T is not asked about, because the keycodes to test against are taken from the
    // project before the first T is added.
    EXPECT_EQ(f.window.Import(&f.target), 2);
    EXPECT_TRUE(f.answers.questions.asked.isEmpty());
}

// The file holds 1234 and 1000; with the thousandths box ticked they come in as 123.4 and 100.
TEST(ImportFH, ThousandthsAreDividedByTenAndMarkThePrecision)
{
    ImportFixture f;
    auto r = series(QStringLiteral("K"), 1950, {1234, 1000});
    const QString file = writeFH(f.dir.filePath(QStringLiteral("k.fh")), {r.get()});
    f.window.selectPaths({file});
    f.window.CB_1000s->setChecked(true);
    // Column 1 of the preview shows "P" for a record read in thousandths.
    EXPECT_EQ(f.window.VSTP->topLevelItem(0)->text(1), QStringLiteral("P"));
    ASSERT_EQ(f.window.Import(&f.target), 1);
    const TRecord *k = f.target.Project()->Tree().allRecords().last();
    EXPECT_NEAR(k->DData()->Data[0], 123.4, 1e-4);
    EXPECT_TRUE(k->Precision);
    // The statistics are those of the values taken, not of the file's.
    EXPECT_NEAR(k->DData()->MeanValue, (123.4 + 100) / 2, 1e-3);
    // The mean is (123.4 + 100) / 2 = 111.7, and the maximum is 123.4, not 1234.
    EXPECT_NEAR(k->DData()->MaxVal, 123.4, 1e-3);
    // The preview keeps the file's values.
    EXPECT_NEAR(f.window.previewRecords()[0]->DData()->Data[0], 1234, 1e-4);
}

TEST(ImportFH, AUnitTheFileStatesWinsOverTheThousandthsBox)
{
    ImportFixture f;
    // One file written in thousandths (it says so), one plain file in thousandths.
    auto stated = series(QStringLiteral("S"), 1950, {123.4, 100});
    QStringList lines;
    TFHWriteOptions thousandths;
    thousandths.Write1000s = true;
    // Data index 0 is passed directly, in place of r->ActiveData as writeFH uses.
    WriteFHRecord(stated.get(), 0, &lines, thousandths);
    const QString statedFile = f.dir.filePath(QStringLiteral("stated.fh"));
    {
        QFile file(statedFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The same CR LF layout as writeFH, written by hand because of the non-default options.
        file.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }
    auto plain = series(QStringLiteral("U"), 1950, {1234, 1000});
    const QString plainFile = writeFH(f.dir.filePath(QStringLiteral("plain.fh")), {plain.get()});
    f.window.selectPaths({statedFile, plainFile});
    ASSERT_EQ(f.window.VSTP->topLevelItemCount(), 2);
    // With the box ticked, both files must come in as 123.4: U is divided by ten, and S is not
    // divided a second time.
    f.window.CB_1000s->setChecked(true);
    ASSERT_EQ(f.window.Import(&f.target), 2);
    for (const TRecord *r : f.target.Project()->Tree().allRecords()) {
        if (r->Keycode == QLatin1String("S")) {
            EXPECT_NEAR(r->DData()->Data[0], 123.4, 1e-4);
            EXPECT_TRUE(r->Precision);
        } else if (r->Keycode == QLatin1String("U")) {
            EXPECT_NEAR(r->DData()->Data[0], 123.4, 1e-4);
            EXPECT_TRUE(r->Precision);
        }
    }
    // "P" marks the records in thousandths: the stated one always, the other by the box.
    f.window.CB_1000s->setChecked(false);
    // Column 2 holds the keycode; with the box unticked, only the file that states its unit still
    // shows "P".
    for (int row = 0; row < 2; ++row) {
        const QTreeWidgetItem *item = f.window.VSTP->topLevelItem(row);
        EXPECT_EQ(item->text(1), item->text(2) == QLatin1String("S") ? QStringLiteral("P")
                                                                     : QString());
    }
}

// notes.fh has the right extension but no HEADER: line, and notes.txt has a HEADER: line but the
// wrong extension.
TEST(ImportFH, ThePreviewSaysWhyAFileGaveNoRecords)
{
    ImportFixture f;
    QFile notes(f.dir.filePath(QStringLiteral("notes.fh")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("\r\nShopping list\r\nbread\r\n");
    notes.close();
    QFile text(f.dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("HEADER:\r\n");
    text.close();

    f.window.selectPaths({notes.fileName()});
    // A file with no records still shows a count, and the problem label gives the reason.
    EXPECT_EQ(f.window.L_Content->text(), QStringLiteral(" Content: 0 records found"));
    EXPECT_FALSE(f.window.L_Problems->isHidden());
    EXPECT_EQ(f.window.L_Problems->text(),
              QStringLiteral("notes.fh, line 1: No \"HEADER:\" line: this is not a Heidelberg "
                             "file."));

    // Index 1 of the mask lets the tree show every file, yet selecting notes.txt is still refused
    // by its extension.
    f.window.FCB_Mask->setCurrentIndex(1); // "All files"
    f.window.selectPaths({text.fileName()});
    EXPECT_EQ(f.window.L_Problems->text(),
              QStringLiteral("notes.txt: only files ending in .fh or .rh are read here."));

    // A good file clears the note.
    const QString good = writeFH(f.dir.filePath(QStringLiteral("good.fh")), {QStringLiteral("G")});
    f.window.selectPaths({good});
    EXPECT_EQ(f.window.VSTP->topLevelItemCount(), 1);
    // Reading a file that gives records hides the problem label again.
    EXPECT_TRUE(f.window.L_Problems->isHidden());
}

TEST(ImportFH, SeveralFilesAreListedAndTheHeaderNamesTheSelectedPath)
{
    ImportFixture f;
    const QString one = writeFH(f.dir.filePath(QStringLiteral("one.fh")), {QStringLiteral("X1")});
    // The upper-case .FH extension is read like .fh.
    const QString two = writeFH(f.dir.filePath(QStringLiteral("two.FH")), {QStringLiteral("X2")});
    const QString three = writeFH(f.dir.filePath(QStringLiteral("three.fh")),
                                  {QStringLiteral("X3"), QStringLiteral("X4")});
    QFile other(f.dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("HEADER:\r\nKeyCode=Z\r\n");
    other.close();
    // notes.txt starts with HEADER: and a KeyCode but is skipped for its extension; the other
    // three files give 1 + 1 + 2 records.
    f.window.selectPaths({one, two, other.fileName(), three});
    EXPECT_EQ(f.window.previewRecords().size(), 4u);
    // The selected path is the last one passed, three.fh.
    EXPECT_EQ(f.window.selectedPath(), three);
    EXPECT_EQ(f.window.Import(&f.target), 4);
    for (const TRecord *r : f.target.Project()->Tree().allRecords()) {
        if (r->Keycode.startsWith(QLatin1Char('X'))) {
            // Every imported X record names three.fh in its Import_FH line, even those read from
            // one.fh and two.FH.
            EXPECT_TRUE(r->Header.contains(QStringLiteral("Import_FH=") + three))
                << r->Keycode.toStdString();
        }
    }
}

TEST(ImportFH, NothingHappensWithoutAProjectOrWithAFolderSelected)
{
    ImportFixture f;
    const QString file = writeFH(f.dir.filePath(QStringLiteral("a.fh")), {QStringLiteral("N")});
    f.window.selectPaths({file});
    // Without a project, Import does nothing and returns 0.
    EXPECT_EQ(f.window.Import(nullptr), 0);
    // Selecting a folder empties the preview, so the Import that follows has nothing to add.
    f.window.selectPaths({f.dir.path()});
    EXPECT_TRUE(f.window.previewRecords().empty());
    EXPECT_EQ(f.window.Import(&f.target), 0);
    EXPECT_EQ(f.target.Project()->RecordList.size(), 2);
    // Nothing was added, so the project is not marked changed.
    EXPECT_FALSE(f.target.Changed);
}

TEST(ImportFH, AMalformedFileKeepsWhatWasReadBeforeTheFault)
{
    ImportFixture f;
    const QString good = writeFH(f.dir.filePath(QStringLiteral("good.fh")), {QStringLiteral("G")});
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // An appended record has "12x" among its values; the record G read before it must survive the
    // fault.
    file.write("HEADER:\r\nKeyCode=BAD\r\nLength=4\r\nDATA:Tree\r\n   12x   13   14\r\n");
    file.close();
    f.window.selectPaths({good});
    ASSERT_GE(f.window.previewRecords().size(), 1u);
    EXPECT_EQ(f.window.previewRecords()[0]->Keycode, QStringLiteral("G"));
}

// The stored last path names a.fh, but showing the window must not read that file.
TEST(ImportFH, OpeningOnTheLastFolderReadsNothing)
{
    ImportFixture f;
    writeFH(f.dir.filePath(QStringLiteral("a.fh")), {QStringLiteral("N")});
    testsupport::storeSetting(QStringLiteral("FHImport_LastPath"),
                              f.dir.filePath(QStringLiteral("a.fh")));
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    // Gives queued events time to run, so a delayed read would show up in the checks below.
    QTest::qWait(50);
    EXPECT_EQ(f.window.VSTP->topLevelItemCount(), 0);
    EXPECT_FALSE(f.window.VET->selectionModel()->hasSelection());
    EXPECT_FALSE(f.window.BB_Import->isEnabled());
    f.window.close();
}

namespace {

// Progress whose Cancel button is pressed at the given steps.
class TCancellingProgress : public TSilentProgress
{
public:
    // Positions of the progress at which Cancel is pressed; StepInfo checks them after each step.
    QList<int> cancelAt;
    void StepInfo(const QString &text, int delta) override
    {
        TSilentProgress::StepInfo(text, delta);
        // position() is read after the base class has advanced it by `delta`, so with {1, 3}
        // Cancel is pressed after the first and the third step.
        if (cancelAt.contains(position()))
            cancel();
    }
};

} // namespace

// Typing the first letters of a file name in the folder tree moves to that file, and the
// file is read once the typing pauses, not at every early match on the way; an import
// right after typing reads the file typed to first. An arrow key still reads at once.
TEST(ImportFH, TypedLettersFindAFileThatIsReadWhenTypingPauses)
{
    // Held for the whole test; typing() must still be true after keyClicks, so the pause after the
    // last letter may end only through pauseEnds.
    const testsupport::LongTypingInterval typing;
    // Each case ends the typing pause in one way and says whether the typed file ends up in the
    // project.
    struct Case
    {
        const char *name;
        std::function<void(ImportFixture &)> pauseEnds;
        bool imported;
    };
    const Case cases[] = {
        {"the pause after the last letter",
         [](ImportFixture &f) { f.window.VET->settleTyping(); }, false},
        {"an import before the pause", [](ImportFixture &f) { f.window.Import(&f.target); },
         true},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        // Each case gets a fresh fixture and folder, so the two cases cannot affect each other.
        ImportFixture f;
        writeFH(f.dir.filePath(QStringLiteral("a.fh")), {QStringLiteral("A1")});
        const QString ab = writeFH(f.dir.filePath(QStringLiteral("ab.fh")), {QStringLiteral("AB1")});
        const QString abc =
            writeFH(f.dir.filePath(QStringLiteral("abc.fh")), {QStringLiteral("ABC1")});
        f.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
        TFolderTreeView *vet = f.window.VET;
        vet->browseTo(f.dir.path());
        const QModelIndex folder = vet->folders()->index(f.dir.path());
        // The folder is listed in the background, so the test waits for its three files before
        // typing.
        ASSERT_TRUE(testsupport::waitUntil([&] { return vet->folders()->rowCount(folder) == 3; }));

        // "a" first matches a.fh and "ab" then matches ab.fh; neither match is read yet.
        QTest::keyClicks(vet, QStringLiteral("ab"));
        EXPECT_EQ(f.window.selectedPath(), ab);
        EXPECT_TRUE(vet->typing());
        EXPECT_EQ(f.window.VSTP->topLevelItemCount(), 0) << "nothing is read while typing";

        // Either way the pause ends, ab.fh is read once, and an Import reads it before importing.
        cs.pauseEnds(f);
        EXPECT_FALSE(vet->typing());
        ASSERT_EQ(f.window.previewRecords().size(), 1u);
        EXPECT_EQ(f.window.previewRecords()[0]->Keycode, QStringLiteral("AB1"));
        EXPECT_EQ(keycodesOf(f.target).contains(QStringLiteral("AB1")), cs.imported);

        // An arrow key reads its file at once, with no wait.
        QTest::keyClick(vet, Qt::Key_Down);
        EXPECT_EQ(f.window.selectedPath(), abc);
        ASSERT_EQ(f.window.previewRecords().size(), 1u);
        EXPECT_EQ(f.window.previewRecords()[0]->Keycode, QStringLiteral("ABC1"));
        f.window.close();
    }
}

TEST(ImportFH, NoToTheCancelQuestionGoesOnUntilCancelIsPressedAgain)
{
    ImportFixture f;
    // The progress declared here is destroyed before the fixture's window, so the window must not
    // use it after this test ends.
    TCancellingProgress progress;
    progress.cancelAt = {1, 3};
    f.window.setProgress(&progress);
    const QString file = writeFH(f.dir.filePath(QStringLiteral("many.fh")),
                                 {QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("M3"),
                                  QStringLiteral("M4"), QStringLiteral("M5")});
    f.window.selectPaths({file});
    f.answers.questions.push(TModalResult::No);  // go on after the first
    f.answers.questions.push(TModalResult::Yes); // stop after the third
    // Cancel after M1 gets No and the import goes on; Cancel after M3 gets Yes, so 3 records are
    // added.
    EXPECT_EQ(f.window.Import(&f.target), 3);
    EXPECT_EQ(f.answers.questions.asked, (QStringList{QStringLiteral("Cancel importing data?"),
                                                      QStringLiteral("Cancel importing data?")}));
    // The progress text ends with the count of records that were added.
    EXPECT_EQ(progress.info(), QStringLiteral("\r\n3 records imported"));
}
