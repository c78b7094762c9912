// The record manager's small dialogs: moving records in time, the quality flag, sorting and
// the version control.
#include "test_recordmanager_window_fixture.h"

#include "model/versioncontrol.h"
#include "storage/recordcolumns.h"
#include "widgets/recordtreemodelicons.h"
#include "workspace/recordeditor.h"
#include "workspace/smallrecorddialogs.h"
#include "workspace/sortdialog.h"
#include "workspace/versioncontrolwindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace recwin;

// The ExecDialog hook stands in for running each dialog, so the test sets the year shift through
// the spin box and chooses whether the dialog is accepted, using the years and accept flags it
// changes between runs.
TEST(RecordManagerDialogs, MoveRecordsShiftsTheSelectionOrNothingOnCancel)
{
    Environment env;
    Window f;
    int years = 0;
    bool accept = false;
    f.rm->ExecDialog = [&](QDialog *d) {
        auto *move = qobject_cast<TF_MoveRecords *>(d);
        // Any dialog other than the move dialog is rejected, so only TF_MoveRecords can change the
        // records here.
        if (!move)
            return int(QDialog::Rejected);
        // The spin box must allow shifts from -10000 to 10000 years; this is checked on every run
        // of the dialog.
        EXPECT_EQ(move->SE_Move->minimum(), -10000);
        EXPECT_EQ(move->SE_Move->maximum(), 10000);
        move->SE_Move->setValue(years);
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    };
    // Both o1 and loose are selected, so one accepted run must shift each of them.
    f.select({f.node(f.o1), f.node(f.loose)});
    years = 12;
    // The first run is rejected with a shift of 12, so o1 keeps its 1900 offset and the window is
    // not marked changed.
    ASSERT_TRUE(f.run("A_MoveRecords"));
    EXPECT_EQ(f.o1->DData()->Offset, 1900);
    EXPECT_FALSE(f.w.Changed);
    accept = true;
    years = -25;
    ASSERT_TRUE(f.run("A_MoveRecords"));
    // Accepted with -25: o1 goes from 1900 to 1875 and loose from 1800 to 1775.
    EXPECT_EQ(f.o1->DData()->Offset, 1875);
    EXPECT_EQ(f.loose->DData()->Offset, 1775);
    // o2 was not selected, so it keeps its 1910 offset.
    EXPECT_EQ(f.o2->DData()->Offset, 1910) << "records not selected stay";
    EXPECT_TRUE(f.w.Changed);
}

// A record chosen as sample is moved only once the user agrees to reset the sample, and a No
// leaves both the sample and the offset as they were.
TEST(RecordManagerDialogs, TheSampleIsGivenUpBeforeItMoves)
{
    Environment env;
    Window f;
    f.select({f.node(f.loose)});
    // Makes loose the project's sample before any move is tried.
    ASSERT_TRUE(f.run("A_Sample"));
    f.rm->ExecDialog = [](QDialog *d) {
        if (auto *move = qobject_cast<TF_MoveRecords *>(d))
            move->SE_Move->setValue(3);
        return int(QDialog::Accepted);
    };
    f.select({f.node(f.loose)});
    // env.questions hands out the queued answers to the questions the command asks, and records
    // each question's text in asked.
    env.questions.push(TModalResult::No);
    ASSERT_TRUE(f.run("A_MoveRecords"));
    // After the No, loose is still the sample and its offset stays 1800.
    EXPECT_EQ(f.w.Project()->Sample, f.loose);
    EXPECT_EQ(f.loose->DData()->Offset, 1800);
    env.questions.push(TModalResult::Yes);
    f.select({f.node(f.loose)});
    ASSERT_TRUE(f.run("A_MoveRecords"));
    EXPECT_TRUE(env.questions.asked.contains(
        QStringLiteral("Record loose is currently selected as sample and cannot be moved.\r\n"
                       "Reset sample and continue?")));
    // After the Yes, the sample is cleared and the shift of 3 is applied: 1800 + 3 = 1803.
    EXPECT_EQ(f.w.Project()->Sample, nullptr);
    EXPECT_EQ(f.loose->DData()->Offset, 1803);
}

// This test uses the real dialog with no hook: Return pressed in the focused spin box must emit
// accepted exactly once.
TEST(RecordManagerDialogs, EnterConfirmsTheMoveDialog)
{
    TF_MoveRecords dialog;
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.SE_Move->setFocus();
    QTest::keyClick(dialog.SE_Move, Qt::Key_Return);
    EXPECT_EQ(accepted.size(), 1);
}

