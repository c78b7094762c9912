// The MultiSync window's result page: the result tree, its actions and the report.
#include "stats/ui/multisyncwindow.h"

#include "stats/ui/multisyncresultmodel.h"

#include "base/progress.h"
#include "base/questions.h"
#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/owncolor.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/treeoperations.h"
#include "model/wincolor.h"
#include "stats/crossdatescan.h"
#include "stats/crossdateseries.h"
#include "stats/multisyncengine.h"
#include "stats/referencesample.h"
#include "stats/ui/recordtreecopymodel.h"
#include "widgets/dialogparent.h"
#include "widgets/progresswindow.h"
#include "widgets/selectcolor.h"
#include "widgets/sharedwindows.h"
#include "widgets/textviewer.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <map>

// Pairs of one reference must stand next to each other in m_pairs, because each change of
// reference starts a new group. For example, (R1,S1),(R1,S2),(R2,S1) gives R1 with two pairs and
// R2 with one, while (R1,S1),(R2,S1),(R1,S2) would give R1 two rows. A group's entry lives in
// m_roots, and the model gets only its pointer.
void TF_Multisync::buildResultTree()
{
    // A reference's row whenever the reference differs from the pair before.
    std::vector<TMultiSyncResultModel::Group> groups;
    for (const auto &p : m_pairs.pairs()) {
        if (groups.empty() || p->RObject != groups.back().root->RObject) {
            // A reference row's entry copies the reference, its original date and the first pair's
            // sample; it holds no result of its own.
            auto entry = std::make_unique<TXDatePair>();
            entry->IsRoot = true;
            entry->RObject = p->RObject;
            entry->SObject = p->SObject;
            entry->ROriginalDate = p->ROriginalDate;
            groups.push_back({entry.get(), {}});
            m_roots.push_back(std::move(entry));
        }
        groups.back().pairs.push_back(p.get());
    }
    m_result->setRows(std::move(groups));
    // The references' rows open, one by one: the view's expandAll() would note every row as
    // opened, and each later change of the list would then carry all of them along.
    for (int r = 0; r < m_result->rowCount(); ++r)
        VST_MultiSync->expand(m_result->index(r, 0));
}

QModelIndex TF_Multisync::rowOf(const TXDatePair *pair) const
{
    return m_result->indexOf(pair);
}

TXDatePair *TF_Multisync::pairAt(const QModelIndex &index) const
{
    return m_result->pairAt(index);
}

QList<TXDatePair *> TF_Multisync::resultRows() const
{
    QList<TXDatePair *> out;
    m_result->forEachRow([&](const QModelIndex &, TXDatePair *pair) { out.append(pair); });
    return out;
}

void TF_Multisync::RecordTicksChanged()
{
    // The boxes show the record tree's ticks when drawn: they are only drawn again.
    m_result->refreshAll();
}

// Only pair rows whose scan found no valid result go; a reference row stays even when none of its
// pairs are left.
void TF_Multisync::removeRowsWithoutResult()
{
    m_result->removeWhere([](const TXDatePair *p) { return !p->IsRoot && !p->SyncResult.valid; });
}

// The tick lives on the record tree's node, not on the row. The record manager hears of it only
// when the state really changes, and an unchanged state still counts as done.
bool TF_Multisync::tickRow(TXDatePair *p, bool on)
{
    TRecord *record = p->IsRoot ? p->RObject : p->SObject;
    TTreeNode *node = m_pf->Project()->Tree().GetNode(record);
    if (!node || !node->hasCheckBox)
        return false;
    if (node->checked != on) {
        node->checked = on;
        m_pf->recordManager()->VST_RecordsChecked(node);
    }
    return true;
}

void TF_Multisync::resultSelectionChanged()
{
    // Records deleted elsewhere are dropped before the current row's record is handed to the
    // record manager.
    purgeDeleted();
    updateActions();
    const QModelIndex current = VST_MultiSync->currentIndex();
    if (TXDatePair *p = pairAt(current))
        m_pf->recordManager()->SelectNodeByRecord(p->IsRoot ? p->RObject : p->SObject, true, true);
}

