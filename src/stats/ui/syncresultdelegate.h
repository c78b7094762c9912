#pragma once

#include <QStyledItemDelegate>

// Paints the Sync lists: pale green on every second result row, with the test values as
// orange bars against the run's maximum (first list, when the bars are on), values that
// pass their Sync threshold bold in the highlight colour (when the results are coloured),
// and the second list's marks of positions that several tests find best, always.
class TSyncResultDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Item data roles the Sync window fills.
    enum Role {
        BarFractionRole = Qt::UserRole + 10, // value / run maximum, 0..1 (no bar when < 0)
        PassesRole,                          // the value passes its threshold
        ResultRowRole,                       // index of a result row (-1 for a category)
    };
    // The second list's column of the marks of positions that several tests find best.
    static constexpr int QualityColumn = 9;
    explicit TSyncResultDelegate(bool firstList, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // As wide as the text in the font it may be drawn in: a value bold in any row state
    // is measured bold, so that the columns fitted to it never cut it.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // The value is drawn bold in the highlight colour (in a row of the given state).
    bool highlighted(const QModelIndex &index, bool selected) const;
    bool m_firstList;
};
