#include "base/progress.h"
#include "base/questions.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "shell/dorvamain.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/missingringswindow.h"
#include "stats/ui/segmentedcorrelationwindow.h"
#include "widgets/sharedwindows.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "stats/meanrefresh.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include "scriptedanswers.h"

namespace {

// The main window with the two shared windows of the assistants.
struct Assistants
{
    testsupport::ScriptedQuestions answers;
    TSharedWindows shared;
    TF_CGMV cgmv;
    TF_MissingRings editor;
    TSilentProgress progress;
    TF_DORVAMain main;

    Assistants()
    {
        Globals().reset();
        main.LoadSettingsOnShow = false;
        shared.all = {&editor, &cgmv};
        SetSharedWindows(&shared);
    }
    ~Assistants()
    {
        for (TF_Project *p : main.projectWindows()) {
            p->Changed = false;
            p->close();
        }
        SetSharedWindows(nullptr);
    }
    QAction *action(const char *name) const
    {
        return main.MI_Assistants->findChild<QAction *>(QLatin1String(name),
                                                        Qt::FindDirectChildrenOnly);
    }
    bool enabled(const char *name)
    {
        main.AM_MainUpdate();
        return action(name)->isEnabled();
    }
};

std::unique_ptr<TRecord> rings(const QString &code, int offset)
{
    auto r = std::make_unique<TRecord>();
    r->Keycode = code;
    for (int i = 0; i < 40; ++i)
        r->AddYear(float(50 + (i * 37) % 41), 1, 0, 0, QString(), true);
    r->DData()->Offset = offset;
    return r;
}

} // namespace

// The three actions follow their rules; each opens its window, or says why not.
TEST(MainWindowAssistants, EnablingRulesAndWindows)
{
    Assistants a;
    for (const char *n : {"A_CGMV", "A_QualAss", "A_EditMissingRings"})
        EXPECT_FALSE(a.enabled(n)) << n;

    TF_Project *p = a.main.NewProjectWindow();
    p->RecMan->setProgress(&a.progress);
    EXPECT_TRUE(a.enabled("A_CGMV"));
    EXPECT_FALSE(a.enabled("A_EditMissingRings")); // nothing selected
    EXPECT_FALSE(a.enabled("A_QualAss"));

    TRecordTree &tree = p->Project()->Tree();
    auto g = std::make_unique<TGroup>();
    TGroup *group = g.get();
    TTreeNode *groupNode = p->AddItem(tree.root(), std::move(g));
    for (int k = 0; k < 3; ++k) {
        TTreeNode *n = p->AddItem(groupNode, rings(QStringLiteral("R%1").arg(k), 1900 + 3 * k));
        n->hasCheckBox = true;
        n->checked = true;
    }
    group->HasMeanValue = true;
    RefreshMeanvalue(p->Project()->Tree(), group);
    p->RecMan->refreshTree();
    tree.showGroupAs(group, true);
    p->RecMan->refreshTree();
    p->RecMan->selectNodes({groupNode}, false);
    EXPECT_TRUE(a.enabled("A_QualAss"));
    EXPECT_TRUE(a.enabled("A_EditMissingRings"));

    // The group-mean check toggles, bound to the project's current group.
    p->CurrentGroup = group;
    a.action("A_CGMV")->trigger();
    EXPECT_TRUE(a.cgmv.isVisible());
    EXPECT_EQ(a.cgmv.GetGroup(), group);
    a.cgmv.waitForRating();
    a.action("A_CGMV")->trigger();
    EXPECT_FALSE(a.cgmv.isVisible());

    a.action("A_QualAss")->trigger();
    ASSERT_FALSE(p->SegCor.isNull());
    p->SegCor->setProgress(&a.progress);
    p->SegCor->waitForRun();
    p->RecMan->AM_RecManUpdate();
    EXPECT_FALSE(p->RecMan->action(QStringLiteral("A_QualAss"))->isEnabled()); // one at a time
    EXPECT_FALSE(a.enabled("A_QualAss"));
    p->SegCor->close();

    // The missing-ring editor opens once, and not beside MultiSync.
    a.action("A_EditMissingRings")->trigger();
    EXPECT_TRUE(a.editor.isVisible());
    a.action("A_EditMissingRings")->trigger();
    EXPECT_EQ(a.answers.questions.asked.last(),
              QStringLiteral("The Edit missing rings assistant can only be opened once!"));
    a.editor.CloseEditor();
    p->openMultiSync(1);
    EXPECT_FALSE(a.enabled("A_EditMissingRings"));
    a.action("A_EditMissingRings")->trigger();
    EXPECT_FALSE(a.editor.isVisible());
    a.main.A_EditMissingRingsExecute();
    EXPECT_EQ(a.answers.questions.asked.last(),
              QStringLiteral("Please close the MultiSync assistant before editing missing rings!"));
}
