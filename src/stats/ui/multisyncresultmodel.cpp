/*
 * Implements the MultiSync result list as a two-level tree: each reference's group is a Node that
 * holds its root entry, a vector of pair-entry pointers and its cached top-level row. A top-level
 * index carries a null internal pointer and is found by its row, while a child index carries its
 * Node. A multi-hash from reference record to Nodes lets an entry find its row. Sorting and
 * thinning go through relayout, which carries persistent indexes to their entries' new rows. Drags
 * hold only the process id and this model's run-wide id, which a static registry turns back into
 * the window while it lives.
 */
#include "stats/ui/multisyncresultmodel.h"

#include "stats/ui/multisyncwindow.h"

#include "base/numberformat.h"
#include "model/dendrodata.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/windowinterfaces.h"
#include "stats/multisync.h"
#include "storage/recordcolumns.h"
#include "widgets/recordtreemodelicons.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QHash>
#include <QMimeData>
#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace {

// Filled by the constructor and emptied by the destructor; the QPointer turns null once the window
// is destroyed, so a lookup never yields a dangling window.
QHash<quint64, QPointer<TF_Multisync>> &liveWindows()
{
    static QHash<quint64, QPointer<TF_Multisync>> windows;
    return windows;
}

// Ids start at 1 and are never reused in a run, so an id from an old drag cannot name a later
// window.
quint64 nextId()
{
    static quint64 id = 0;
    return ++id;
}

// The statistics as the Sync window shows them: three significant digits, two decimals.
QString fixed(double v)
{
    return formatSignificant(v, 2);
}

// What a row is sorted by in one column: a number, or a text where `isText`.
struct SortKey
{
    double number = 0;
    QString text;
    bool isText = false;

    static SortKey of(double number) { return {number, QString(), false}; }
    static SortKey of(const QString &text) { return {0, text, true}; }

    // A numeric key always sorts before a text key (false < true); the default key {} is the
    // number 0, so every keepsPlace row ties with every other.
    bool operator<(const SortKey &other) const
    {
        if (isText != other.isText)
            return isText < other.isText;
        return isText ? text < other.text : number < other.number;
    }
};

// The order by column: 0 the number of pair rows, 1 the sample's key code, 2 its current
// date, then the statistics, 7 the GL marks as text and 12 the colour. A reference's row
// compares equal in columns 1, 2 and 12, so the references keep their order there.
SortKey sortKey(const TXDatePair *p, int column, int children)
{
    const TSyncResult &r = p->SyncResult;
    const bool keepsPlace = p->IsRoot && (column == 1 || column == 2 || column == 12);
    if (keepsPlace)
        return {};
    // A root row sorts by its reference and a pair row by its sample, matching the record cellText
    // shows in column 1.
    const TRecord *record = p->IsRoot ? p->RObject : p->SObject;
    switch (column) {
    case 0:
        // Only root rows get a real child count; sort passes 0 for pair rows, so within a group
        // they all tie and keep their order.
        return SortKey::of(double(children));
    case 1:
        return SortKey::of(record ? record->Keycode : QString());
    case 2:
        return SortKey::of(record ? double(record->DData()->Date()) : 0);
    case 3:
        return SortKey::of(double(r.Overlap));
    case 4:
        return SortKey::of(r.TTBP);
    case 5:
        return SortKey::of(r.TTHO);
    case 6:
        return SortKey::of(r.GL);
    case 7:
        // SGrad is text (cellText shows it unformatted), so column 7 sorts as text.
        return SortKey::of(r.SGrad);
    case 8:
        return SortKey::of(r.GLSig);
    case 9:
        return SortKey::of(double(r.NumWeiser));
    case 10:
        return SortKey::of(r.CC);
    case 11:
        return SortKey::of(r.SLOT);
    case 12:
        return SortKey::of(record ? double(record->Color) : 0);
    default:
        return {};
    }
}

