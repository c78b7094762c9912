#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QMimeData;
class TF_Multisync;
class TRecord;
class TTreeNode;
class TXDatePair;

// The model of the MultiSync window's result list: a row per reference, heading the rows of
// its pairs. The rows show the window's pair entries themselves (texts, sort keys and ticks
// are read from the entries and the record tree when asked for), so a row costs a pointer
// and a run of hundreds of thousands of pairs is listed at once, filled as results come in
// and thinned in one pass. Its first two columns show the record tree's icons of the row's
// record (reference or sample, locked mean; the kind of record), taken when drawn, so they
// follow the project's pair. Dragging rows out of it offers them to the record tree of the
// window's project, which moves the rows' records into a group: the drag carries the
// window's run-wide number, never pointers, and names nothing once the window has gone.
class TMultiSyncResultModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 13;

    // A reference's row (its own entry) and the pair rows under it, in list order.
    struct Group
    {
        TXDatePair *root = nullptr;
        std::vector<TXDatePair *> pairs;
    };

    TMultiSyncResultModel(const QStringList &captions, TF_Multisync *window);
    ~TMultiSyncResultModel() override;

    static QString mimeType();
    // The window a drag of result rows comes from; null when the drag is not one, comes
    // from another running program or its window has closed.
    static TF_Multisync *dragSource(const QMimeData *data);
    // The text of a row's cell.
    static QString cellText(const TXDatePair *pair, int column);

    // A tick of a row's box: the handler sets the record's node (true when it took it).
    void setTickHandler(std::function<bool(TXDatePair *pair, bool on)> handler)
    {
        m_tick = std::move(handler);
    }

    // Lists the groups, every row anew.
    void setRows(std::vector<Group> groups);
    void clear() { setRows({}); }
    // The entry a row shows (null for none).
    TXDatePair *pairAt(const QModelIndex &index) const;
    // The row of an entry at `column` (invalid when it has none).
    QModelIndex indexOf(const TXDatePair *pair, int column = 0) const;
    // Visits every row in tree order (a reference's row before its pairs').
    void
    forEachRow(const std::function<void(const QModelIndex &first, TXDatePair *pair)> &visit) const;
    // The rows of these entries show their entries anew (results came in): one change for
    // each reference's rows, not one per row.
    void pairsChanged(const std::vector<const TXDatePair *> &pairs);
    // Every row shows its entry and record anew (colours, ticks, names).
    void refreshAll();
    // Takes out the rows of the entries for which `drop` holds, all in one change; a
    // reference's row takes its pair rows along.
    void removeWhere(const std::function<bool(const TXDatePair *pair)> &drop);
    // Takes out the row of one entry (a reference's row with its pair rows).
    void removePairRow(const TXDatePair *pair);

    // The tree node of the record a row shows: the reference on a root row, the sample on a
    // child row (null when it has left the tree).
    const TTreeNode *recordNode(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    // Offered as a copy: the record tree takes the rows out itself, so the view must not
    // remove what is selected after the drop.
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    struct Node
    {
        TXDatePair *root = nullptr;
        std::vector<TXDatePair *> pairs;
        int row = 0; // this group's row among the references
    };
    Node *nodeOf(const QModelIndex &index) const;
    TRecord *recordOf(const QModelIndex &index) const;
    void renumber();
    void rebuildLookup();
    // Rearranges the rows (sorted, thinned) in one layout change; `arrange` changes the
    // nodes, the rows the persistent indexes held move with their entries.
    void relayout(const std::function<void()> &arrange, QAbstractItemModel::LayoutChangeHint hint);

    QPointer<TF_Multisync> m_window;
    quint64 m_id;
    QStringList m_captions;
    std::vector<std::unique_ptr<Node>> m_nodes;
    // Groups taken out since the rows were last listed anew: an index a view holds until it
    // lays itself out again may still name one, and must find it (empty) rather than freed.
    std::vector<std::unique_ptr<Node>> m_retired;
    // The groups of each reference (one, as pairs are listed reference by reference).
    QMultiHash<const TRecord *, Node *> m_nodesOfReference;
    std::function<bool(TXDatePair *, bool)> m_tick;
};
