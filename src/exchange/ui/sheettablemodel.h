#pragma once

#include "exchange/sheettable.h"

#include <QAbstractTableModel>

// A table of records as a spreadsheet-like grid: the column names (A, B, ...) above, the
// row numbers at the left, the cells' texts in between, numbers to the right.
class TSheetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TSheetTableModel(QObject *parent = nullptr);

    void setTable(const TSheetTable *table);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TSheetTable *m_table = nullptr;
};
