// The project's dialogs under a real QApplication: the project editor and its lock, the
// group editor, the group selection and the project data manager.
#include "test_recordmanager_window_fixture.h"

#include "model/treeoperations.h"
#include "workspace/groupeditor.h"
#include "workspace/passworddialogs.h"
#include "workspace/projectdatamanager.h"
#include "workspace/projecteditor.h"
#include "widgets/selectgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace recwin;

namespace {

// Answers the lock dialogs: types the password (twice for "Lock project") and presses the
// button the test names.
struct LockScript
{
    QString password;
    bool ok = true;
    QStringList seenEntries; // what the entries held when the dialog came back
    int operator()(QDialog *dialog)
    {
        if (auto *set = qobject_cast<TF_SetPassword *>(dialog)) {
            QTest::keyClicks(set->E_Password1, password);
            QTest::keyClicks(set->E_Password2, password);
            // The set dialog is accepted only when it enabled OK itself after both entries were
            // typed, so an empty password comes back Rejected even while `ok` is true.
            return ok && set->B_Ok->isEnabled() ? QDialog::Accepted : QDialog::Rejected;
        }
        if (auto *enter = qobject_cast<TF_EnterPassword *>(dialog)) {
            QTest::keyClicks(enter->E_Password1, password);
            // The unlock dialog is accepted without any check here; whether the typed password
            // matches is left to the editor, which the wrong-password loop below relies on.
            return ok ? QDialog::Accepted : QDialog::Rejected;
        }
        // Any other dialog the editor runs is answered as cancelled, so an unexpected dialog
        // cannot change the project.
        return QDialog::Rejected;
    }
};

} // namespace

TEST(ProjectEditor, OkAppliesAndMarksChangedWhileClosingOtherwiseKeepsEverything)
{
    Environment env;
    Window f;
    TProject *p = f.w.Project();
    p->Creator = QStringLiteral("me");
    TF_EditProject *editor = f.w.ProjectEditor;
    ASSERT_NE(editor, nullptr);

    // FormShow loads the controls from the project; the edits below touch only the controls until
    // OK takes them over.
    editor->FormShow();
    editor->E_ProjectName->setText(QStringLiteral("Renamed"));
    editor->E_CreatedBy->setText(QStringLiteral("someone"));
    editor->reject(); // the window's close: nothing is taken over
    EXPECT_NE(p->Name, QStringLiteral("Renamed"));
    EXPECT_EQ(p->Creator, QStringLiteral("me"));
    EXPECT_FALSE(f.w.Changed);

    editor->FormShow();
    // A second FormShow reloads the fields, so the earlier rejected edit of the creator must be
    // gone from the control as well as from the project.
    EXPECT_EQ(editor->E_CreatedBy->text(), QStringLiteral("me")) << "shown afresh";
    EXPECT_TRUE(editor->E_Filename->isReadOnly());
    QTest::mouseClick(editor->BB_Ok, Qt::LeftButton);
    EXPECT_TRUE(f.w.Changed) << "OK marks the project changed even with nothing edited";
    // This second round edits the name and presses OK, showing that OK really copies the controls
    // into the project.
    editor->FormShow();
    editor->E_ProjectName->setText(QStringLiteral("Renamed"));
    QTest::mouseClick(editor->BB_Ok, Qt::LeftButton);
    EXPECT_EQ(p->Name, QStringLiteral("Renamed"));
}

TEST(ProjectEditor, TheRecordManagerAndTheMainMenuReachIt)
{
    Environment env;
    Window f;
    // Selecting the tree's root is what makes A_Properties stand for the project rather than for a
    // group or a record.
    f.select({f.tree.root()});
    // The actions are refreshed for the new selection, so the text checked below is the one set
    // for a root selection.
    f.rm->AM_RecManUpdate();
    EXPECT_EQ(f.action("A_Properties")->text(), QStringLiteral("Edit project"));
    ASSERT_TRUE(f.run("A_Properties"));
    EXPECT_TRUE(f.w.ProjectEditor->isVisible());
    f.w.ProjectEditor->hide();
}

