// Every command and window that changes a project's data takes the one change path: after
// each, the project is marked changed (closing asks before the change is lost), every mean
// value is what a fresh build from its members gives, and each record's `Checked` is the tick
// of its node. A command added later that forgets the path fails here.
#include "test_recordmanager_window_fixture.h"

#include "model/dendrodata.h"
#include "stats/meanvalue.h"
#include "stats/yearstatistics.h"
#include "storage/recordcolumns.h"
#include "widgets/selectgroup.h"
#include "workspace/cutrecorddialog.h"
#include "workspace/groupeditor.h"
#include "workspace/projectdatamanager.h"
#include "workspace/projecteditor.h"
#include "workspace/projectundo.h"
#include "workspace/recordeditor.h"
#include "workspace/smallrecorddialogs.h"
#include "workspace/sortdialog.h"
#include "workspace/versioncontrolwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace recwin;

namespace {

// project
//  ├ Oak (mean of o1 and o2; o1 shows its second version, its widths doubled)
//  │  ├ o1, o2 (ticked)
//  │  └ o3
//  ├ Pine (no mean value): p1 (ticked)
//  └ loose
struct ChangeFixture
{
    // Declared before `f`, so the environment is built before the window and destroyed after it;
    // the cases queue answers in its `questions` and read back what was asked.
    Environment env;
    Window f;

    ChangeFixture()
    {
        // Every input prompt is answered as if the user typed 7 and pressed OK; the "(Re)set
        // vertical shift" case then expects a shift of -7.
        f.rm->InputQuery = [](const QString &, const QString &, bool *ok) {
            *ok = true;
            return QStringLiteral("7");
        };
        // Any colour pick gets this fixed value whatever its argument, so "Set colors" runs
        // without a real colour dialog.
        f.rm->PickColor = [](int) { return 0x0000FF; };
        TDendroData *original = f.o1->DData();
        // The version copy becomes o1's active data; the inequality check below confirms that
        // doubling the widths touches only the copy and leaves version 0 as it was.
        f.o1->CreateVersionCopy();
        TDendroData *copy = f.o1->DData();
        EXPECT_NE(copy, original);
        // With o1's active widths doubled, its two versions differ, so a command that switches
        // versions changes the mean's input and a stale mean shows up in `expectMeansFollow`.
        for (double &w : copy->Data.values())
            w *= 2;
        // The mean is built only after the doubling, so at the start it agrees with what a fresh
        // build gives.
        f.buildMean(f.oak, {f.o1, f.o2});
        f.node(f.p1)->checked = true;
        // Setting up the tree may itself mark the project or ask questions; clearing both gives
        // each case a clean baseline.
        f.w.Changed = false;
        env.questions.asked.clear();
    }

