/*
 * Tests a project window (TF_Project) on its own and the main window (TF_DORVAMain) that holds
 * several of them. Most tests start with Globals().reset(), because templates and catalogs kept
 * there outlive a single test. Records and groups enter a project through AddItem and are then
 * checked in the project lists, the record tree model or the pixels of a pane image.
 * testsupport::ScriptedQuestions records every question or message shown and hands out answers
 * queued with push, so close, save and limit dialogs run without a user.
 */
#include "base/questions.h"
#include "model/globals.h"
#include "model/graphsettings.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "widgets/actionbar.h"
#include "widgets/recordtreemodel.h"
#include "widgets/settingsopener.h"
#include "workspace/graphcontrols.h"
#include "workspace/graphpane.h"
#include "workspace/projecteditor.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "workspace/searchrecordswindow.h"

#include <QAction>
#include <QMdiArea>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "scriptedanswers.h"
#include "test_recordmanager_window_fixture.h"

namespace {

using Answers = testsupport::ScriptedQuestions;

// Builds a detached record with 40 values of 80 + (i * 29) % 60, which stay within 80..139 and
// jump about (80, 109, 138, 107, ...) instead of lying flat, so a drawn curve leaves ink; the
// caller's offset is stored in the record's DData.
std::unique_ptr<TRecord> series(const QString &code, int offset)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (int i = 0; i < 40; ++i)
        r->AddYear(float(80 + (i * 29) % 60), 1, 0, 0, QString(), true);
    r->DData()->Offset = offset;
    return r;
}

} // namespace

TEST(ProjectWindow, NewWindowHasOneYTPaneAndItsName)
{
    // Reset first so that template settings changed by an earlier test, such as the grid switch in
    // DisplaySwitchesGoThroughTheActions, do not change these defaults.
    Globals().reset();
    TF_Project w(3);
    EXPECT_EQ(w.Project()->Name, QStringLiteral("New Project 3"));
    // A fresh window has exactly one pane and it is the current one.
    ASSERT_EQ(w.GList.size(), 1);
    EXPECT_EQ(w.CurrentGraph, w.GList.first());
    const TGraphSettings &g = w.currentSettings();
    EXPECT_EQ(g.GraphType, 0);
    EXPECT_EQ(g.CS[1].YMul[1], 20);
    EXPECT_EQ(g.CS[1].StackSpace, 20);
    EXPECT_EQ(g.CS[2].YMul[1], 15);
    EXPECT_EQ(g.CS[2].StackSpace, 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("New Project 3 - not saved"));
    // The abscissa scroll bar spans -9999..9999.
    EXPECT_EQ(w.SB_X->minimum(), -9999);
    EXPECT_EQ(w.SB_X->maximum(), 9999);
}

TEST(ProjectWindow, AddedRecordsAreDrawnInThePane)
{
    Globals().reset();
    TF_Project w(1);
    w.resize(900, 600);
    w.show();
    // Waits until the window is exposed so the pane has its shown size before anything is drawn.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Every coordinate system starts its abscissa at 1890, before both offsets 1900 and 1910, so
    // the records fall inside the visible range.
    for (TCoordinateSystem &cs : w.currentSettings().CS) {
        cs.XPos = 1890;
        cs.logarithmic = 1; // the ordinate a fresh installation starts with
    }
    // A null parent puts the node at the project root; record a goes below the group and b at the
    // root, yet RecordList counts both records, 2, however they are nested.
    TTreeNode *gn = w.AddItem(nullptr, std::make_unique<TGroup>());
    w.AddItem(gn, series(QStringLiteral("a"), 1900));
    TRecord *b = GetNodeObjectAs<TRecord>(w.AddItem(nullptr, series(QStringLiteral("b"), 1910)));
    EXPECT_EQ(w.Project()->RecordList.size(), 2);
    EXPECT_EQ(w.Project()->GroupList.size(), 1);
    w.UpdateAll();
    // BoundsRect[0] is b's hit box in the first pane; these tests read a left edge of -99999 as
    // not drawn.
    const QRect box = b->BoundsRect[0];
    ASSERT_NE(box.left(), -99999);
    EXPECT_GT(box.width(), 10);
    // Pixels of the curve differ from the background somewhere inside its box.
    const QImage &img = w.GList.first()->Image;
    // Scans column by column; the inner break leaves the y loop and the !inked condition then ends
    // the x loop. Points outside the image are skipped, since the box may reach past it.
    bool inked = false;
    for (int x = box.left(); x <= box.right() && !inked; ++x) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            if (img.rect().contains(x, y) && QColor(img.pixel(x, y)) != QColor(Qt::white)) {
                inked = true;
                break;
            }
        }
    }
    // On failure, prints the box and the image size for comparison.
    EXPECT_TRUE(inked) << box.left() << "," << box.top() << " " << box.width() << "x"
                       << box.height() << " image " << img.width() << "x" << img.height();
}

