#pragma once

#include <QPointer>
#include <QStandardItemModel>

class QMimeData;
class TF_Multisync;
class TTreeNode;

// The model of the MultiSync window's result list. Its first two columns show the record
// tree's icons of the row's record (reference or sample, locked mean; the kind of record),
// taken when drawn, so they follow the project's pair. Dragging rows out of it offers them to
// the record tree of the window's project, which moves the rows' records into a group:
// the drag carries the window's run-wide number, never pointers, and names nothing once
// the window has gone.
class TMultiSyncResultModel : public QStandardItemModel
{
    Q_OBJECT
public:
    TMultiSyncResultModel(int columns, TF_Multisync *window);
    ~TMultiSyncResultModel() override;

    static QString mimeType();
    // The window a drag of result rows comes from; null when the drag is not one, comes
    // from another running program or its window has closed.
    static TF_Multisync *dragSource(const QMimeData *data);

    // The tree node of the record a row shows: the reference on a root row, the sample on a
    // child row (null when it has left the tree).
    const TTreeNode *recordNode(const QModelIndex &index) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    // Offered as a copy: the record tree takes the rows out itself, so the view must not
    // remove what is selected after the drop.
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    QPointer<TF_Multisync> m_window;
    quint64 m_id;
};