// The flag goes to each selected record and group, and a selected mean value also passes it to the
// group it belongs to. The records that make up the mean keep their own flag.
TEST(RecordManagerDialogs, QualityFlagGoesToRecordsGroupsAndTheGroupOfAMean)
{
    Environment env;
    Window f;
    // The mean value is built from o1 and o2; o1 is checked at the end to show the mean's sources
    // are left alone.
    f.buildMean(f.oak, {f.o1, f.o2});
    int answer = QDialog::Rejected;
    f.rm->ExecDialog = [&](QDialog *d) {
        if (auto *q = qobject_cast<TF_SetQualityFlag *>(d))
            q->CB_Quality->setCurrentIndex(7);
        return answer;
    };
    f.select({f.tree.GetNode(f.oak->MeanValue.get()), f.node(f.loose), f.pine->Node});
    // The first run is rejected, so loose keeps quality 0 and the window is not marked changed.
    ASSERT_TRUE(f.run("PM_SetQualityFlag"));
    EXPECT_EQ(f.loose->Quality, 0);
    EXPECT_FALSE(f.w.Changed);
    answer = QDialog::Accepted;
    ASSERT_TRUE(f.run("PM_SetQualityFlag"));
    EXPECT_EQ(f.loose->Quality, 7);
    EXPECT_EQ(f.pine->Quality, 7);
    // The oak group gets the flag because its mean value was selected, even though the oak node
    // itself was not.
    EXPECT_EQ(f.oak->Quality, 7);
    EXPECT_EQ(f.oak->MeanValue->Quality, 7);
    EXPECT_EQ(f.o1->Quality, 0);
    EXPECT_TRUE(f.w.Changed);
}

// TF_Sort loads its criterion from the stored settings, sorts when Sort is clicked and writes its
// radio-button choices back to the settings on Cancel.
TEST(SortDialog, SortsByTheStoredCriterionAndKeepsTheScopeSetting)
{
    Environment env;
    Window f;
    // A stored criterion of 2 selects "Length", which maps to RecordColumn::Length.
    Globals().Settings.LastSortCriteria = 2; // "Length"
    Globals().Settings.LastSortAllGroups = true;
    // Set to true so the test can check the sort puts this value back afterwards.
    Globals().Settings.RecManSortActiveGroupOnly = true;
    TF_Sort dialog(f.rm);
    EXPECT_EQ(dialog.CB_SortCriteria->currentText(), QStringLiteral("Length"));
    EXPECT_EQ(dialog.SortCriteria, RecordColumn::Length);
    QTest::mouseClick(dialog.B_Sort, Qt::LeftButton);
    // o1 40 rings, o2 30, o3 20.
    EXPECT_EQ(f.childCodes(f.oak->Node), (QStringList{"o3", "o2", "o1"}));
    EXPECT_TRUE(Globals().Settings.RecManSortActiveGroupOnly) << "restored after the sort";
    EXPECT_TRUE(f.w.Changed);

    dialog.RB_Descending->setChecked(true);
    dialog.RB_ActiveGroup->setChecked(true);
    // Only the pine group is active, so an active-group sort leaves the oak children in their
    // earlier order.
    f.w.setCurrentGroup(f.pine);
    QTest::mouseClick(dialog.B_Sort, Qt::LeftButton);
    EXPECT_EQ(f.childCodes(f.oak->Node), (QStringList{"o3", "o2", "o1"}))
        << "another group than the active one keeps its order";
    QTest::mouseClick(dialog.B_Cancel, Qt::LeftButton);
    // Cancel stores the descending and active-group choices as LastSortAscending false and
    // LastSortAllGroups false.
    EXPECT_FALSE(Globals().Settings.LastSortAscending);
    EXPECT_FALSE(Globals().Settings.LastSortAllGroups);
}

