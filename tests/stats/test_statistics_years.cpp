#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/treenode.h"
#include "stats/yearstatistics.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A project tree: two groups and a loose record, each record a short series.
class YearShares : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project.Node = &root;
        SetNodeObject(&root, &project);
        for (TGroup *g : {&groupA, &groupB}) {
            TTreeNode *n = root.addChild();
            SetNodeObject(n, g);
            groupNodes.push_back(n);
        }
        // Years 100..103 (internal).
        add(groupNodes[0], &groupA, {10, 20, 30, 40}, 100, true);  // rises every year
        add(groupNodes[0], &groupA, {40, 30, 30, 50}, 100, false); // falls, level, rises
        add(groupNodes[0], &groupA, {5, 6}, 102, true);            // starts in 102
        add(groupNodes[1], &groupB, {9, 8, 7, 6}, 100, true);      // falls every year
        add(&root, nullptr, {1, 2, 3, 4}, 100, false);             // outside every group
    }

    void add(TTreeNode *parent, TGroup *group, std::vector<double> values, int offset, bool checked)
    {
        auto r = std::make_unique<TRecord>();
        for (double v : values)
            r->DData()->appendRing(v);
        r->DData()->Offset = offset;
        r->Group = group;
        r->Checked = checked;
        SetNodeObject(parent->addChild(), r.get());
        records.push_back(std::move(r));
    }

    TTreeNode root;
    TProject project;
    TGroup groupA, groupB;
    std::vector<TTreeNode *> groupNodes;
    std::vector<std::unique_ptr<TRecord>> records;
};

TEST_F(YearShares, CountsByGroupAndCheckState)
{
    struct Row
    {
        int year;
        int all, group, checked;
        float incAll, incGroup, incChecked;
    };
    const Row table[] = {
        // 101: A1 rise, A2 fall, B fall, loose rise; A3 has no year 100.
        {101, 4, 2, 1, 50, 50, 100},
        // 102: A1 rise, A2 level (a decrease), B fall, loose rise; A3 starts here: skipped.
        {102, 4, 2, 1, 50, 50, 100},
        // 103: A1 rise, A2 rise, A3 rise, B fall, loose rise.
        {103, 5, 3, 2, 80, 100, 100},
        // 100: first year of most series, and 99 is outside all of them.
        {100, 0, 0, 0, 0, 0, 0},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.year);
        TYearStatResult r;
        CalcYearStatistics(&project, &groupA, row.year, r);
        EXPECT_TRUE(r.Valid);
        EXPECT_EQ(r.Year, row.year);
        EXPECT_EQ(r.DS_AllRecords, row.all);
        EXPECT_EQ(r.DS_CurrentGroup, row.group);
        EXPECT_EQ(r.DS_CurrentGroupChecked, row.checked);
        EXPECT_FLOAT_EQ(r.INC_AllRecords, row.incAll);
        EXPECT_FLOAT_EQ(r.INC_CurrentGroup, row.incGroup);
        EXPECT_FLOAT_EQ(r.INC_CurrentGroupChecked, row.incChecked);
        EXPECT_FLOAT_EQ(r.DEC_AllRecords, row.all ? 100 - row.incAll : 0);
        EXPECT_FLOAT_EQ(r.DEC_CurrentGroup, row.group ? 100 - row.incGroup : 0);
    }
}

TEST_F(YearShares, ListOfRecordsAndNoCurrentGroup)
{
    QList<TRecord *> list;
    for (auto &r : records)
        list << r.get();
    list << nullptr;
    TYearStatResult fromList;
    CalcYearStatistics(list, &groupB, 101, fromList);
    EXPECT_EQ(fromList.DS_AllRecords, 4);
    EXPECT_EQ(fromList.DS_CurrentGroup, 1);
    EXPECT_FLOAT_EQ(fromList.DEC_CurrentGroup, 100);

    TYearStatResult none;
    CalcYearStatistics(&project, nullptr, 101, none);
    EXPECT_EQ(none.DS_AllRecords, 4);
    EXPECT_EQ(none.DS_CurrentGroup, 0);
    EXPECT_EQ(none.INC_CurrentGroup, 0);
    EXPECT_EQ(none.DEC_CurrentGroup, 0);
}

} // namespace
