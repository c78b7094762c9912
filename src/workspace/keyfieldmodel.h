#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The key-field list of the record editor: one row per key field of the program's list
// ("Property", "Type", "Value"), the value read from and written to a header (the editor's
// copy of the record). Only "Value" can be edited; a typed value is stored by the field's
// type. Sorting by a column reorders the rows only.
class TKeyfieldModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Property, Type, Value, Count };

    explicit TKeyfieldModel(QObject *parent = nullptr);

    // Shows the key fields of the program's list with their values in `header` (not owned;
    // null: no values).
    void setHeader(QStringList *header);
    // The key-field list changed: the rows follow.
    void reload();
    QString keyAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Names and values compare as text, types as numbers.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    int typeAt(int row) const;
    QStringList *m_header = nullptr;
    // Entries of the key-field list, in display order.
    std::vector<int> m_rows;
};
