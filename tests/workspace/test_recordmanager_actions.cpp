#include "test_recordmanager_window_fixture.h"

#include <QLabel>
#include <QMenu>
#include <QSet>

#include <gtest/gtest.h>

using namespace recwin;

namespace {

enum class Sel { Record, MeanValue, Group, Project, Nothing };

struct EnablingCase
{
    Sel selection;
    const char *action;
    bool visible;
    bool enabled;
};

} // namespace

TEST(RecordManagerActions, EnablingFollowsTheFirstSelectedNode)
{
    Environment env;
    Window f;
    f.buildMean(f.oak, {f.o1, f.o2});
    TTreeNode *meanNode = f.oak->Node;
    const EnablingCase cases[] = {
        {Sel::Record, "A_Sample", true, true},
        {Sel::Record, "A_Date", true, true},
        {Sel::Record, "A_Delete", true, true},
        {Sel::Record, "A_DisplayRecord", true, true},
        {Sel::Record, "A_Lock", false, false},
        {Sel::Record, "A_PackAndGo", false, false},
        {Sel::Record, "A_Meanvalue", true, false},
        {Sel::Record, "A_Collapse", false, true},
        {Sel::MeanValue, "A_Lock", true, true},
        {Sel::MeanValue, "A_ConvertMV", true, true},
        {Sel::MeanValue, "A_Meanvalue", true, true},
        {Sel::MeanValue, "A_RefreshMeanvalue", true, true},
        // A group without a mean value has none to refresh.
        {Sel::Group, "A_RefreshMeanvalue", false, false},
        {Sel::Record, "A_RefreshMeanvalue", false, false},
        {Sel::MeanValue, "A_Reference", true, true},
        {Sel::MeanValue, "A_Collapse", true, true},
        {Sel::MeanValue, "A_QualAss", true, true},
        {Sel::Record, "A_QualAss", false, false},
        {Sel::Group, "A_PackAndGo", true, true},
        {Sel::Group, "A_Meanvalue", true, true},
        {Sel::Group, "A_Sample", true, false},
        {Sel::Group, "A_Date", false, false},
        {Sel::Group, "A_Delete", true, true},
        {Sel::Group, "A_DisplayRecord", false, false},
        {Sel::Project, "A_Delete", false, false},
        {Sel::Project, "A_Copy", true, false},
        {Sel::Project, "A_CreateGroup", true, true},
        {Sel::Project, "A_Visible", false, true},
        {Sel::Nothing, "A_CreateGroup", true, true},
        {Sel::Nothing, "A_Delete", false, false},
        {Sel::Nothing, "A_Copy", true, false},
        {Sel::Nothing, "A_Properties", false, false},
        {Sel::Record, "A_Properties", true, true},
        {Sel::MeanValue, "A_Properties", true, true},
        {Sel::Record, "A_Colors", true, true},
        {Sel::Group, "A_Colors", true, true},
        {Sel::Project, "A_Colors", true, false},
        {Sel::Record, "A_Index", true, true},
        {Sel::MeanValue, "A_Index", true, true},
        {Sel::Nothing, "A_Index", true, false},
        // The group and project editors.
        {Sel::Group, "A_Properties", true, true},
        {Sel::Project, "A_Properties", true, true},
        {Sel::MeanValue, "A_GroupProperties", true, true},
        {Sel::Group, "A_GroupProperties", false, false},
        // The small dialogs.
        {Sel::Record, "A_MoveRecords", true, true},
        {Sel::Group, "A_MoveRecords", false, false},
        {Sel::Group, "A_MoveToGroup", true, true},
        {Sel::Project, "A_MoveToGroup", false, false},
        {Sel::MeanValue, "A_VersionControl", true, true},
        {Sel::Group, "PM_SetQualityFlag", true, true},
        {Sel::Project, "PM_SetQualityFlag", true, false}, // its menu "Options" is hidden
        {Sel::Nothing, "A_Sort", true, true},
    };
    for (const EnablingCase &c : cases) {
        switch (c.selection) {
        case Sel::Record:
            f.select({f.node(f.o3)});
            break;
        case Sel::MeanValue:
            f.select({meanNode});
            break;
        case Sel::Group:
            f.select({f.pine->Node});
            break;
        case Sel::Project:
            f.select({f.tree.root()});
            break;
        case Sel::Nothing:
            f.select({});
            break;
        }
        f.rm->AM_RecManUpdate();
        SCOPED_TRACE(QStringLiteral("%1 on %2")
                         .arg(QLatin1String(c.action))
                         .arg(int(c.selection))
                         .toStdString());
        EXPECT_EQ(f.action(c.action)->isVisible(), c.visible);
        if (c.visible) {
            EXPECT_EQ(f.action(c.action)->isEnabled(), c.enabled);
        }
    }
    f.select({meanNode});
    f.rm->AM_RecManUpdate();
    EXPECT_EQ(f.action("A_Properties")->text(), QStringLiteral("Edit mean value"));
    EXPECT_TRUE(f.action("A_Meanvalue")->isChecked());
    f.select({f.node(f.o1), f.node(f.o2)});
    f.rm->AM_RecManUpdate();
    EXPECT_EQ(f.action("A_Properties")->text(), QStringLiteral("Edit record"));

    // Clipboard content enables pasting; the last index function shows its name.
    EXPECT_FALSE(f.action("A_Paste")->isEnabled());
    ASSERT_TRUE(f.run("A_Copy"));
    f.rm->AM_RecManUpdate();
    EXPECT_TRUE(f.action("A_Paste")->isEnabled());
    EXPECT_FALSE(f.action("A_ApplyLastFilter")->isVisible());
    Globals().LastFilterSetting.FilterIndex = 2;
    f.rm->AM_RecManUpdate();
    EXPECT_TRUE(f.action("A_ApplyLastFilter")->isVisible());
    EXPECT_TRUE(f.action("A_ApplyLastFilter")
                    ->text()
                    .startsWith(QStringLiteral("Apply last index function [")));
}

