// "Undo" (Ctrl+Z) gives back the project's tree as it was before the last change that can be
// taken back, with its mean values, and leaves the typing of a text field to the field.
#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <functional>

#include <gtest/gtest.h>

#include "scriptedanswers.h"

namespace {

std::unique_ptr<TRecord> series(const QString &code, int start, int length, int seed)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (int i = 0; i < length; ++i)
        r->AddYear(float(60 + (i * seed) % 50), 1, 0, 0, QString(), true);
    r->DData()->Offset = start;
    EnsureRecordGUID(r.get());
    return r;
}

// The tree as text: each node's name, GUID and tick, its group's mean values and whether its
// node shows the mean value, nested.
QString shape(const TTreeNode *node, int depth = 0)
{
    QString out;
    for (const auto &child : node->children()) {
        out += QString(depth * 2, QLatin1Char(' '));
        if (const TGroup *g = GroupOfNode(child.get())) {
            // A group with a mean value shows it in its node.
            const bool shownAsMean = GetNodeObject(child.get()) == g->MeanValue.get();
            out += QStringLiteral("group %1 %2").arg(g->Name, shownAsMean ? QStringLiteral("as mean")
                                                                       : QStringLiteral("mean"));
            const TDendroData *d = g->MeanValue->version(0);
            for (int i = 0; i < d->length(); ++i)
                out += QLatin1Char(' ') + QString::number(d->Data[i]);
        } else if (const TRecord *r = GetNodeObjectAs<TRecord>(child.get())) {
            out += QStringLiteral("%1 %2 %3").arg(r->Keycode, r->GUID,
                                                 child->checked ? QStringLiteral("ticked")
                                                                : QStringLiteral("-"));
        }
        out += QLatin1Char('\n') + shape(child.get(), depth + 1);
    }
    return out;
}

// A main window with one project:  Oak (mean of o1, o2, o3), Pine (p1), loose.
struct UndoFixture
{
    testsupport::ScriptedQuestions answers;
    TF_DORVAMain window;
    TF_Project *p = nullptr;
    TGroup *oak = nullptr;
    TGroup *pine = nullptr;
    UndoFixture()
    {
        Globals().reset();
        window.LoadSettingsOnShow = false;
        p = window.NewProjectWindow();
        TRecordTree &tree = p->Project()->Tree();
        oak = addGroup(QStringLiteral("Oak"));
        QList<TRecord *> members;
        for (int i = 1; i <= 3; ++i)
            members.append(GetNodeObjectAs<TRecord>(tree.AddItem(
                oak->Node, series(QStringLiteral("o%1").arg(i), 1900 + 5 * i, 30, 7 * i))));
        for (TRecord *r : members) {
            tree.GetNode(r)->hasCheckBox = true;
            tree.GetNode(r)->checked = true;
        }
        pine = addGroup(QStringLiteral("Pine"));
        tree.AddItem(pine->Node, series(QStringLiteral("p1"), 1950, 20, 3));
        tree.AddItem(nullptr, series(QStringLiteral("loose"), 1800, 25, 5));
        p->RecMan->refreshTree();
        oak->HasMeanValue = true; // the user switched the group's mean value on
        p->RecMan->RefreshMeanvalue(oak, false, false);
        p->RecMan->refreshTree();
    }
    TGroup *addGroup(const QString &name)
    {
        auto g = std::make_unique<TGroup>();
        g->Name = name;
        return GroupOfNode(p->Project()->Tree().AddItem(nullptr, std::move(g)));
    }
    QAction *undo() const { return window.findChild<QAction *>(QStringLiteral("A_Undo")); }
    QString now() const { return shape(p->Project()->Tree().root()); }
};

} // namespace

