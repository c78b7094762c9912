/*
 * Shows chosen nodes of a record tree as flat rows. Each row is a private copy of a node holding
 * the same record object, its check box and tick, and the serial of the node it came from. Texts,
 * icons, captions and order come from the record tree's shared helpers, given a context that a
 * callback supplies. A check box edit is first put to the handler, then stored on the copy only.
 * followTree empties the rows before the tree's model resets and afterwards brings them back by
 * serial or lets `rebuild` make them; liveRecords tells which rows still match a node, and the
 * delegate draws a line over the third row.
 */
#include "stats/ui/recordnoderows.h"

#include "model/record.h"
#include "model/recordtree.h"
#include "model/treenode.h"
#include "model/wincolor.h"
#include "widgets/recordtreemodel.h"
#include "widgets/recordtreemodelicons.h"

#include <QPainter>

#include <algorithm>
#include <unordered_map>

TRecordNodeRowsModel::TRecordNodeRowsModel(QObject *parent)
    : QAbstractTableModel(parent), m_root(std::make_unique<TTreeNode>())
{
}

TRecordNodeRowsModel::~TRecordNodeRowsModel() = default;

void TRecordNodeRowsModel::setContextSource(std::function<TRecordColumnContext()> source)
{
    m_context = std::move(source);
}

void TRecordNodeRowsModel::setCheckHandler(std::function<bool(int, bool)> handler)
{
    m_check = std::move(handler);
}

TRecordColumnContext TRecordNodeRowsModel::context() const
{
    // Without a source, the context comes from the settings with all three arguments null.
    return m_context ? m_context() : TRecordColumnContext::fromSettings(nullptr, nullptr, nullptr);
}

void TRecordNodeRowsModel::clear()
{
    // An empty model is left without a reset, so the view keeps its state.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TRecordNodeRowsModel::setRows(const QList<const TTreeNode *> &nodes)
{
    beginResetModel();
    m_rows.clear();
    for (const TTreeNode *source : nodes) {
        Row row;
        row.node = std::make_unique<TTreeNode>();
        // Only the object, the box and the tick are copied, so later changes of the tree's ticks
        // do not reach the row; the serial is what finds the node again.
        SetNodeObject(row.node.get(), GetNodeObject(source));
        row.node->hasCheckBox = source->hasCheckBox;
        row.node->checked = source->checked;
        row.source = source->serial;
        m_rows.push_back(std::move(row));
    }
    endResetModel();
}

TRecord *TRecordNodeRowsModel::recordAt(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    return GetNodeObjectAs<TRecord>(m_rows[size_t(row)].node.get());
}

std::uint64_t TRecordNodeRowsModel::sourceSerial(int row) const
{
    return row >= 0 && row < count() ? m_rows[size_t(row)].source : 0;
}

void TRecordNodeRowsModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= count())
        return;
    m_rows[size_t(row)].node->checked = checked;
    // Only the copy changes, and the whole row, every column, is repainted.
    emit dataChanged(index(row, 0), index(row, RecordColumn::Count - 1));
}

QString TRecordNodeRowsModel::cellText(int row, int column) const
{
    if (row < 0 || row >= count())
        return QString();
    return RecordTreeGetText(context(), m_rows[size_t(row)].node.get(), column);
}

void TRecordNodeRowsModel::sortRows(int column, Qt::SortOrder order)
{
    const TRecordColumnContext ctx = context();
    beginResetModel();
    // The sort is stable, so rows the comparison ties keep their order; because it runs inside a
    // reset, persistent indexes are not carried across it.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row &a, const Row &b) {
        const int c = RecordTreeCompareNodes(ctx, a.node.get(), b.node.get(), column);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    endResetModel();
}

QList<TRecord *> TRecordNodeRowsModel::liveRecords(const TRecordTree &tree) const
{
    // A row counts only when its serial is found and that node still holds the row's object, so a
    // node that was freed, or reused for another record, leaves its row out.
    std::unordered_map<std::uint64_t, const TTreeNode *> nodes;
    tree.forEachNode([&nodes](TTreeNode *n) {
        nodes.emplace(n->serial, n);
        return true;
    });
    QList<TRecord *> out;
    for (const Row &row : m_rows) {
        const auto it = nodes.find(row.source);
        if (it != nodes.end() && GetNodeObject(it->second) == GetNodeObject(row.node.get()))
            out.append(GetNodeObjectAs<TRecord>(row.node.get()));
    }
    return out;
}

