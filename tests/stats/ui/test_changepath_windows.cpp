// The statistics windows that change a project's data take its change path too: the project
// is marked changed and the mean values follow, as after a command of the record tree.
#include "groupwindows_fixture.h"

#include "stats/meanvalue.h"
#include "storage/recordcolumns.h"

#include <QItemSelectionModel>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Builds a new mean from the group's currently ticked members, with the same chronology flag, and
// compares it with the mean the group holds; they match only if the window's change rebuilt the
// stored mean.
void expectMeanFollows(groupwin::Fixture &f)
{
    TRecord fresh;
    fresh.Group = f.group;
    ASSERT_GT(BuildMeanValue(f.tree().CheckedMembers(f.group), &fresh, f.group->IsChrono, nullptr,
                             false),
              0);
    EXPECT_EQ(f.group->MeanValue->DData()->Offset, fresh.DData()->Offset);
    EXPECT_EQ(f.group->MeanValue->DData()->Data.values(), fresh.DData()->Data.values());
}

} // namespace

TEST(ChangePathWindows, TheGroupCheckWindowsColoursAndTicksAreSaved)
{
    groupwin::Fixture f(3, 40);
    f.cgmv.show();
    f.cgmv.SetGroup(f.w.get(), f.group);
    f.cgmv.waitForRating();
    // Cleared here so that only the colour change below can set it again.
    f.w->Changed = false;
    // Selects the whole of row 1, so SetColors colours that member.
    f.cgmv.VST_CGMV->selectionModel()->select(f.cgmv.VST_CGMV->model()->index(1, 1),
                                              QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    f.cgmv.SetColors(0x00FF00);
    EXPECT_TRUE(f.w->Changed) << "colours are saved with the project";

    f.w->Changed = false;
    QAbstractItemModel *list = f.cgmv.VST_CGMV->model();
    // Unticks row 0 through the list's check-state role, which acts on the record tree node.
    ASSERT_TRUE(
        list->setData(list->index(0, RecordColumn::Object), Qt::Unchecked, Qt::CheckStateRole));
    // The tick change starts a new rating, so the tree and the mean are checked only after it
    // ends.
    f.cgmv.waitForRating();
    EXPECT_TRUE(f.w->Changed);
    int unticked = 0;
    for (const TRecord *m : std::as_const(f.members)) {
        EXPECT_EQ(m->Checked, f.node(m)->checked) << "the record's field follows its tick";
        unticked += f.node(m)->checked ? 0 : 1;
    }
    // With 3 members and only row 0 unticked, exactly one node is left unchecked.
    EXPECT_EQ(unticked, 1);
    expectMeanFollows(f);
    f.cgmv.close();
}