// Sorts the rows by their keys, equal rows in their order either way.
template <typename T>
void sortByKeys(std::vector<T> &rows, const std::function<SortKey(const T &)> &keyOf,
                Qt::SortOrder order)
{
    // Each key is computed once per row rather than once per comparison. Descending compares b < a
    // instead of reversing the result, so equal keys stay in place either way: keys 2, 1, 2 sorted
    // descending give the first 2, the second 2, then 1.
    std::vector<std::pair<SortKey, T>> keyed;
    keyed.reserve(rows.size());
    for (T &row : rows)
        keyed.emplace_back(keyOf(row), std::move(row));
    const auto less = [order](const auto &a, const auto &b) {
        return order == Qt::AscendingOrder ? a.first < b.first : b.first < a.first;
    };
    std::stable_sort(keyed.begin(), keyed.end(), less);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = std::move(keyed[i].second);
}

} // namespace

TMultiSyncResultModel::TMultiSyncResultModel(const QStringList &captions, TF_Multisync *window)
    : QAbstractItemModel(window), m_window(window), m_id(nextId()), m_captions(captions)
{
    // From here until destruction, dragSource can find the window by m_id.
    liveWindows().insert(m_id, window);
}

TMultiSyncResultModel::~TMultiSyncResultModel()
{
    liveWindows().remove(m_id);
}

// Column 1 shows the row's record key code. Column 2 shows a root row's current reference date, or
// a pair row's computed position. All other columns are blank on root rows and on pairs whose
// overlap is 0 or less, such as pairs not yet calculated.
QString TMultiSyncResultModel::cellText(const TXDatePair *p, int column)
{
    if (column == 1) {
        const TRecord *record = p->IsRoot ? p->RObject : p->SObject;
        return record ? record->Keycode : QString();
    }
    if (column == 2)
        return QString::number(p->IsRoot ? p->RObject->DData()->Date() : p->SyncResult.Position);
    if (p->IsRoot || p->SyncResult.Overlap <= 0)
        return QString();
    const TSyncResult &r = p->SyncResult;
    switch (column) {
    case 3:
        return QString::number(r.Overlap);
    case 4:
        return fixed(r.TTBP);
    case 5:
        return fixed(r.TTHO);
    case 6:
        return fixed(r.GL);
    case 7:
        return r.SGrad;
    case 8:
        return fixed(r.GLSig);
    case 9:
        return QString::number(r.NumWeiser);
    case 10:
        return fixed(r.CC);
    case 11:
        // A dating-index value of 0 or less is left blank rather than shown as 0.00.
        return r.SLOT > 0 ? fixed(r.SLOT) : QString();
    default:
        return QString();
    }
}

void TMultiSyncResultModel::setRows(std::vector<Group> groups)
{
    // A reset drops every index views hold, so retired nodes can be freed here and nowhere else.
    beginResetModel();
    m_nodes.clear();
    m_nodes.reserve(groups.size());
    for (Group &g : groups) {
        auto node = std::make_unique<Node>();
        node->root = g.root;
        node->pairs = std::move(g.pairs);
        m_nodes.push_back(std::move(node));
    }
    m_retired.clear();
    renumber();
    rebuildLookup();
    endResetModel();
}

void TMultiSyncResultModel::renumber()
{
    // Node::row is what parent() and indexOf hand out, so it must be renewed after any change to
    // the order or membership of m_nodes.
    for (size_t i = 0; i < m_nodes.size(); ++i)
        m_nodes[i]->row = int(i);
}

void TMultiSyncResultModel::rebuildLookup()
{
    m_nodesOfReference.clear();
    for (const auto &node : m_nodes)
        m_nodesOfReference.insert(node->root->RObject, node.get());
}

// A top-level index has no node pointer and is resolved by row, giving null once the row is out of
// range. A child index names its Node directly, and that Node may be retired.
TMultiSyncResultModel::Node *TMultiSyncResultModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    if (auto *node = static_cast<Node *>(index.internalPointer()))
        return node;
    return index.row() < int(m_nodes.size()) ? m_nodes[size_t(index.row())].get() : nullptr;
}

TXDatePair *TMultiSyncResultModel::pairAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    Node *node = nodeOf(index);
    if (!node)
        return nullptr;
    // A top-level row shows its group's root entry.
    if (!index.internalPointer())
        return node->root;
    // An index the view has not laid out again yet may name a row that has gone.
    return index.row() < int(node->pairs.size()) ? node->pairs[size_t(index.row())] : nullptr;
}