TEST(RecordManagerActions, SampleAndReferenceAreSetAndClearedThroughTheActions)
{
    Environment env;
    Window f;
    TProject *p = f.w.Project();
    f.select({f.node(f.o1)});
    ASSERT_TRUE(f.run("A_Sample"));
    EXPECT_EQ(p->Sample, f.o1);
    f.select({f.node(f.loose)});
    ASSERT_TRUE(f.run("A_Reference"));
    EXPECT_EQ(p->Reference, f.loose);
    f.rm->AM_RecManUpdate();
    EXPECT_TRUE(f.action("A_Sync")->isEnabled());
    EXPECT_TRUE(f.action("A_ExchangeRefSam")->isEnabled());

    ASSERT_TRUE(f.run("A_ExchangeRefSam"));
    EXPECT_EQ(p->Sample, f.loose);
    EXPECT_EQ(p->Reference, f.o1);

    // The same record again stops being the reference.
    f.select({f.node(f.o1)});
    ASSERT_TRUE(f.run("A_Reference"));
    EXPECT_EQ(p->Reference, nullptr);
    f.select({f.node(f.loose)});
    ASSERT_TRUE(f.run("A_Sample"));
    EXPECT_EQ(p->Sample, nullptr);
    f.rm->AM_RecManUpdate();
    EXPECT_FALSE(f.action("A_Sync")->isEnabled());
    EXPECT_FALSE(f.action("A_ExchangeRefSam")->isEnabled());
}

TEST(RecordManagerActions, DatingAndResettingTheSampleAsk)
{
    Environment env;
    Window f;
    TProject *p = f.w.Project();
    f.select({f.node(f.loose)});
    ASSERT_TRUE(f.run("A_Sample"));
    const int start = f.loose->DData()->Date();
    f.rm->MoveRecord(f.loose, 5, 0);
    f.rm->AM_RecManUpdate();
    EXPECT_TRUE(f.action("A_ResetSamplePos")->isVisible());

    env.questions.push(TModalResult::No);
    f.run("A_ResetSamplePos");
    EXPECT_EQ(f.loose->DData()->Date(), start + 5);
    env.questions.push(TModalResult::Yes);
    f.run("A_ResetSamplePos");
    EXPECT_EQ(env.questions.asked.last(),
              QStringLiteral("Reset Sample position to %1?").arg(start));
    EXPECT_EQ(f.loose->DData()->Date(), start);

    env.questions.push(TModalResult::Yes);
    f.run("A_AcceptSamplePos");
    EXPECT_EQ(env.questions.asked.last(), QStringLiteral("Date Sample at position %1?").arg(start));
    EXPECT_TRUE(p->Sample->DData()->Dated);
    EXPECT_TRUE(f.action("A_AcceptSamplePos")->isChecked());
    env.questions.push(TModalResult::Yes);
    f.run("A_AcceptSamplePos");
    EXPECT_EQ(env.questions.asked.last(), QStringLiteral("Clear Sample date?"));
    EXPECT_FALSE(p->Sample->DData()->Dated);
}