// After "Sort" by the end year the tree stays in that order: records moved in time by
// any road find their place again, until a header click sorts once by another column.
TEST(SortDialog, ATreeSortedByEndYearFollowsRecordsMovedInTime)
{
    Environment env;
    Window f;
    // The offset of 1911 makes o2 end in 1940, one year after o1, so the first sort gives o3
    // (1924), o1 (1939), o2 (1940).
    f.o2->DData()->Offset = 1911; // the oaks end in 1939 (o1), 1940 (o2) and 1924 (o3)
    // A stored criterion of 4 selects "End Year", which maps to RecordColumn::Date.
    Globals().Settings.LastSortCriteria = 4; // "End Year"
    TF_Sort dialog(f.rm);
    ASSERT_EQ(dialog.SortCriteria, RecordColumn::Date);
    dialog.RB_All->setChecked(true);
    QTest::mouseClick(dialog.B_Sort, Qt::LeftButton);
    ASSERT_EQ(f.childCodes(f.oak->Node), (QStringList{"o3", "o1", "o2"}));
    // The sort by end year also becomes the record manager's sort column, and this is what keeps
    // the tree sorted on later moves.
    EXPECT_EQ(f.rm->sortColumn(), int(RecordColumn::Date));

    // Moving o3 by 30 years makes it end in 1954, so it goes after o2.
    f.rm->MoveRecord(f.o3, 30, 0); // ends in 1954
    EXPECT_EQ(f.childCodes(f.oak->Node), (QStringList{"o1", "o2", "o3"}));
    f.rm->ExecDialog = [](QDialog *d) {
        auto *move = qobject_cast<TF_MoveRecords *>(d);
        if (move)
            move->SE_Move->setValue(-100);
        return int(move ? QDialog::Accepted : QDialog::Rejected);
    };
    f.select({f.node(f.o2)});
    // A shift of -100 through the dialog makes o2 end in 1840, which puts it first.
    ASSERT_TRUE(f.run("A_MoveRecords")); // ends in 1840
    EXPECT_EQ(f.childCodes(f.oak->Node), (QStringList{"o2", "o1", "o3"}));

    Globals().Settings.RecManSortDateAutomatically = false;
    // With RecManSortDateAutomatically off, o2 ends in 2040 but stays first.
    f.rm->MoveRecord(f.o2, 200, 0);
    EXPECT_EQ(f.childCodes(f.oak->Node), (QStringList{"o2", "o1", "o3"})) << "switched off";
    Globals().Settings.RecManSortDateAutomatically = true;
    f.w.setCurrentGroup(f.oak);
    f.rm->VST_RecordsHeaderClick(RecordColumn::Length, Qt::NoModifier);
    // A header click on Length sorts once and sets the sort column to -1, so later moves no longer
    // trigger re-sorting.
    EXPECT_EQ(f.rm->sortColumn(), -1);
    const QStringList byLength = f.childCodes(f.oak->Node);
    // o3 would now end in 1754, but the order set by the length sort is kept.
    f.rm->MoveRecord(f.o3, -200, 0);
    EXPECT_EQ(f.childCodes(f.oak->Node), byLength);
}

// The rebuild order is stored in the settings as soon as an entry is moved, is used when the tree
// is rebuilt, and stays stored when the dialog is cancelled.
TEST(SortDialog, RebuildOrderIsStoredAndUsed)
{
    Environment env;
    Window f;
    TF_Sort dialog(f.rm);
    ASSERT_EQ(dialog.LB_Rebuild->count(), 4);
    EXPECT_EQ(dialog.LB_Rebuild->item(3)->text(), QStringLiteral("Records"));
    // Moving the last entry, "Records", to the top stores "DABC", so the letter that was last now
    // comes first.
    dialog.moveRebuildEntry(3, 0); // "Records" above "Groups"
    EXPECT_EQ(Globals().Settings.RebuildProjectStructure, QStringLiteral("DABC"));
    // The rebuild asks for confirmation first, and the queued Yes lets it go ahead.
    env.questions.push(TModalResult::Yes);
    dialog.RB_All->setChecked(true);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(env.questions.asked.last(),
              QStringLiteral("This will sort your data in the selected sequence.\r\nContinue?"));
    // Records now come before groups at the root, so loose is placed ahead of Oak and Pine.
    EXPECT_EQ(f.childCodes(f.tree.root()), (QStringList{"loose", "Oak", "Pine"}));
    dialog.reject();
    // Rejecting the dialog does not change the order that was already stored.
    EXPECT_EQ(Globals().Settings.RebuildProjectStructure, QStringLiteral("DABC"));
}

namespace {

QImage picture(const QIcon &icon)
{
    // Draws the icon at 16×16 so that icons can be compared by their pixels as QImages.
    return icon.pixmap(16, 16).toImage();
}

QImage recordsPicture(int index)
{
    return picture(TRecordTreeIcons::recordsIcon(index));
}

} // namespace