void TF_Multisync::updateActions()
{
    const bool any = VST_MultiSync->selectionModel()->hasSelection();
    // The row actions need a selection and stay off while a run is going.
    for (QAction *a : {A_SetDate, A_CheckRecords, A_SetColors, A_MoveToGroup})
        a->setEnabled(any && !m_running);
}

void TF_Multisync::selectResultRows(const QList<TXDatePair *> &rows)
{
    // One range for each run of neighbouring rows, one selection change for all.
    const QSet<const TXDatePair *> wanted(rows.begin(), rows.end());
    QItemSelection selection;
    QModelIndex first, last;
    // A range ends at a row that is not wanted or where the parent changes, since one range covers
    // rows of one parent. Wanted pairs 0 and 1 under R1 and pair 0 under R2 give two ranges.
    const auto close = [&] {
        if (first.isValid())
            selection.select(first, last);
        first = last = QModelIndex();
    };
    m_result->forEachRow([&](const QModelIndex &index, TXDatePair *pair) {
        if (!wanted.contains(pair)) {
            close();
            return;
        }
        if (first.isValid() && index.parent() != first.parent())
            close();
        if (!first.isValid())
            first = index;
        last = index;
    });
    close();
    // ClearAndSelect drops any earlier selection, and Rows widens each range over all columns.
    VST_MultiSync->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
}

void TF_Multisync::RecordChangeAlert(TRecord *record)
{
    // The stored dates are the ones a pair compares at and later moves the reference back to. The
    // results themselves are not computed again here; the view is only repainted.
    const auto update = [record](TXDatePair *p) {
        if (p->RObject == record)
            p->ROriginalDate = record->DData()->Date();
        if (p->SObject == record)
            p->SOriginalDate = record->DData()->Date();
    };
    for (const auto &p : m_pairs.pairs())
        update(p.get());
    for (const auto &p : m_roots)
        update(p.get());
    VST_MultiSync->viewport()->update();
}

void TF_Multisync::DeleteNodeByRecord(TRecord *record)
{
    // Rows first (they show the pairs), then the pairs; a result still being computed for
    // such a pair is dropped when it arrives.
    m_result->removeWhere([record](const TXDatePair *p) {
        return p->RObject == record || (!p->IsRoot && p->SObject == record);
    });
    // Running jobs keep their index; a null entry tells the handling of finished results to drop
    // that one.
    for (TXDatePair *&jp : m_jobPairs)
        if (jp && (jp->RObject == record || jp->SObject == record))
            jp = nullptr;
    m_pairs.removeRecord(record);
    m_pairRecords.remove(record);
    // The choosing trees must not offer it for the next run either.
    m_refModel->removeObject(record);
    m_samModel->removeObject(record);
    updateSelectionPage();
    // The entries are freed only after their rows were removed above, since the model holds plain
    // pointers to them.
    std::erase_if(m_roots,
                  [record](const std::unique_ptr<TXDatePair> &p) { return p->RObject == record; });
    // A reference's entry also names its first sample; it lets go of that record too.
    for (const auto &p : m_roots)
        if (p->SObject == record)
            p->SObject = nullptr;
}