TEST(RecordManagerActions, CheckingSelectedRecordsBuildsTheMeanAndClearsTheSample)
{
    Environment env;
    Window f;
    f.oak->HasMeanValue = true; // switched on, no members yet
    TProject *p = f.w.Project();
    f.select({f.node(f.o1)});
    ASSERT_TRUE(f.run("A_Sample"));
    // Two records and then a group: the walk stops at the group.
    f.select({f.node(f.o1), f.node(f.o2), f.pine->Node});
    f.rm->A_CheckSelectedRecordsExecute(true);
    EXPECT_TRUE(f.node(f.o1)->checked);
    EXPECT_TRUE(f.node(f.o2)->checked);
    EXPECT_FALSE(f.node(f.o3)->checked);
    EXPECT_EQ(p->Sample, nullptr) << "a member is no sample";
    EXPECT_TRUE(f.oak->HasMeanValue);
    EXPECT_EQ(f.oak->MeanValue->DData()->length(), 40);
    EXPECT_FALSE(f.pine->HasMeanValue);

    f.select({f.node(f.o1), f.node(f.o2)});
    ASSERT_TRUE(f.run("A_UncheckSelectedRecords"));
    EXPECT_FALSE(f.node(f.o1)->checked);
    EXPECT_FALSE(f.oak->HasMeanValue);
    EXPECT_EQ(GetNodeObject(f.oak->Node), f.oak) << "the node shows the group again";
}

TEST(RecordManagerActions, ToggleMeanValueAndPackAndGo)
{
    Environment env;
    Window f;
    // Nothing ticked: the error of the toggle, then the message of Pack && Go.
    f.select({f.oak->Node});
    ASSERT_TRUE(f.run("A_PackAndGo"));
    ASSERT_EQ(env.questions.asked.size(), 2);
    EXPECT_TRUE(env.questions.asked[0].startsWith(
        QStringLiteral("Error creating mean value for group Oak!")));
    EXPECT_EQ(env.questions.asked[1],
              QStringLiteral("Group does not contain any records ticked as mean value members!"));
    EXPECT_FALSE(f.oak->Locked);

    for (TRecord *r : {f.o1, f.o2}) {
        f.node(r)->hasCheckBox = true;
        f.node(r)->checked = true;
    }
    f.select({f.oak->Node});
    ASSERT_TRUE(f.run("A_PackAndGo"));
    EXPECT_TRUE(f.oak->HasMeanValue);
    EXPECT_TRUE(f.oak->Locked);
    EXPECT_EQ(GetNodeObject(f.oak->Node), f.oak->MeanValue.get());
    EXPECT_FALSE(f.oak->Node->expanded);

    // A locked group's mean stays; unlocked it can be switched off.
    f.select({f.oak->Node});
    ASSERT_TRUE(f.run("A_Meanvalue"));
    EXPECT_TRUE(f.oak->HasMeanValue);
    ASSERT_TRUE(f.run("A_Lock"));
    EXPECT_FALSE(f.oak->Locked);
    f.w.Project()->Reference = f.oak->MeanValue.get();
    f.w.Project()->Sample = f.o3;
    ASSERT_TRUE(f.run("A_Meanvalue"));
    EXPECT_FALSE(f.oak->HasMeanValue);
    EXPECT_EQ(f.w.Project()->Reference, nullptr);
    EXPECT_EQ(f.w.Project()->Sample, f.o3) << "the group's records keep their roles";
    EXPECT_EQ(GetNodeObject(f.oak->Node), f.oak);
    EXPECT_FALSE(f.oak->Node->hasCheckBox);
}