// The dialogs draw the record tree's pictures: the kinds of the rebuild order, the quality
// markers, and the version list's record and dated versions.
TEST(RecordManagerDialogs, TheDialogsShowTheRecordTreesPictures)
{
    Environment env;
    Window f;
    TF_Sort sort(f.rm);
    // The record-tree icon index for each rebuild row, listed in the order of the rows.
    const int kinds[] = {1, 5, 9, 0}; // groups, mean values, locked groups, records
    ASSERT_EQ(sort.LB_Rebuild->count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(sort.LB_Rebuild->item(i)->text().toStdString());
        // An empty picture would let two missing icons compare equal, so each picture is checked
        // to be non-null first.
        EXPECT_FALSE(recordsPicture(kinds[i]).isNull());
        EXPECT_EQ(picture(sort.LB_Rebuild->item(i)->icon()), recordsPicture(kinds[i]));
    }

    TF_SetQualityFlag quality;
    ASSERT_EQ(quality.CB_Quality->count(), 10);
    QList<QImage> markers;
    for (int i = 0; i < 10; ++i) {
        // The quality items are labelled 1 to 10, one number higher than their index.
        EXPECT_EQ(quality.CB_Quality->itemText(i), QString::number(i + 1));
        markers << picture(quality.CB_Quality->itemIcon(i));
        EXPECT_FALSE(markers.last().isNull());
        EXPECT_EQ(markers.last(), recordsPicture(QualityFlagImageBase + i));
        // indexOf returns the first equal image, so getting i back means no earlier marker has the
        // same picture.
        EXPECT_EQ(markers.indexOf(markers.last()), i) << "each marker its own picture";
    }

    f.buildMean(f.oak, {f.o1, f.o2});
    f.o2->DData()->Dated = true;
    TF_VersionControl versions;
    versions.PF = &f.w;
    const struct
    {
        TRecord *record;
        bool chrono;
        int image;
    } cases[] = {{f.o1, false, 0}, {f.oak->MeanValue.get(), false, 5},
                 {f.oak->MeanValue.get(), true, 7}};
    for (const auto &c : cases) {
        c.record->IsChrono = c.chrono;
        versions.FillVersionControl(c.record);
        QTreeWidgetItem *top = versions.VST_Version->topLevelItem(0);
        EXPECT_EQ(picture(top->icon(0)), recordsPicture(c.image)) << c.image;
    }
    // o2's version is dated, so its row shows picture 31 in the date column.
    versions.FillVersionControl(f.o2);
    EXPECT_EQ(picture(versions.VST_Version->topLevelItem(0)->child(0)->icon(1)),
              recordsPicture(31));
    versions.FillVersionControl(f.o1);
    // o1's version is not dated, so the same cell has no icon.
    EXPECT_TRUE(versions.VST_Version->topLevelItem(0)->child(0)->icon(1).isNull());
}

// While a record has an open editor, the version control asks a single question and is not shown.
TEST(VersionControlWindow, RefusedWhileTheRecordsEditorIsOpen)
{
    Environment env;
    Window f;
    bool shown = false;
    f.rm->ExecDialog = [&shown](QDialog *) {
        shown = true;
        return int(QDialog::Rejected);
    };
    // Any non-null Editor counts as an open editor, so a bare QObject is enough.
    QObject editor;
    f.o1->Editor = &editor;
    f.select({f.node(f.o1)});
    ASSERT_TRUE(f.run("A_VersionControl"));
    EXPECT_FALSE(shown);
    EXPECT_EQ(env.questions.asked.size(), 1);
    f.o1->Editor = nullptr;
    ASSERT_TRUE(f.run("A_VersionControl"));
    EXPECT_TRUE(shown);
}

