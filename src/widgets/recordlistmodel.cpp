#include "widgets/recordlistmodel.h"

#include "model/record.h"
#include "model/treenode.h"
#include "widgets/recordtreemodel.h"
#include "widgets/recordtreemodelicons.h"

#include <algorithm>
#include <vector>

namespace {

QString columnTitle(int column)
{
    switch (column) {
    case RecordColumn::Object:
        return QStringLiteral("Keycode");
    case RecordColumn::Date:
        return QStringLiteral("End");
    case RecordColumn::Length:
        return QStringLiteral("Len");
    case RecordColumn::Location:
        return QStringLiteral("Location");
    case RecordColumn::Species:
        return QStringLiteral("Species");
    case RecordColumn::Start:
        return QStringLiteral("Start");
    case RecordColumn::GUID:
        return QStringLiteral("GUID");
    default:
        return QString();
    }
}

} // namespace

TRecordListModel::TRecordListModel(QObject *parent)
    : QAbstractTableModel(parent),
      m_context(TRecordColumnContext::fromSettings(nullptr, nullptr, nullptr)),
      m_root(std::make_unique<TTreeNode>()), m_columns{
                                                 RecordColumn::Object,  RecordColumn::Start,
                                                 RecordColumn::Date,    RecordColumn::Length,
                                                 RecordColumn::Species, RecordColumn::Location}
{
}

TRecordListModel::~TRecordListModel() = default;

void TRecordListModel::setProject(const TProject *project)
{
    m_context.project = project;
    if (count() > 0)
        emit dataChanged(index(0, 0), index(count() - 1, 0), {Qt::DecorationRole});
}

void TRecordListModel::setRecordTreeLook(bool on)
{
    beginResetModel();
    m_treeLook = on;
    endResetModel();
}

void TRecordListModel::setColumns(const QList<int> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

TTreeNode *TRecordListModel::append(std::unique_ptr<TRecord> record)
{
    const int row = count();
    beginInsertRows({}, row, row);
    TTreeNode *node = m_root->addChild();
    SetNodeObject(node, record.get());
    record->Node = node;
    node->setOwnedObject(std::move(record));
    endInsertRows();
    return node;
}

void TRecordListModel::removeRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the bottom, so that the rows still to go keep their numbers.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0 || *it >= count())
            continue;
        beginRemoveRows({}, *it, *it);
        m_root->takeChild(*it);
        endRemoveRows();
    }
}

void TRecordListModel::clear()
{
    beginResetModel();
    while (m_root->childCount() > 0)
        m_root->takeChild(m_root->childCount() - 1);
    endResetModel();
}

TTreeNode *TRecordListModel::nodeAt(int row) const
{
    return row >= 0 && row < count() ? m_root->child(row) : nullptr;
}

TRecord *TRecordListModel::recordAt(int row) const
{
    return GetNodeObjectAs<TRecord>(nodeAt(row));
}

int TRecordListModel::count() const
{
    return m_root->childCount();
}

void TRecordListModel::sortRows(int schemeColumn, Qt::SortOrder order)
{
    beginResetModel();
    std::vector<std::unique_ptr<TTreeNode>> nodes;
    while (m_root->childCount() > 0)
        nodes.push_back(m_root->takeChild(0));
    std::stable_sort(nodes.begin(), nodes.end(), [&](const auto &a, const auto &b) {
        const int c = RecordTreeCompareNodes(m_context, a.get(), b.get(), schemeColumn);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    for (auto &node : nodes)
        m_root->insertChild(m_root->childCount(), std::move(node));
    endResetModel();
}

void TRecordListModel::reorder(const QList<TRecord *> &order)
{
    beginResetModel();
    std::vector<std::unique_ptr<TTreeNode>> nodes;
    while (m_root->childCount() > 0)
        nodes.push_back(m_root->takeChild(0));
    const auto rank = [&order](const std::unique_ptr<TTreeNode> &node) {
        const qsizetype i = order.indexOf(GetNodeObjectAs<TRecord>(node.get()));
        return i < 0 ? order.size() : i;
    };
    std::stable_sort(nodes.begin(), nodes.end(),
                     [&](const auto &a, const auto &b) { return rank(a) < rank(b); });
    for (auto &node : nodes)
        m_root->insertChild(m_root->childCount(), std::move(node));
    endResetModel();
}

int TRecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int TRecordListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TRecordListModel::data(const QModelIndex &index, int role) const
{
    const TTreeNode *node = nodeAt(index.row());
    if (!node || index.column() < 0 || index.column() >= m_columns.size())
        return {};
    const int column = m_columns[index.column()];
    if (role == Qt::DisplayRole)
        return RecordTreeGetText(m_context, node, column);
    if (m_treeLook) {
        if (role == Qt::DecorationRole)
            return TRecordTreeIcons::icon(RecordTreeGetImageIndex(m_context, node, column));
        if (role == Qt::TextAlignmentRole && TRecordTreeModel::isRightAligned(column))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    // The first column carries the marks of the tree's check column: reference, sample,
    // locked mean value, open editor.
    if (role == Qt::DecorationRole && index.column() == 0) {
        const TRecordImage image = RecordTreeGetImageIndex(m_context, node, RecordColumn::Check);
        if (image.index >= 0)
            return TRecordTreeIcons::icon(image);
    }
    return {};
}

QVariant TRecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_columns.size())
        return {};
    return m_treeLook ? TRecordTreeModel::columnCaption(m_columns[section])
                      : columnTitle(m_columns[section]);
}
