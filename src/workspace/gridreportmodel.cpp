#include "workspace/gridreportmodel.h"

#include "workspace/gridreportpainter.h"

TGridReportModel::TGridReportModel(QObject *parent) : QAbstractTableModel(parent) {}

void TGridReportModel::setMatrix(TGridMatrix matrix, QStringList keycodes)
{
    beginResetModel();
    m_matrix = std::move(matrix);
    m_keycodes = std::move(keycodes);
    m_selRow = -1;
    m_selColumn = -1;
    endResetModel();
}

void TGridReportModel::clear()
{
    setMatrix(TGridMatrix(), QStringList());
}

void TGridReportModel::setThresholds(const TGridThresholds &t)
{
    m_thresholds = t;
    repaintAll();
}

void TGridReportModel::repaintAll()
{
    const int n = rowCount();
    if (n > 0)
        emit dataChanged(index(0, 0), index(n - 1, n - 1));
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, n - 1));
    emit headerDataChanged(Qt::Vertical, 0, std::max(0, n - 1));
}

int TGridReportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(0, m_matrix.records() - 1);
}

int TGridReportModel::columnCount(const QModelIndex &parent) const
{
    return rowCount(parent);
}

TGridReportModel::CellKind TGridReportModel::kindAt(int row, int column) const
{
    if (row >= column)
        return CellKind::Shown;
    return row == column - 1 ? CellKind::Staircase : CellKind::Upper;
}

const TGridResult *TGridReportModel::pairAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount() ||
        kindAt(row, column) != CellKind::Shown)
        return nullptr;
    return &m_matrix.cell(column, row + 1);
}

QString TGridReportModel::cellText(int row, int column) const
{
    const TGridResult *pair = pairAt(row, column);
    return pair ? GridCellText(*pair, m_thresholds) : QString();
}

bool TGridReportModel::passes(int row, int column) const
{
    const TGridResult *pair = pairAt(row, column);
    return pair && PassesThresholds(*pair, m_thresholds);
}

QColor TGridReportModel::cellFill(int row, int column) const
{
    return gridpaint::cellFill(row == m_selRow && column == m_selColumn, passes(row, column));
}

void TGridReportModel::selectCell(int row, int column)
{
    m_selRow = row;
    m_selColumn = column;
    repaintAll();
}

void TGridReportModel::markRow(int row)
{
    selectCell(row, -1);
}

void TGridReportModel::clearSelection()
{
    selectCell(-1, -1);
}

bool TGridReportModel::headerHighlighted(Qt::Orientation orientation, int section) const
{
    return section >= 0 && section == (orientation == Qt::Horizontal ? m_selColumn : m_selRow);
}

QVariant TGridReportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column);
    case Qt::BackgroundRole:
        return kindAt(row, column) == CellKind::Shown ? QVariant(cellFill(row, column))
                                                      : QVariant();
    case CellKindRole:
        return int(kindAt(row, column));
    case PassesRole:
        return passes(row, column);
    default:
        return {};
    }
}

QVariant TGridReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section < 0 || section >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Columns name their reference, rows their sample.
        return m_keycodes.value(orientation == Qt::Horizontal ? section : section + 1);
    case Qt::BackgroundRole:
        return gridpaint::headerFill(headerHighlighted(orientation, section));
    default:
        return {};
    }
}
