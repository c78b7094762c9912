/*
 * Tests which records a drop of record-tree nodes hands over. A fixture builds a project with a
 * group named Oak that carries a mean value over o1 and o2, plus a nested group and a loose
 * record. CollectDroppedRecords is checked against each combination of the three drop options, and
 * for plain groups and the project root. The last test runs a real selection through the record
 * manager's model into MIME data. It then checks that the export window's checkbox decides whether
 * the group's members come along with the mean.
 */
#include "exchangeuitestutil.h"
#include "stats/meanrefresh.h"

#include "exchange/ui/exportfhwindow.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/recordtree.h"
#include "widgets/recordlistdrop.h"
#include "widgets/recordlistview.h"
#include "widgets/recordtreemodel.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QCheckBox>
#include <QMimeData>
#include <QTreeView>

#include <gtest/gtest.h>

using exchangeui::series;

namespace {

// Keeps the records' order, so one QStringList comparison checks both membership and sequence.
QStringList codes(const QList<const TRecord *> &records)
{
    QStringList out;
    for (const TRecord *r : records)
        out.append(r->Keycode);
    return out;
}

// project
//  ├ Oak (mean value MEAN over o1, o2)
//  │  ├ o1
//  │  ├ o2
//  │  └ Sub (group without a mean)
//  │     └ s1
//  └ loose
struct MeanFixture
{
    MeanFixture()
    {
        // Clears shared global state so records and settings left by earlier tests cannot leak
        // into this tree.
        Globals().reset();
        auto g = std::make_unique<TGroup>();
        g->Name = QStringLiteral("Oak");
        g->MVKeycode = QStringLiteral("MEAN");
        g->HasMeanValue = true;
        oakNode = w.AddItem(nullptr, std::move(g));
        oak = GetNodeObjectAs<TGroup>(oakNode);
        for (const char *k : {"o1", "o2"}) {
            TTreeNode *n =
                w.AddItem(oakNode, series(QString::fromLatin1(k), 1950, {100, 110, 120}));
            // Only o1 and o2 are checked; s1 and loose stay unchecked, and these two are the
            // members the drawing above puts under the mean.
            n->checked = true;
        }
        auto sub = std::make_unique<TGroup>();
        sub->Name = QStringLiteral("Sub");
        subNode = w.AddItem(oakNode, std::move(sub));
        w.AddItem(subNode, series(QStringLiteral("s1"), 1950, {1, 2}));
        w.AddItem(nullptr, series(QStringLiteral("loose"), 1950, {5, 6}));
        // The tree is refreshed before the mean is computed and again afterwards; after the second
        // refresh the Oak node's object is the mean record, which the first test asserts.
        w.RecMan->refreshTree();
        RefreshMeanvalue(w.Project()->Tree(), oak);
        w.RecMan->refreshTree();
    }
    TF_Project w{1};
    TGroup *oak = nullptr;
    TTreeNode *oakNode = nullptr;
    TTreeNode *subNode = nullptr;
};

} // namespace

TEST(RecordListDrop, MeanValueDropsFollowTheThreeSettings)
{
    MeanFixture f;
    // The cases below need the mean to exist and to be what the Oak node itself stands for.
    ASSERT_TRUE(f.oak->MeanValue);
    ASSERT_EQ(GetNodeObject(f.oakNode), f.oak->MeanValue.get());
    const TRecordTree &tree = f.w.Project()->Tree();
    struct Case
    {
        bool accept, above, content;
        QStringList expected;
    };
    const QString mean = f.oak->MeanValue->Keycode;
    // Traced cases: with accept and content, "above" puts the mean first (MEAN, o1, o2) or last
    // (o1, o2, MEAN); without content only the mean comes, whatever "above" says; without accept
    // nothing comes at all.
    for (const Case &c :
         {Case{true, true, true, {mean, "o1", "o2"}}, Case{true, false, true, {"o1", "o2", mean}},
          Case{true, true, false, {mean}}, Case{true, false, false, {mean}},
          Case{false, true, true, {}}}) {
        const TRecordDropOptions options{c.accept, c.above, c.content};
        // The three flags are streamed so a failing case names itself.
        EXPECT_EQ(codes(CollectDroppedRecords(tree, {f.oakNode}, options)), c.expected)
            << c.accept << c.above << c.content;
    }
}

TEST(RecordListDrop, GroupsGiveTheirOwnRecordsAndTheProjectGivesAll)
{
    MeanFixture f;
    const TRecordTree &tree = f.w.Project()->Tree();
    // Default options on a group without a mean give just its own records: Sub yields s1 only.
    EXPECT_EQ(codes(CollectDroppedRecords(tree, {f.subNode}, {})), (QStringList{"s1"}));
    // Sub is listed next to the root, yet the size still equals allRecords, so s1 is counted once
    // and the mean record is part of "all".
    const QList<const TRecord *> all = CollectDroppedRecords(tree, {tree.root(), f.subNode}, {});
    EXPECT_EQ(all.size(), tree.allRecords().size());
    EXPECT_TRUE(codes(all).contains(f.oak->MeanValue->Keycode));
}

TEST(RecordListDrop, TheExportWindowsBoxDecidesOnMembers)
{
    MeanFixture f;
    TF_ExportFH window;
    // Selects the Oak row and asks the model for MIME data the way a drag would, so the export
    // list is fed the same payload a real drop carries.
    f.w.RecMan->VST_Records->selectionModel()->select(f.w.RecMan->model()->indexOf(f.oakNode, 0),
                                                      QItemSelectionModel::Select |
                                                          QItemSelectionModel::Rows);
    std::unique_ptr<QMimeData> data(f.w.RecMan->model()->mimeData(
        f.w.RecMan->VST_Records->selectionModel()->selectedIndexes()));
    ASSERT_TRUE(data);
    // The same payload is added twice: it yields 1 record with the box cleared and 3 with it set,
    // matching the mean alone versus the mean with o1 and o2 in the first test.
    window.CB_ExportDynMeanContent->setChecked(false);
    EXPECT_EQ(window.VST_Records->AddSelectedRecordsToList(data.get()), 1);
    window.CB_ExportDynMeanContent->setChecked(true);
    EXPECT_EQ(window.VST_Records->AddSelectedRecordsToList(data.get()), 3);
}
