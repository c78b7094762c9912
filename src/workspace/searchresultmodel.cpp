/*
 * Adapts the record-rows model for the search result list: rows whose serial is in m_locked show
 * grey text, and rows become draggable only when a drag-source callback is set. Dragged rows carry
 * the record tree's MIME type, and the callback turns their serials into the MIME data.
 */
#include "workspace/searchresultmodel.h"

#include "widgets/recordtreemodel.h"

#include <QColor>
#include <QMimeData>

QVariant TSearchResultModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::ForegroundRole && index.isValid() &&
        m_locked.contains(sourceSerial(index.row())))
        return QColor(Qt::gray);
    return TRecordNodeRowsModel::data(index, role);
}

Qt::ItemFlags TSearchResultModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = TRecordNodeRowsModel::flags(index);
    if (index.isValid() && m_dragSource)
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList TSearchResultModel::mimeTypes() const
{
    return {TRecordTreeModel::recordsMimeType()};
}

// Each column of a row gives its own index with the same serial, so duplicates are dropped; serial
// 0 is skipped, and when no serial is left no drag data is made.
QMimeData *TSearchResultModel::mimeData(const QModelIndexList &indexes) const
{
    if (!m_dragSource)
        return nullptr;
    QList<quint64> serials;
    for (const QModelIndex &index : indexes) {
        const quint64 serial = sourceSerial(index.row());
        if (serial != 0 && !serials.contains(serial))
            serials.append(serial);
    }
    return serials.isEmpty() ? nullptr : m_dragSource(serials);
}
