#include "widgets/recordtreemodel.h"

#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/wincolor.h"
#include "storage/recordtreesort.h"
#include "widgets/recordtreemodelicons.h"

#include <QColor>
#include <QCoreApplication>
#include <QDataStream>
#include <QFont>
#include <QHash>
#include <QIODevice>
#include <QMimeData>
#include <QSet>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace {

const char *const FixedCaptions[RecordColumn::Count] = {
    "",         "Object",  "Date", "Len",  "MQ",    "TBP",        "THO",       "GL",     "",
    "Location", "Species", "Idx",  "Q",    "F",     "QRV",        "",          "",       "",
    "",         "",        "",     "GUID", "Start", "CheckState", "LockState", "MinVal", "MaxVal",
    "Mean",     "StdDev",  "AC",   "MS1",  "MS2",   "CC",         "VC"};


} // namespace

namespace {

// The record trees alive in this run, by their number; drops look their source up here so
// that a tree closed during the drag is simply not found.
QHash<quint64, TRecordTreeModel *> &liveTrees()
{
    static QHash<quint64, TRecordTreeModel *> trees;
    return trees;
}

quint64 nextTreeId()
{
    static quint64 counter = 0;
    return ++counter;
}

} // namespace

TRecordTreeModel::TRecordTreeModel(TProject *project, QObject *parent)
    : QAbstractItemModel(parent), m_project(project), m_treeId(nextTreeId())
{
    liveTrees().insert(m_treeId, this);
}

TRecordTreeModel::~TRecordTreeModel()
{
    liveTrees().remove(m_treeId);
}

QString TRecordTreeModel::recordsMimeType()
{
    return QStringLiteral("application/x-dorva5-records");
}

QStringList TRecordTreeModel::mimeTypes() const
{
    return QStringList{recordsMimeType()} + m_extraDropTypes;
}

Qt::DropActions TRecordTreeModel::supportedDragActions() const
{
    // Tool windows take copies; the records themselves never leave the tree by a drag.
    return Qt::CopyAction;
}

QMimeData *TRecordTreeModel::mimeData(const QModelIndexList &indexes) const
{
    QList<quint64> serials;
    QSet<quint64> seen;
    for (const QModelIndex &index : indexes) {
        const TTreeNode *node = nodeOf(index);
        if (node && !seen.contains(node->serial)) {
            seen.insert(node->serial);
            serials.append(node->serial);
        }
    }
    if (serials.isEmpty())
        return nullptr;
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // The process id keeps a drag from another running copy from naming our trees.
    out << qint64(QCoreApplication::applicationPid()) << m_treeId << qint32(serials.size());
    for (quint64 serial : serials)
        out << serial;
    auto *data = new QMimeData;
    data->setData(recordsMimeType(), payload);
    return data;
}

bool TRecordTreeModel::carriesRecords(const QMimeData *data)
{
    return data && data->hasFormat(recordsMimeType());
}

namespace {

// The header of a drag of record nodes: the tree it comes from and how many node serials
// follow in the stream. No model when the drag is not ours, or its tree is gone.
TRecordTreeModel *readDragHeader(QDataStream &in, qint32 &count)
{
    qint64 pid = 0;
    quint64 treeId = 0;
    count = 0;
    in >> pid >> treeId >> count;
    if (in.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid() || count < 0)
        return nullptr;
    TRecordTreeModel *model = liveTrees().value(treeId);
    return model && model->project() ? model : nullptr;
}

} // namespace

TRecordTreeModel *TRecordTreeModel::sourceModel(const QMimeData *data)
{
    if (!carriesRecords(data))
        return nullptr;
    QDataStream in(data->data(recordsMimeType()));
    qint32 count = 0;
    return readDragHeader(in, count);
}

TRecordTreeModel::TDraggedNodes TRecordTreeModel::resolveDraggedNodes(const QMimeData *data)
{
    TDraggedNodes result;
    if (!carriesRecords(data))
        return result;
    QDataStream in(data->data(recordsMimeType()));
    qint32 count = 0;
    TRecordTreeModel *model = readDragHeader(in, count);
    if (!model)
        return result;
    QSet<quint64> wanted;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        quint64 serial = 0;
        in >> serial;
        wanted.insert(serial);
    }
    result.model = model;
    TRecordTree &tree = model->tree();
    if (wanted.contains(tree.root()->serial))
        result.nodes.append(tree.root());
    tree.forEachNode([&](TTreeNode *node) {
        if (wanted.contains(node->serial))
            result.nodes.append(node);
        return true;
    });
    return result;
}

