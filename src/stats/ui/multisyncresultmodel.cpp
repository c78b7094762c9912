#include "stats/ui/multisyncresultmodel.h"

#include "stats/ui/multisyncwindow.h"
#include "stats/ui/multisyncwindowsupport.h"

#include "model/project.h"
#include "model/recordtree.h"
#include "model/windowinterfaces.h"
#include "storage/recordcolumns.h"
#include "widgets/recordtreemodelicons.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QHash>
#include <QMimeData>

namespace {

QHash<quint64, QPointer<TF_Multisync>> &liveWindows()
{
    static QHash<quint64, QPointer<TF_Multisync>> windows;
    return windows;
}

quint64 nextId()
{
    static quint64 id = 0;
    return ++id;
}

} // namespace

TMultiSyncResultModel::TMultiSyncResultModel(int columns, TF_Multisync *window)
    : QStandardItemModel(0, columns, window), m_window(window), m_id(nextId())
{
    liveWindows().insert(m_id, window);
}

TMultiSyncResultModel::~TMultiSyncResultModel()
{
    liveWindows().remove(m_id);
}

const TTreeNode *TMultiSyncResultModel::recordNode(const QModelIndex &index) const
{
    IProjectWindow *pf = m_window ? m_window->projectWindow() : nullptr;
    if (!pf || !index.isValid())
        return nullptr;
    const auto *pair = reinterpret_cast<const TXDatePair *>(
        QStandardItemModel::data(index.siblingAtColumn(1), multisyncui::PairRole)
            .value<quintptr>());
    if (!pair)
        return nullptr;
    // Found by pointer alone: a record that has left the tree finds no node.
    return pf->Project()->Tree().GetNode(pair->IsRoot ? pair->RObject : pair->SObject);
}

QVariant TMultiSyncResultModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole && (index.column() == 0 || index.column() == 1)) {
        const TTreeNode *node = recordNode(index);
        IProjectWindow *pf = m_window ? m_window->projectWindow() : nullptr;
        if (!node || !pf)
            return {};
        const TRecordColumnContext ctx = TRecordColumnContext::fromSettings(
            pf->Project(), &pf->Project()->Tree(), pf->currentGroup());
        const int column = index.column() == 0 ? RecordColumn::Check : RecordColumn::Object;
        const QIcon icon = TRecordTreeIcons::icon(RecordTreeGetImageIndex(ctx, node, column));
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    return QStandardItemModel::data(index, role);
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
    if (indexes.isEmpty() || !m_window)
        return nullptr;
    // The rows themselves are the window's selection; the drag only names the window.
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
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
    if (in.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid())
        return nullptr;
    return liveWindows().value(id);
}
