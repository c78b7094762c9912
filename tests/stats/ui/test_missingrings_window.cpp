#include "groupwindows_fixture.h"
#include "recordtreecolumns.h"
#include "stats/meanrefresh.h"

#include "base/questions.h"
#include "model/coordinatesystem.h"
#include "model/graphsettings.h"
#include "workspace/graphpane.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using groupwin::Fixture;

namespace {

// The editor opened for members 1 and 3 (selected in the record tree).
void openFor(Fixture &f, const QList<TRecord *> &records)
{
    QList<TTreeNode *> nodes;
    for (const TRecord *r : records)
        nodes << f.node(r);
    f.w->RecMan->selectNodes(nodes, false);
    f.editor.setProject(f.w.get());
    f.editor.show();
}

std::vector<double> dataOf(const TRecord *r)
{
    return r->DData()->Data.values();
}

} // namespace

// The list shows the record tree's columns as the tree shows them, each time it opens.
TEST(MissingRingsWindow, ListShowsTheRecordTreeColumns)
{
    Fixture f(4, 50);
    QTreeView *tree = f.w->RecMan->VST_Records;
    recordcolumns::arrangeTreeColumns(tree);
    openFor(f, {f.members[1], f.members[3]});
    recordcolumns::expectTreeColumns(f.editor.VST_Records, tree);
    recordcolumns::expectListFollowsTree(&f.editor, f.editor.VST_Records, tree);
    f.editor.hide();
}

// Each step is a version copy of every listed record; the group's mean follows; undo
// takes the newest step back.
TEST(MissingRingsWindow, AppliesAndUndoesStepsOnTheSelectedRecords)
{
    Fixture f(4, 50);
    const std::vector<double> before1 = dataOf(f.members[1]);
    const double meanBefore = f.group->MeanValue->DData()->Data.values()[19];
    openFor(f, {f.members[1], f.members[3]});
    EXPECT_EQ(f.editor.listedRecords(), (QList<TRecord *>{f.members[1], f.members[3]}));
    EXPECT_FALSE(f.editor.B_Apply->isEnabled());
    EXPECT_EQ(f.editor.B_Undo->text(), QStringLiteral("&Undo (0)"));
    EXPECT_FALSE(f.editor.B_Undo->isEnabled());

    // Member 1 covers 1505..1554: a missing ring at 1520, keeping the end year: the rings
    // before move a year back and the missing one lies in 1519 (so in member 3).
    f.editor.FE_EditPos->setValue(1520);
    ASSERT_TRUE(f.editor.B_Apply->isEnabled());
    QTest::mouseClick(f.editor.B_Apply, Qt::LeftButton);
    EXPECT_EQ(f.members[1]->versionCount(), 2);
    EXPECT_EQ(f.members[1]->DData()->GUID, f.editor.guid());
    EXPECT_EQ(f.members[1]->DData()->Data.values()[15], 0.0);
    EXPECT_EQ(f.members[1]->DData()->Offset, 1504);
    EXPECT_EQ(f.members[1]->version(0)->Data.values(), before1);
    EXPECT_EQ(f.members[0]->versionCount(), 1);
    EXPECT_NE(f.group->MeanValue->DData()->Data.values()[19], meanBefore);
    EXPECT_EQ(f.editor.B_Undo->text(), QStringLiteral("&Undo (1)"));

    f.editor.RB_RemoveRing->setChecked(true);
    QTest::mouseClick(f.editor.B_Apply, Qt::LeftButton);
    EXPECT_EQ(f.editor.B_Undo->text(), QStringLiteral("&Undo (2)"));
    QTest::mouseClick(f.editor.B_Undo, Qt::LeftButton);
    EXPECT_EQ(f.editor.B_Undo->text(), QStringLiteral("&Undo (1)"));
    QTest::mouseClick(f.editor.B_Undo, Qt::LeftButton);
    EXPECT_EQ(f.members[1]->versionCount(), 1);
    EXPECT_EQ(dataOf(f.members[1]), before1);
    EXPECT_DOUBLE_EQ(f.group->MeanValue->DData()->Data.values()[19], meanBefore);
}

