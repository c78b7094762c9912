/*
 * Shows a TSheetTable it does not own through Qt's flat table model. The model keeps only the
 * pointer, so the table has to outlive it or be replaced through setTable first. Cells are read
 * from the table by row and column, and the headers are built from the section numbers.
 */
#include "exchange/ui/sheettablemodel.h"

#include "exchange/workbook.h"

#include <QColor>

TSheetTableModel::TSheetTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void TSheetTableModel::setTable(const TSheetTable *table)
{
    // The reset makes attached views drop every cached row and column, because the new table can
    // have any size or be null.
    beginResetModel();
    m_table = table;
    endResetModel();
}

int TSheetTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent would be a child of a cell. The grid is flat, so only the root has rows, and
    // a null table shows as empty.
    return parent.isValid() || !m_table ? 0 : m_table->rows();
}

int TSheetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->columns();
}

QVariant TSheetTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_table)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_table->cell(index.row(), index.column()).text;
    case Qt::TextAlignmentRole:
        return m_table->cell(index.row(), index.column()).isNumber
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        break;
    }
    return {};
}

QVariant TSheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Sections count from zero and the grid counts from one: section 0 shows ColumnName(1) above
    // and the number 1 at the left.
    if (orientation == Qt::Horizontal)
        return ColumnName(section + 1);
    return section + 1;
}