TEST(ProjectWindow, TickingAMemberRebuildsTheMeanAndRedraws)
{
    Globals().reset();
    TF_Project w(1);
    w.resize(900, 600);
    w.show();
    for (TCoordinateSystem &cs : w.currentSettings().CS) {
        cs.XPos = 1890;
        cs.logarithmic = 1;
    }
    auto group = std::make_unique<TGroup>();
    group->Name = QStringLiteral("Oaks");
    // Without a mean value the tick would not count, so the test could not show a rebuild.
    group->HasMeanValue = true; // ticks count only in a group that has a mean value
    TTreeNode *gn = w.AddItem(nullptr, std::move(group));
    TGroup *g = GetNodeObjectAs<TGroup>(gn);
    TTreeNode *a = w.AddItem(gn, series(QStringLiteral("a"), 1900));
    w.AddItem(gn, series(QStringLiteral("b"), 1905));
    TRecordTreeModel *model = w.RecMan->model();
    // Both records show in the tree below the group.
    const QModelIndex gi = model->indexOf(gn, 0);
    ASSERT_TRUE(gi.isValid());
    EXPECT_EQ(model->rowCount(gi), 2);
    EXPECT_EQ(model->data(model->indexOf(a, 1), Qt::DisplayRole).toString(), QStringLiteral("a"));

    // Ticks through CheckStateRole, the way a click in the tree does.
    ASSERT_TRUE(model->setData(model->indexOf(a, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(g->HasMeanValue);
    // After the tick, the group's node yields the group's own mean value object.
    EXPECT_EQ(GetNodeObject(gn), g->MeanValue.get());
    // The mean is drawn in the pane: it has a hit box now.
    EXPECT_NE(g->MeanValue->BoundsRect[0].left(), -99999);
}

TEST(ProjectWindow, PanesAddRemoveAndTypes)
{
    // Catches the limit message shown when a fourth pane is refused.
    Answers answers;
    Globals().reset();
    TF_Project w(1);
    w.resize(800, 700);
    w.show();
    // Each addGraph returns true and makes the new pane current, so currentSettings() reads the
    // pane just added: Skeleton gives type 3, RefSam sets DF_RefSam on CS[0].
    EXPECT_TRUE(w.addGraph(TF_Project::PaneKind::Skeleton));
    EXPECT_EQ(w.currentSettings().GraphType, 3);
    EXPECT_TRUE(w.LinkedAbszissa); // adding a pane links the abscissas
    EXPECT_TRUE(w.addGraph(TF_Project::PaneKind::RefSam));
    EXPECT_TRUE(w.currentSettings().CS[0].DF_RefSam);
    // A fourth pane is refused: false comes back and the message is shown, leaving 3 panes in both
    // GList and the project's Graphs.
    EXPECT_FALSE(w.addGraph(TF_Project::PaneKind::YT));
    EXPECT_EQ(answers.questions.asked.last(),
              QStringLiteral("A maximum of 3 graphs can be displayed simultaneously!"));
    ASSERT_EQ(w.GList.size(), 3);
    EXPECT_EQ(w.Project()->Graphs.size(), 3u);

    // Changing the type cycles YT, stacked, bar; skeleton and replication stay.
    w.paneClicked(w.GList[1]);
    w.changeGraphType();
    EXPECT_EQ(w.currentSettings().GraphType, 3);
    w.paneClicked(w.GList[0]);
    w.setGraphType(2);
    w.changeGraphType();
    EXPECT_EQ(w.currentSettings().GraphType, 0);

    // Removing the middle pane makes the first one current.
    w.paneClicked(w.GList[1]);
    // Keeps the bottom RefSam pane so the test can check that it moves up to index 1 with its own
    // settings.
    TGraph *bottom = w.GList[2];
    w.deleteGraph();
    ASSERT_EQ(w.GList.size(), 2);
    EXPECT_EQ(w.CurrentGraph, w.GList[0]);
    EXPECT_EQ(w.GList[1], bottom);
    EXPECT_TRUE(w.settingsOf(bottom).CS[0].DF_RefSam);
    // The second call removes the current pane; the third finds only one left and keeps it.
    w.deleteGraph();
    w.deleteGraph(); // the only pane stays
    EXPECT_EQ(w.GList.size(), 1);
}

// "Add a new graph" gives the new pane half the panes' room; the first pane keeps the rest.
// A third pane gets half as well, the one between giving way, and no pane goes below its
// least height; the skeleton plot opens at 120 pixels.
TEST(ProjectWindow, ANewGraphTakesHalfThePanesRoom)
{
    Answers answers;
    Globals().reset();
    TF_Project w(1);
    w.resize(900, 750);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Room is the whole height of the pane splitter; more than 500 so that both halves stay above
    // a pane's least height.
    const int room = w.P_Graph->height();
    ASSERT_GT(room, 500);
    const int least = w.GList.first()->minimumHeight();
    // For YT and RefSam alike, the new pane gets exactly room / 2, e.g. 600 gives 300, and the
    // first gets at least that minus the splitter handle. The height is also stored in the pane's
    // GraphHeight, and each pass deletes the pane to start again from one.
    for (const auto kind : {TF_Project::PaneKind::YT, TF_Project::PaneKind::RefSam}) {
        ASSERT_TRUE(w.addGraph(kind));
        ASSERT_EQ(w.GList.size(), 2);
        EXPECT_EQ(w.GList[1]->height(), room / 2);
        EXPECT_GE(w.GList[0]->height(), room / 2 - w.P_Graph->handleWidth());
        EXPECT_EQ(w.currentSettings().GraphHeight, room / 2);
        w.deleteGraph();
        ASSERT_EQ(w.GList.size(), 1);
    }

    // With three panes the newest again gets room / 2, while the first two share the rest without
    // going below least.
    ASSERT_TRUE(w.addGraph(TF_Project::PaneKind::YT));
    ASSERT_TRUE(w.addGraph(TF_Project::PaneKind::YT));
    ASSERT_EQ(w.GList.size(), 3);
    EXPECT_EQ(w.GList[2]->height(), room / 2);
    EXPECT_GE(w.GList[0]->height(), least);
    EXPECT_GE(w.GList[1]->height(), least);

    w.paneClicked(w.GList[2]);
    w.deleteGraph();
    // The replacement third pane is a skeleton plot and opens at a fixed 120 pixels, not half the
    // room.
    ASSERT_TRUE(w.addGraph(TF_Project::PaneKind::Skeleton));
    EXPECT_EQ(w.GList[2]->height(), 120);
}

TEST(ProjectWindow, DisplaySwitchesGoThroughTheActions)
{
    Globals().reset();
    TF_Project w(1);
    // The action is looked up by object name and must exist before it is triggered.
    QAction *grid = w.action(QStringLiteral("A_HGrid"));
    ASSERT_TRUE(grid);
    const bool before = w.currentSettings().DS.DisplayHorGrid;
    grid->trigger();
    EXPECT_NE(w.currentSettings().DS.DisplayHorGrid, before);
    // The templates follow the last drawn pane, so a new pane starts like it.
    EXPECT_EQ(Globals().TemplateDisplaySettings.DisplayHorGrid, !before);
    // A_Ordinate2 sets logarithmic to 2 on the current coordinate system.
    w.action(QStringLiteral("A_Ordinate2"))->trigger();
    EXPECT_EQ(w.currentSettings().current().logarithmic, 2);
    w.action(QStringLiteral("A_StackedGraph"))->trigger();
    EXPECT_EQ(w.currentSettings().GraphType, 1);
    // The stacked pane of an empty project has no rows beyond its height: nothing to scroll.
    EXPECT_FALSE(w.GList.first()->SB_Y->isEnabled());
    // The grid template was changed above, so it is reset here for the tests that follow.
    Globals().reset();
}

TEST(ProjectWindow, SetupOpensTheSettingsOnThePageOfTheCurrentGraph)
{
    Globals().reset();
    TF_Project w(1);
    QStringList pages;
    // SettingsPageOpener is a global hook; the lambda records each requested page name in place of
    // opening the settings.
    SettingsPageOpener() = [&pages](const QString &page) { pages.append(page); };
    QAction *setup = w.action(QStringLiteral("A_Setup"));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->text(), QStringLiteral("Open setup dialog"));
    EXPECT_FALSE(setup->icon().isNull());
    EXPECT_NE(w.FW_GraphControls->ATB_GraphControls->buttonFor(setup), nullptr);
    // Graph types 0 to 2 open the general graph page and types 3 and 4 the skeleton page.
    // pages.value(type) yields an empty string if a trigger opened nothing, so the check fails
    // instead of reading past the list.
    const char *expected[] = {"spGraphs", "spGraphs", "spGraphs", "spSkeletonGraph",
                              "spSkeletonGraph"};
    for (int type = 0; type < 5; ++type) {
        w.setGraphType(type);
        setup->trigger();
        EXPECT_EQ(pages.value(type), QLatin1String(expected[type])) << "graph type " << type;
    }
    // Clears the hook so later tests do not append into this test's destroyed list.
    SettingsPageOpener() = nullptr;
}

TEST(ProjectWindow, CloseQuestion)
{
    Answers answers;
    Globals().reset();
    {
        // Only the project node: no question even when changed.
        TF_Project w(1);
        // Only the project node is in the tree, so close succeeds with nothing asked even though
        // Changed is set.
        w.Changed = true;
        w.show();
        EXPECT_TRUE(w.close());
        EXPECT_TRUE(answers.questions.asked.isEmpty());
    }
    TF_Project w(1);
    w.AddItem(nullptr, series(QStringLiteral("x"), 1800));
    w.Changed = true;
    w.show();
    // Cancel answers the save question, so close returns false and the window stays.
    answers.questions.push(TModalResult::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(answers.questions.asked.last(), QStringLiteral("Save project New Project 1?"));
    // Yes with a save that fails keeps the window.
    int saves = 0;
    // A SaveProject hook that fails: answering Yes calls it once and close still returns false.
    w.SaveProject = [&saves](TF_Project *) {
        ++saves;
        return false;
    };
    answers.questions.push(TModalResult::Yes);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(saves, 1);
    // An open record editor refuses before anything is asked.
    w.HasOpenEditors = [] { return true; };
    const auto asked = answers.questions.asked.size();
    EXPECT_FALSE(w.close());
    EXPECT_EQ(answers.questions.asked.last(),
              QStringLiteral("Please close all editor windows before proceeding!"));
    EXPECT_EQ(answers.questions.asked.size(), asked + 1);
    w.HasOpenEditors = nullptr;
    // With the editor hook cleared, No closes without saving.
    answers.questions.push(TModalResult::No);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(w.Project()->Tree().CountRecords(), 0); // freed on close
}

TEST(MainWindowProjects, NewWindowsListAndFind)
{
    Answers answers;
    Globals().reset();
    TF_DORVAMain main;
    // Set before any project window is created or the main window is shown.
    main.LoadSettingsOnShow = false;
    // Windows are numbered in the order they are made, and the newest becomes the active one.
    TF_Project *a = main.NewProjectWindow();
    TF_Project *b = main.NewProjectWindow();
    EXPECT_EQ(a->Project()->Name, QStringLiteral("New Project 1"));
    EXPECT_EQ(b->Project()->Name, QStringLiteral("New Project 2"));
    EXPECT_EQ(main.ActiveProjectForm(), b);
    b->Project()->Filename = QStringLiteral("/x/site.d4p");
    EXPECT_EQ(main.FindProjectByFilename(QStringLiteral("/x/site.d4p")), b);
    // The filename lookup tells letter case apart, so "/X/" finds nothing.
    EXPECT_EQ(main.FindProjectByFilename(QStringLiteral("/X/site.d4p")), nullptr);
    // Each menu entry is the project name followed by "[not saved]" or the file name in brackets;
    // only the active window's entry is checked, and triggering an entry activates its window.
    main.UpdateProjectList();
    const auto entries = main.MI_Projects->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("New Project 1 [not saved]"));
    EXPECT_EQ(entries[1]->text(), QStringLiteral("New Project 2 [/x/site.d4p]"));
    EXPECT_TRUE(entries[1]->isChecked());
    entries[0]->trigger();
    EXPECT_EQ(main.ActiveProjectForm(), a);
}

// The Projects menu names each project as it is: a rename in "Edit project" shows there at
// once, with the tick still on the active window.
TEST(MainWindowProjects, TheProjectsMenuFollowsARenameAtOnce)
{
    Answers answers;
    Globals().reset();
    TF_DORVAMain main;
    main.LoadSettingsOnShow = false;
    main.NewProjectWindow();
    TF_Project *second = main.NewProjectWindow();
    ASSERT_EQ(main.ActiveProjectForm(), second);
    // A_EditProject opens the project editor of the active window, the second one.
    main.findChild<QAction *>(QStringLiteral("A_EditProject"))->trigger();
    TF_EditProject *editor = second->ProjectEditor;
    ASSERT_TRUE(editor->isVisible());
    editor->E_ProjectName->setText(QStringLiteral("Oak beams"));
    // No UpdateProjectList call follows: Ok alone must refresh the Projects menu.
    QTest::mouseClick(editor->BB_Ok, Qt::LeftButton);

    QStringList captions;
    for (const QAction *a : main.MI_Projects->actions())
        captions << a->text() + (a->isChecked() ? QStringLiteral(" (ticked)") : QString());
    EXPECT_EQ(captions.join(QStringLiteral(" | ")).toStdString(),
              "New Project 1 [not saved] | Oak beams [not saved] (ticked)");
    // Clears the change flag on every project window before the main window is destroyed.
    for (TF_Project *p : main.findChildren<TF_Project *>())
        p->Changed = false;
}

TEST(MainWindowProjects, ActivatingAProjectWindowBindsTheRecordSearchToIt)
{
    Answers answers;
    Globals().reset();
    TF_DORVAMain main;
    main.LoadSettingsOnShow = false;
    // The record search window is reached through SearchRecordsWindow() and follows whichever
    // project window is active; after two creations it points at b.
    TF_SearchRecords *search = SearchRecordsWindow();
    TF_Project *a = main.NewProjectWindow();
    TF_Project *b = main.NewProjectWindow();
    EXPECT_EQ(search->projectWindow(), b);
    // Activates a by finding the MDI sub-window that holds it.
    for (QMdiSubWindow *sub : main.mdiArea()->subWindowList()) {
        if (sub->widget() == a)
            main.mdiArea()->setActiveSubWindow(sub);
    }
    EXPECT_EQ(main.ActiveProjectForm(), a);
    EXPECT_EQ(search->projectWindow(), a);
}

TEST(MainWindowProjects, EmptyProjectOnStartupByDefault)
{
    Answers answers;
    Globals().reset();
    TF_DORVAMain main;
    main.LoadSettingsOnShow = false;
    // Showing the main window with no project opens one empty project with a single pane.
    main.show();
    ASSERT_EQ(main.projectWindows().size(), 1);
    EXPECT_EQ(main.projectWindows().first()->GList.size(), 1);
    EXPECT_TRUE(main.close());
}

TEST(MainWindowProjects, CtrlWClosesTheProjectAndCtrlXDoesNot)
{
    Answers answers;
    Globals().reset();
    TF_DORVAMain main;
    main.LoadSettingsOnShow = false;
    main.resize(1000, 700);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_EQ(main.projectWindows().size(), 1);
    TF_Project *p = main.projectWindows().first();
    QTreeView *tree = p->RecMan->VST_Records;
    tree->setFocus();
    // Ctrl+X is sent to the record tree, which has focus, and must not close the project.
    QTest::keyClick(tree, Qt::Key_X, Qt::ControlModifier);
    // Runs pending deleteLater deletions so a closed window is really gone before projectWindows()
    // is counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.projectWindows().size(), 1) << "Ctrl+X in the record tree is no close";
    QTest::keyClick(tree, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.projectWindows().isEmpty());
    EXPECT_TRUE(main.close());
}

TEST(MainWindowProjects, PasteBackIntoItsOwnProjectOnlyWhileItsWindowIsTheCurrentOne)
{
    // The fixture's Environment supplies the clipboard checked below.
    recwin::Environment env;
    TF_DORVAMain main;
    main.LoadSettingsOnShow = false;
    TF_Project *a = main.NewProjectWindow();
    TF_Project *b = main.NewProjectWindow();
    ASSERT_EQ(main.ActiveProjectForm(), b);
    TTreeNode *r = a->AddItem(nullptr, series(QStringLiteral("r"), 1900));
    TTreeNode *root = a->Project()->Tree().root();
    // Copies r while b is the active window.
    a->RecMan->selectNodes({r}, false);
    a->RecMan->A_CopyExecute();
    ASSERT_TRUE(env.clipboard.ClipboardHasData());

    // Another window is the current one: nothing is pasted and the copies stay.
    a->RecMan->selectNodes({root}, false);
    a->RecMan->A_PasteExecute();
    EXPECT_EQ(root->childCount(), 1);
    EXPECT_TRUE(env.clipboard.ClipboardHasData());

    // Its own window current: pasted, marked as a copy.
    main.mdiArea()->setActiveSubWindow(main.mdiArea()->subWindowList().first());
    ASSERT_EQ(main.ActiveProjectForm(), a);
    // With a active, the paste adds a second root child with keycode "Copy of r" and empties the
    // clipboard.
    a->RecMan->A_PasteExecute();
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(GetNodeObjectAs<TRecord>(root->child(1))->Keycode, QStringLiteral("Copy of r"));
    EXPECT_FALSE(env.clipboard.ClipboardHasData());

    // Into another project the window does not matter.
    a->RecMan->selectNodes({r}, false);
    a->RecMan->A_CopyExecute();
    b->RecMan->A_PasteExecute();
    EXPECT_EQ(b->Project()->Tree().root()->childCount(), 1);
}