// "Close", Escape (from the list) and the window's close by the program ask alike.
TEST(MissingRingsWindow, ClosingAsksAboutIntermediaryVersions)
{
    enum class Road { CloseButton, Escape, CloseEvent };
    struct Case
    {
        TModalResult answer;
        int versions;
        bool closed;
        Road road;
    };
    for (const Case &c : {Case{TModalResult::No, 2, true, Road::CloseButton},
                          Case{TModalResult::Yes, 3, true, Road::CloseButton},
                          Case{TModalResult::Cancel, 3, false, Road::CloseButton},
                          Case{TModalResult::No, 2, true, Road::Escape},
                          Case{TModalResult::Cancel, 3, false, Road::Escape},
                          Case{TModalResult::Yes, 3, true, Road::CloseEvent}}) {
        Fixture f(3, 40);
        openFor(f, {f.members[0]});
        f.editor.setEditYear(1510);
        f.editor.Apply();
        f.editor.Apply();
        f.answers.questions.push(c.answer);
        f.answers.questions.asked.clear();
        switch (c.road) {
        case Road::CloseButton:
            QTest::mouseClick(f.editor.B_Close, Qt::LeftButton);
            break;
        case Road::Escape:
            QTest::keyClick(f.editor.VST_Records, Qt::Key_Escape);
            break;
        case Road::CloseEvent:
            f.editor.close();
            break;
        }
        EXPECT_EQ(f.answers.questions.asked.size(), 1);
        EXPECT_EQ(f.editor.isVisible(), !c.closed);
        EXPECT_EQ(f.members[0]->versionCount(), c.versions);
        EXPECT_EQ(dataOf(f.members[0]).size(), 42u);
        if (c.closed) {
            EXPECT_TRUE(
                f.members[0]->DData()->Descriptor.startsWith(QStringLiteral("Rings edited: ")));
            EXPECT_TRUE(f.members[0]->DData()->GUID.isEmpty());
        } else {
            // Cancel keeps the steps: they can still be undone.
            EXPECT_EQ(f.editor.ApplyButtonClickCount(), 2);
            f.editor.Undo();
            EXPECT_EQ(f.members[0]->versionCount(), 2);
        }
    }
}

// The graphs mark the edit year while the editor shows, and no longer once it closed,
// whether steps were applied (the graphs are drawn for the rebuilt means) or none were.
TEST(MissingRingsWindow, TheGraphsLoseTheEditYearWhenTheEditorCloses)
{
    for (const int steps : {0, 1, 2}) {
        for (const bool escape : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << steps << " steps, " << (escape ? "Escape" : "Close"));
            Fixture f(2, 40);
            f.w->resize(900, 600);
            f.w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(f.w.get()));
            QApplication::processEvents();
            const TGraph *pane = f.w->GList.first();
            openFor(f, {f.members[0]});
            f.editor.setEditYear(1510);
            f.w->Draw();
            ASSERT_FALSE(pane->Image.isNull());
            ASSERT_TRUE(pane->DrawnState.missingRingCursor);
            for (int i = 0; i < steps; ++i)
                f.editor.Apply();
            EXPECT_TRUE(pane->DrawnState.missingRingCursor);
            f.answers.questions.push(TModalResult::Yes);
            if (escape)
                QTest::keyClick(f.editor.VST_Records, Qt::Key_Escape);
            else
                QTest::mouseClick(f.editor.B_Close, Qt::LeftButton);
            ASSERT_FALSE(f.editor.isVisible());
            EXPECT_FALSE(pane->DrawnState.missingRingCursor);
        }
    }
}