TEST(RecordManagerActions, ConvertedMeanValueIsANewRecordBesideIt)
{
    Environment env;
    Window f;
    f.buildMean(f.oak, {f.o1, f.o3});
    const int row = f.oak->Node->row();
    f.select({f.oak->Node});
    ASSERT_TRUE(f.run("A_ConvertMV"));
    TTreeNode *copyNode = f.tree.root()->child(row + 1);
    auto *copy = GetNodeObjectAs<TRecord>(copyNode);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsMeanValue);
    EXPECT_EQ(copy->DData()->length(), f.oak->MeanValue->DData()->length());
    EXPECT_NE(copy->GUID, f.oak->MeanValue->GUID);
    EXPECT_TRUE(copyNode->hasCheckBox);
    EXPECT_EQ(f.rm->selectedNodes(), QList<TTreeNode *>{copyNode});
}

TEST(RecordManagerActions, CreateGroupGoesFirstAndStartsEditingItsName)
{
    Environment env;
    Window f;
    f.select({f.node(f.o2)});
    ASSERT_TRUE(f.run("A_CreateGroup"));
    TTreeNode *first = f.oak->Node->child(0);
    auto *group = GetNodeObjectAs<TGroup>(first);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Name, QStringLiteral("New group"));
    EXPECT_FALSE(first->hasCheckBox);
    EXPECT_EQ(f.rm->selectedNodes(), QList<TTreeNode *>{first});
    EXPECT_NE(f.rm->editLink(), nullptr);
    EXPECT_TRUE(f.w.Changed);
    f.rm->endEdit(false);

    f.select({});
    ASSERT_TRUE(f.run("A_CreateGroup"));
    EXPECT_EQ(f.childCodes(f.tree.root()).first(), QStringLiteral("New group"));
}

TEST(RecordManagerActions, MoveToGroupKeepsGroupsOutOfTheirOwnSubtree)
{
    Environment env;
    Window f;
    f.select({f.node(f.o1), f.node(f.o2), f.node(f.o3)});
    f.rm->MoveToGroup(f.pine);
    // They come first in the group, in the order they had.
    EXPECT_EQ(f.childCodes(f.pine->Node),
              (QStringList{QStringLiteral("o1"), QStringLiteral("o2"), QStringLiteral("o3"),
                           QStringLiteral("p1")}));
    EXPECT_TRUE(f.childCodes(f.oak->Node).isEmpty());

    // Oak into Pine, then Pine into Oak (its own child) is refused.
    f.select({f.oak->Node});
    f.rm->MoveToGroup(f.pine);
    EXPECT_EQ(f.oak->Node->parent(), f.pine->Node);
    f.select({f.pine->Node});
    f.rm->MoveToGroup(f.oak);
    EXPECT_EQ(f.pine->Node->parent(), f.tree.root());
    EXPECT_EQ(f.oak->Node->parent(), f.pine->Node);
}

TEST(RecordManagerActions, DeleteAsksOnceAndClearsTheSampleFirst)
{
    Environment env;
    Window f;
    TProject *p = f.w.Project();
    f.select({f.node(f.o2)});
    ASSERT_TRUE(f.run("A_Sample"));
    f.select({f.node(f.p1)});
    ASSERT_TRUE(f.run("A_Reference"));
    f.w.CurrentGroup = f.oak;

    f.select({f.oak->Node});
    env.questions.asked.clear();
    env.questions.push(TModalResult::No);
    ASSERT_TRUE(f.run("A_Delete"));
    EXPECT_EQ(env.questions.asked, QStringList{QStringLiteral("Delete selected records/groups?")});
    EXPECT_EQ(f.tree.root()->childCount(), 3);

    // An open editor on a record inside stops it.
    QObject editor;
    f.o3->Editor = &editor;
    f.select({f.oak->Node});
    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.run("A_Delete"));
    EXPECT_TRUE(
        env.questions.asked.last().startsWith(QStringLiteral("One or more of the selected")));
    EXPECT_EQ(f.tree.root()->childCount(), 3);
    f.o3->Editor = nullptr;

    f.select({f.oak->Node});
    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.run("A_Delete"));
    EXPECT_EQ(p->Sample, nullptr);
    EXPECT_EQ(p->Reference, f.p1);
    EXPECT_EQ(f.w.CurrentGroup, nullptr);
    EXPECT_EQ(f.childCodes(f.tree.root()),
              (QStringList{QStringLiteral("Pine"), QStringLiteral("loose")}));
    EXPECT_EQ(f.progress.action(), QStringLiteral("Deleting objects..."));
    EXPECT_EQ(f.progress.position(), 1 + 1 + 3);

    // A member deleted from a group with a mean value rebuilds it.
    f.buildMean(f.pine, {f.p1});
    f.select({f.node(f.p1)});
    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.run("A_Delete"));
    EXPECT_EQ(p->Reference, nullptr);
    EXPECT_FALSE(f.pine->HasMeanValue);
}