TEST(MainWindowUndo, GivesBackTheTreeAndItsMeansAfterADestructiveChange)
{
    struct Case
    {
        const char *change;
        std::function<void(UndoFixture &)> run;
    };
    const Case cases[] = {
        {"group deleted",
         [](UndoFixture &f) {
             f.p->RecMan->selectNodes({f.oak->Node}, false);
             f.answers.questions.push(TModalResult::Yes);
             ASSERT_TRUE(f.p->RecMan->trigger(QStringLiteral("A_Delete")));
         }},
        {"record moved to another group",
         [](UndoFixture &f) {
             const TTreeNode *o1 = f.oak->Node->child(0);
             f.p->RecMan->selectNodes({const_cast<TTreeNode *>(o1)}, false);
             f.p->RecMan->MoveToGroup(f.pine);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        UndoFixture f;
        const QString before = f.now();
        ASSERT_TRUE(f.oak->HasMeanValue);
        f.window.AM_MainUpdate();
        EXPECT_FALSE(f.undo()->isEnabled()); // nothing to take back yet

        c.run(f);
        ASSERT_NE(f.now(), before);
        f.p->Changed = false;
        f.window.AM_MainUpdate();
        ASSERT_TRUE(f.undo()->isEnabled());
        f.undo()->trigger();

        EXPECT_EQ(f.now(), before);
        EXPECT_TRUE(f.p->Changed);
        // One step is kept: it is spent.
        f.window.AM_MainUpdate();
        EXPECT_FALSE(f.undo()->isEnabled());
        f.p->Changed = false;
    }
}

// Ctrl+Z in a text field undoes the typing; elsewhere it undoes the change of the tree.
TEST(MainWindowUndo, CtrlZInATextFieldStaysWithTheField)
{
    UndoFixture f;
    const QString before = f.now();
    f.window.show();
    QApplication::setActiveWindow(&f.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    f.p->RecMan->selectNodes({f.pine->Node}, false);
    f.answers.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.p->RecMan->trigger(QStringLiteral("A_Delete")));
    f.window.AM_MainUpdate();
    const QString deleted = f.now();

    QLineEdit *field = f.p->RecMan->FE_Sample;
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, QStringLiteral("1234"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(field->text(), QStringLiteral("1234"));
    EXPECT_EQ(f.now(), deleted);

    f.p->RecMan->VST_Records->setFocus();
    QTest::keyClick(f.p->RecMan->VST_Records, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.now(), before);
    f.p->Changed = false;
}

// A measuring launch that is given up takes its "New record" out again. That take-out only
// undoes the program's own addition: the user's undo step and the project's changed flag
// stay as they were before the launch.
TEST(MainWindowUndo, AGivenUpMeasuringLaunchKeepsTheUndoStepAndTheChangedFlag)
{
    struct Case
    {
        const char *given;
        int editorAnswer;
        int windowAnswer;
    };
    const Case cases[] = {
        {"header editor cancelled", QDialog::Rejected, 1},
        {"device window discarded", QDialog::Accepted, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        UndoFixture f;
        const QString before = f.now();
        f.window.ExecDialog = [&c](QDialog *dialog) {
            const int answer = dialog->inherits("TF_EditRecord") ? c.editorAnswer : c.windowAnswer;
            dialog->setResult(answer);
            return answer;
        };

        // Without a change of the user's, a given-up launch leaves the project unchanged.
        f.p->Changed = false;
        f.window.MeasureNewRecord(TF_DORVAMain::TMeasuringDevice::QuadraCheck);
        EXPECT_EQ(f.now(), before);
        EXPECT_FALSE(f.p->Changed);
        f.window.AM_MainUpdate();
        EXPECT_FALSE(f.undo()->isEnabled()) << "a take-out of the program's own is no step";

        // The user deletes a group, then a launch is given up: Ctrl+Z gives the group back.
        f.p->RecMan->selectNodes({f.pine->Node}, false);
        f.answers.questions.push(TModalResult::Yes);
        ASSERT_TRUE(f.p->RecMan->trigger(QStringLiteral("A_Delete")));
        const QString deleted = f.now();
        ASSERT_TRUE(f.p->Changed);
        f.window.MeasureNewRecord(TF_DORVAMain::TMeasuringDevice::QuadraCheck);
        EXPECT_EQ(f.now(), deleted);
        EXPECT_TRUE(f.p->Changed);
        f.window.AM_MainUpdate();
        ASSERT_TRUE(f.undo()->isEnabled());
        f.undo()->trigger();
        EXPECT_EQ(f.now(), before) << "the deleted group is back, no \"New record\"";
        f.p->Changed = false;
    }
}
