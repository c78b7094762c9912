#include "test_recordmanager_fixture.h"

#include "base/progress.h"
#include "storage/extregistry.h"
#include "widgets/recordtreemodel.h"
#include "workspace/recordmanager.h"

#include <QHeaderView>
#include <QMap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace recman;

namespace {

// Ticks or clears a node's box the way the view does on a click.
bool click(TF_RecordManager &rm, const TTreeNode *node, bool checked)
{
    TRecordTreeModel *m = rm.model();
    return m->setData(m->indexOf(node, 1), checked ? Qt::Checked : Qt::Unchecked,
                      Qt::CheckStateRole);
}

// A progress sink that runs a callback when a mean-value build starts.
struct ProgressProbe : TSilentProgress
{
    std::function<void()> onReset;
    void Reset(const QString &action, int min, int max) override
    {
        TSilentProgress::Reset(action, min, max);
        if (onReset)
            onReset();
    }
};

} // namespace

TEST(RecordManager, TreeShowsCoreNodesAfterRefresh)
{
    Project f;
    FakeHost host;
    TF_RecordManager rm(&f.project, &host);
    EXPECT_EQ(rm.windowTitle(), QStringLiteral("Record Manager"));
    QTreeView *view = rm.findChild<QTreeView *>(QStringLiteral("VST_Records"));
    ASSERT_EQ(view, rm.VST_Records);
    TRecordTreeModel *m = rm.model();
    EXPECT_EQ(m->rowCount(m->indexOf(f.tree.root())), 3);
    EXPECT_TRUE(view->isExpanded(m->indexOf(f.tree.root())));
    EXPECT_TRUE(view->isExpanded(m->indexOf(f.oak->Node)));

    f.pine->Node->expanded = false;
    TTreeNode *added = f.tree.AddItem(f.pine->Node, series(QStringLiteral("p2"), 1960, {3, 4}));
    TTreeNode *sub = f.tree.AddItem(f.tree.root(), group(QStringLiteral("Beech")));
    f.pine->Node->expanded = false; // adding expanded it; the view follows the node
    added->selected = true;
    rm.refreshTree();
    EXPECT_EQ(m->rowCount(m->indexOf(f.pine->Node)), 2);
    EXPECT_EQ(m->data(m->indexOf(sub, 1)).toString(), QStringLiteral("Beech"));
    EXPECT_FALSE(view->isExpanded(m->indexOf(f.pine->Node)));
    EXPECT_TRUE(view->selectionModel()->isRowSelected(added->row(), m->indexOf(f.pine->Node)));

    // Expanding and collapsing in the view is kept in the nodes.
    view->expand(m->indexOf(f.pine->Node));
    EXPECT_TRUE(f.pine->Node->expanded);
    view->collapse(m->indexOf(f.oak->Node));
    EXPECT_FALSE(f.oak->Node->expanded);
}