TEST(RecordManagerActions, VersionsAreDeletedAndReset)
{
    Environment env;
    Window f;
    for (TRecord *r : {f.o1, f.o2}) {
        r->CreateVersionCopy();
        r->CreateVersionCopy();
        r->CreateVersionCopy();
        r->ActiveData = 2;
    }
    f.select({f.node(f.o1), f.node(f.o2)});
    env.questions.push(TModalResult::No);
    ASSERT_TRUE(f.run("A_DeleteAllButActive"));
    EXPECT_EQ(f.o1->versionCount(), 4);

    TDendroData *active = f.o1->version(2);
    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.run("A_DeleteAllButActive"));
    EXPECT_EQ(env.questions.asked.last(),
              QStringLiteral("Delete inactive versions of selected records?"));
    EXPECT_EQ(f.o1->versionCount(), 2);
    EXPECT_EQ(f.o1->DData(), active) << "the version shown stays shown";

    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.run("A_ResetToOriginalVersion"));
    EXPECT_EQ(f.o2->ActiveData, 0);
    EXPECT_EQ(f.o2->versionCount(), 2);

    f.o2->ActiveData = 1;
    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.run("A_DeleteAllButOriginal"));
    EXPECT_EQ(f.o1->versionCount(), 1);
    EXPECT_EQ(f.o2->versionCount(), 1);
    EXPECT_EQ(f.o2->ActiveData, 0);
}

TEST(RecordManagerActions, CopyAndPasteWithinAndBetweenProjects)
{
    Environment env;
    Window f;
    Window other;
    f.select({f.node(f.o1), f.node(f.loose)});
    ASSERT_TRUE(f.run("A_Copy"));

    f.select({f.node(f.p1)});
    ASSERT_TRUE(f.run("A_Paste"));
    const QStringList guids = [&] {
        QStringList list;
        for (const TRecord *r : f.tree.allRecords())
            list << r->GUID;
        return list;
    }();
    EXPECT_EQ(f.tree.allRecords().size(), 7);
    EXPECT_EQ(QSet<QString>(guids.begin(), guids.end()).size(), guids.size())
        << "copies in the same project get new GUIDs";
    EXPECT_EQ(f.pine->Node->childCount(), 3);

    f.select({f.node(f.o1)});
    ASSERT_TRUE(f.run("A_Copy"));
    other.select({other.tree.root()});
    ASSERT_TRUE(other.run("A_Paste"));
    EXPECT_EQ(other.tree.allRecords().size(), 6);
    EXPECT_TRUE(other.w.Changed);
}

