#pragma once

#include "storage/recordcolumns.h"
#include "widgets/recordlistdrop.h"

#include <QTreeView>

#include <functional>

class QMimeData;
class TRecord;
class TRecordListModel;

// The record list of a tool window: filled by dragging records from a project's record
// tree, it holds copies that remember their original (`CopiedFrom`) and the project
// window they came from (`TRecord::Project`), and frees them with itself. The original
// lives only as long as that window: reach it only while `Project` is still set.
class TRecordListView : public QTreeView
{
    Q_OBJECT
public:
    explicit TRecordListView(QWidget *parent = nullptr);
    ~TRecordListView() override;

    TRecordListModel *listModel() const { return m_model; }
    // The copies in list order.
    QList<TRecord *> records() const;
    int count() const;

    // The drop settings of a drop; the global ones unless a window overrides them.
    void setDropOptionsSource(std::function<TRecordDropOptions()> source);

    // Adds a full copy of the record as a new row; returns the copy.
    TRecord *AddRecordCopyToList(const TRecord *record, QObject *projectWindow);
    // Copies the records a drag of a record tree names into the list; returns how many
    // were added (none when the source tree or its nodes are gone).
    int AddSelectedRecordsToList(const QMimeData *data);
    int AddSelectedRecordsToList(const QMimeData *data, const TRecordDropOptions &options);
    // Removes the selected rows (or all) and frees their copies; with `ask`, only after
    // "Remove selected record?" was answered Yes. Returns whether rows were removed.
    bool RemoveRecordsFromList(bool selectedOnly, bool ask);
    // Shows every column of the record tree's scheme as the record tree shows it, in its
    // font, laid out as key code, start, end, length, species and location until
    // `CopyTreeColumns` gives it the layout of a record tree.
    void useRecordTreeColumns();
    // Reverses the sort direction and sorts by the scheme column.
    void ToggleSortColumn(int schemeColumn);
    TYearSpan yearSpan() const;
    // Every row, whatever columns are shown or where they stand.
    void selectAll() override;

signals:
    // Rows were added, removed or reordered.
    void recordsChanged();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TRecordListModel *m_model;
    std::function<TRecordDropOptions()> m_dropOptions;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