    TTreeNode *node(const TRecord *r) const { return f.node(r); }
    // Looks up the node that shows the group's mean-value record, found by that record's pointer.
    TTreeNode *meanNode(const TGroup *g) const { return f.tree.GetNode(g->MeanValue.get()); }
};

// One command under test; `prepare` runs before the change flag and question log are reset, so
// only what `act` does must mark the project.
struct Case
{
    const char *name;
    std::function<void(ChangeFixture &)> prepare;
    std::function<void(ChangeFixture &)> act;
};

// A mean value built afresh from what the tree holds now.
void expectMeansFollow(const TRecordTree &tree)
{
    // Pine has no mean at the start, so it is skipped unless a case turned its mean on.
    for (TGroup *group : tree.allGroups()) {
        SCOPED_TRACE(group->Name.toStdString());
        if (!group->HasMeanValue)
            continue;
        // The fresh record copies the group and the median flag, so a group switched to median, as
        // the group editor case does, is compared against a median build.
        TRecord fresh;
        fresh.Group = group;
        fresh.IsMedian = group->MeanValue->IsMedian;
        // Only the members that are ticked now feed the build, with the group's own chronology
        // flag and mean settings, so unticking or moving a member without rebuilding the stored
        // mean makes the values differ.
        const int built = BuildMeanValue(tree.CheckedMembers(group), &fresh, group->IsChrono,
                                         nullptr, group->MeanInfo);
        // ASSERT returns from this helper only, so the remaining groups are still not checked; the
        // message states the rule that an empty build means the group should hold no mean.
        ASSERT_GT(built, 0) << "a group whose members give no mean keeps none";
        // Version 0 of each side is compared: offset, widths and member counts must all match.
        const TDendroData *had = group->MeanValue->version(0);
        const TDendroData *now = fresh.version(0);
        EXPECT_EQ(had->Offset, now->Offset);
        EXPECT_EQ(had->Data.values(), now->Data.values());
        EXPECT_EQ(had->Members.values(), now->Members.values());
    }
}

void expectFieldsInStep(const TRecordTree &tree)
{
    tree.forEachNode([](TTreeNode *node) {
        // Only nodes with a tick box that hold a record are checked; for others the cast gives
        // null and `r &&` skips them.
        if (const TRecord *r = GetNodeObjectAs<TRecord>(node); r && node->hasCheckBox) {
            EXPECT_EQ(r->Checked, node->checked) << r->Keycode.toStdString();
            // Mean-value records are left out of the parent check; every other record's `Group`
            // must be the group of its parent node, so a move that updates only one side fails.
            if (!r->IsMeanValue) {
                EXPECT_EQ(r->Group, GroupOfNode(node->parent())) << r->Keycode.toStdString();
            }
        }
        return true;
    });
}

void pressOnTree(ChangeFixture &x, int key, Qt::KeyboardModifiers modifiers)
{
    // The key event goes straight to the tree's key handler, so no focus, widget or event loop is
    // needed.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    x.f.rm->VST_RecordsKeyDown(&press);
}

QList<Case> recordManagerCases()
{
    const auto select = [](ChangeFixture &x, QList<TTreeNode *> nodes) { x.f.select(nodes); };
    // Queues Yes for the next confirmation the command asks; a command that asks without a queued
    // answer gets whatever the environment gives by default.
    const auto yes = [](ChangeFixture &x) { x.env.questions.push(TModalResult::Yes); };
    const auto none = [](ChangeFixture &) {};
    return {
        {"Switch date field",
         [=](ChangeFixture &x) {
             select(x, {x.node(x.f.o1)});
             yes(x);
         },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_Date")); }},
        {"Date sample",
         [=](ChangeFixture &x) {
             select(x, {x.node(x.f.o3)});
             // Sample mode is entered during preparation, so `act` only accepts the position and
             // only the acceptance has to mark the project.
             ASSERT_TRUE(x.f.run("A_Sample"));
             yes(x);
         },
         [](ChangeFixture &x) {
             x.f.rm->A_AcceptSamplePosExecute();
             EXPECT_TRUE(x.f.o3->DData()->Dated);
         }},
        {"Reset sample position",
         [=](ChangeFixture &x) {
             select(x, {x.node(x.f.loose)});
             ASSERT_TRUE(x.f.run("A_Sample"));
             // Moving loose by five first gives the reset a position to undo.
             x.f.rm->MoveRecord(x.f.loose, 5, 0);
             yes(x);
         },
         [](ChangeFixture &x) { x.f.rm->A_ResetSamplePosExecute(); }},
        {"Sample moved by its step button",
         [=](ChangeFixture &x) {
             select(x, {x.node(x.f.loose)});
             ASSERT_TRUE(x.f.run("A_Sample"));
         },
         [](ChangeFixture &x) {
             // One press and release of the step button moves the sample by a single year, which
             // the expected offset of 1801 reflects.
             x.f.rm->BB_RightMouseDown();
             x.f.rm->BB_MouseUp();
             EXPECT_EQ(x.f.loose->DData()->Offset, 1801);
         }},
        {"Sample moved by its date field",
         [=](ChangeFixture &x) {
             select(x, {x.node(x.f.loose)});
             ASSERT_TRUE(x.f.run("A_Sample"));
         },
         [](ChangeFixture &x) {
             x.f.rm->FE_Sample->setText(QStringLiteral("1850"));
             // The typed year takes effect only through the Enter handler; setting the text alone
             // changes no data.
             x.f.rm->FE_SampleEnter();
             EXPECT_EQ(x.f.loose->DData()->Date(), 1850);
         }},
        {"Convert dynamic mean value",
         [=](ChangeFixture &x) { select(x, {x.meanNode(x.f.oak)}); },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_ConvertMV")); }},
        {"Toggle mean value off",
         [=](ChangeFixture &x) { select(x, {x.meanNode(x.f.oak)}); },
         [](ChangeFixture &x) {
             // Oak has a mean, so this case turns it off, while the next case turns Pine's on,
             // covering both directions of the toggle.
             ASSERT_TRUE(x.f.run("A_Meanvalue"));
             EXPECT_FALSE(x.f.oak->HasMeanValue);
         }},
        {"Toggle mean value on",
         [=](ChangeFixture &x) { select(x, {x.f.pine->Node}); },
         [](ChangeFixture &x) {
             ASSERT_TRUE(x.f.run("A_Meanvalue"));
             EXPECT_TRUE(x.f.pine->HasMeanValue);
         }},
        {"Pack && Go",
         [=](ChangeFixture &x) { select(x, {x.f.pine->Node}); },
         [](ChangeFixture &x) {
             ASSERT_TRUE(x.f.run("A_PackAndGo"));
             EXPECT_TRUE(x.f.pine->Locked);
         }},
        {"Lock/Unlock group",
         [=](ChangeFixture &x) { select(x, {x.meanNode(x.f.oak)}); },
         [](ChangeFixture &x) {
             // The mean node is selected, yet the lock is expected on Oak itself.
             ASSERT_TRUE(x.f.run("A_Lock"));
             EXPECT_TRUE(x.f.oak->Locked);
         }},
        {"(Re)set vertical shift",
         [=](ChangeFixture &x) { select(x, {x.node(x.f.o1)}); },
         [](ChangeFixture &x) {
             ASSERT_TRUE(x.f.run("A_SetVerticalShift"));
             // The queued input answer "7" ends as a shift of -7 on o1's active data.
             EXPECT_EQ(x.f.o1->DData()->VerticalShift, -7);
         }},
        {"Vertical shift by keys",
         [=](ChangeFixture &x) { select(x, {x.node(x.f.o2)}); },
         [](ChangeFixture &x) { x.f.rm->ChangeVerticalShift(Qt::Key_Down); }},
        {"Delete all but original versions",
         [=](ChangeFixture &x) {
             select(x, {x.node(x.f.o1)});
             yes(x);
         },
         [](ChangeFixture &x) {
             ASSERT_TRUE(x.f.run("A_DeleteAllButOriginal"));
             // Only the original, undoubled version of o1 remains, so Oak's mean has to be rebuilt
             // from the smaller widths.
             EXPECT_EQ(x.f.o1->versionCount(), 1);
         }},
        {"Delete all but active versions",
         [=](ChangeFixture &x) {
             select(x, {x.node(x.f.o1)});
             yes(x);
         },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_DeleteAllButActive")); }},
        {"Reset to original versions",
         [=](ChangeFixture &x) {
             select(x, {x.node(x.f.o1)});
             yes(x);
         },
         [](ChangeFixture &x) {
             ASSERT_TRUE(x.f.run("A_ResetToOriginalVersion"));
             // Version 0 is the original, so o1's widths fall back from the doubled copy and the
             // mean must follow.
             EXPECT_EQ(x.f.o1->ActiveData, 0);
         }},
        {"Switch visibility",
         [=](ChangeFixture &x) { select(x, {x.node(x.f.o2)}); },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_Visible")); }},
        {"Alt+Up",
         [=](ChangeFixture &x) { select(x, {x.node(x.f.o2)}); },
         [](ChangeFixture &x) {
             pressOnTree(x, Qt::Key_Up, Qt::AltModifier);
             // o2 starts second under Oak after o1; one Alt+Up puts it first.
             EXPECT_EQ(x.f.childCodes(x.f.oak->Node).first(), QStringLiteral("o2"));
         }},
        {"Alt+End",
         [=](ChangeFixture &x) { select(x, {x.node(x.f.o1)}); },
         [](ChangeFixture &x) { pressOnTree(x, Qt::Key_End, Qt::AltModifier); }},
        {"Header sort", none,
         [](ChangeFixture &x) { x.f.rm->VST_RecordsHeaderClick(RecordColumn::Length, {}); }},
        {"Check selected records",
         [=](ChangeFixture &x) { select(x, {x.node(x.f.o3)}); },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_CheckSelectedRecords")); }},
        {"Uncheck selected records",
         [=](ChangeFixture &x) { select(x, {x.node(x.f.o2)}); },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_UncheckSelectedRecords")); }},
        {"Tick box clicked", none,
         [](ChangeFixture &x) {
             TRecordTreeModel *model = x.f.rm->model();
             // Column 1 with the check-state role is what a click on the tick box sends; the
             // ASSERT requires the model to accept it.
             ASSERT_TRUE(model->setData(model->indexOf(x.node(x.f.o3), 1), Qt::Checked,
                                        Qt::CheckStateRole));
         }},
        {"Delete",
         [=](ChangeFixture &x) {
             select(x, {x.node(x.f.o1)});
             yes(x);
         },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_Delete")); }},
        {"Create group", none, [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_CreateGroup")); }},
        {"Move to group",
         [=](ChangeFixture &x) { select(x, {x.node(x.f.o1)}); },
         [](ChangeFixture &x) { x.f.rm->MoveToGroup(x.f.pine); }},
        {"Dropped on a group",
         [=](ChangeFixture &x) { select(x, {x.node(x.f.o2)}); },
         [](ChangeFixture &x) {
             TRecordTreeModel *model = x.f.rm->model();
             // The model returns new mime data that the caller owns, so the `unique_ptr` frees it
             // after the drop.
             std::unique_ptr<QMimeData> drag(
                 model->mimeData({model->indexOf(x.node(x.f.o2), 0)}));
             ASSERT_TRUE(x.f.rm->VST_RecordsDragDrop(drag.get(), x.f.pine->Node));
             EXPECT_EQ(x.f.o2->Group, x.f.pine);
         }},
        {"Move records in time",
         [=](ChangeFixture &x) {
             select(x, {x.node(x.f.o1)});
             // Stands in for the dialog's modal run: on the move dialog it sets a shift of five,
             // and it reports Accepted for any dialog.
             x.f.rm->ExecDialog = [](QDialog *d) {
                 if (auto *move = qobject_cast<TF_MoveRecords *>(d))
                     move->SE_Move->setValue(5);
                 return int(QDialog::Accepted);
             };
         },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_MoveRecords")); }},
        {"Set colors",
         [=](ChangeFixture &x) { select(x, {x.node(x.f.o2)}); },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_Colors")); }},
        {"Set Quality flag",
         [=](ChangeFixture &x) {
             select(x, {x.node(x.f.o2)});
             x.f.rm->ExecDialog = [](QDialog *d) {
                 // Index 3 is chosen so that the flag is set to something rather than left at the
                 // dialog's start value.
                 if (auto *q = qobject_cast<TF_SetQualityFlag *>(d))
                     q->CB_Quality->setCurrentIndex(3);
                 return int(QDialog::Accepted);
             };
         },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("PM_SetQualityFlag")); }},
        {"Activate group",
         [=](ChangeFixture &x) { select(x, {x.node(x.f.p1)}); },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_SetCurrentGroup")); }},
        {"Rename in place", none,
         [](ChangeFixture &x) {
             x.f.rm->VST_RecordsNewText(x.node(x.f.o1), RecordColumn::Object,
                                        QStringLiteral("o1x"));
         }},
        {"Paste",
         [=](ChangeFixture &x) {
             select(x, {x.node(x.f.o1)});
             ASSERT_TRUE(x.f.run("A_Copy"));
             // The copy of o1 is pasted with Oak's mean node as the target.
             select(x, {x.meanNode(x.f.oak)});
         },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_Paste")); }},
        {"Sort records",
         [=](ChangeFixture &x) {
             x.f.rm->ExecDialog = [](QDialog *d) {
                 // The sort runs inside the dialog hook, through the dialog's own button, before
                 // Accepted is returned.
                 if (auto *sort = qobject_cast<TF_Sort *>(d)) {
                     sort->RB_Descending->setChecked(true);
                     sort->B_SortClick();
                 }
                 return int(QDialog::Accepted);
             };
         },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_Sort")); }},
        {"Apply last index function",
         [=](ChangeFixture &x) {
             // This sets a global, so the value stays set for later cases that also read it.
             Globals().LastFilterSetting.FilterIndex = 6; // invert
             select(x, {x.node(x.f.o2)});
         },
         [](ChangeFixture &x) { ASSERT_TRUE(x.f.run("A_ApplyLastFilter")); }},
        {"Reset index function",
         [=](ChangeFixture &x) {
             Globals().LastFilterSetting.FilterIndex = 6; // invert
             select(x, {x.node(x.f.o2)});
             // Applying a filter first gives the reset a filter to remove; the Yes answers its
             // confirmation.
             ASSERT_TRUE(x.f.run("A_ApplyLastFilter"));
             yes(x);
         },
         [](ChangeFixture &x) {
             ASSERT_TRUE(x.f.run("A_ResetIndexFunction"));
             EXPECT_FALSE(x.f.o2->DData()->HasFilter);
         }},
        {"Version control: another version set",
         none,
         [](ChangeFixture &x) {
             // A version window made here and bound to the main window through `PF`; the
             // expectation states that setting list position 1 makes version 0 of o1 active.
             TF_VersionControl versions;
             versions.PF = &x.f.w;
             versions.FillVersionControl(x.f.o1);
             versions.selectPosition(1);
             versions.BB_SetDataClick();
             // Unbinding o1 before the window is destroyed at the end of the lambda.
             versions.FillVersionControl(nullptr);
             EXPECT_EQ(x.f.o1->ActiveData, 0);
         }},
    };
}

QList<Case> windowCases()
{
    const auto none = [](ChangeFixture &) {};
    return {
        {"Cut", none,
         [](ChangeFixture &x) {
             TF_CutRecord dialog(&x.f.w, x.f.o2);
             dialog.SE_Left->setValue(8);
             // Cuts eight years from the left of o2; the value is set first and then the box that
             // enables the left cut is ticked.
             dialog.CB_Left->setChecked(true);
             dialog.B_CutClick();
         }},
        {"Group editor", none,
         [](ChangeFixture &x) {
             TF_EditGroup editor(&x.f.w, {x.f.oak});
             editor.RB_Median->setChecked(true);
             editor.B_ApplyClick();
             EXPECT_TRUE(x.f.oak->MeanValue->IsMedian);
         }},
        {"Record editor's rings", none,
         [](ChangeFixture &x) {
             TF_EditRecord *editor = TF_EditRecord::Create(&x.f.w, {x.f.o2}, 0, nullptr);
             editor->show();
             // Answers are queued in the order the editor asks: no version copy, yes to deleting,
             // no to "Next year", then yes when closing changes the original data set.
             x.env.questions.push(TModalResult::No); // no version copy first
             editor->SB_EditData->click();
             editor->selectRings(0, 1);
             x.env.questions.push(TModalResult::Yes); // delete?
             x.env.questions.push(TModalResult::No);  // "Next year"
             ASSERT_TRUE(editor->trigger(QStringLiteral("A_DeleteRing")));
             // o2 spans 1910..1939, 30 rings; deleting the two selected rings 0 and 1 leaves 28.
             EXPECT_EQ(x.f.o2->DData()->length(), 28);
             x.env.questions.push(TModalResult::Yes); // the original data set changes
             editor->B_Close->click();
             // Runs the pending deferred deletes, so the closed editor is gone before the checks
             // that follow.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }},
        {"Project editor", none,
         [](ChangeFixture &x) {
             x.f.w.showProjectEditor();
             ASSERT_NE(x.f.w.ProjectEditor, nullptr);
             x.f.w.ProjectEditor->E_ProjectName->setText(QStringLiteral("Renamed"));
             x.f.w.ProjectEditor->BB_OkClick();
         }},
        {"Search and replace", none,
         [](ChangeFixture &x) {
             // Replaces "o" with "q" in every keycode, renaming o1, o2, o3 and the other keycodes
             // that contain it.
             x.f.w.SearchReplace(QStringLiteral("Keycode"), QStringLiteral("o"),
                                 QStringLiteral("q"), true, false, false);
         }},
        {"Data manager: records dragged into a group", none,
         [](ChangeFixture &x) {
             TF_ProcComm window(&x.f.w);
             std::unique_ptr<QMimeData> drag(
                 window.model1()->mimeData({window.model1()->indexOf(x.node(x.f.o1), 0)}));
             // The drop is made on the data manager's own model, not the record manager's, and
             // must still move o1 into Pine.
             ASSERT_TRUE(window.VST1DragDrop(drag.get(), x.f.pine->Node));
             EXPECT_EQ(x.f.o1->Group, x.f.pine);
         }},
        {"Data manager: group created", none,
         [](ChangeFixture &x) {
             TF_ProcComm window(&x.f.w);
             window.A_CreateGroupExecute();
         }},
        {"Group selection: group created",
         [](ChangeFixture &x) { x.f.select({x.node(x.f.o1)}); },
         [](ChangeFixture &x) {
             TF_SelGroup dialog(&x.f.w);
             // Pine's node is the one selected in the dialog when the new group is created.
             dialog.selectNode(x.f.pine->Node);
             dialog.PM_CreateGroupClick();
         }},
        {"Undo",
         [](ChangeFixture &x) {
             // The deletion happens during preparation and its change flag is cleared, so only the
             // undo that restores o2 has to mark the project.
             x.f.select({x.node(x.f.o2)});
             x.env.questions.push(TModalResult::Yes);
             ASSERT_TRUE(x.f.run("A_Delete"));
             x.f.w.Changed = false;
         },
         [](ChangeFixture &x) { ASSERT_TRUE(UndoProject(x.f.w)); }},
    };
}

void runCases(const QList<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fixture, so no case sees another's changes.
        ChangeFixture x;
        c.prepare(x);
        // Whatever the preparation changed or asked is forgotten here; the checks below see only
        // `act`.
        x.f.w.Changed = false;
        x.env.questions.asked.clear();
        c.act(x);
        EXPECT_TRUE(x.f.w.Changed);
        expectMeansFollow(x.f.tree);
        expectFieldsInStep(x.f.tree);
        // Closing asks before the change is lost (Cancel keeps the window).
        x.env.questions.asked.clear();
        x.env.questions.answers.clear();
        x.env.questions.push(TModalResult::Cancel);
        // Cancel keeps the window open, so CloseQuery returning false shows the question was asked
        // and answered.
        EXPECT_FALSE(x.f.w.CloseQuery());
        // On failure the message lists every question that was asked, separated by bars.
        EXPECT_TRUE(x.env.questions.asked.contains(
            QStringLiteral("Save project %1?").arg(x.f.w.Project()->Name)))
            << x.env.questions.asked.join(QLatin1Char('|')).toStdString();
        // The fixture is torn down at the end of this iteration, starting from an unchanged
        // project.
        x.f.w.Changed = false;
    }
}

} // namespace

TEST(ChangePath, EveryRecordManagerCommandMarksTheProjectAndItsMeansFollow)
{
    runCases(recordManagerCases());
}

TEST(ChangePath, EveryWindowThatChangesDataMarksTheProjectAndItsMeansFollow)
{
    runCases(windowCases());
}

// The year cursor counts the ticked records of the current group by their `Checked`: a tick
// counts at once, not only after the next save.
TEST(ChangePath, TheYearCursorCountsTicksAtOnce)
{
    Environment env;
    Window f; // o1 1900..1939, o2 1910..1939, o3 1905..1924, all in Oak
    TRecordTreeModel *model = f.rm->model();
    for (TRecord *r : {f.o1, f.o2})
        ASSERT_TRUE(model->setData(model->indexOf(f.node(r), 1), Qt::Checked, Qt::CheckStateRole));
    TYearStatResult result;
    // At 1915 all three Oak records hold a ring (o1 from 1900, o2 from 1910, o3 from 1905 to
    // 1924), so three count for the group and the two ticked ones count as checked.
    CalcYearStatistics(f.w.Project(), f.oak, 1915, result);
    EXPECT_EQ(result.DS_CurrentGroup, 3);
    EXPECT_EQ(result.DS_CurrentGroupChecked, 2);
    // Unticking o1 drops the checked count from 2 to 1 in the very next computation, with no save
    // in between.
    ASSERT_TRUE(model->setData(model->indexOf(f.node(f.o1), 1), Qt::Unchecked, Qt::CheckStateRole));
    CalcYearStatistics(f.w.Project(), f.oak, 1915, result);
    EXPECT_EQ(result.DS_CurrentGroupChecked, 1);
}