TEST(VersionControlWindow, SetDeleteAddAndRename)
{
    Environment env;
    Window f;
    f.buildMean(f.oak, {f.o1, f.o2});
    TF_VersionControl window;
    window.PF = &f.w;
    bool nameOk = true;
    // Stands in for the name prompt: it always offers "Cleaned", and nameOk decides whether the
    // prompt counts as confirmed.
    window.AskVersionName = [&nameOk](bool *ok) {
        *ok = nameOk;
        return QStringLiteral("Cleaned");
    };
    window.FillVersionControl(f.o1);
    QTreeWidgetItem *top = window.VST_Version->topLevelItem(0);
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->text(0), QStringLiteral("o1"));

    // Add: a copy of the active version, now active.
    QTest::mouseClick(window.SB_VersionListAdd, Qt::LeftButton);
    ASSERT_EQ(f.o1->versionCount(), 2);
    EXPECT_EQ(f.o1->ActiveData, 1);
    EXPECT_EQ(f.o1->DData()->Descriptor, QStringLiteral("Cleaned"));
    nameOk = false;
    QTest::mouseClick(window.SB_VersionListAdd, Qt::LeftButton);
    EXPECT_EQ(f.o1->versionCount(), 2) << "a cancelled name adds nothing";

    // The first version can be made active, but neither deleted nor renamed.
    window.selectPosition(1);
    EXPECT_TRUE(window.BB_SetData->isEnabled());
    EXPECT_FALSE(window.BB_DeleteData->isEnabled());
    top = window.VST_Version->topLevelItem(0);
    EXPECT_FALSE(top->child(0)->flags() & Qt::ItemIsEditable);
    QTest::mouseClick(window.BB_SetData, Qt::LeftButton);
    EXPECT_EQ(f.o1->ActiveData, 0);
    EXPECT_FALSE(window.BB_SetData->isEnabled()) << "the active version is set already";

    // Rename the second; delete it after a No and a Yes.
    top = window.VST_Version->topLevelItem(0);
    top->child(1)->setText(0, QStringLiteral("Final"));
    EXPECT_EQ(f.o1->version(1)->Descriptor, QStringLiteral("Final"));
    // An empty name is ignored, and the version keeps "Final".
    top->child(1)->setText(0, QString());
    EXPECT_EQ(f.o1->version(1)->Descriptor, QStringLiteral("Final"));
    window.selectPosition(2);
    env.questions.push(TModalResult::No);
    QTest::mouseClick(window.BB_DeleteData, Qt::LeftButton);
    EXPECT_EQ(f.o1->versionCount(), 2);
    env.questions.push(TModalResult::Yes);
    // The version is selected again before the second delete attempt.
    window.selectPosition(2);
    QTest::mouseClick(window.BB_DeleteData, Qt::LeftButton);
    EXPECT_EQ(env.questions.asked.last(), QStringLiteral("Delete this version?"));
    EXPECT_EQ(f.o1->versionCount(), 1);
    // The list is refilled, so only the remaining version is shown.
    EXPECT_EQ(window.VST_Version->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(f.w.Changed);
}

// In the version list only the name is edited in place: a double click or F2 on the date or
// the length of a version opens its name, and what is typed renames the version; its date
// and length stay what its data give.
TEST(VersionControlWindow, OnlyTheNameIsEditedInPlace)
{
    // Each case runs with a fresh environment and window and selects the second version's cell in
    // the given column.
    const struct
    {
        const char *name;
        int column;
        bool doubleClick;
    } cases[] = {
        {"double click on Date", 1, true},
        {"double click on Len", 2, true},
        {"F2 on Date", 1, false},
        {"double click on the name", 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        Window f;
        // Adds a second version named "Cleaned"; a negative result would mean no copy was made.
        ASSERT_GE(AddVersionControlCopy(*f.o1, QStringLiteral("Cleaned")), 0);
        TF_VersionControl window;
        window.PF = &f.w;
        window.FillVersionControl(f.o1);
        window.show();
        // The window must be exposed before cell rectangles and in-place editors have real
        // geometry.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTreeWidget *tree = window.VST_Version;
        QTreeWidgetItem *second = tree->topLevelItem(0)->child(1);
        const QString date = second->text(1);
        const QString length = second->text(2);
        // Row 1 under the record's top item, index(0, 0), is the second version.
        const QModelIndex cell = tree->model()->index(1, c.column, tree->model()->index(0, 0));
        tree->setFocus();
        tree->setCurrentIndex(cell);
        const QPoint at = tree->visualRect(cell).center();
        if (c.doubleClick) {
            QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
            // The press, double click and release follow each other as one real double click
            // would.
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::keyClick(tree, Qt::Key_F2);
        }
        auto *editor = tree->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        const QRect nameCell = tree->visualRect(cell.siblingAtColumn(0));
        // The editor's center must lie in column 0, whichever column was clicked.
        EXPECT_TRUE(nameCell.contains(editor->geometry().center())) << "the name is edited";
        EXPECT_EQ(editor->text(), QStringLiteral("Cleaned"));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Final"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets pending events run before the rename is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(f.o1->version(1)->Descriptor, QStringLiteral("Final"));
        EXPECT_EQ(second->text(0), QStringLiteral("Final"));
        // The date and length texts come from the version's data and are not changed by the
        // rename.
        EXPECT_EQ(second->text(1), date);
        EXPECT_EQ(second->text(2), length);
        window.reject();
    }
}