// Records of two groups: both means follow a step, and the group check shown for the
// second group recomputes; an unchecked record moves no mean.
TEST(MissingRingsWindow, EveryGroupHoldingAnEditedRecordFollows)
{
    Fixture f(3, 40);
    auto h = std::make_unique<TGroup>();
    h->Name = QStringLiteral("H");
    TGroup *second = h.get();
    TTreeNode *hNode = f.w->AddItem(f.tree().root(), std::move(h));
    QList<TRecord *> others;
    for (int k = 0; k < 3; ++k) {
        auto r = groupwin::member(f.base, 3 * k, 40, 1600 + 3 * k, QStringLiteral("H%1").arg(k),
                                  90 + unsigned(k));
        others.append(r.get());
        TTreeNode *node = f.w->AddItem(hNode, std::move(r));
        node->hasCheckBox = true;
        node->checked = k != 2;
    }
    second->HasMeanValue = true;
    RefreshMeanvalue(f.w->Project()->Tree(), second);
    f.w->RecMan->refreshTree();
    f.tree().showGroupAs(second, true);
    f.w->RecMan->refreshTree();
    f.cgmv.show();
    f.cgmv.SetGroup(f.w.get(), second);
    f.cgmv.waitForRating();
    f.cgmv.Update(true, false); // the memo keeps one line per rating
    const QString memoBefore = f.cgmv.M_OldResults->toPlainText();

    const std::vector<double> meanG = dataOf(f.group->MeanValue.get());
    const std::vector<double> meanH = dataOf(second->MeanValue.get());
    openFor(f, {f.members[0], others[0]});
    f.editor.setEditYear(1610);
    f.editor.Apply();
    f.cgmv.waitForRating();
    EXPECT_NE(dataOf(f.group->MeanValue.get()), meanG);
    EXPECT_NE(dataOf(second->MeanValue.get()), meanH);
    EXPECT_NE(f.cgmv.M_OldResults->toPlainText(), memoBefore);
    f.answers.questions.push(TModalResult::Yes);
    f.editor.CloseEditor();

    // Only the unchecked record of H: no mean holds it, none moves.
    const std::vector<double> meanAfter = dataOf(second->MeanValue.get());
    openFor(f, {others[2]});
    f.editor.setEditYear(1610);
    f.editor.Apply();
    EXPECT_EQ(others[2]->versionCount(), 2);
    EXPECT_EQ(dataOf(second->MeanValue.get()), meanAfter);
    f.answers.questions.push(TModalResult::Yes);
    f.editor.CloseEditor();
    f.cgmv.close();
}

// While the editor is shown the record manager deletes nothing; the editor closes with its
// project, keeping what was done.
TEST(MissingRingsWindow, GuardsTheProjectsRecords)
{
    Fixture f(3, 40);
    openFor(f, {f.members[2]});
    f.editor.setEditYear(1520);
    f.editor.Apply();
    f.w->RecMan->A_DeleteExecute();
    EXPECT_EQ(
        f.answers.questions.asked,
        QStringList{QStringLiteral("Please close the Missing ring editor before deleting data!")});
    EXPECT_EQ(f.tree().CountRecords(), 4);

    f.w->Changed = false;
    f.w->close();
    EXPECT_FALSE(f.editor.isVisible());
    EXPECT_EQ(f.editor.project(), nullptr);
}

// Alt+click in a graph takes the year under the pointer and marks it.
TEST(MissingRingsWindow, TakesTheYearFromTheGraph)
{
    Fixture f(2, 40);
    f.w->resize(900, 600);
    f.w->show();
    (void)QTest::qWaitForWindowExposed(f.w.get());
    TGraph *pane = f.w->GList.first();
    for (TCoordinateSystem &cs : f.w->currentSettings().CS)
        cs.XPos = 1890;
    f.w->SetActiveCS();
    openFor(f, {f.members[0]});
    // Year y lies at x = 55 + (y - 1890) * 5.
    const QPoint at(55 + (1900 - 1890) * 5 + 2, 100);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(pane->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    QApplication::sendEvent(pane, &press);
    EXPECT_TRUE(f.editor.CursorSet);
    EXPECT_EQ(f.editor.editYear(), 1900);
    EXPECT_TRUE(f.editor.B_Apply->isEnabled());
    f.answers.questions.push(TModalResult::Yes);
    f.editor.CloseEditor();
}
