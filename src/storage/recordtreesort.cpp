#include "storage/recordtreesort.h"

#include "model/treenode.h"
#include "storage/recordcolumns.h"

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <vector>

namespace {

struct TSortCriterion
{
    const char *text;
    int column;
};

constexpr std::array<TSortCriterion, 11> SortCriteria{{
    {"Keycode", RecordColumn::Object},
    {"Check State", RecordColumn::Check},
    {"Length", RecordColumn::Length},
    {"Start year", RecordColumn::Start},
    {"End Year", RecordColumn::Date},
    {"Location", RecordColumn::Location},
    {"Species", RecordColumn::Species},
    {"Index function", RecordColumn::IndexFunction},
    {"Quality flag", RecordColumn::QualityFlag},
    {"User definable flag/Color", RecordColumn::Colour},
    {"QRV state", RecordColumn::ImageFile},
}};

} // namespace

void SortRecordTree(TTreeNode *node, const TRecordColumnContext &ctx, int column, bool ascending)
{
    if (!node)
        return;
    const int count = node->childCount();
    if (count > 1) {
        // The order is decided while the children still hang in their parent, which the
        // comparison looks at (only the current group's children may be sorted).
        std::vector<int> order(static_cast<size_t>(count));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = RecordTreeCompareNodes(ctx, node->child(a), node->child(b), column);
            return ascending ? c < 0 : c > 0;
        });
        std::vector<std::unique_ptr<TTreeNode>> taken(static_cast<size_t>(count));
        for (int row = count - 1; row >= 0; --row)
            taken[size_t(row)] = node->takeChild(row);
        for (int row : order)
            node->insertChild(node->childCount(), std::move(taken[size_t(row)]));
    }
    for (const auto &child : node->children())
        SortRecordTree(child.get(), ctx, column, ascending);
}

int SortCriterionColumn(int item)
{
    return item >= 0 && item < SortCriterionCount() ? SortCriteria[size_t(item)].column : -1;
}

int SortCriterionCount()
{
    return int(SortCriteria.size());
}

QString SortCriterionText(int item)
{
    return item >= 0 && item < SortCriterionCount()
               ? QString::fromLatin1(SortCriteria[size_t(item)].text)
               : QString();
}

QString MoveRebuildEntry(const QString &structure, int from, int to)
{
    const int n = int(structure.size());
    if (from < 0 || to < 0 || from >= n || to >= n || from == to)
        return structure;
    QString result = structure;
    const QChar moved = result[from];
    result.remove(from, 1);
    result.insert(to, moved);
    return result;
}
