// The record editor: the ring table, its actions, the data versions and the edit mode.
#include "workspace/recordeditor.h"

#include "base/questions.h"
#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/ringediting.h"
#include "model/windowinterfaces.h"
#include "workspace/createversiondialog.h"
#include "workspace/editringdialog.h"
#include "workspace/recordeditorgraph.h"
#include "workspace/ringtablemodel.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace {

struct TDataActionDesign
{
    const char *name;
    const char *caption;
};

constexpr TDataActionDesign DataActions[] = {
    {"A_Copy", "&Copy data"},
    {"A_SelectAll", "Select All"},
    {nullptr, nullptr},
    {"A_HGrid", "Horizontal grid"},
    {"A_VGrid", "Vertical grid"},
    {"A_Points", "Points"},
    {"A_MVLine", "Mean value line"},
    {nullptr, nullptr},
    {"A_CreateRecordFromSelection", "Create new record from selection"},
    {nullptr, nullptr},
    {"A_InsertRingBefore", "Insert ring before selection"},
    {"A_InsertRingAfter", "Insert ring after selection"},
    {"A_AddMultipleRings", "Add multiple rings"},
    {"A_DeleteRing", "Delete selected rings"},
    {"A_ClearRingInfos", "Clear ring infos"},
    {nullptr, nullptr},
    {"A_SetSapwood", "Set sapwood border"},
    {"A_ClearSapwood", "Clear sapwood border"},
    {nullptr, nullptr},
    {"A_SetFirstValid", "Set first valid ring marker"},
    {"A_SetLastValid", "Set last valid ring marker"},
    {"A_ClearFirstValid", "Clear first valid ring marker"},
    {"A_ClearLastValid", "Clear last valid ring marker"},
    {"A_SetMarkersToSelection", "Set both ring markers to current selection"},
    {"A_ClearBothMarkers", "Clear both ring markers"},
    {"A_SelectValidRegion", "Select valid region"},
};

} // namespace