TRecordTree &TRecordTreeModel::tree() const
{
    return m_project->Tree();
}

TTreeNode *TRecordTreeModel::shownRoot() const
{
    return tree().root();
}

void TRecordTreeModel::setCurrentGroupSource(std::function<const TGroup *()> source)
{
    m_currentGroup = std::move(source);
}

void TRecordTreeModel::setDropHandlers(std::function<bool(const QMimeData *, TTreeNode *)> accept,
                                       std::function<bool(const QMimeData *, TTreeNode *)> drop)
{
    m_acceptDrop = std::move(accept);
    m_drop = std::move(drop);
}

void TRecordTreeModel::setHintSource(std::function<QString(const TTreeNode *, int)> source)
{
    m_hint = std::move(source);
}

QVariant TRecordTreeModel::cellLook(const TTreeNode *node, int column, int role) const
{
    const TGlobalSettings &s = Globals().Settings;
    const TRecord *record = GetNodeObjectAs<TRecord>(node);
    switch (role) {
    case Qt::ForegroundRole:
        // Selected rows take the selection's text colour from the view's palette.
        if (!tree().CheckVisibility(node))
            return QColor(Qt::lightGray);
        if (column == RecordColumn::Date && record &&
            record->DData()->Date() != record->DData()->OriginalDate)
            return wincolor::toQColor(s.VSTHighlightColor);
        return QColor(Qt::black);
    case Qt::FontRole: {
        if (column != RecordColumn::Object)
            return {};
        const TGroup *group = GetNodeObjectAs<TGroup>(node);
        if (!group && record && record->IsMeanValue)
            group = record->Group;
        if (!group || !group->IsChrono)
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::BackgroundRole: {
        if (!s.RecManUseColors || !record)
            return {};
        const int colour = GetRecordColor(m_project, record);
        if (colour == Globals().ProgramColors[ColorRole::DefaultSeries])
            return {};
        return wincolor::toQColor(LightenColor(colour, 20));
    }
    default:
        return {};
    }
}

void TRecordTreeModel::beginTreeChange()
{
    beginResetModel();
}

void TRecordTreeModel::endTreeChange()
{
    endResetModel();
}

Qt::DropActions TRecordTreeModel::supportedDropActions() const
{
    // The drag offers a copy only (see supportedDragActions), so the view never removes
    // rows itself; a drop within the tree moves the nodes in the core tree.
    return Qt::CopyAction | Qt::MoveAction;
}

TTreeNode *TRecordTreeModel::dropTarget(int row, const QModelIndex &parent) const
{
    // Between two rows the drop goes to the row's node, not to the parent.
    TTreeNode *node = nodeOf(parent);
    if (node && row >= 0 && row < node->childCount())
        return node->child(row);
    return node;
}

bool TRecordTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                       const QModelIndex &parent) const
{
    return m_acceptDrop && m_acceptDrop(data, dropTarget(row, parent));
}

bool TRecordTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row,
                                    int column, const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent) || !m_drop)
        return false;
    // The handler moved the nodes; as the drag offered a copy only, the view removes no
    // rows of its own.
    return m_drop(data, dropTarget(row, parent));
}

void TRecordTreeModel::setCheckGate(std::function<bool(TTreeNode *)> gate)
{
    m_checkGate = std::move(gate);
}

TRecordColumnContext TRecordTreeModel::columnContext() const
{
    TRecordColumnContext ctx = TRecordColumnContext::fromSettings(
        m_project, &tree(), m_currentGroup ? m_currentGroup() : nullptr);
    ctx.checkWindowGroup = m_checkWindowGroup;
    return ctx;
}

TTreeNode *TRecordTreeModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TTreeNode *>(index.internalPointer());
}

QModelIndex TRecordTreeModel::indexOf(const TTreeNode *node, int column) const
{
    if (!node || column < 0 || column >= RecordColumn::Count)
        return {};
    return createIndex(node->row(), column, const_cast<TTreeNode *>(node));
}