// Candidate groups are found by the entry's reference. A root entry must be the group's own root;
// a pair is found by a linear scan of the group's pairs.
QModelIndex TMultiSyncResultModel::indexOf(const TXDatePair *pair, int column) const
{
    if (!pair)
        return {};
    const auto nodes = m_nodesOfReference.values(pair->RObject);
    for (Node *node : nodes) {
        if (pair->IsRoot) {
            if (node->root == pair)
                return createIndex(node->row, column, nullptr);
            continue;
        }
        const auto it = std::find(node->pairs.begin(), node->pairs.end(), pair);
        if (it != node->pairs.end())
            return createIndex(int(it - node->pairs.begin()), column, node);
    }
    return {};
}

void TMultiSyncResultModel::forEachRow(
    const std::function<void(const QModelIndex &, TXDatePair *)> &visit) const
{
    for (const auto &node : m_nodes) {
        visit(createIndex(node->row, 0, nullptr), node->root);
        for (size_t i = 0; i < node->pairs.size(); ++i)
            visit(createIndex(int(i), 0, node.get()), node->pairs[i]);
    }
}

// Null entries are skipped. Only groups whose reference owns a changed entry are visited, and root
// rows themselves are never reported.
void TMultiSyncResultModel::pairsChanged(const std::vector<const TXDatePair *> &pairs)
{
    QSet<const TXDatePair *> changed;
    QSet<const Node *> touched;
    for (const TXDatePair *p : pairs) {
        if (!p)
            continue;
        changed.insert(p);
        const auto nodes = m_nodesOfReference.values(p->RObject);
        for (Node *node : nodes)
            touched.insert(node);
    }
    // For each reference the rows from the first to the last changed one (the view works
    // for every row of a change), in row order: the view finds each near the one before.
    for (const auto &node : m_nodes) {
        if (!touched.contains(node.get()))
            continue;
        int first = -1;
        int last = -1;
        for (size_t i = 0; i < node->pairs.size(); ++i) {
            if (!changed.contains(node->pairs[i]))
                continue;
            if (first < 0)
                first = int(i);
            last = int(i);
        }
        // One range per group from the first to the last changed row: changed rows 3 and 7 give a
        // single dataChanged over rows 3 to 7 and all columns.
        if (first >= 0)
            emit dataChanged(createIndex(first, 0, node.get()),
                             createIndex(last, ColumnCount - 1, node.get()));
    }
}

void TMultiSyncResultModel::refreshAll()
{
    // Nothing to report in an empty list; otherwise one range covers all top-level rows, then one
    // range per non-empty group.
    if (m_nodes.empty())
        return;
    emit dataChanged(createIndex(0, 0, nullptr),
                     createIndex(int(m_nodes.size()) - 1, ColumnCount - 1, nullptr));
    for (const auto &node : m_nodes)
        if (!node->pairs.empty())
            emit dataChanged(createIndex(0, 0, node.get()),
                             createIndex(int(node->pairs.size()) - 1, ColumnCount - 1, node.get()));
}

void TMultiSyncResultModel::removeWhere(const std::function<bool(const TXDatePair *)> &drop)
{
    bool any = false;
    // The first pass stops at the first entry to drop, so a call that drops nothing emits no
    // layout change at all.
    for (const auto &node : m_nodes) {
        any = drop(node->root) || std::any_of(node->pairs.begin(), node->pairs.end(), drop);
        if (any)
            break;
    }
    if (!any)
        return;
    relayout(
        [&] {
            std::vector<std::unique_ptr<Node>> kept;
            kept.reserve(m_nodes.size());
            for (auto &node : m_nodes) {
                // A dropped root takes its whole group. The node is emptied and kept in m_retired,
                // so an index still naming it reads no rows instead of freed memory.
                if (drop(node->root)) {
                    node->pairs.clear();
                    m_retired.push_back(std::move(node));
                    continue;
                }
                std::erase_if(node->pairs, drop);
                kept.push_back(std::move(node));
            }
            m_nodes = std::move(kept);
        },
        QAbstractItemModel::VerticalSortHint);
}

void TMultiSyncResultModel::removePairRow(const TXDatePair *pair)
{
    // An entry with no row, or a null entry, changes nothing.
    const QModelIndex index = indexOf(pair);
    if (!index.isValid())
        return;
    const int row = index.row();
    beginRemoveRows(index.parent(), row, row);
    // A child index removes one pair row; otherwise the whole group is retired, and rows and
    // lookup are renewed before endRemoveRows so the view sees the new numbering.
    if (auto *node = static_cast<Node *>(index.internalPointer())) {
        node->pairs.erase(node->pairs.begin() + row);
    } else {
        m_nodes[size_t(row)]->pairs.clear();
        m_retired.push_back(std::move(m_nodes[size_t(row)]));
        m_nodes.erase(m_nodes.begin() + row);
        renumber();
        rebuildLookup();
    }
    endRemoveRows();
}