TEST(ProjectLock, TheSetPasswordDialogWantsTwoEqualEntries)
{
    TF_SetPassword dialog;
    struct Case
    {
        const char *first;
        const char *second;
        bool ok;
    };
    // The cases are two empty entries, one empty entry, two entries differing in one letter, and
    // two differing only in case; only an exact match enables OK.
    const Case cases[] = {{"", "", false}, {"abc", "", false}, {"abc", "abd", false},
                          {"abc", "ABC", false}, {"abc", "abc", true}};
    for (const Case &c : cases) {
        // The entries are emptied between cases, so keyClicks does not append to the previous
        // case's text.
        dialog.reset();
        QTest::keyClicks(dialog.E_Password1, QLatin1String(c.first));
        QTest::keyClicks(dialog.E_Password2, QLatin1String(c.second));
        EXPECT_EQ(dialog.B_Ok->isEnabled(), c.ok) << c.first << " / " << c.second;
    }
    EXPECT_EQ(dialog.E_Password1->echoMode(), QLineEdit::Password);
    // The clear-text box switches both entries out of password mode at once.
    dialog.CB_ClearText->setChecked(true);
    EXPECT_EQ(dialog.E_Password1->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(dialog.E_Password2->echoMode(), QLineEdit::Normal);
    // The last case typed "abc" twice; takePassword hands it over and empties both entries, as the
    // next two checks show.
    EXPECT_EQ(dialog.takePassword(), QStringLiteral("abc"));
    EXPECT_TRUE(dialog.E_Password1->text().isEmpty());
    EXPECT_TRUE(dialog.E_Password2->text().isEmpty());
}

TEST(ProjectLock, EnterConfirmsTheUnlockDialog)
{
    TF_EnterPassword dialog;
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::keyClicks(dialog.E_Password1, QStringLiteral("x"));
    // Return in the entry confirms the dialog, and does so exactly once.
    QTest::keyClick(dialog.E_Password1, Qt::Key_Return);
    EXPECT_EQ(accepted.size(), 1);
}

TEST(ProjectLock, TheWrongPasswordIsRefusedAndTheRightOneUnlocks)
{
    Environment env;
    Window f;
    TProject *p = f.w.Project();
    TF_EditProject *editor = f.w.ProjectEditor;
    LockScript script;
    // The editor's dialogs run through the script rather than a modal loop, so the test never
    // blocks.
    editor->ExecDialog = [&script](QDialog *d) { return script(d); };
    editor->FormShow();

    // Cancelling "Lock project" leaves the project open and the button up.
    script.password = QStringLiteral("Quercus");
    // With `ok` false the script rejects the set dialog after typing the right password, which
    // stands for the user cancelling.
    script.ok = false;
    QTest::mouseClick(editor->SB_Lock, Qt::LeftButton);
    EXPECT_FALSE(p->Locked);
    EXPECT_FALSE(editor->SB_Lock->isChecked());

    script.ok = true;
    QTest::mouseClick(editor->SB_Lock, Qt::LeftButton);
    EXPECT_TRUE(p->Locked);
    EXPECT_TRUE(editor->SB_Lock->isChecked());
    // FormShow again, so the editor's buttons reflect the project's new locked state.
    editor->FormShow();
    EXPECT_FALSE(editor->BB_SaveAs->isEnabled()) << "a locked project is not saved";

    // Wrong passwords: one differing only in case, one missing its last letter, and an empty one;
    // each must leave the project locked.
    for (const char *wrong : {"quercus", "Quercu", ""}) {
        script.password = QLatin1String(wrong);
        // The recorded questions are cleared each round, so each round's check sees exactly one
        // refusal message of its own.
        env.questions.asked.clear();
        QTest::mouseClick(editor->SB_Lock, Qt::LeftButton);
        EXPECT_TRUE(p->Locked) << wrong;
        EXPECT_TRUE(editor->SB_Lock->isChecked());
        EXPECT_EQ(env.questions.asked, QStringList{QStringLiteral("The password is not correct!")});
    }
    // Cancelling "Unlock project" changes nothing.
    script.password = QStringLiteral("Quercus");
    script.ok = false;
    QTest::mouseClick(editor->SB_Lock, Qt::LeftButton);
    EXPECT_TRUE(p->Locked);

    script.ok = true;
    // The right password must unlock without any message, which the cleared list lets the test
    // confirm.
    env.questions.asked.clear();
    QTest::mouseClick(editor->SB_Lock, Qt::LeftButton);
    EXPECT_FALSE(p->Locked);
    EXPECT_FALSE(editor->SB_Lock->isChecked());
    EXPECT_TRUE(env.questions.asked.isEmpty());
    // Nothing typed stays in the dialogs.
    for (QLineEdit *entry : editor->findChildren<QLineEdit *>(QStringLiteral("E_Password1")))
        EXPECT_TRUE(entry->text().isEmpty());
}

namespace {

// Answers the group editor: `edit` sets its controls, then Save or Cancel is pressed.
struct GroupEditorScript
{
    std::function<void(TF_EditGroup *)> edit;
    // When true, the script presses B_Apply; when false it presses B_Close, which keeps the groups
    // as they were.
    bool save = true;
    // The groups the editor was opened for, kept so the test can check which groups a selection
    // reaches.
    QList<TGroup *> editList;
    void operator()(TF_EditGroup *editor)
    {
        // FormShow runs before `edit`, since loading the controls afterwards would overwrite the
        // script's changes.
        editor->FormShow();
        editList = editor->EditList;
        if (edit)
            edit(editor);
        QTest::mouseClick(save ? editor->B_Apply : editor->B_Close, Qt::LeftButton);
    }
};

} // namespace

TEST(GroupEditor, SaveAppliesToOneGroupAndRebuildsItsMeanCancelKeepsIt)
{
    Environment env;
    Window f;
    // Oak gets a mean of its three records, so saving can be checked to rebuild that mean.
    f.buildMean(f.oak, {f.o1, f.o2, f.o3});
    ASSERT_TRUE(f.oak->HasMeanValue);
    // Cleared here, so only the editor's save can set Changed again.
    f.w.Changed = false;
    GroupEditorScript script;
    // The record manager hands the editor to the script instead of showing it.
    f.rm->ShowGroupEditor = [&script](TF_EditGroup *e) { script(e); };
    script.edit = [](TF_EditGroup *e) {
        e->E_GroupName->setText(QStringLiteral("Quercus"));
        e->RB_Median->setChecked(true);
        // Index 6 of the quality box is expected to come back as Quality 6 after the save.
        e->CB_Quality->setCurrentIndex(6);
        e->CB_Visible->setChecked(false);
    };

    // The first round cancels, after the same edits the second round saves.
    script.save = false;
    // The mean value's node is selected, not the group's; the editor must still be opened for Oak.
    f.select({f.tree.GetNode(f.oak->MeanValue.get())});
    ASSERT_TRUE(f.run("A_GroupProperties"));
    EXPECT_EQ(script.editList, QList<TGroup *>{f.oak});
    EXPECT_EQ(f.oak->Name, QStringLiteral("Oak"));
    EXPECT_FALSE(f.oak->IsMedian);
    EXPECT_TRUE(f.oak->Visible);
    EXPECT_FALSE(f.w.Changed);

    script.save = true;
    f.select({f.tree.GetNode(f.oak->MeanValue.get())});
    ASSERT_TRUE(f.run("A_GroupProperties"));
    EXPECT_EQ(f.oak->Name, QStringLiteral("Quercus"));
    EXPECT_TRUE(f.oak->IsMedian);
    EXPECT_TRUE(f.oak->MeanValue->IsMedian) << "the mean was rebuilt as a median";
    EXPECT_EQ(f.oak->MeanValue->MemberList.size(), 3);
    EXPECT_EQ(f.oak->Quality, 6);
    EXPECT_FALSE(f.oak->Visible);
    EXPECT_TRUE(f.w.Changed);
}

TEST(GroupEditor, SeveralGroupsEachTakeTheKindAndEveryMeanIsRebuilt)
{
    Environment env;
    Window f;
    f.buildMean(f.oak, {f.o1, f.o2, f.o3});
    f.buildMean(f.pine, {f.p1});
    ASSERT_TRUE(f.oak->HasMeanValue && f.pine->HasMeanValue);
    // Oak's mean length is kept to check that rebuilding it as a median keeps the same span of
    // years.
    const int oakMeanLength = f.oak->MeanValue->DData()->length();
    GroupEditorScript script;
    f.rm->ShowGroupEditor = [&script](TF_EditGroup *e) { script(e); };
    script.edit = [](TF_EditGroup *e) {
        EXPECT_FALSE(e->E_GroupName->isEnabled()) << "names are not edited for several";
        e->RB_Median->setChecked(true);
        e->CB_Quality->setCurrentIndex(2);
    };
    // Both means are selected; the editor gets both groups, in this order.
    f.select({f.tree.GetNode(f.oak->MeanValue.get()), f.tree.GetNode(f.pine->MeanValue.get())});
    ASSERT_TRUE(f.run("A_GroupProperties"));
    EXPECT_EQ(script.editList, (QList<TGroup *>{f.oak, f.pine}));
    for (TGroup *g : {f.oak, f.pine}) {
        SCOPED_TRACE(g->Name.toStdString());
        EXPECT_TRUE(g->IsMedian);
        EXPECT_TRUE(g->MeanValue->IsMedian);
        EXPECT_EQ(g->Quality, 2);
        EXPECT_FALSE(g->MeanValue->MemberList.isEmpty());
    }
    EXPECT_EQ(f.oak->Name, QStringLiteral("Oak"));
    EXPECT_EQ(f.oak->MeanValue->DData()->length(), oakMeanLength);
}

TEST(GroupEditor, TheInfoPageSummarisesTheGroup)
{
    Environment env;
    Window f;
    TGroup empty;
    empty.Name = QStringLiteral("Empty");
    f.buildMean(f.oak, {f.o1, f.o2});
    // The editor is built directly for Oak, whose mean holds only o1 and o2 of its three records.
    TF_EditGroup editor(&f.w, {f.oak});
    editor.FormShow();
    const QStringList lines = editor.M_GroupInfo->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Group Oak"));
    EXPECT_EQ(lines[1], QStringLiteral("Contains 3 records"));
    EXPECT_EQ(lines[2], QStringLiteral("thereof 2 marked for mean value creation."));
    // o3, outside the mean, is listed with an empty mark in front of its code.
    EXPECT_TRUE(lines.contains(QStringLiteral("( )\to3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Group has a mean value")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Mean value members [2 members]")));
    EXPECT_EQ(editor.ST_MVMembers->text(), QStringLiteral("Mean value members [2 members]"));
    TF_EditGroup other(&f.w, {f.pine});
    // With p1 gone, Pine holds no records, and its summary shrinks to the two lines checked below.
    f.tree.takeNode(f.node(f.p1)); // the record leaves Pine (and is freed here)
    other.FormShow();
    EXPECT_EQ(other.M_GroupInfo->toPlainText(),
              QStringLiteral("Group Pine\ndoes not contain any records!"));
}

TEST(GroupSelection, OffersOnlyGroupsThatTakeRecordsAndReturnsTheGroup)
{
    Environment env;
    Window f;
    f.buildMean(f.pine, {f.p1});
    // A locked group takes no records, so the tree below must leave Pine out.
    f.pine->Locked = true;
    TF_SelGroup dialog(&f.w);
    dialog.FillTree();
    // Nothing is selected yet, so Move stays disabled.
    EXPECT_FALSE(dialog.B_Move->isEnabled());
    // project -> Oak only: the locked Pine and every record are left out.
    TTreeNode *project = dialog.nodeAt(0);
    ASSERT_EQ(project, f.tree.root());
    EXPECT_EQ(dialog.nodeAt(0, project), f.oak->Node);
    EXPECT_EQ(dialog.nodeAt(1, project), nullptr);
    EXPECT_EQ(dialog.nodeAt(0, f.oak->Node), nullptr);

    f.pine->Locked = false;
    dialog.FillTree();
    // Once unlocked, Pine shows up in the second row, and the node there is its mean value's node.
    TTreeNode *pineMean = dialog.nodeAt(1, project);
    ASSERT_EQ(pineMean, f.tree.GetNode(f.pine->MeanValue.get()));
    dialog.selectNode(pineMean);
    EXPECT_TRUE(dialog.B_Move->isEnabled());
    QTest::mouseClick(dialog.B_Move, Qt::LeftButton);
    // Move accepts the dialog, and SelectedGroup gives the group behind the chosen mean.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedGroup, f.pine) << "a mean value stands for its group";
}

TEST(GroupSelection, CreatesANewGroupFirstInTheSelectedGroup)
{
    Environment env;
    Window f;
    TF_SelGroup dialog(&f.w);
    dialog.FillTree();
    dialog.selectNode(f.oak->Node);
    // With Oak selected, the new group is created as Oak's first child and becomes the selection.
    dialog.PM_CreateGroup->trigger();
    TTreeNode *created = f.oak->Node->child(0);
    ASSERT_NE(GetNodeObjectAs<TGroup>(created), nullptr);
    EXPECT_EQ(GetNodeObjectAs<TGroup>(created)->Name, QStringLiteral("New group"));
    EXPECT_EQ(dialog.selectedNode(), created);
    EXPECT_TRUE(f.w.Changed);
    // Cancel clears SelectedGroup even though a group was created and selected.
    QTest::mouseClick(dialog.B_Cancel, Qt::LeftButton);
    EXPECT_EQ(dialog.SelectedGroup, nullptr);
}

TEST(RecordManagerDialogs, MoveToGroupGoesThroughTheGroupSelection)
{
    Environment env;
    Window f;
    // Stands in for the group selection dialog: chooses Pine, asks for confirmation, and returns
    // the dialog's own result.
    f.rm->ExecDialog = [&f](QDialog *d) {
        auto *sel = qobject_cast<TF_SelGroup *>(d);
        if (!sel)
            return int(QDialog::Rejected);
        // With confirmation on, the move asks a question before anything moves, and the queued
        // answers decide it.
        sel->CB_Confirm->setChecked(true);
        sel->selectNode(f.pine->Node);
        sel->B_MoveClick();
        return sel->result();
    };
    f.select({f.node(f.o1), f.node(f.loose)});
    // The first answer is No: the question is asked, but Pine keeps only p1.
    env.questions.push(TModalResult::No);
    ASSERT_TRUE(f.run("A_MoveToGroup"));
    EXPECT_EQ(env.questions.asked.last(), QStringLiteral("Move selected items to group Pine?"));
    EXPECT_EQ(f.childCodes(f.pine->Node), QStringList{"p1"});
    env.questions.push(TModalResult::Yes, true);
    // The same two records are selected again for the second attempt.
    f.select({f.node(f.o1), f.node(f.loose)});
    ASSERT_TRUE(f.run("A_MoveToGroup"));
    // They go to the top of the group, in the order they had.
    EXPECT_EQ(f.childCodes(f.pine->Node), (QStringList{"o1", "loose", "p1"}));
    EXPECT_TRUE(f.w.Changed);
}

TEST(ProjectDataManager, AGroupDroppedOntoItsOwnChildStaysWhereItIs)
{
    Environment env;
    Window f;
    // Oak gets a sub-group; Oak dragged from the left onto it is refused.
    TTreeNode *sub = CreateGroupNode(f.tree, f.oak->Node);
    f.rm->refreshTree();
    TF_ProcComm window(&f.w);
    std::unique_ptr<QMimeData> drag(
        window.model1()->mimeData({window.model1()->indexOf(f.oak->Node, 0)}));
    ASSERT_TRUE(TRecordTreeModel::carriesRecords(drag.get()));
    // Hovering over the sub-group is accepted; the drop itself is what refuses to put Oak inside
    // its own child.
    EXPECT_TRUE(window.VST1DragOver(drag.get(), sub));
    EXPECT_FALSE(window.VST1DragDrop(drag.get(), sub));
    EXPECT_EQ(f.oak->Node->parent(), f.tree.root());
    EXPECT_EQ(sub->parent(), f.oak->Node);
    // A refused drop leaves the project unchanged.
    EXPECT_FALSE(f.w.Changed);
    // Onto a plain record nothing is accepted at all.
    EXPECT_FALSE(window.VST1DragOver(drag.get(), f.node(f.loose)));
}

// "Create group" leaves the new group the record tree's only selection, with the keyboard's
// current row on it, as the record tree's own "Create group" does.
TEST(ProjectDataManager, CreateGroupSelectsTheNewGroupInTheRecordTree)
{
    Environment env;
    Window f;
    // The record tree starts with another selection, which the new group must replace.
    f.select({f.node(f.loose)});
    TF_ProcComm window(&f.w);
    // In the window's tree the current row is o2, inside Oak, and that is where the group is
    // created.
    window.VST1->selectionModel()->select(window.model1()->indexOf(f.node(f.o2), 0),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
    window.A_CreateGroupExecute();
    // Beside a record the group goes into that record's group, first.
    TTreeNode *created = f.oak->Node->child(0);
    const TGroup *group = GetNodeObjectAs<TGroup>(created);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Name, QStringLiteral("New group"));
    EXPECT_EQ(f.rm->selectedNodes(), QList<TTreeNode *>{created});
    EXPECT_EQ(f.rm->nodeAt(f.rm->VST_Records->currentIndex()), created);
    EXPECT_TRUE(f.w.Changed);
    window.reject();
}

TEST(ProjectDataManager, RecordsDroppedMoveFirstOrLastAndBothMeansFollow)
{
    Environment env;
    Window f;
    // Pine's record is moved to overlap the oaks' years, so one mean can hold members from both
    // groups.
    f.p1->DData()->Offset = 1905; // overlapping the oaks
    f.buildMean(f.oak, {f.o1, f.o2, f.o3});
    f.buildMean(f.pine, {f.p1});
    TF_ProcComm window(&f.w);
    // Insert-last puts the dropped records after p1 rather than before it.
    window.RB_InsertLast->setChecked(true);
    std::unique_ptr<QMimeData> drag(window.model2()->mimeData(
        {window.model2()->indexOf(f.node(f.o1), 0), window.model2()->indexOf(f.node(f.o2), 0)}));
    TTreeNode *pineMean = f.tree.GetNode(f.pine->MeanValue.get());
    // Dropped on Pine's mean node, the records join Pine, and both groups' means are rebuilt.
    ASSERT_TRUE(window.VST1DragOver(drag.get(), pineMean));
    ASSERT_TRUE(window.VST1DragDrop(drag.get(), pineMean));
    EXPECT_EQ(f.childCodes(pineMean), (QStringList{"p1", "o1", "o2"}));
    EXPECT_EQ(f.oak->MeanValue->MemberList, QList<TRecord *>{f.o3});
    EXPECT_EQ(f.pine->MeanValue->MemberList.size(), 3);
    EXPECT_TRUE(f.w.Changed);
    // A drag from another window's tree is not taken.
    TRecordTreeModel stranger(f.w.Project());
    std::unique_ptr<QMimeData> foreign(stranger.mimeData({stranger.indexOf(f.node(f.o3), 0)}));
    EXPECT_FALSE(window.VST1DragOver(foreign.get(), pineMean));
}

// "Ok" stands in the middle of the window, beside the insert choice, at any width.
TEST(ProjectDataManager, OkStandsInTheMiddleOfTheWindow)
{
    Environment env;
    Window f;
    TF_ProcComm window(&f.w);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The widths run from 796 upwards, so the layout is checked at a narrow size and at two wider
    // ones.
    for (const int width : {796, 900, 1300}) {
        SCOPED_TRACE(width);
        window.resize(width, 600);
        QCoreApplication::processEvents();
        const QRect ok(window.B_Ok->mapTo(&window, QPoint(0, 0)), window.B_Ok->size());
        // A pixel of tolerance allows for the integer rounding of both centres.
        EXPECT_NEAR(ok.center().x(), window.width() / 2, 1);
        const QRect last(window.RB_InsertLast->mapTo(&window, QPoint(0, 0)),
                         window.RB_InsertLast->size());
        EXPECT_LT(last.right(), ok.left()) << "the insert choice stays beside it";
    }
    window.reject();
}
