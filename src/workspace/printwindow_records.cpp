// The print window's record list: order, print sample and reference, colours.
#include "workspace/printwindow.h"

#include "base/questions.h"
#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "widgets/dialogparent.h"
#include "widgets/recordlistmodel.h"
#include "widgets/recordlistview.h"
#include "widgets/selectcolor.h"
#include "workspace/projectwindow.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace {

// The rows of the selected records, in list order.
QList<int> selectedListRows(const TRecordListView *view)
{
    QList<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

void TF_PrintEx::RecordsChanged()
{
    // A removed copy is no longer anyone's sample or reference.
    const QList<TRecord *> records = VST->records();
    if (!records.contains(Sample))
        Sample = nullptr;
    if (!records.contains(Reference))
        Reference = nullptr;
    PF->Project()->Sample = Sample;
    PF->Project()->Reference = Reference;
    for (TRecord *r : records)
        r->Selected = false; // the list's selection is no colour of the print
    // A first year outside the new range moves in, and the graph with it (no choice of
    // the user's).
    const bool autoLayout = m_autoLayout;
    const auto [first, last] = PrintScrollRange(PrintYearSpan(records));
    SB_XPos->setRange(first, last);
    // The first records in the list: the graph is laid out for them, whatever it showed
    // before, so that a page printed at once shows them whole; and so again for the
    // records added or taken away until the user sets the layout himself.
    m_autoLayout = autoLayout || (m_listEmpty && !records.isEmpty());
    m_listEmpty = records.isEmpty();
    followRecords();
    updateRecordActions();
    RefreshPreview();
}

void TF_PrintEx::followRecords()
{
    const QList<TRecord *> records = VST->records();
    if (!m_autoLayout || records.isEmpty())
        return;
    PrintGraph.fitToRecords(records, content().settings);
    UpdateGraphControls();
}

void TF_PrintEx::updateRecordActions()
{
    const bool selected = VST->selectionModel()->hasSelection();
    for (const char *n :
         {"A_DisplayRecord", "A_SelectAsSample", "A_SelectAsReference", "A_RemoveRecords",
          "A_SetColors"})
        action(QLatin1String(n))->setEnabled(selected);
    action(QStringLiteral("A_SelectAll"))->setEnabled(VST->count() > 0);
}

void TF_PrintEx::MoveSelectedRecords(int key)
{
    TRecordListModel *model = VST->listModel();
    const QList<int> rows = selectedListRows(VST);
    if (rows.isEmpty())
        return;
    QList<TRecord *> order = VST->records();
    QList<TRecord *> moving;
    for (int row : rows)
        moving.append(order[row]);
    switch (key) {
    case Qt::Key_Up:
        // Each selected record passes the unselected one above it, when there is one.
        for (int row : rows) {
            if (row > 0 && !moving.contains(order[row - 1]))
                order.swapItemsAt(row, row - 1);
        }
        break;
    case Qt::Key_Down:
        for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
            if (*it + 1 < order.size() && !moving.contains(order[*it + 1]))
                order.swapItemsAt(*it, *it + 1);
        }
        break;
    case Qt::Key_Home:
    case Qt::Key_PageUp:
    case Qt::Key_End:
    case Qt::Key_PageDown: {
        QList<TRecord *> rest;
        for (TRecord *r : order) {
            if (!moving.contains(r))
                rest.append(r);
        }
        const bool toTop = key == Qt::Key_Home || key == Qt::Key_PageUp;
        order = toTop ? moving + rest : rest + moving;
        break;
    }
    default:
        return;
    }
    // The list order is the drawing order: a sort column no longer holds.
    VST->header()->setSortIndicatorShown(false);
    model->reorder(order);
    QItemSelection selection;
    for (TRecord *r : moving) {
        const int row = int(order.indexOf(r));
        selection.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
    }
    VST->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!moving.isEmpty())
        VST->scrollTo(model->index(int(order.indexOf(moving.first())), 0));
    RefreshPreview();
}

void TF_PrintEx::toggleListMark(TRecord *&mark)
{
    const QList<int> rows = selectedListRows(VST);
    if (rows.isEmpty())
        return;
    TRecord *record = VST->listModel()->recordAt(rows.first());
    // Choosing the current one again clears it.
    mark = mark == record ? nullptr : record;
    RecordsChanged();
}

void TF_PrintEx::A_SelectAsSampleExecute()
{
    toggleListMark(Sample);
}

void TF_PrintEx::A_SelectAsReferenceExecute()
{
    toggleListMark(Reference);
}

void TF_PrintEx::A_DisplayRecordExecute()
{
    const QList<int> rows = selectedListRows(VST);
    if (rows.isEmpty())
        return;
    const TRecord *record = VST->listModel()->recordAt(rows.first());
    if (!record || record->versionCount() == 0)
        return;
    const TDendroData *d = record->DData();
    // The record's last year less its length, and twenty years of lead.
    const int lastYear = d->Offset + d->length() - 1;
    SB_XPos->setValue(lastYear - d->length() - 20);
}

void TF_PrintEx::A_SetColorsExecute()
{
    TDialogCaller caller(this);
    const QList<int> rows = selectedListRows(VST);
    if (rows.isEmpty() || !PickColor)
        return;
    const int standard = Globals().ProgramColors[ColorRole::DefaultSeries];
    const TRecord *first = VST->listModel()->recordAt(rows.first());
    const int start = first && first->Color != -1 ? first->Color : standard;
    const int color = PickColor(start, QCursor::pos());
    if (color == TF_SelectColor::NoColorPicked)
        return;
    for (int row : rows) {
        if (TRecord *r = VST->listModel()->recordAt(row))
            r->Color = color == standard ? -1 : color;
    }
    RefreshPreview();
}

void TF_PrintEx::A_RemoveRecordsExecute()
{
    TDialogCaller caller(this);
    QList<const TRecord *> going;
    for (int row : selectedListRows(VST))
        going.append(VST->listModel()->recordAt(row));
    if (going.isEmpty() || !Questions().confirm(QStringLiteral("Remove selected record?")))
        return;
    // The drawing context must not hold a copy that goes.
    if (going.contains(Sample))
        Sample = nullptr;
    if (going.contains(Reference))
        Reference = nullptr;
    PF->Project()->Sample = Sample;
    PF->Project()->Reference = Reference;
    VST->RemoveRecordsFromList(true, false);
}