void TMultiSyncResultModel::relayout(const std::function<void()> &arrange,
                                     QAbstractItemModel::LayoutChangeHint hint)
{
    emit layoutAboutToBeChanged({}, hint);
    // What each index that views and selections hold stands for: its entry (a reference's
    // row by its group) and column.
    struct Held
    {
        const Node *node;
        const TXDatePair *pair; // null for a reference's row
        int column;
    };
    // Each persistent index is captured as node, entry and column before arrange reorders
    // anything; a root row is held by its node alone.
    const QModelIndexList from = persistentIndexList();
    std::vector<Held> held;
    held.reserve(size_t(from.size()));
    for (const QModelIndex &index : from)
        held.push_back(
            {nodeOf(index), index.internalPointer() ? pairAt(index) : nullptr, index.column()});
    arrange();
    renumber();
    rebuildLookup();

    QSet<const Node *> live;
    for (const auto &node : m_nodes)
        live.insert(node.get());
    // Each group's entry-to-row table is built lazily, at most once, so many held indexes in one
    // group cost a single pass over its pairs.
    std::unordered_map<const Node *, QHash<const TXDatePair *, int>> rowsOf;
    QModelIndexList to;
    to.reserve(from.size());
    for (const Held &h : held) {
        // Indexes whose node was retired or was already invalid become invalid indexes, and so do
        // pair indexes whose entry was dropped.
        if (!h.node || !live.contains(h.node)) {
            to.append(QModelIndex());
            continue;
        }
        auto *node = const_cast<Node *>(h.node);
        if (!h.pair) {
            to.append(createIndex(node->row, h.column, nullptr));
            continue;
        }
        auto [it, fresh] = rowsOf.try_emplace(node);
        if (fresh)
            for (size_t i = 0; i < node->pairs.size(); ++i)
                it->second.insert(node->pairs[i], int(i));
        const int row = it->second.value(h.pair, -1);
        to.append(row < 0 ? QModelIndex() : createIndex(row, h.column, node));
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, hint);
}

void TMultiSyncResultModel::sort(int column, Qt::SortOrder order)
{
    // A column outside 0 to 12 or an empty list leaves the order untouched and emits no layout
    // change.
    if (column < 0 || column >= ColumnCount || m_nodes.empty())
        return;
    relayout(
        [&] {
            // Groups are ordered by their root's key (column 0 by pair count); then each group's
            // pairs are ordered by the same column.
            sortByKeys<std::unique_ptr<Node>>(
                m_nodes,
                [column](const std::unique_ptr<Node> &node) {
                    return sortKey(node->root, column, int(node->pairs.size()));
                },
                order);
            for (const auto &node : m_nodes)
                sortByKeys<TXDatePair *>(
                    node->pairs, [column](TXDatePair *const &p) { return sortKey(p, column, 0); },
                    order);
        },
        QAbstractItemModel::VerticalSortHint);
}

QModelIndex TMultiSyncResultModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 of a top-level row has children; a pair row or another column yields an
    // invalid child index.
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < int(m_nodes.size()) ? createIndex(row, column, nullptr) : QModelIndex();
    if (parent.internalPointer() || parent.column() != 0)
        return {};
    Node *node = nodeOf(parent);
    return node && row < int(node->pairs.size()) ? createIndex(row, column, node) : QModelIndex();
}

QModelIndex TMultiSyncResultModel::parent(const QModelIndex &child) const
{
    // A top-level index has no parent; a child's parent is its Node's current row in column 0.
    if (!child.isValid() || !child.internalPointer())
        return {};
    return createIndex(static_cast<const Node *>(child.internalPointer())->row, 0, nullptr);
}

int TMultiSyncResultModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_nodes.size());
    // Pair rows and columns other than 0 have no children.
    if (parent.internalPointer() || parent.column() != 0)
        return 0;
    const Node *node = nodeOf(parent);
    return node ? int(node->pairs.size()) : 0;
}

int TMultiSyncResultModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

TRecord *TMultiSyncResultModel::recordOf(const QModelIndex &index) const
{
    const TXDatePair *pair = pairAt(index);
    return pair ? (pair->IsRoot ? pair->RObject : pair->SObject) : nullptr;
}

const TTreeNode *TMultiSyncResultModel::recordNode(const QModelIndex &index) const
{
    // The icon and tick depend on the project window, which may be gone, and on the record still
    // being in its tree.
    IProjectWindow *pf = m_window ? m_window->projectWindow() : nullptr;
    const TRecord *record = recordOf(index);
    if (!pf || !record)
        return nullptr;
    // Found by pointer alone: a record that has left the tree finds no node.
    return pf->Project()->Tree().GetNode(record);
}

QVariant TMultiSyncResultModel::data(const QModelIndex &index, int role) const
{
    const TXDatePair *pair = pairAt(index);
    if (!pair)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(pair, index.column());
    case Qt::CheckStateRole: {
        if (index.column() != 1)
            return {};
        const TTreeNode *node = recordNode(index);
        // Only column 1 carries the box, showing the checked state of the record's tree node.
        return node && node->checked ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::DecorationRole: {
        if (index.column() != 0 && index.column() != 1)
            return {};
        const TTreeNode *node = recordNode(index);
        IProjectWindow *pf = m_window ? m_window->projectWindow() : nullptr;
        if (!node || !pf)
            return {};
        // The column context is rebuilt on each request from settings and the current group, so
        // icons follow changes without a reset.
        const TRecordColumnContext ctx = TRecordColumnContext::fromSettings(
            pf->Project(), &pf->Project()->Tree(), pf->currentGroup());
        // Column 0 shows the record tree's Check-column icon and column 1 its Object-column icon.
        const int column = index.column() == 0 ? RecordColumn::Check : RecordColumn::Object;
        const QIcon icon = TRecordTreeIcons::icon(RecordTreeGetImageIndex(ctx, node, column));
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    default:
        return {};
    }
}

bool TMultiSyncResultModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TXDatePair *pair = pairAt(index);
    // Only a tick in column 1 is accepted, and only once a handler is set; any other role or
    // column returns false unchanged.
    if (!pair || role != Qt::CheckStateRole || index.column() != 1 || !m_tick)
        return false;
    const bool taken = m_tick(pair, value.toInt() == Qt::Checked);
    // The box shows the record's node, whether it took the tick or not.
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColumnCount - 1));
    return taken;
}

Qt::ItemFlags TMultiSyncResultModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows are selectable and draggable but never editable; pair rows also declare that they have
    // no children.
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    if (index.internalPointer())
        f |= Qt::ItemNeverHasChildren;
    if (index.column() == 1)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TMultiSyncResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections beyond the captions given to the constructor fall back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_captions.size())
        return m_captions[section];
    return QAbstractItemModel::headerData(section, orientation, role);
}

QString TMultiSyncResultModel::mimeType()
{
    return QStringLiteral("application/x-dorva5-multisync-rows");
}

QStringList TMultiSyncResultModel::mimeTypes() const
{
    return {mimeType()};
}

QMimeData *TMultiSyncResultModel::mimeData(const QModelIndexList &indexes) const
{
    // With no rows, or once the window is gone, no drag data is offered.
    if (indexes.isEmpty() || !m_window)
        return nullptr;
    // The rows themselves are the window's selection; the drag only names the window.
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // The payload is the process id as qint64 followed by m_id; dragSource reads the two back in
    // this order.
    out << qint64(QCoreApplication::applicationPid()) << m_id;
    auto *data = new QMimeData;
    data->setData(mimeType(), payload);
    return data;
}

TF_Multisync *TMultiSyncResultModel::dragSource(const QMimeData *data)
{
    if (!data || !data->hasFormat(mimeType()))
        return nullptr;
    QDataStream in(data->data(mimeType()));
    qint64 pid = 0;
    quint64 id = 0;
    in >> pid >> id;
    // A short or unreadable payload, or one written by another process, names no window.
    if (in.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid())
        return nullptr;
    // An unknown id, or one whose window was destroyed, yields null through the registry's default
    // QPointer.
    return liveWindows().value(id);
}
