#pragma once

#include "storage/recordcolumns.h"

#include <QAbstractTableModel>

#include <memory>

class TProject;
class TRecord;
class TTreeNode;

// A flat list of record copies that a tool window owns: one node per row below a root
// node of its own, so that the shared column functions give texts and sort keys just as
// for a project's record tree. The copies are freed with their rows.
class TRecordListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TRecordListModel(QObject *parent = nullptr);
    ~TRecordListModel() override;

    // The columns shown, by their index in the column scheme.
    void setColumns(const QList<int> &columns);
    // The project whose reference and sample the list marks (none by default).
    void setProject(const TProject *project);
    const QList<int> &columns() const { return m_columns; }
    // Every column shown as the record tree shows it: its caption, its icon (the first
    // column then gives its own icon too, not the marks of the check column) and its
    // alignment. Lists that copy the record tree's columns use it.
    void setRecordTreeLook(bool on);
    // The scheme column shown in a view column (-1 for none), for delegates.
    int schemeColumn(int section) const { return m_columns.value(section, -1); }

    // Appends a record (handed over) as a new row; returns its node.
    TTreeNode *append(std::unique_ptr<TRecord> record);
    // Frees the rows (and their records) in ascending order of the given rows.
    void removeRows(QList<int> rows);
    void clear();

    TTreeNode *root() const { return m_root.get(); }
    TTreeNode *nodeAt(int row) const;
    TRecord *recordAt(int row) const;
    int count() const;

    // Orders the rows by a scheme column, stably, in the given direction.
    void sortRows(int schemeColumn, Qt::SortOrder order);
    // Puts the rows into the order of the records given (each record of the list once);
    // records not given keep their places after them.
    void reorder(const QList<TRecord *> &order);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    TRecordColumnContext m_context;
    std::unique_ptr<TTreeNode> m_root;
    QList<int> m_columns;
    bool m_treeLook = false;
};
