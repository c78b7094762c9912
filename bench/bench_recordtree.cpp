#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "widgets/recordtreemodel.h"
#include "widgets/recordtreemodeldelegate.h"

#include <QHeaderView>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int GroupCount = 200;
constexpr int RecordsPerGroup = 50;

// A project of 10,000 records of 60 rings in 200 groups, keycodes in no order.
std::unique_ptr<TProject> makeProject()
{
    auto project = std::make_unique<TProject>();
    project->Name = QStringLiteral("Bench");
    TRecordTree &tree = project->Tree();
    for (int g = 0; g < GroupCount; ++g) {
        auto group = std::make_unique<TGroup>();
        group->Name = QStringLiteral("G%1").arg((g * 7919) % GroupCount, 3, 10, QLatin1Char('0'));
        TTreeNode *node = tree.AddItem(tree.root(), std::move(group));
        for (int r = 0; r < RecordsPerGroup; ++r) {
            auto record = std::make_unique<TRecord>();
            const int n = (g * RecordsPerGroup + r) * 7919 % (GroupCount * RecordsPerGroup);
            record->Keycode = QStringLiteral("K%1").arg(n, 5, 10, QLatin1Char('0'));
            record->Location = QStringLiteral("Site %1").arg(g);
            for (int y = 0; y < 60; ++y)
                record->AddYear(float(100 + (y * 37 + r) % 90), 1, 0, 0, QString(), false);
            record->DData()->Offset = 1800 + r;
            tree.AddItem(node, std::move(record));
        }
    }
    return project;
}

} // namespace

// The record manager's tree over a large project: the model, a view's first layout with
// every group expanded, and a full sort by keycode across all groups.
static void BM_RecordTreeModel(benchmark::State &state)
{
    Q_INIT_RESOURCE(dorva); // the icons
    Globals().reset();
    const std::unique_ptr<TProject> project = makeProject();
    const int nodes = GroupCount * (RecordsPerGroup + 1) + 1;
    for (auto _ : state) {
        TRecordTreeModel model(project.get());
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setItemDelegate(new TRecordColourBoxDelegate(&view));
        view.setModel(&model);
        view.setTreePosition(1);
        view.resize(900, 700);
        project->Tree().forEachNode([&](TTreeNode *node) {
            if (node->childCount() > 0 && node->expanded)
                view.expand(model.indexOf(node));
            return true;
        });
        view.expand(model.indexOf(project->Tree().root()));
        view.show();
        view.doItemsLayout();
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
    state.counters["nodes"] = nodes;
    state.SetItemsProcessed(state.iterations() * nodes);
}
BENCHMARK(BM_RecordTreeModel)->Unit(benchmark::kMillisecond);

static void BM_RecordTreeModelSortByKeycode(benchmark::State &state)
{
    Globals().reset();
    const std::unique_ptr<TProject> project = makeProject();
    TRecordTreeModel model(project.get());
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        model.sortByColumn(1, order, true);
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.counters["records"] = GroupCount * RecordsPerGroup;
    state.SetItemsProcessed(state.iterations() * GroupCount * RecordsPerGroup);
}
BENCHMARK(BM_RecordTreeModelSortByKeycode)->Unit(benchmark::kMillisecond);
