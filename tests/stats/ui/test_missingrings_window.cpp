#include "groupwindows_fixture.h"

#include "base/questions.h"
#include "model/coordinatesystem.h"
#include "model/graphsettings.h"
#include "workspace/graphpane.h"

#include <QApplication>
#include <QMouseEvent>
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
    EXPECT_EQ(f.editor.B_Undo->text(), QStringLiteral("Undo (0)"));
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
    EXPECT_EQ(f.editor.B_Undo->text(), QStringLiteral("Undo (1)"));

    f.editor.RB_RemoveRing->setChecked(true);
    QTest::mouseClick(f.editor.B_Apply, Qt::LeftButton);
    EXPECT_EQ(f.editor.B_Undo->text(), QStringLiteral("Undo (2)"));
    QTest::mouseClick(f.editor.B_Undo, Qt::LeftButton);
    EXPECT_EQ(f.editor.B_Undo->text(), QStringLiteral("Undo (1)"));
    QTest::mouseClick(f.editor.B_Undo, Qt::LeftButton);
    EXPECT_EQ(f.members[1]->versionCount(), 1);
    EXPECT_EQ(dataOf(f.members[1]), before1);
    EXPECT_DOUBLE_EQ(f.group->MeanValue->DData()->Data.values()[19], meanBefore);
}

TEST(MissingRingsWindow, ClosingAsksAboutIntermediaryVersions)
{
    struct Case
    {
        TModalResult answer;
        int versions;
        bool closed;
    };
    for (const Case &c : {Case{TModalResult::No, 2, true}, Case{TModalResult::Yes, 3, true},
                          Case{TModalResult::Cancel, 3, false}}) {
        Fixture f(3, 40);
        openFor(f, {f.members[0]});
        f.editor.setEditYear(1510);
        f.editor.Apply();
        f.editor.Apply();
        f.answers.questions.push(c.answer);
        QTest::mouseClick(f.editor.B_Close, Qt::LeftButton);
        EXPECT_EQ(f.editor.isVisible(), !c.closed);
        EXPECT_EQ(f.members[0]->versionCount(), c.versions);
        EXPECT_EQ(dataOf(f.members[0]).size(), 42u);
        if (c.closed) {
            EXPECT_TRUE(f.members[0]->DData()->Descriptor.startsWith(QStringLiteral("Rings edited: ")));
            EXPECT_TRUE(f.members[0]->DData()->GUID.isEmpty());
        } else {
            // Cancel keeps the steps: they can still be undone.
            EXPECT_EQ(f.editor.ApplyButtonClickCount(), 2);
            f.editor.Undo();
            EXPECT_EQ(f.members[0]->versionCount(), 2);
        }
    }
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
    EXPECT_EQ(f.answers.questions.asked,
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