void TRecordNodeRowsModel::followTree(QAbstractItemModel *treeModel,
                                      std::function<const TRecordTree *()> tree,
                                      std::function<void()> rebuild)
{
    // Connections from an earlier model go first. m_treeModel is a QPointer, so a model deleted
    // meanwhile reads as null and is skipped.
    if (m_treeModel)
        disconnect(m_treeModel, nullptr, this, nullptr);
    m_treeModel = treeModel;
    if (!treeModel)
        return;
    connect(treeModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Before the reset, the rows note their source serials and are cleared, so nothing reads a
        // record the tree may free during the reset.
        m_detached.clear();
        for (const Row &row : m_rows)
            m_detached.push_back(row.source);
        clear();
    });
    connect(treeModel, &QAbstractItemModel::modelReset, this,
            [this, tree = std::move(tree), rebuild = std::move(rebuild)] {
                // Empty notes mean there were no rows, so none come back. The vector is moved out
                // and then cleared, leaving m_detached empty for the next reset.
                if (m_detached.empty())
                    return;
                const std::vector<std::uint64_t> serials = std::move(m_detached);
                m_detached.clear();
                // A rebuild callback, when given, replaces the lookup by serial.
                if (rebuild) {
                    rebuild();
                    return;
                }
                const TRecordTree *t = tree ? tree() : nullptr;
                if (!t)
                    return;
                std::unordered_map<std::uint64_t, const TTreeNode *> nodes;
                t->forEachNode([&nodes](TTreeNode *n) {
                    nodes.emplace(n->serial, n);
                    return true;
                });
                QList<const TTreeNode *> rows;
                // Serials no longer in the tree drop out; the rest keep their order.
                for (const std::uint64_t s : serials)
                    if (const auto it = nodes.find(s); it != nodes.end())
                        rows.append(it->second);
                setRows(rows);
            });
}

int TRecordNodeRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int TRecordNodeRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RecordColumn::Count;
}

QVariant TRecordNodeRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const TTreeNode *node = m_rows[size_t(index.row())].node.get();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return RecordTreeGetText(context(), node, column);
    case Qt::DecorationRole:
        return TRecordTreeIcons::icon(RecordTreeGetImageIndex(context(), node, column));
    case Qt::CheckStateRole:
        if (column == TRecordTreeModel::CheckBoxColumn && node->hasCheckBox)
            return node->checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (column >= RecordColumn::TBP && column <= RecordColumn::GL)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        // With highlighting on, rows 0 and 1 each get a background of their own; the other rows
        // use the view's.
        if (!m_highlightFirstRows)
            return {};
        if (index.row() == 0)
            return wincolor::toQColor(14869218);
        if (index.row() == 1)
            return wincolor::toQColor(15921906);
        return {};
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return {};
    }
}

bool TRecordNodeRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != TRecordTreeModel::CheckBoxColumn ||
        index.row() >= count())
        return false;
    // Without a handler every change is taken; with one, a refusal leaves the tick as it was.
    const bool checked = value.toInt() == Qt::Checked;
    if (m_check && !m_check(index.row(), checked))
        return false;
    setChecked(index.row(), checked);
    return true;
}

Qt::ItemFlags TRecordNodeRowsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Boxes are editable only with a handler set and only on rows whose node has a box.
    if (m_check && index.isValid() && index.column() == TRecordTreeModel::CheckBoxColumn &&
        index.row() < count() && m_rows[size_t(index.row())].node->hasCheckBox)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TRecordNodeRowsModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return TRecordTreeModel::columnCaption(section);
}

void TGroupCheckRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // The cells are drawn first, so the line over the third row (row 2) lies on top of them; save
    // and restore keep the pen change from reaching later cells.
    QStyledItemDelegate::paint(painter, option, index);
    if (index.row() == 2) {
        painter->save();
        painter->setPen(QColor(Qt::gray));
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());
        painter->restore();
    }
}
