// "Undo" (Ctrl+Z) gives back the project's tree as it was before the last change that can be
// taken back, with its mean values, and leaves the typing of a text field to the field.
#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/treeoperations.h"
#include "shell/dorvamain.h"
#include "widgets/recordtreemodel.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "stats/meanrefresh.h"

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

// The tree as text: each node's name, GUID and tick, its group's mean values, whether its
// node shows the mean value, has a tick box, a tick and is expanded, nested.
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
            out += !child->hasCheckBox ? QStringLiteral(" no box")
                   : child->checked    ? QStringLiteral(" ticked")
                                       : QStringLiteral(" box");
            out += child->expanded ? QStringLiteral(" open") : QStringLiteral(" closed");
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
        RefreshMeanvalue(p->Project()->Tree(), oak);
        p->RecMan->refreshTree();
        p->RecMan->refreshTree();
    }
    TGroup *addGroup(const QString &name)
    {
        auto g = std::make_unique<TGroup>();
        g->Name = name;
        return GroupOfNode(p->Project()->Tree().AddItem(nullptr, std::move(g)));
    }
    QAction *undo() const { return window.findChild<QAction *>(QStringLiteral("A_Undo")); }
    // As text that a failed comparison shows.
    std::string now() const { return shape(p->Project()->Tree().root()).toStdString(); }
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
        const std::string before = f.now();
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

// A sub-group shown through its ticked mean value (a member of its parent's mean), a group
// with the tick box it was added with (as a folder import adds them) and a collapsed group
// come back as they were, and the records of a coloured group are drawn in its colour.
TEST(MainWindowUndo, GivesBackTicksTickBoxesExpansionAndGroupColours)
{
    UndoFixture f;
    TRecordTree &tree = f.p->Project()->Tree();
    TGroup *site = f.addGroup(QStringLiteral("Site"));
    ASSERT_TRUE(MoveNodeInto(tree, f.oak->Node, site->Node));
    f.oak->Node->checked = true; // Oak's mean counts in Site's
    f.oak->Color = 0x0000FF;
    site->HasMeanValue = true;
    RefreshMeanvalue(f.p->Project()->Tree(), f.oak);
    f.p->RecMan->refreshTree();
    site->Node->expanded = false;
    f.p->RecMan->refreshTree();
    ASSERT_EQ(GetNodeObject(site->Node), site->MeanValue.get());
    ASSERT_EQ(site->MeanValue->MemberList, QList<TRecord *>{f.oak->MeanValue.get()});
    ASSERT_TRUE(f.pine->Node->hasCheckBox);
    const std::string before = f.now();

    TTreeNode *loose = tree.root()->child(1);
    ASSERT_EQ(GetNodeObjectAs<TRecord>(loose)->Keycode, QStringLiteral("loose"));
    f.p->RecMan->selectNodes({loose}, false);
    f.answers.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.p->RecMan->trigger(QStringLiteral("A_Delete")));
    ASSERT_NE(f.now(), before);
    f.window.AM_MainUpdate();
    f.undo()->trigger();

    EXPECT_EQ(f.now(), before);
    TGroup *oak = tree.GroupExists(QStringLiteral("Oak"));
    ASSERT_TRUE(oak && oak->Node);
    const QModelIndex siteRow = f.p->RecMan->model()->indexOf(oak->Node->parent(), 0);
    EXPECT_FALSE(f.p->RecMan->VST_Records->isExpanded(siteRow)) << "the view as the tree";
    for (const auto &child : oak->Node->children()) {
        const TRecord *r = GetNodeObjectAs<TRecord>(child.get());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Group, oak);
        EXPECT_EQ(GetRecordColor(f.p->Project(), r), 0x0000FF) << r->Keycode.toStdString();
    }
    f.p->Changed = false;
}

// Ctrl+Z in a text field undoes the typing; elsewhere it undoes the change of the tree.
TEST(MainWindowUndo, CtrlZInATextFieldStaysWithTheField)
{
    UndoFixture f;
    const std::string before = f.now();
    f.window.show();
    QApplication::setActiveWindow(&f.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    f.p->RecMan->selectNodes({f.pine->Node}, false);
    f.answers.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.p->RecMan->trigger(QStringLiteral("A_Delete")));
    f.window.AM_MainUpdate();
    const std::string deleted = f.now();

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
        const std::string before = f.now();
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
        const std::string deleted = f.now();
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