TEST(RecordManagerActions, SmallerCommands)
{
    Environment env;
    Window f;
    // Vertical shift: the answer negated, anything but a number is 0.
    f.select({f.node(f.o1), f.node(f.o2)});
    QString answer = QStringLiteral("7");
    f.rm->InputQuery = [&answer](const QString &, const QString &, bool *ok) {
        *ok = true;
        return answer;
    };
    ASSERT_TRUE(f.run("A_SetVerticalShift"));
    EXPECT_EQ(f.o1->DData()->VerticalShift, -7);
    EXPECT_EQ(f.o2->DData()->VerticalShift, -7);
    answer = QStringLiteral("abc");
    ASSERT_TRUE(f.run("A_SetVerticalShift"));
    EXPECT_EQ(f.o1->DData()->VerticalShift, 0);

    // Visibility, dating and the current group.
    ASSERT_TRUE(f.run("A_Visible"));
    EXPECT_FALSE(f.o1->Visible);
    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.run("A_Date"));
    EXPECT_TRUE(f.o1->DData()->Dated);
    EXPECT_EQ(f.o1->DData()->OriginalDate, f.o1->DData()->Date());
    ASSERT_TRUE(f.run("A_SetCurrentGroup"));
    EXPECT_EQ(f.w.CurrentGroup, f.oak);

    f.select({f.node(f.o3)});
    ASSERT_TRUE(f.run("A_GotoParent"));
    EXPECT_EQ(f.rm->selectedNodes(), QList<TTreeNode *>{f.oak->Node});

    f.w.Project()->Sample = f.o3;
    f.w.Project()->Reference = f.loose;
    f.rm->L_Slot->setText(QStringLiteral("slot"));
    ASSERT_TRUE(f.run("A_CopyStatResults"));
    const QString expectedStart =
        QStringLiteral("Sample: o3\tStart: %1\tEnd:%2\tReference: loose\tStart: %3\tEnd:%4\t")
            .arg(f.o3->StartYear())
            .arg(f.o3->EndYear())
            .arg(f.loose->StartYear())
            .arg(f.loose->EndYear());
    EXPECT_TRUE(f.rm->LastClipboardText.startsWith(expectedStart))
        << f.rm->LastClipboardText.toStdString();
    EXPECT_TRUE(f.rm->LastClipboardText.endsWith(QStringLiteral("\tslot")));
    EXPECT_EQ(f.rm->LastClipboardText.count(QLatin1Char('\t')), 6 + 6);

    f.select({f.node(f.o3), f.node(f.loose)});
    ASSERT_TRUE(f.run("A_CopyToClipboard"));
    const QStringList rows = f.rm->LastClipboardText.split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("o3\t")));
}

TEST(RecordManagerActions, PopupMenuHoldsTheActions)
{
    Environment env;
    Window f;
    QStringList captions;
    for (QAction *a : f.rm->BAB_VST->actions())
        captions << a->text();
    EXPECT_EQ(captions.first(), QStringLiteral("Options"));
    EXPECT_TRUE(captions.contains(QStringLiteral("Pack && Go")));
    EXPECT_EQ(f.rm->BAB_VST->defaultAction(), f.action("A_Properties"));
    EXPECT_EQ(f.action("A_Date")->iconText(), QStringLiteral("Date records"));
    EXPECT_EQ(f.action("A_SetCurrentGroup")->shortcut(), QKeySequence(Qt::Key_F8));
}

TEST(RecordManagerActions, LastIndexFunctionIsAppliedAndReset)
{
    Environment env;
    Window f;
    Globals().LastFilterSetting.FilterIndex = 6; // invert
    f.select({f.node(f.o1), f.node(f.o2)});
    ASSERT_TRUE(f.run("A_ApplyLastFilter"));
    EXPECT_TRUE(f.o1->DData()->HasFilter);
    EXPECT_EQ(f.o2->DData()->Filters.FilterIndex, 6);

    // Different functions: asked first; No leaves them.
    f.select({f.node(f.o1), f.node(f.o3)});
    env.questions.push(TModalResult::No);
    ASSERT_TRUE(f.run("A_ApplyLastFilter"));
    EXPECT_TRUE(env.questions.asked.last().startsWith(
        QStringLiteral("The selected records have different index functions!")));
    EXPECT_FALSE(f.o3->DData()->HasFilter);

    f.select({f.node(f.o1), f.node(f.o2)});
    env.questions.push(TModalResult::Yes);
    ASSERT_TRUE(f.run("A_ResetIndexFunction"));
    EXPECT_EQ(env.questions.asked.last(),
              QStringLiteral("Reset current index function for selected records?"));
    EXPECT_FALSE(f.o1->DData()->HasFilter);
    EXPECT_FALSE(f.o2->DData()->HasFilter);
}