// Builds the data context menu from DataActions, registers each action in m_actions under its
// object name, then wires every action. It must run before anything looks an action up by name.
// updateDataActions does nothing while m_actions is empty.
void TF_EditRecord::createDataActions()
{
    PM_Data = new QMenu(this);
    PM_Data->setObjectName(QStringLiteral("PM_Data"));
    for (const TDataActionDesign &d : DataActions) {
        if (!d.name) {
            PM_Data->addSeparator();
            continue;
        }
        QAction *a = PM_Data->addAction(QLatin1String(d.caption));
        a->setObjectName(QLatin1String(d.name));
        // m_actions is the name-to-action map that action() and updateDataActions rely on. Each
        // name in DataActions therefore has to be unique.
        m_actions.insert(a->objectName(), a);
    }
    // The four display toggles are made checkable first, because Qt ignores setChecked on an
    // action that is not checkable. They then start from the graph's current display flags.
    for (const char *toggle : {"A_HGrid", "A_VGrid", "A_Points", "A_MVLine"})
        action(QLatin1String(toggle))->setCheckable(true);
    action(QStringLiteral("A_MVLine"))->setChecked(Image->ACS.DisplayMeanLine);
    action(QStringLiteral("A_HGrid"))->setChecked(Image->DS.DisplayHorGrid);
    action(QStringLiteral("A_VGrid"))->setChecked(Image->DS.DisplayVerGrid);
    action(QStringLiteral("A_Points"))->setChecked(Image->DS.DisplayPoints);

    // Connects the named action's triggered signal to run. Handlers that take a bool receive the
    // new checked state; the others ignore it.
    const auto on = [this](const char *name, auto run) {
        connect(action(QLatin1String(name)), &QAction::triggered, this, run);
    };
    on("A_Copy", [this] { copyRings(); });
    on("A_SelectAll", [this] { VST_Data->selectAll(); });
    // Each display toggle writes its flag into the graph's settings and repaints. Nothing else in
    // the editor changes.
    on("A_HGrid", [this](bool c) {
        Image->DS.DisplayHorGrid = c;
        Image->update();
    });
    on("A_VGrid", [this](bool c) {
        Image->DS.DisplayVerGrid = c;
        Image->update();
    });
    on("A_Points", [this](bool c) {
        Image->DS.DisplayPoints = c;
        Image->update();
    });
    on("A_MVLine", [this](bool c) {
        Image->ACS.DisplayMeanLine = c;
        Image->update();
    });
    on("A_CreateRecordFromSelection", [this] { createRecordFromSelection(); });
    on("A_InsertRingBefore", [this] { insertRing(false); });
    on("A_InsertRingAfter", [this] { insertRing(true); });
    on("A_AddMultipleRings", [this] { addMultipleRings(); });
    on("A_DeleteRing", [this] { deleteRings(); });
    on("A_ClearRingInfos", [this] {
        if (!Questions().confirm(QStringLiteral("Clear ring infos?")))
            return;
        // The ring count stays the same, so ringsChanged(false) only repaints the rows instead of
        // refilling the table.
        ClearRingInfos(*record()->DData());
        ringsChanged(false);
    });
    on("A_SetSapwood", [this] {
        // The sapwood count runs from the lowest selected row to the last ring. Example: with 120
        // rings and ring #100 (row 99) selected first, rings = 120 − 99 = 21, and the question
        // reads "ring# 100 [21 sapwood rings]".
        const QList<int> rows = selectedRings();
        if (rows.isEmpty())
            return;
        const int rings = record()->DData()->length() - rows.first();
        if (Questions().confirm(QStringLiteral("Set sapwood border at ring# %1 [%2 sapwood rings]?")
                                    .arg(rows.first() + 1)
                                    .arg(rings)))
            FE_Sapwood->setValue(rings);
    });
    on("A_ClearSapwood", [this] {
        if (Questions().confirm(QStringLiteral("Clear sapwood border?")))
            FE_Sapwood->setValue(0);
    });
    // The seven marker actions share markerAction, which branches on the action name. Each lambda
    // holds its own QString copy of that name.
    for (const char *marker :
         {"A_SetFirstValid", "A_SetLastValid", "A_ClearFirstValid", "A_ClearLastValid",
          "A_SetMarkersToSelection", "A_ClearBothMarkers", "A_SelectValidRegion"}) {
        const QString name = QLatin1String(marker);
        on(marker, [this, name] { markerAction(name); });
    }
    // The enabled state is refreshed just before the menu pops up, so the menu matches the current
    // selection and edit mode. For a scroll area the request position is in viewport coordinates,
    // hence the mapping through viewport().
    VST_Data->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VST_Data, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        updateDataActions();
        PM_Data->popup(VST_Data->viewport()->mapToGlobal(p));
    });
    // The table's keys run the actions too.
    VST_Data->addActions(PM_Data->actions());
    // With a widget-scoped context, the Copy shortcut copies rings only while the table itself has
    // focus.
    action(QStringLiteral("A_Copy"))->setShortcut(QKeySequence::Copy);
    action(QStringLiteral("A_Copy"))->setShortcutContext(Qt::WidgetShortcut);
}

// Enables the ring-changing actions only in edit mode on a record that is not a mean value. The
// actions that act on rows also need a selection. Copy, Select All, the display toggles, Create
// record and the Set-marker actions are never touched here.
void TF_EditRecord::updateDataActions()
{
    const TRecord *r = record();
    // There is nothing to update before createDataActions has filled m_actions, or while no record
    // is open.
    if (!r || m_actions.isEmpty())
        return;
    const TDendroData *d = r->DData();
    const bool editMode = SB_EditData->isChecked();
    // Rings of a mean value come from its members; they are not edited here.
    const bool changeRings = editMode && !r->IsMeanValue;
    // Any selection counts here, even one that is not made of whole rows.
    const bool row = VST_Data->selectionModel() && VST_Data->selectionModel()->hasSelection();
    const auto set = [this](const char *name, bool enabled) {
        action(QLatin1String(name))->setEnabled(enabled);
    };
    set("A_InsertRingBefore", changeRings && row);
    set("A_InsertRingAfter", changeRings && row);
    set("A_AddMultipleRings", changeRings);
    set("A_DeleteRing", changeRings && row);
    set("A_ClearRingInfos", changeRings);
    set("A_SetSapwood", editMode && row);
    set("A_ClearSapwood", editMode);
    // The clear-marker actions are recomputed only in edit mode. A marker index of 0 or less
    // counts as no marker, so a marker on the first ring cannot be cleared through them.
    if (editMode) {
        set("A_ClearFirstValid", d->UseMarker && d->FirstValidRing() > 0);
        set("A_ClearLastValid", d->UseMarker && d->LastValidRing() > 0);
    }
}