QModelIndex TRecordTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= RecordColumn::Count)
        return {};
    if (!parent.isValid())
        return row == 0 && shownRoot() ? createIndex(0, column, shownRoot()) : QModelIndex();
    const TTreeNode *p = nodeOf(parent);
    if (!p || row >= p->childCount())
        return {};
    return createIndex(row, column, p->child(row));
}

QModelIndex TRecordTreeModel::parent(const QModelIndex &child) const
{
    const TTreeNode *node = nodeOf(child);
    if (!node || !node->parent())
        return {};
    return indexOf(node->parent(), 0);
}

int TRecordTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return shownRoot() ? 1 : 0;
    // Only the first column's items have children, as views expect.
    if (parent.column() != 0)
        return 0;
    const TTreeNode *node = nodeOf(parent);
    return node ? node->childCount() : 0;
}

int TRecordTreeModel::columnCount(const QModelIndex &) const
{
    return RecordColumn::Count;
}

bool TRecordTreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant TRecordTreeModel::data(const QModelIndex &index, int role) const
{
    const TTreeNode *node = nodeOf(index);
    if (!node)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return RecordTreeGetText(columnContext(), node, column);
    case Qt::DecorationRole:
        return TRecordTreeIcons::icon(RecordTreeGetImageIndex(columnContext(), node, column));
    case Qt::CheckStateRole:
        if (column == CheckBoxColumn && node->hasCheckBox)
            return node->checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (isRightAligned(column))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case NodeRole:
        return QVariant::fromValue(reinterpret_cast<quintptr>(node));
    case Qt::ToolTipRole:
        if (m_hint) {
            const QString hint = m_hint(node, column);
            return hint.isEmpty() ? QVariant() : QVariant(hint);
        }
        return {};
    case Qt::ForegroundRole:
    case Qt::FontRole:
    case Qt::BackgroundRole:
        return cellLook(node, column, role);
    default:
        return {};
    }
}

bool TRecordTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TTreeNode *node = nodeOf(index);
    if (!node || role != Qt::CheckStateRole || index.column() != CheckBoxColumn ||
        !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    if (checked == node->checked)
        return true;
    if (m_checkGate && !m_checkGate(node))
        return false;
    node->checked = checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit nodeChecked(node);
    return true;
}

Qt::ItemFlags TRecordTreeModel::flags(const QModelIndex &index) const
{
    const TTreeNode *node = nodeOf(index);
    if (!node) {
        // Below the last row: a drop goes to the project node.
        return index.isValid() ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    }
    // Every row is a drop place for the view, so that a drop always names the row under
    // the pointer; the drop handler then refuses plain records.
    Qt::ItemFlags f =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // Only records (plain or mean values) are members; a group without a mean value may
    // still show a box until its mean is first refreshed, but it does not take clicks.
    if (index.column() == CheckBoxColumn && node->hasCheckBox && GetNodeObjectAs<TRecord>(node))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TRecordTreeModel::isRightAligned(int column)
{
    return column == RecordColumn::Date || column == RecordColumn::Length ||
           column == RecordColumn::Start;
}

QString TRecordTreeModel::columnCaption(int column)
{
    if (column < 0 || column >= RecordColumn::Count)
        return QString();
    if (column >= RecordColumn::FirstHeaderColumn && column <= RecordColumn::LastHeaderColumn)
        return Globals().AdditionalColumnNames.value(column - RecordColumn::FirstHeaderColumn);
    return QString::fromLatin1(FixedCaptions[column]);
}

QVariant TRecordTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return columnCaption(section);
    if (role == Qt::TextAlignmentRole && isRightAligned(section))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void TRecordTreeModel::refresh()
{
    beginResetModel();
    endResetModel();
}

void TRecordTreeModel::refreshNode(const TTreeNode *node)
{
    if (!node)
        return;
    emit dataChanged(indexOf(node, 0), indexOf(node, RecordColumn::Count - 1));
}

void TRecordTreeModel::refreshUpward(const TTreeNode *node)
{
    for (; node; node = node->parent())
        refreshNode(node);
}

void TRecordTreeModel::sortByColumn(int column, Qt::SortOrder order, bool allGroups)
{
    if (column < 0 || column >= RecordColumn::Count)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    TRecordColumnContext ctx = columnContext();
    if (allGroups)
        ctx.sortActiveGroupOnly = false;
    SortRecordTree(shownRoot(), ctx, column, order == Qt::AscendingOrder);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after.append(indexOf(nodeOf(old), old.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
