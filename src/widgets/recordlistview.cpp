#include "widgets/recordlistview.h"

#include "base/questions.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/treenode.h"
#include "widgets/recordlistlook.h"
#include "widgets/recordlistmodel.h"
#include "widgets/recordtreemodel.h"
#include "widgets/recordtreemodeldelegate.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>

#include <numeric>

TRecordListView::TRecordListView(QWidget *parent)
    : QTreeView(parent), m_model(new TRecordListModel(this)),
      m_dropOptions(&TRecordDropOptions::fromSettings)
{
    setObjectName(QStringLiteral("VST_Records"));
    setModel(m_model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    KeepRecordListLook(this, RecordListLook::ColorsOnly);
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < m_model->columns().size())
            ToggleSortColumn(m_model->columns()[section]);
    });
}

TRecordListView::~TRecordListView() = default;

QList<TRecord *> TRecordListView::records() const
{
    QList<TRecord *> out;
    for (int row = 0; row < m_model->count(); ++row)
        out.append(m_model->recordAt(row));
    return out;
}

int TRecordListView::count() const
{
    return m_model->count();
}

void TRecordListView::setDropOptionsSource(std::function<TRecordDropOptions()> source)
{
    m_dropOptions = source ? std::move(source) : &TRecordDropOptions::fromSettings;
}

TRecord *TRecordListView::AddRecordCopyToList(const TRecord *record, QObject *projectWindow)
{
    if (!record)
        return nullptr;
    auto copy = std::make_unique<TRecord>();
    AssignRecord(record, copy.get());
    copy->CopiedFrom = const_cast<TRecord *>(record);
    copy->Project = projectWindow;
    TRecord *raw = copy.get();
    m_model->append(std::move(copy));
    return raw;
}

int TRecordListView::AddSelectedRecordsToList(const QMimeData *data)
{
    return AddSelectedRecordsToList(data, m_dropOptions());
}

int TRecordListView::AddSelectedRecordsToList(const QMimeData *data,
                                              const TRecordDropOptions &options)
{
    const TRecordTreeModel::TDraggedNodes dragged = TRecordTreeModel::resolveDraggedNodes(data);
    if (!dragged.model || dragged.nodes.isEmpty())
        return 0;
    TProject *project = dragged.model->project();
    QObject *projectWindow = project ? project->Form.data() : nullptr;
    const QList<const TRecord *> found =
        CollectDroppedRecords(dragged.model->tree(), dragged.nodes, options);
    for (const TRecord *record : found)
        AddRecordCopyToList(record, projectWindow);
    viewport()->update();
    if (!found.isEmpty())
        emit recordsChanged();
    return int(found.size());
}

bool TRecordListView::RemoveRecordsFromList(bool selectedOnly, bool ask)
{
    QList<int> rows;
    if (selectedOnly) {
        for (const QModelIndex &index : selectionModel()->selectedRows())
            rows.append(index.row());
    } else {
        for (int row = 0; row < m_model->count(); ++row)
            rows.append(row);
    }
    if (rows.isEmpty())
        return false;
    if (ask && !Questions().confirm(QStringLiteral("Remove selected record?")))
        return false;
    m_model->removeRows(rows);
    emit recordsChanged();
    return true;
}

void TRecordListView::selectAll()
{
    // The tree view selects the columns between the first and the last in the model's
    // order as they stand on the screen: with moved and hidden columns that can be none.
    if (m_model->count() == 0 || m_model->columnCount() == 0)
        return;
    const QItemSelection all(m_model->index(0, 0),
                             m_model->index(m_model->count() - 1, m_model->columnCount() - 1));
    selectionModel()->select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TRecordListView::useRecordTreeColumns()
{
    QList<int> all(RecordColumn::Count);
    std::iota(all.begin(), all.end(), 0);
    m_model->setColumns(all);
    m_model->setRecordTreeLook(true);
    setItemDelegate(new TRecordColourBoxDelegate(this));
    // Copied widths fit the record tree's font.
    KeepRecordListLook(this, RecordListLook::FontAndColors);
    QHeaderView *columns = header();
    columns->setStretchLastSection(false);
    const QList<int> shown = {RecordColumn::Object, RecordColumn::Start,   RecordColumn::Date,
                              RecordColumn::Length, RecordColumn::Species, RecordColumn::Location};
    for (int c = 0; c < RecordColumn::Count; ++c)
        columns->setSectionHidden(c, !shown.contains(c));
    for (int i = 0; i < shown.size(); ++i)
        columns->moveSection(columns->visualIndex(shown[i]), i);
}

void TRecordListView::ToggleSortColumn(int schemeColumn)
{
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    const int section = int(m_model->columns().indexOf(schemeColumn));
    if (section >= 0)
        header()->setSortIndicator(section, m_sortOrder);
    header()->setSortIndicatorShown(section >= 0);
    m_model->sortRows(schemeColumn, m_sortOrder);
    emit recordsChanged();
}

TYearSpan TRecordListView::yearSpan() const
{
    QList<const TTreeNode *> nodes;
    for (int row = 0; row < m_model->count(); ++row)
        nodes.append(m_model->nodeAt(row));
    return GetTreeYearSpan(nodes);
}

void TRecordListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (TRecordTreeModel::carriesRecords(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TRecordListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (TRecordTreeModel::carriesRecords(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TRecordListView::dropEvent(QDropEvent *event)
{
    if (!TRecordTreeModel::carriesRecords(event->mimeData())) {
        event->ignore();
        return;
    }
    AddSelectedRecordsToList(event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TRecordListView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (m_model->count() > 0)
        return;
    // An empty list tells the user how it is filled.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap,
                     tr("Drag records from a project's record tree here"));
}
