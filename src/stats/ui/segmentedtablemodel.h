#pragma once

#include "stats/segmentedcorrelation.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <cstdint>
#include <vector>

class TRecord;

// The table of the segmented correlation: one row per member and the summary row "Mean",
// the five fixed columns "Seq", "Series", "Start", "End", "MV CC", then one column per
// segment. The rows keep the texts they show, so the table never reads a record.
class TSegmentedTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int FixedColumns = 5;
    enum Column { Seq = 0, Series = 1, Start = 2, End = 3, MVCC = 4 };

    struct Row
    {
        TRecord *record = nullptr; // null for "Mean"
        std::uint64_t serial = 0;  // the member's node when the table was made
        int member = -1;           // its place in the run
        QString keycode;
        int startYear = 0;
        int endYear = 0;
        bool computed = false;
        TCofechaResult result;
    };

    explicit TSegmentedTableModel(QObject *parent = nullptr);

    // The member rows, and the summary row "Mean" with the mean value's years.
    void setTable(std::vector<Row> rows, const TSegmentLayout &layout, Row mean);
    void clear();
    // A member row's result arrived.
    void setResult(int member, TCofechaResult result);
    const Row *rowAt(int row) const;
    int memberCount() const;
    int segmentCount() const { return m_layout.count(); }
    const TSegmentLayout &layout() const { return m_layout; }

    // Reverses the order and sorts by a column (segment columns and "Seq" keep the order
    // but mark the column as sorted); the summary row stays last.
    void sortByColumn(int column);
    int sortColumn() const { return m_sortColumn; }

    // The whole table as tab-separated lines (header first).
    QString tableText() const;
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    float chosenMV(const Row &r) const;
    QVariant foreground(const Row &r, int column) const;
    QString hint(const Row &r, int column) const;

    std::vector<Row> m_rows; // members, then "Mean" when there is one
    TSegmentLayout m_layout;
    bool m_withMean = false; // the last row is the summary row
    int m_sortColumn = -1;
    bool m_ascending = false;
};

// Draws the black line along the top of the summary row over the usual cells.
class TSummaryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