// selectedRows() lists only rows whose cells are all selected, so a partial cell selection gives
// an empty list. The sort makes first() the lowest row and last() the highest, whatever the click
// order.
QList<int> TF_EditRecord::selectedRings() const
{
    QList<int> rows;
    if (!VST_Data->selectionModel())
        return rows;
    for (const QModelIndex &i : VST_Data->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Clamps the range into the table. Example: with 50 rows, (−3, 80) becomes (0, 49). A reversed
// pair such as (10, 5) collapses to the single row 10. With no rows nothing is selected.
void TF_EditRecord::selectRings(int first, int last)
{
    const int n = m_rings->rowCount();
    if (n == 0)
        return;
    first = std::clamp(first, 0, n - 1);
    last = std::clamp(last, first, n - 1);
    QItemSelectionModel *selection = VST_Data->selectionModel();
    // The current index moves without touching the selection. The selection then covers every
    // column, so selectedRows() reports the rows.
    selection->setCurrentIndex(m_rings->index(first, 0), QItemSelectionModel::NoUpdate);
    selection->select(
        QItemSelection(m_rings->index(first, 0), m_rings->index(last, TRingTableModel::Count - 1)),
        QItemSelectionModel::ClearAndSelect);
}

void TF_EditRecord::showRingCount()
{
    const int n = m_rings->rowCount();
    const QList<int> rows = selectedRings();
    // The label text looks like "120 rings [3 selected]". The bracket appears only when rows are
    // selected.
    QString text = QStringLiteral("%1 rings").arg(n);
    if (!rows.isEmpty())
        text += QStringLiteral(" [%1 selected]").arg(rows.size());
    L_NumRings->setText(text);
}

// Mirrors the table selection into the record's FirstDraggedRing/LastDraggedRing, with −1 meaning
// none. Creating a record from the selection and both marker range actions read these values, and
// the project window draws from them. The graph scrolls to the Date cell of the lowest selected
// row.
void TF_EditRecord::ringSelectionChanged()
{
    TRecord *r = record();
    if (!r)
        return;
    showRingCount();
    const QList<int> rows = selectedRings();
    r->FirstDraggedRing = rows.isEmpty() ? -1 : rows.first();
    r->LastDraggedRing = rows.isEmpty() ? -1 : rows.last();
    if (!rows.isEmpty())
        Image->ensureYearVisible(m_rings->cellText(rows.first(), TRingTableModel::Date).toInt());
    Image->update();
    if (IProjectWindow *pw = projectWindow())
        pw->Draw();
    updateDataActions();
}

// Pass true after rows were added or removed, so the table is rebuilt. Pass false when only values
// changed, so the rows are just repainted. Statistics, the project view, the label, the info page,
// the graph and the actions are then brought up to date, in that order.
void TF_EditRecord::ringsChanged(bool refillTable)
{
    TRecord *r = record();
    if (!r)
        return;
    if (refillTable)
        m_rings->refill();
    else
        m_rings->repaintRows();
    RecalcStatistics(r);
    // The mean values holding the record follow its rings at once; the project counts as
    // changed only when the editor saves (its Cancel puts the rings back).
    if (IProjectWindow *pw = projectWindow())
        pw->projectChanged(TProjectChange::notSaved());
    showRingCount();
    showInfo();
    Image->update();
    updateDataActions();
}

// After a cell edit, the cursor moves to the same column one row down. On the last row it stays
// where it is.
void TF_EditRecord::ringEdited(int row, int column)
{
    ringsChanged(false);
    // On to the next ring in the same column.
    if (row + 1 < m_rings->rowCount())
        VST_Data->setCurrentIndex(m_rings->index(row + 1, column));
}

// A dated record can never enter edit mode. Its warning panel is shown instead. With no record the
// button stays enabled.
void TF_EditRecord::updateDatedState()
{
    const TRecord *r = record();
    const bool dated = r && r->DData()->Dated;
    SB_EditData->setEnabled(!dated);
    P_Warning->setVisible(dated);
}

// Unchecks edit mode and makes the table read-only. updateDatedState then re-decides whether the
// button may be pressed again.
void TF_EditRecord::releaseEditMode()
{
    SB_EditData->setChecked(false);
    m_rings->setEditable(false);
    updateDatedState();
    updateDataActions();
}

// Turning edit mode on while the original version (index 0) is active asks for a version copy
// first. Cancel unchecks the button and returns. Yes makes the copy and shows it. No edits the
// original. DataChanged is set whenever edit mode is switched on, and B_CloseClick uses it to warn
// before the original is changed.
void TF_EditRecord::SB_EditDataClick(bool down)
{
    TRecord *r = record();
    if (!r)
        return;
    if (down) {
        if (r->ActiveData == 0) {
            const TModalResult answer = Questions().askYesNoCancel(QStringLiteral(
                "Before editing data it is strongly recommended to create a version copy of the "
                "data!\r\n\r\nCreate a version copy now?"));
            if (answer == TModalResult::Cancel) {
                SB_EditData->setChecked(false);
                B_ResetDataChanges->setEnabled(true);
                return;
            }
            if (answer == TModalResult::Yes) {
                CreatedCopy = r->CreateVersionCopy();
                fillVersionList();
                m_rings->refill();
                ringsChanged(false);
            }
        }
        DataChanged = true;
    }
    B_ResetDataChanges->setEnabled(true);
    // The table stays read-only for mean values even when the button is down.
    m_rings->setEditable(SB_EditData->isChecked() && !r->IsMeanValue);
    updateDataActions();
}

// Signals are blocked so that rebuilding the combo box does not run CB_VersionListChange, which
// would refill the table and leave edit mode.
void TF_EditRecord::fillVersionList()
{
    const TRecord *r = record();
    CB_VersionList->blockSignals(true);
    CB_VersionList->clear();
    if (r) {
        for (const auto &v : r->DataList)
            CB_VersionList->addItem(v->Descriptor);
        CB_VersionList->setCurrentIndex(r->ActiveData);
    }
    CB_VersionList->blockSignals(false);
    // A record with a single version cannot delete it.
    SB_VersionListDelete->setEnabled(r && r->versionCount() > 1);
}

// Ignores indexes outside the record's versions, including the −1 a cleared combo box reports. Any
// switch of version leaves edit mode.
void TF_EditRecord::CB_VersionListChange(int index)
{
    TRecord *r = record();
    if (!r || index < 0 || index >= r->versionCount())
        return;
    r->ActiveData = index;
    m_rings->refill();
    releaseEditMode();
    // Version 0 is never deletable. SB_VersionListDeleteClick refuses index 0 as well.
    SB_VersionListDelete->setEnabled(index != 0);
    Image->setRecord(r);
    ringsChanged(false);
}

void TF_EditRecord::SB_VersionListAddClick()
{
    TRecord *r = record();
    if (!r)
        return;
    // The new version's key code is prefilled with "Modified". A rejected dialog adds nothing.
    TF_CreateVersionRecord dialog(this);
    dialog.E_Keycode->setText(QStringLiteral("Modified"));
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    AddVersionCopy(*r, dialog.E_Keycode->text());
    fillVersionList();
    m_rings->refill();
    releaseEditMode();
    // Before the editor has been shown, only the statistics are recomputed. The widgets and the
    // project window are not updated yet.
    if (m_shown)
        ringsChanged(false);
    else
        RecalcStatistics(r);
}

// Deletes the version shown in the combo box after a confirmation. Index 0, the original, is
// refused.
void TF_EditRecord::SB_VersionListDeleteClick()
{
    TRecord *r = record();
    const int index = CB_VersionList->currentIndex();
    if (!r || index <= 0)
        return;
    if (!Questions().confirm(QStringLiteral("Delete this version copy?")))
        return;
    DeleteVersion(*r, index);
    releaseEditMode();
    fillVersionList();
    Image->setRecord(r);
    // The active version may now have a different ring count, so the table is rebuilt.
    ringsChanged(true);
}

// Puts every data version back from BackupRecord, the full copy taken in FormShow. Nothing happens
// before that copy exists or when the user declines.
void TF_EditRecord::B_ResetDataChangesClick()
{
    TRecord *r = record();
    if (!r || !BackupRecord || !Questions().confirm(QStringLiteral("Reset changes?")))
        return;
    // A widget placed in the current cell loses focus before the versions underneath it are
    // replaced.
    if (QWidget *editor = VST_Data->indexWidget(VST_Data->currentIndex()))
        editor->clearFocus();
    CopyDataVersions(BackupRecord.get(), r);
    fillVersionList();
    releaseEditMode();
    Image->setRecord(r);
    ringsChanged(true);
}

// Builds tab-separated text: one header line, then one line per selected row, with the model
// columns from Index to Info in order. With no whole rows selected nothing is copied.
void TF_EditRecord::copyRings()
{
    const QList<int> rows = selectedRings();
    if (rows.isEmpty())
        return;
    QStringList lines{QStringLiteral("Index\tPosition\tRingWidth\tLatewood\tReplication\tAscending"
                                     "\tInfo")};
    for (const int row : rows) {
        QStringList cells;
        for (int c = TRingTableModel::Index; c <= TRingTableModel::Info; ++c)
            cells.append(m_rings->cellText(row, c));
        lines.append(cells.join(QLatin1Char('\t')));
    }
    putOnClipboard(lines.join(QLatin1Char('\n')));
}

// Takes its range from FirstDraggedRing/LastDraggedRing, which ringSelectionChanged keeps. A null
// result adds nothing. The new record goes to the tree's insertion point, and the project is
// marked changed at once.
void TF_EditRecord::createRecordFromSelection()
{
    TRecord *r = record();
    IProjectWindow *pw = projectWindow();
    if (!r || !pw)
        return;
    auto part = RecordFromRingRange(*r, r->FirstDraggedRing, r->LastDraggedRing);
    if (!part)
        return;
    pw->AddItem(pw->Project()->Tree().GetInsertionPoint(), std::move(part));
    pw->projectChanged();
}

// Inserts one ring next to the lowest selected row. "Before" takes that row's index, and "after"
// takes the index plus one. Example: with rows 4–6 selected, "after" inserts at 5. The dialog
// starts with a missing width and the info "Ring inserted".
void TF_EditRecord::insertRing(bool after)
{
    TRecord *r = record();
    const QList<int> rows = selectedRings();
    if (!r || rows.isEmpty())
        return;
    TF_EditRing dialog(this);
    dialog.setWindowTitle(
        action(after ? QStringLiteral("A_InsertRingAfter") : QStringLiteral("A_InsertRingBefore"))
            ->text());
    dialog.Meanvalue = r->DData()->MeanValue;
    TRingValues ring;
    ring.ringWidth = MissingRingValue;
    ring.info = QStringLiteral("Ring inserted");
    dialog.setValues(ring);
    dialog.move(QCursor::pos());
    int inserted = -1;
    if (execDialog(&dialog) == QDialog::Accepted) {
        inserted = after ? rows.first() + 1 : rows.first();
        InsertRing(*r->DData(), inserted, dialog.values());
    }
    // The table is refilled even when the dialog was cancelled. The new row is selected only after
    // a real insert.
    ringsChanged(true);
    if (inserted >= 0)
        selectRings(inserted, inserted);
}

// Keeps offering a fresh ring dialog and appends each accepted ring after the last one, refreshing
// after every ring. The first cancel ends the loop.
void TF_EditRecord::addMultipleRings()
{
    TRecord *r = record();
    if (!r)
        return;
    for (;;) {
        TF_EditRing dialog(this);
        dialog.Meanvalue = r->DData()->MeanValue;
        TRingValues ring;
        ring.ringWidth = MissingRingValue;
        dialog.setValues(ring);
        if (execDialog(&dialog) != QDialog::Accepted)
            break;
        InsertRing(*r->DData(), r->DData()->length(), dialog.values());
        ringsChanged(true);
    }
}

void TF_EditRecord::deleteRings()
{
    TRecord *r = record();
    const QList<int> rows = selectedRings();
    if (!r || rows.isEmpty() || !Questions().confirm(QStringLiteral("Delete selected rings?")))
        return;
    TYesNoDaRequest request;
    request.message = QStringLiteral("Add deleted ring width(s) to another year?");
    request.b1Caption = QStringLiteral("Previous year");
    request.b2Caption = QStringLiteral("Next year");
    request.b3Caption = QStringLiteral("Just delete");
    TDeletedRingsTarget target = TDeletedRingsTarget::Nowhere;
    // Yes adds the deleted widths to the previous ring, No to the next, and Abort (Just delete) to
    // neither. Any other answer, such as closing the question, deletes nothing.
    switch (Questions().yesNoDa(request).result) {
    case TModalResult::Yes:
        target = TDeletedRingsTarget::PreviousRing;
        break;
    case TModalResult::No:
        target = TDeletedRingsTarget::NextRing;
        break;
    case TModalResult::Abort:
        break;
    default:
        return; // the question was closed: nothing happens
    }
    DeleteRings(*r->DData(), rows, target);
    // The dragged range collapses to its first ring before the selection is cleared.
    r->LastDraggedRing = r->FirstDraggedRing;
    VST_Data->clearSelection();
    ringsChanged(true);
}

// Applies the marker action named by name to the active version, then repaints the rows. A
// set-first or set-last action with no selection returns without changing anything. Set-first uses
// the lowest selected row and set-last the highest.
void TF_EditRecord::markerAction(const QString &name)
{
    TRecord *r = record();
    if (!r)
        return;
    TDendroData &d = *r->DData();
    const QList<int> rows = selectedRings();
    if (name == QLatin1String("A_SetFirstValid")) {
        if (rows.isEmpty())
            return;
        SetFirstValidMarker(d, rows.first());
    } else if (name == QLatin1String("A_SetLastValid")) {
        if (rows.isEmpty())
            return;
        SetLastValidMarker(d, rows.last());
    } else if (name == QLatin1String("A_ClearFirstValid")) {
        ClearFirstValidMarker(d);
    } else if (name == QLatin1String("A_ClearLastValid")) {
        ClearLastValidMarker(d);
    } else if (name == QLatin1String("A_SetMarkersToSelection")) {
        SetMarkersToRange(d, r->FirstDraggedRing, r->LastDraggedRing);
    } else if (name == QLatin1String("A_ClearBothMarkers")) {
        ClearMarkers(d);
    } else if (name == QLatin1String("A_SelectValidRegion")) {
        // A missing marker (≤ 0) falls back to the dragged ring. A negative start becomes 0, and a
        // negative end becomes the last ring. Example: with no markers and no selection (both −1),
        // the whole record is selected. With only a first marker at 10, rows 10 through the last
        // ring are selected.
        const int first = d.FirstValidRing() > 0 ? d.FirstValidRing() : r->FirstDraggedRing;
        const int last = d.LastValidRing() > 0 ? d.LastValidRing() : r->LastDraggedRing;
        selectRings(std::max(first, 0), last < 0 ? d.length() - 1 : last);
    }
    ringsChanged(false);
}

// Double-click edits only the lowest selected row, and only in edit mode on a record that is not a
// mean value.
void TF_EditRecord::VST_DataDblClick()
{
    TRecord *r = record();
    const QList<int> rows = selectedRings();
    if (!r || rows.isEmpty() || !SB_EditData->isChecked() || r->IsMeanValue)
        return;
    const int row = rows.first();
    TF_EditRing dialog(this);
    dialog.setWindowTitle(QStringLiteral("Edit ring %1").arg(row + 1));
    dialog.Meanvalue = r->DData()->MeanValue;
    dialog.setValues(RingAt(*r->DData(), row));
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    SetRing(*r->DData(), row, dialog.values());
    ringsChanged(false);
}
