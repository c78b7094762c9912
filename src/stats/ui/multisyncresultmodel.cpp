#include "stats/ui/multisyncresultmodel.h"

#include "stats/ui/multisyncwindow.h"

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
