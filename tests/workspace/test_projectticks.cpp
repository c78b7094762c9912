// The ticks of the record tree are saved with the project, so they are the user's work:
// every way of ticking or unticking marks the project changed, and closing it asks to save.
#include "test_recordmanager_window_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace recwin;

TEST(ProjectTicks, TickingOrUntickingMarksTheProjectChangedAndClosingAsks)
{
    Environment env;
    Window win;
    TRecordTreeModel *model = win.rm->model();
    const auto click = [&](TRecord *r, Qt::CheckState state) {
        ASSERT_TRUE(model->setData(model->indexOf(win.node(r), 1), state, Qt::CheckStateRole));
    };
    const struct
    {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"ticked by a click", [&] { click(win.o1, Qt::Checked); }},
        {"unticked by a click", [&] { click(win.o1, Qt::Unchecked); }},
        {"selected records ticked",
         [&] {
             win.select({win.node(win.o2), win.node(win.o3)});
             ASSERT_TRUE(win.run("A_CheckSelectedRecords"));
         }},
        {"selected records unticked",
         [&] {
             win.select({win.node(win.o2), win.node(win.o3)});
             ASSERT_TRUE(win.run("A_UncheckSelectedRecords"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        win.w.Changed = false;
        c.change();
        EXPECT_TRUE(win.w.Changed);
    }

    win.w.Changed = false;
    click(win.p1, Qt::Checked);
    env.questions.push(TModalResult::Cancel);
    EXPECT_FALSE(win.w.close());
    EXPECT_EQ(env.questions.asked,
              QStringList{QStringLiteral("Save project %1?").arg(win.w.Project()->Name)});
    win.w.Changed = false;
}
