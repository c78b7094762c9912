#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "workspace/clipboardwindow.h"

#include <QAction>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

TEST(ClipboardWindow, ShowsTheCopiesUntilTheyArePasted)
{
    Globals().reset();
    TProject source;
    auto r = std::make_unique<TRecord>();
    r->Keycode = QStringLiteral("OAK7");
    TTreeNode *n = source.Tree().AddItem(nullptr, std::move(r));
    TF_Clipboard clip;
    EXPECT_EQ(clip.windowTitle(), QStringLiteral("Clipboard"));
    clip.Copy(&source, {n});
    EXPECT_TRUE(clip.ClipboardHasData());
    auto *model = qobject_cast<QStandardItemModel *>(clip.VST_Clipboard->model());
    ASSERT_EQ(model->rowCount(), 1);
    // The icon column, then "Object" with the record's icon.
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Object"));
    EXPECT_EQ(model->item(0, 1)->text(), QStringLiteral("OAK7"));
    EXPECT_FALSE(model->item(0, 1)->icon().isNull());
    EXPECT_FALSE(model->item(0, 1)->flags().testFlag(Qt::ItemIsUserCheckable));

    TProject target;
    const auto result = clip.Paste(&target, nullptr, true);
    EXPECT_TRUE(result.pasted);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_FALSE(clip.ClipboardHasData());

    clip.Copy(&source, {n});
    clip.PM_Clipboard->actions().first()->trigger(); // "&Clear"
    EXPECT_FALSE(clip.ClipboardHasData());

    TF_Clipboard undo(TRecordClipboard::Mode::Undo);
    EXPECT_EQ(undo.windowTitle(), QStringLiteral("Undo"));
    EXPECT_EQ(undo.PM_Clipboard->actions().size(), 1);
}

// A locked group's mean value shows its lock in the icon column, as in the record tree.
TEST(ClipboardWindow, IconColumnShowsALockedMeanValue)
{
    Globals().reset();
    TProject source;
    auto group = std::make_unique<TGroup>();
    group->Name = QStringLiteral("Oak");
    group->Locked = true;
    TGroup *g = GetNodeObjectAs<TGroup>(source.Tree().AddItem(nullptr, std::move(group)));
    source.Tree().showGroupAs(g, true);
    TF_Clipboard clip;
    clip.Copy(&source, {g->Node});
    auto *model = qobject_cast<QStandardItemModel *>(clip.VST_Clipboard->model());
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_FALSE(model->item(0, 0)->icon().isNull());
    EXPECT_TRUE(model->item(0, 0)->text().isEmpty());
}
