#pragma once

#include "stats/ui/recordnoderows.h"

#include <QSet>

#include <functional>

class QMimeData;

// The result list of "Find records": the record tree's columns, texts and icons for each
// found record, results inside a locked group in grey, and drags that carry the record
// tree's own kind of data, so that every window that takes records from a record tree
// takes them from here too.
class TSearchResultModel : public TRecordNodeRowsModel
{
    Q_OBJECT
public:
    using TRecordNodeRowsModel::TRecordNodeRowsModel;

    // The tree nodes (by serial) whose results are written in grey.
    void setLockedSerials(const QSet<quint64> &serials) { m_locked = serials; }
    // Builds a drag of the rows' tree nodes (the rows' serials) as the record tree does.
    void setDragSource(std::function<QMimeData *(const QList<quint64> &serials)> source)
    {
        m_dragSource = std::move(source);
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    QSet<quint64> m_locked;
    std::function<QMimeData *(const QList<quint64> &)> m_dragSource;
};