QList<TXDatePair *> TF_Multisync::selectedPairs() const
{
    // In list order: a reference's row before its pairs' rows.
    std::vector<std::pair<std::pair<int, int>, TXDatePair *>> rows;
    // selectedRows(1) gives one index, at column 1, for each row selected across all its columns.
    for (const QModelIndex &index : VST_MultiSync->selectionModel()->selectedRows(1)) {
        TXDatePair *p = pairAt(index);
        if (!p)
            continue;
        const QModelIndex parent = index.parent();
        // The key is (parent row, row) for a pair and (row, -1) for a reference. So reference 2
        // sorts as (2,-1) before its first pair (2,0), whatever order the rows were selected in.
        rows.push_back(
            {parent.isValid() ? std::pair(parent.row(), index.row()) : std::pair(index.row(), -1),
             p});
    }
    std::sort(rows.begin(), rows.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<TXDatePair *> out;
    out.reserve(qsizetype(rows.size()));
    for (const auto &row : rows)
        out.append(row.second);
    return out;
}

void TF_Multisync::removeResultRow(const TXDatePair *pair)
{
    m_result->removePairRow(pair);
}

void TF_Multisync::purgeDeleted()
{
    // Records can leave the project while the window is open (deleted in the record
    // manager); everything here holds plain pointers, so such records are dropped before
    // anything reads them. Only pointers are compared. The pairs name no record but those
    // they were made of, so a run of any size costs a look at those alone.
    QSet<const TObject *> live;
    // Every node's object counts as live, whatever its kind; the whole tree is walked on each
    // call.
    m_pf->Project()->Tree().forEachNode([&live](TTreeNode *n) {
        live.insert(GetNodeObject(n));
        return true;
    });
    QList<TRecord *> dead;
    const auto check = [&](TRecord *r) {
        // Null is skipped (a reference entry may have let go of its sample), and each dead record
        // is listed once.
        if (r && !live.contains(r) && !dead.contains(r))
            dead.append(r);
    };
    for (TRecord *r : std::as_const(m_pairRecords))
        check(r);
    for (const auto &p : m_roots) {
        check(p->RObject);
        check(p->SObject);
    }
    for (const TRecordTreeCopyModel *m : {m_refModel, m_samModel})
        m->forEachRow([&](const QModelIndex &i) { check(m->recordAt(i)); });
    // DeleteNodeByRecord runs only after all the checks, so the sets walked above do not change
    // under their loops.
    for (TRecord *r : dead)
        DeleteNodeByRecord(r);
}

void TF_Multisync::SetMultisyncDates()
{
    purgeDeleted();
    IProjectWindow &w = *m_pf;
    const QModelIndexList rows = VST_MultiSync->selectionModel()->selectedRows(1);
    for (const QModelIndex &index : rows) {
        TXDatePair *p = pairAt(index);
        if (!p || p->IsRoot || !p->SyncResult.valid)
            continue;
        // The reference goes back to the date the pair compared it at before the sample takes the
        // position found against it. A reference shared by several selected pairs is moved each
        // time, to the same date.
        w.moveRecordTo(p->RObject, p->ROriginalDate);
        w.moveRecordTo(p->SObject, p->SyncResult.Position);
    }
    // The dates are saved with the project; the means of the moved members follow.
    w.projectChanged();
}

void TF_Multisync::pickColor()
{
    purgeDeleted();
    const QModelIndexList rows = VST_MultiSync->selectionModel()->selectedRows(1);
    const TXDatePair *first = rows.isEmpty() ? nullptr : pairAt(rows.first());
    // The start is the colour of the row's own record (the reference for a reference row, the
    // sample otherwise), or -1 with nothing selected.
    const int start = first ? (first->IsRoot ? first->RObject : first->SObject)->Color : -1;
    const TDialogCaller caller(this);
    const int picked = TF_SelectColor::Pick(this, start);
    if (picked != TF_SelectColor::NoColorPicked)
        SetColors(picked);
}

void TF_Multisync::SetColors(int color)
{
    purgeDeleted();
    // StoredOwnColor maps the colour to its stored form once; that value then goes to every
    // selected row's record, references included.
    const int own = StoredOwnColor(color);
    const QModelIndexList rows = VST_MultiSync->selectionModel()->selectedRows(1);
    for (const QModelIndex &index : rows) {
        if (TXDatePair *p = pairAt(index))
            (p->IsRoot ? p->RObject : p->SObject)->Color = own;
    }
    m_result->refreshAll();
    // The colours are saved with the project.
    m_pf->projectChanged();
}

void TF_Multisync::MoveToGroup(TGroup *group)
{
    purgeDeleted();
    TRecordTree &tree = m_pf->Project()->Tree();
    TTreeNode *target = tree.GetNode(group);
    // A group with no node in the tree ends the call before any question is asked.
    if (!target)
        return;
    const TDialogCaller caller(this);
    if (!Questions().confirm(QStringLiteral("Move selected records to group %1?").arg(group->Name)))
        return;
    QList<TRecord *> samples;
    // Only samples move, each once however many rows show it; references stay where they are, and
    // samples already in the group are left alone.
    for (const QModelIndex &index : VST_MultiSync->selectionModel()->selectedRows(1))
        if (TXDatePair *p = pairAt(index); p && !p->IsRoot && !samples.contains(p->SObject))
            samples.append(p->SObject);
    for (TRecord *s : samples) {
        TTreeNode *node = tree.GetNode(s);
        if (node && node->parent() != target)
            MoveNodeInto(tree, node, target);
    }
    m_pf->recordManager()->refreshTree();
    m_pf->projectChanged();
    m_result->refreshAll();
}

void TF_Multisync::CheckUncheckRecords()
{
    purgeDeleted();
    TTreeNode *last = nullptr;
    const QModelIndexList rows = VST_MultiSync->selectionModel()->selectedRows(1);
    for (const QModelIndex &index : rows) {
        TXDatePair *p = pairAt(index);
        if (!p)
            continue;
        TTreeNode *node = m_pf->Project()->Tree().GetNode(p->IsRoot ? p->RObject : p->SObject);
        if (!node || !node->hasCheckBox)
            continue;
        // Each row's box flips from the state it shows now, read through the model. The record
        // manager is told once, after the loop, with the last node changed.
        node->checked = index.data(Qt::CheckStateRole).toInt() != Qt::Checked;
        last = node;
    }
    if (last)
        m_pf->recordManager()->VST_RecordsChecked(last);
    m_result->refreshAll();
}

void TF_Multisync::ShowPair(TXDatePair *pair)
{
    purgeDeleted();
    // Pointers only are compared: the pair may be one the window has let go of.
    if (!pair || !resultRows().contains(pair))
        return;
    if (pair->IsRoot || !pair->SyncResult.valid)
        return;
    // Setting the pair may warn or ask (a dated sample): over this window.
    const TDialogCaller caller(this);
    TProject &project = *m_pf->Project();
    IProjectWindow &w = *m_pf;
    // The reference goes to the pair's compared date before it becomes the project's reference.
    // The sample is moved to the found position only after it is set as the sample, so the date
    // shown and the view follow its final position.
    w.moveRecordTo(pair->RObject, pair->ROriginalDate);
    ClearProjectReference(project, w);
    SetProjectReference(project, w, pair->RObject);
    ClearProjectSample(project, w, true);
    SetProjectSample(project, w, pair->SObject);
    w.moveRecordTo(pair->SObject, pair->SyncResult.Position);
    w.showSampleDate(pair->SObject->DData()->Date());
    m_pf->recordManager()->SelectNodeByRecord(pair->SObject, true, true);
    w.MakeVisible(pair->SObject);
    w.projectChanged();
}

QString TF_Multisync::reportText() const
{
    QStringList lines;
    lines << QStringLiteral("MultiSync report generated at ") +
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // There are twelve header columns: the first four are filled from the pair itself and the
    // other eight from the result model's columns, one of them without a caption.
    lines << QStringList{QStringLiteral("Reference"),
                         QStringLiteral("Date"),
                         QStringLiteral("Sample"),
                         QStringLiteral("Date"),
                         QStringLiteral("Overlap"),
                         QStringLiteral("TBP"),
                         QStringLiteral("THO"),
                         QStringLiteral("GL"),
                         QString(),
                         QStringLiteral("GlPtr"),
                         QStringLiteral("NumPtr"),
                         QStringLiteral("CC")}
                 .join(QLatin1Char('\t'));
    for (const TXDatePair *p : resultRows()) {
        if (!p)
            continue;
        // A reference row gives a blank line, so each reference's pairs stand as one block.
        if (p->IsRoot) {
            lines << QString();
            continue;
        }
        QString line = p->RObject->Keycode + QLatin1Char('\t') + QString::number(p->ROriginalDate) +
                       QLatin1Char('\t') + p->SObject->Keycode + QLatin1Char('\t') +
                       QString::number(p->SyncResult.Position) + QLatin1Char('\t');
        // Columns 3 to 10 give eight cells, each followed by a tab, so every pair line ends with a
        // tab.
        for (int c = 3; c <= 10; ++c)
            line += TMultiSyncResultModel::cellText(p, c) + QLatin1Char('\t');
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void TF_Multisync::CreateReport()
{
    purgeDeleted();
    // The report window has this window as parent, is not modal and deletes itself when closed, so
    // several reports can stand open at once.
    auto *report = new TF_Report(this);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->M_Info->setPlainText(reportText());
    report->show();
}