TEST(RecordManager, TickingARecordRebuildsItsGroupsMean)
{
    Project f;
    FakeHost host;
    TF_RecordManager rm(&f.project, &host);
    TRecordTreeModel *m = rm.model();
    const int drawsBefore = host.draws;

    ASSERT_TRUE(click(rm, f.o1->Node, true));
    EXPECT_TRUE(f.o1->Node->checked);
    ASSERT_TRUE(f.oak->HasMeanValue);
    TRecord *mean = f.oak->MeanValue.get();
    EXPECT_EQ(GetNodeObject(f.oak->Node), mean);
    EXPECT_EQ(mean->DData()->length(), 4);
    EXPECT_TRUE(f.oak->Node->hasCheckBox);
    EXPECT_EQ(m->data(m->indexOf(f.oak->Node, 1)).toString(), QStringLiteral("Oak"));
    EXPECT_EQ(m->data(m->indexOf(f.oak->Node, 3)).toString(), QStringLiteral("4"));
    EXPECT_TRUE(m->flags(m->indexOf(f.oak->Node, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(host.updates, 1);
    EXPECT_GT(host.draws, drawsBefore);
    EXPECT_FALSE(rm.Updating);

    ASSERT_TRUE(click(rm, f.o2->Node, true));
    EXPECT_EQ(mean->DData()->length(), 4); // 1900..1903
    EXPECT_EQ(mean->MemberList.size(), 2);

    // Clearing the last member takes the mean away: the node shows the group again.
    click(rm, f.o1->Node, false);
    click(rm, f.o2->Node, false);
    EXPECT_FALSE(f.oak->HasMeanValue);
    EXPECT_EQ(GetNodeObject(f.oak->Node), f.oak);
    EXPECT_FALSE(f.oak->Node->hasCheckBox);
    EXPECT_FALSE(m->data(m->indexOf(f.oak->Node, 1), Qt::CheckStateRole).isValid());

    // A record directly under the project belongs to no mean.
    host.updates = 0;
    ASSERT_TRUE(click(rm, f.loose->Node, true));
    EXPECT_EQ(host.updates, 1);
    EXPECT_FALSE(f.oak->HasMeanValue);
    EXPECT_FALSE(f.pine->HasMeanValue);
}

TEST(RecordManager, NestedGroupMeansFollowUpward)
{
    Project f;
    FakeHost host;
    TTreeNode *inner = f.tree.AddItem(f.oak->Node, group(QStringLiteral("Inner")));
    TGroup *innerGroup = GetNodeObjectAs<TGroup>(inner);
    innerGroup->HasMeanValue = true;
    TRecord *i1 = f.add(inner, series(QStringLiteral("i1"), 1898, {1, 2, 3}));
    TF_RecordManager rm(&f.project, &host);

    click(rm, f.o1->Node, true);
    ASSERT_TRUE(f.oak->HasMeanValue);
    click(rm, i1->Node, true);
    ASSERT_TRUE(innerGroup->HasMeanValue);
    // The inner mean is not yet a member of Oak's.
    EXPECT_EQ(f.oak->MeanValue->DData()->GetStartYear(), 1900);
    ASSERT_TRUE(click(rm, inner, true)); // the inner mean's node takes clicks now
    ASSERT_TRUE(f.oak->HasMeanValue);
    EXPECT_EQ(f.oak->MeanValue->DData()->GetStartYear(), 1898);
}

TEST(RecordManager, CheckBoxClickDuringARefreshIsRefused)
{
    Project f;
    FakeHost host;
    TF_RecordManager rm(&f.project, &host);
    ProgressProbe progress;
    rm.setProgress(&progress);
    int attempts = 0;
    bool accepted = true;
    progress.onReset = [&] {
        ++attempts;
        EXPECT_TRUE(rm.Updating);
        accepted = click(rm, f.o2->Node, true);
    };

    ASSERT_TRUE(click(rm, f.o1->Node, true));
    EXPECT_EQ(attempts, 1); // the refused click started no second refresh
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(f.o2->Node->checked);
    EXPECT_FALSE(rm.Updating);
    EXPECT_EQ(f.oak->MeanValue->MemberList.size(), 1);
    EXPECT_EQ(host.updates, 1);

    // Once the refresh is over, clicks are taken again.
    progress.onReset = nullptr;
    EXPECT_TRUE(click(rm, f.o2->Node, true));
    EXPECT_EQ(f.oak->MeanValue->MemberList.size(), 2);
}

TEST(RecordManager, SelectionInsertionPointAndLocks)
{
    Project f;
    FakeHost host;
    TF_RecordManager rm(&f.project, &host);
    TRecordTreeModel *m = rm.model();
    QTreeView *view = rm.VST_Records;

    EXPECT_EQ(rm.GetInsertionPoint(), f.tree.root());
    rm.SelectNodeByRecord(f.o3, true, true);
    EXPECT_TRUE(f.o3->Node->selected);
    EXPECT_EQ(rm.GetInsertionPoint(), f.oak->Node);
    rm.SelectNodeByRecord(f.loose, false, false);
    EXPECT_TRUE(f.loose->Node->selected);
    EXPECT_TRUE(f.o3->Node->selected);
    rm.SelectNodeByGUID(f.p1->GUID, true, false);
    EXPECT_FALSE(f.o3->Node->selected);
    EXPECT_TRUE(f.p1->Node->selected);
    EXPECT_EQ(rm.GetInsertionPoint(), f.pine->Node);

    // A locked group stands for its members: its node is selected and stays collapsed.
    click(rm, f.o1->Node, true);
    f.oak->Locked = true;
    rm.applyLocks();
    const QModelIndex oak = m->indexOf(f.oak->Node);
    EXPECT_FALSE(view->isExpanded(oak));
    view->expand(oak);
    EXPECT_FALSE(view->isExpanded(oak));
    EXPECT_FALSE(f.oak->Node->expanded);
    rm.SelectNodeByRecord(f.o2, true, true);
    EXPECT_TRUE(f.oak->Node->selected);
    EXPECT_FALSE(f.o2->Node->selected);
    EXPECT_EQ(rm.GetInsertionPoint(), f.oak->Node);

    f.oak->Locked = false;
    view->expand(oak);
    EXPECT_TRUE(view->isExpanded(oak));
}

TEST(RecordManager, TreeLookupsGoThroughTheCoreTree)
{
    Project f;
    FakeHost host;
    TF_RecordManager rm(&f.project, &host);
    click(rm, f.o1->Node, true);
    EXPECT_EQ(rm.GroupExists(QStringLiteral("Oak")), f.oak); // found through its mean
    EXPECT_EQ(rm.GetGroup(f.o2), f.oak);
    EXPECT_EQ(rm.GetGroup(f.loose), nullptr);
    EXPECT_TRUE(rm.KeycodeExists(QStringLiteral("o1")));
    EXPECT_FALSE(rm.KeycodeExists(QStringLiteral("O1")));
    EXPECT_EQ(rm.GetRecordByGUID(f.p1->GUID), f.p1);
    EXPECT_EQ(rm.CountRecords(), 6); // five records and Oak's mean
    EXPECT_EQ(rm.CountChecked(f.oak->Node), 1);
}

// Column layout -------------------------------------------------------------------

namespace {

struct LayoutStore
{
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("settings.ini")); }
};

QList<int> visualOrder(const QHeaderView *header)
{
    QList<int> order;
    for (int v = 0; v < header->count(); ++v)
        order.append(header->logicalIndex(v));
    return order;
}

} // namespace

TEST(RecordManagerLayout, WithoutStoredValues)
{
    Project f;
    FakeHost host;
    LayoutStore dir;
    TExtRegistry store(dir.path());
    TF_RecordManager rm(&f.project, &host);
    rm.show();
    rm.LoadRecordTreeLayout(store);
    const QHeaderView *header = rm.VST_Records->header();

    QList<int> expected{0, 1, 33};
    for (int i = 2; i < 33; ++i)
        expected.append(i);
    EXPECT_EQ(visualOrder(header), expected);
    for (int i = 0; i < 34; ++i) {
        const bool hidden = (i >= 4 && i <= 8) || i == 23 || i == 24 ||
                            (i >= 15 && i <= 20); // no additional column names set
        EXPECT_EQ(header->isSectionHidden(i), hidden) << "column " << i;
    }
    EXPECT_EQ(header->sectionSize(1), 150);
    EXPECT_EQ(header->sectionSize(33), 50);
    EXPECT_FALSE(rm.HeaderChanged);
    EXPECT_EQ(rm.SyncWindowBounds, QRect(100, 100, 610, 306));

    // Nothing moved: saving stores only the Sync window's bounds.
    rm.SaveRecordTreeLayout(store);
    store.OpenKey(QString(), false);
    EXPECT_FALSE(store.ValueExists(QStringLiteral("ColPos0")));
    EXPECT_EQ(store.ReadInteger(QStringLiteral("SyncWidth"), 0), 610);
}

TEST(RecordManagerLayout, SaveAndLoadRoundTrip)
{
    Project f;
    FakeHost host;
    LayoutStore dir;
    Globals().AdditionalColumnNames = QStringList{QStringLiteral("Site"), QString()};
    QList<int> order;
    {
        TExtRegistry store(dir.path());
        TF_RecordManager rm(&f.project, &host);
        rm.show();
        rm.LoadRecordTreeLayout(store);
        QHeaderView *header = rm.VST_Records->header();
        EXPECT_FALSE(header->isSectionHidden(15)); // named
        EXPECT_TRUE(header->isSectionHidden(16));
        header->moveSection(header->visualIndex(9), 0); // as a drag by the user
        EXPECT_TRUE(rm.HeaderChanged);
        header->resizeSection(10, 177);
        header->setSectionHidden(25, true);
        rm.SyncWindowBounds = QRect(20, 30, 400, 200);
        order = visualOrder(header);
        rm.SaveRecordTreeLayout(store);
    }
    Globals().AdditionalColumnNames = QStringList{QStringLiteral("Site"), QStringLiteral("Plot")};
    TExtRegistry store(dir.path());
    TF_RecordManager rm(&f.project, &host);
    rm.show();
    rm.LoadRecordTreeLayout(store);
    const QHeaderView *header = rm.VST_Records->header();
    EXPECT_EQ(visualOrder(header), order);
    EXPECT_EQ(header->sectionSize(10), 177);
    EXPECT_TRUE(header->isSectionHidden(25));
    EXPECT_FALSE(header->isSectionHidden(16)); // named since: shown
    EXPECT_TRUE(header->isSectionHidden(5));
    EXPECT_EQ(rm.SyncWindowBounds, QRect(20, 30, 400, 200));
    EXPECT_FALSE(rm.HeaderChanged);
}

TEST(RecordManagerLayout, DamagedStoredValuesKeepEveryColumn)
{
    Project f;
    FakeHost host;
    LayoutStore dir;
    {
        TExtRegistry store(dir.path());
        store.OpenKey(QString(), true);
        for (int i = 0; i < 34; ++i)
            store.WriteInteger(QStringLiteral("ColPos%1").arg(i), i % 3 == 0 ? 99 : -5);
        store.WriteString(QStringLiteral("ColWidth2"), QStringLiteral("wide"));
        store.WriteInteger(QStringLiteral("ColWidth3"), -40);
        store.WriteInteger(QStringLiteral("ColWidth12"), 5);
        store.Flush();
    }
    TExtRegistry store(dir.path());
    TF_RecordManager rm(&f.project, &host);
    rm.show();
    rm.LoadRecordTreeLayout(store);
    const QHeaderView *header = rm.VST_Records->header();
    QList<int> order = visualOrder(header);
    std::sort(order.begin(), order.end());
    QList<int> all(34);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(order, all);
    EXPECT_EQ(header->sectionSize(2), 65); // unreadable: the current width
    EXPECT_EQ(header->sectionSize(3), 60);
    EXPECT_EQ(header->sectionSize(12), 30); // the column's least width
}

// A width kept from an earlier run is the user's: rows that come in later (deeper, with
// longer key codes) do not widen it, and the layout is not stored over it. Only a column
// without a kept width takes the width of what it shows.
TEST(RecordManagerLayout, KeptWidthsStayWhenRowsComeIn)
{
    struct Case
    {
        const char *name;
        QMap<int, int> kept; // column -> width from an earlier run
        bool keyCodeColumnGrows;
    };
    // As a save writes them: every column, here the key code, date and length narrowed.
    QMap<int, int> everyColumn;
    for (int i = 0; i < TF_RecordManager::ColumnCount; ++i)
        everyColumn[i] = 50;
    everyColumn[1] = 70;
    everyColumn[2] = 35;
    everyColumn[3] = 30;
    const Case cases[] = {
        {"every width kept", everyColumn, false},
        {"the key code column without a kept width", {{2, 35}, {3, 30}}, true},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        Project f;
        FakeHost host;
        LayoutStore dir;
        {
            TExtRegistry store(dir.path());
            store.OpenKey(QString(), true);
            for (auto it = cs.kept.begin(); it != cs.kept.end(); ++it)
                store.WriteInteger(QStringLiteral("ColWidth%1").arg(it.key()), it.value());
            store.Flush();
        }
        TExtRegistry store(dir.path());
        TF_RecordManager rm(&f.project, &host);
        rm.LoadRecordTreeLayout(store);
        rm.resize(600, 400);
        rm.show();
        // Rows come in: a long key code two groups deep.
        TTreeNode *sub = f.tree.AddItem(f.oak->Node, group(QStringLiteral("Sub")));
        f.add(sub, series(QStringLiteral("QUERCUS-ROBUR-NORTH-SLOPE-0001"), 1500, {1, 2, 3}));
        rm.refreshTree();
        // The first showing's fit and the widening the rows ask for.
        QCoreApplication::processEvents();
        rm.growColumnsToContents();

        const QHeaderView *header = rm.VST_Records->header();
        for (const int c : {1, 2, 3}) {
            if (cs.kept.contains(c)) {
                EXPECT_EQ(header->sectionSize(c), cs.kept[c]) << "column " << c;
            }
        }
        EXPECT_EQ(header->sectionSize(1) > 150, cs.keyCodeColumnGrows) << header->sectionSize(1);
        EXPECT_EQ(rm.HeaderChanged, cs.keyCodeColumnGrows);
        rm.SaveRecordTreeLayout(store);
        store.OpenKey(QString(), false);
        for (const int c : {1, 2, 3}) {
            if (cs.kept.contains(c)) {
                EXPECT_EQ(store.ReadInteger(QStringLiteral("ColWidth%1").arg(c), 0), cs.kept[c])
                    << "column " << c;
            }
        }
        store.CloseKey();
    }
}

TEST(RecordManager, FontAndToggles)
{
    Project f;
    FakeHost host;
    Globals().Settings.RecManFontname = QStringLiteral("No Such Font 12345");
    Globals().Settings.RecManFontSize = 11;
    Globals().Settings.AutoEdit = true;
    TF_RecordManager rm(&f.project, &host);
    EXPECT_EQ(rm.VST_Records->font().family(), QStringLiteral("Lucida Console"));
    EXPECT_EQ(rm.VST_Records->font().pointSize(), 11);
    EXPECT_EQ(rm.VST_Records->header()->height(), 21);
    ASSERT_NE(rm.findChild<QWidget *>(QStringLiteral("FP_Main")), nullptr);

    rm.show();
    QToolButton *edit = rm.findChild<QToolButton *>(QStringLiteral("SB_Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isChecked());
    QToolButton *scroll = rm.findChild<QToolButton *>(QStringLiteral("SB_Scrollbar"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(rm.VST_Records->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    scroll->click();
    EXPECT_EQ(rm.VST_Records->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(rm.VST_Records->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(RecordManager, MouseClickOnACheckBox)
{
    Project f;
    FakeHost host;
    TF_RecordManager rm(&f.project, &host);
    rm.resize(700, 500);
    rm.show();
    QTreeView *view = rm.VST_Records;
    const QModelIndex index = rm.model()->indexOf(f.o1->Node, 1);
    view->scrollTo(index);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = f.o1->Keycode;
    const QRect box =
        view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    ASSERT_TRUE(box.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(f.o1->Node->checked);
    EXPECT_TRUE(f.oak->HasMeanValue);
    EXPECT_EQ(host.updates, 1);
}

TEST(RecordManager, ClosingHidesUnlessKilled)
{
    Project f;
    FakeHost host;
    QPointer<TF_RecordManager> rm = new TF_RecordManager(&f.project, &host);
    rm->show();
    rm->close();
    ASSERT_FALSE(rm.isNull());
    EXPECT_TRUE(rm->isHidden());
    EXPECT_TRUE(rm->isFloating());
    rm->show();
    rm->Kill = true;
    rm->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rm.isNull());
}
