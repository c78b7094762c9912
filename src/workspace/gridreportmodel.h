#pragma once

#include "stats/gridreport.h"

#include <QAbstractTableModel>
#include <QStringList>

// The grid report's matrix as a table: column c is reference c of the list, row r is
// sample r + 1, so the pairs fill the lower triangle (r >= c). The model only reads the
// computed matrix: thresholds, the shown statistics and the selection change colours and
// texts, never the values.
class TGridReportModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class CellKind { Upper, Staircase, Shown };
    enum Role { CellKindRole = Qt::UserRole + 1, PassesRole };

    explicit TGridReportModel(QObject *parent = nullptr);

    // A new matrix with the key codes of its records (list order); the selection goes.
    void setMatrix(TGridMatrix matrix, QStringList keycodes);
    void clear();
    const TGridMatrix &matrix() const { return m_matrix; }
    const QStringList &keycodes() const { return m_keycodes; }

    void setThresholds(const TGridThresholds &t);
    const TGridThresholds &thresholds() const { return m_thresholds; }

    CellKind kindAt(int row, int column) const;
    // The pair of a shown cell, or null.
    const TGridResult *pairAt(int row, int column) const;
    QString cellText(int row, int column) const;
    bool passes(int row, int column) const;
    QColor cellFill(int row, int column) const;

    // The selected cell (its row and column headers are highlighted with it), or a marked
    // row (its header alone); -1 for none.
    void selectCell(int row, int column);
    void markRow(int row);
    void clearSelection();
    int selectedRow() const { return m_selRow; }
    int selectedColumn() const { return m_selColumn; }
    bool headerHighlighted(Qt::Orientation orientation, int section) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void repaintAll();

    TGridMatrix m_matrix;
    QStringList m_keycodes;
    TGridThresholds m_thresholds;
    int m_selRow = -1;
    int m_selColumn = -1;
};
