// The MultiSync window's result page: the result tree, its actions and the report.
#include "stats/ui/multisyncwindow.h"

#include "stats/ui/multisyncwindowsupport.h"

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
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <map>

using namespace multisyncui;

void TF_Multisync::buildResultTree()
{
    m_updatingRows = true;
    m_rowOfPair.clear();
    const auto makeRow = [this](TXDatePair *pair) {
        QList<QStandardItem *> items;
        for (int c = 0; c < ColumnCount; ++c) {
            auto *item = new QStandardItem;
            item->setEditable(false);
            items.append(item);
        }
        items[1]->setData(quintptr(pair), PairRole);
        items[1]->setCheckable(true);
        return items;
    };
    QStandardItem *root = nullptr;
    const TRecord *lastReference = nullptr;
    for (const auto &p : m_pairs.pairs()) {
        if (!root || p->RObject != lastReference) {
            auto entry = std::make_unique<TXDatePair>();
            entry->IsRoot = true;
            entry->RObject = p->RObject;
            entry->SObject = p->SObject;
            entry->ROriginalDate = p->ROriginalDate;
            const QList<QStandardItem *> row = makeRow(entry.get());
            m_result->appendRow(row);
            root = row[0];
            m_rowOfPair.insert(entry.get(), root->index());
            lastReference = p->RObject;
            refreshRow(root);
            m_roots.push_back(std::move(entry));
        }
        const QList<QStandardItem *> row = makeRow(p.get());
        root->appendRow(row);
        m_rowOfPair.insert(p.get(), row[0]->index());
        refreshRow(row[0]);
    }
    m_updatingRows = false;
    VST_MultiSync->expandAll();
}

QStandardItem *TF_Multisync::rowOf(const TXDatePair *pair) const
{
    const QPersistentModelIndex index = m_rowOfPair.value(pair);
    if (!index.isValid() || pairAt(index) != pair)
        return nullptr;
    return m_result->itemFromIndex(index);
}

TXDatePair *TF_Multisync::pairAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    QStandardItem *item = m_result->itemFromIndex(index.siblingAtColumn(1));
    return item ? reinterpret_cast<TXDatePair *>(item->data(PairRole).value<quintptr>()) : nullptr;
}

QList<TXDatePair *> TF_Multisync::resultRows() const
{
    QList<TXDatePair *> out;
    forEachItem(m_result->invisibleRootItem(),
                [&](QStandardItem *item) { out.append(pairAt(item->index())); });
    return out;
}

QString TF_Multisync::cellText(const TXDatePair *p, int column) const
{
    if (column == 1)
        return p->IsRoot ? p->RObject->Keycode : p->SObject->Keycode;
    if (column == 2)
        return QString::number(p->IsRoot ? p->RObject->DData()->Date() : p->SyncResult.Position);
    if (p->IsRoot || p->SyncResult.Overlap <= 0)
        return QString();
    const TSyncResult &r = p->SyncResult;
    switch (column) {
    case 3:
        return QString::number(r.Overlap);
    case 4:
        return fixed(r.TTBP);
    case 5:
        return fixed(r.TTHO);
    case 6:
        return fixed(r.GL);
    case 7:
        return r.SGrad;
    case 8:
        return fixed(r.GLSig);
    case 9:
        return QString::number(r.NumWeiser);
    case 10:
        return fixed(r.CC);
    case 11:
        return r.SLOT > 0 ? fixed(r.SLOT) : QString();
    default:
        return QString();
    }
}

void TF_Multisync::refreshRow(QStandardItem *first)
{
    QStandardItem *parent = first->parent() ? first->parent() : m_result->invisibleRootItem();
    const int row = first->row();
    TXDatePair *p = pairAt(first->index());
    if (!p)
        return;
    const bool wasUpdating = m_updatingRows;
    m_updatingRows = true;
    const TSyncResult &r = p->SyncResult;
    // A reference's row stands for the reference alone: the sample its entry names may
    // have been deleted since.
    TRecord *record = p->IsRoot ? p->RObject : p->SObject;
    const QVariant sortKeys[ColumnCount] = {first->rowCount(),
                                            record->Keycode,
                                            record->DData()->Date(),
                                            r.Overlap,
                                            r.TTBP,
                                            r.TTHO,
                                            r.GL,
                                            r.SGrad,
                                            r.GLSig,
                                            r.NumWeiser,
                                            r.CC,
                                            r.SLOT,
                                            record->Color};
    for (int c = 0; c < ColumnCount; ++c) {
        QStandardItem *item = parent->child(row, c);
        if (!item)
            continue;
        item->setText(cellText(p, c));
        // Reference rows keep their order when sorted by sample, date or colour.
        const bool rootKeepsPlace = p->IsRoot && (c == 1 || c == 2 || c == 12);
        item->setData(rootKeepsPlace ? QVariant(0) : sortKeys[c], SortRole);
    }
    showTick(first, m_pf->Project()->Tree().GetNode(record));
    m_updatingRows = wasUpdating;
}

void TF_Multisync::showTick(QStandardItem *first, const TTreeNode *node)
{
    QStandardItem *parent = first->parent() ? first->parent() : m_result->invisibleRootItem();
    QStandardItem *box = parent->child(first->row(), 1);
    if (!box)
        return;
    const bool wasUpdating = m_updatingRows;
    m_updatingRows = true;
    box->setCheckState(node && node->checked ? Qt::Checked : Qt::Unchecked);
    m_updatingRows = wasUpdating;
}

void TF_Multisync::RecordTicksChanged()
{
    // The nodes by their objects once, not a walk of the tree for every row. Rows are
    // matched by address only: a row whose record has gone finds no node.
    QHash<const TObject *, const TTreeNode *> nodes;
    m_pf->Project()->Tree().forEachNode([&nodes](TTreeNode *node) {
        nodes.insert(GetNodeObject(node), node);
        return true;
    });
    forEachItem(m_result->invisibleRootItem(), [&](QStandardItem *item) {
        if (const TXDatePair *p = pairAt(item->index()))
            showTick(item, nodes.value(p->IsRoot ? p->RObject : p->SObject));
    });
}

void TF_Multisync::removeRowsWithoutResult()
{
    for (int r = 0; r < m_result->rowCount(); ++r) {
        QStandardItem *root = m_result->item(r, 0);
        for (int c = root->rowCount() - 1; c >= 0; --c) {
            TXDatePair *p = pairAt(root->child(c, 0)->index());
            if (p && !p->IsRoot && !p->SyncResult.valid)
                root->removeRow(c);
        }
        refreshRow(root);
    }
}

void TF_Multisync::resultItemChanged(QStandardItem *item)
{
    if (m_updatingRows || item->column() != 1)
        return;
    TXDatePair *p = pairAt(item->index());
    if (!p)
        return;
    TRecord *record = p->IsRoot ? p->RObject : p->SObject;
    TTreeNode *node = m_pf->Project()->Tree().GetNode(record);
    if (!node || !node->hasCheckBox) {
        refreshRow(m_result->itemFromIndex(item->index().siblingAtColumn(0)));
        return;
    }
    const bool on = item->checkState() == Qt::Checked;
    if (node->checked != on) {
        node->checked = on;
        m_pf->recordManager()->VST_RecordsChecked(node);
    }
}

void TF_Multisync::resultSelectionChanged()
{
    purgeDeleted();
    updateActions();
    const QModelIndex current = VST_MultiSync->currentIndex();
    if (TXDatePair *p = pairAt(current))
        m_pf->recordManager()->SelectNodeByRecord(p->IsRoot ? p->RObject : p->SObject, true, true);
}

void TF_Multisync::updateActions()
{
    const bool any = VST_MultiSync->selectionModel()->hasSelection();
    for (QAction *a : {A_SetDate, A_CheckRecords, A_SetColors, A_MoveToGroup})
        a->setEnabled(any && !m_running);
}

void TF_Multisync::selectResultRows(const QList<TXDatePair *> &rows)
{
    QItemSelectionModel *sel = VST_MultiSync->selectionModel();
    sel->clearSelection();
    for (TXDatePair *p : rows)
        if (QStandardItem *item = rowOf(p))
            sel->select(item->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TF_Multisync::RecordChangeAlert(TRecord *record)
{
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
    // Rows first (they point at the pairs), then the pairs; a result still being computed
    // for such a pair is dropped when it arrives.
    for (int r = m_result->rowCount() - 1; r >= 0; --r) {
        QStandardItem *root = m_result->item(r, 0);
        for (int c = root->rowCount() - 1; c >= 0; --c) {
            TXDatePair *p = pairAt(root->child(c, 0)->index());
            if (p && (p->RObject == record || p->SObject == record))
                root->removeRow(c);
        }
        TXDatePair *rp = pairAt(root->index());
        if (rp && rp->RObject == record)
            m_result->removeRow(r);
    }
    for (TXDatePair *&jp : m_jobPairs)
        if (jp && (jp->RObject == record || jp->SObject == record))
            jp = nullptr;
    m_pairs.removeRecord(record);
    // The choosing trees must not offer it for the next run either.
    m_refModel->removeObject(record);
    m_samModel->removeObject(record);
    updateSelectionPage();
    std::erase_if(m_roots,
                  [record](const std::unique_ptr<TXDatePair> &p) { return p->RObject == record; });
    // A reference's entry also names its first sample; it lets go of that record too.
    for (const auto &p : m_roots)
        if (p->SObject == record)
            p->SObject = nullptr;
}

QList<TXDatePair *> TF_Multisync::selectedPairs() const
{
    const QItemSelectionModel *sel = VST_MultiSync->selectionModel();
    QList<TXDatePair *> out;
    forEachItem(m_result->invisibleRootItem(), [&](QStandardItem *item) {
        if (sel->isRowSelected(item->row(), item->index().parent()))
            if (TXDatePair *p = pairAt(item->index()))
                out.append(p);
    });
    return out;
}

void TF_Multisync::removeResultRow(const TXDatePair *pair)
{
    QStandardItem *item = rowOf(pair);
    if (!item)
        return;
    QStandardItem *parent = item->parent() ? item->parent() : m_result->invisibleRootItem();
    parent->removeRow(item->row());
}

void TF_Multisync::purgeDeleted()
{
    // Records can leave the project while the window is open (deleted in the record
    // manager); everything here holds plain pointers, so such records are dropped before
    // anything reads them. Only pointers are compared.
    QSet<const TObject *> live;
    m_pf->Project()->Tree().forEachNode([&live](TTreeNode *n) {
        live.insert(GetNodeObject(n));
        return true;
    });
    QList<TRecord *> dead;
    const auto check = [&](TRecord *r) {
        if (r && !live.contains(r) && !dead.contains(r))
            dead.append(r);
    };
    for (const auto &p : m_pairs.pairs()) {
        check(p->RObject);
        check(p->SObject);
    }
    for (const auto &p : m_roots) {
        check(p->RObject);
        check(p->SObject);
    }
    for (const TRecordTreeCopyModel *m : {m_refModel, m_samModel})
        m->forEachRow([&](const QModelIndex &i) { check(m->recordAt(i)); });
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
        w.moveRecordTo(p->RObject, p->ROriginalDate);
        w.moveRecordTo(p->SObject, p->SyncResult.Position);
    }
    w.UpdateAll();
}

void TF_Multisync::pickColor()
{
    purgeDeleted();
    const QModelIndexList rows = VST_MultiSync->selectionModel()->selectedRows(1);
    const TXDatePair *first = rows.isEmpty() ? nullptr : pairAt(rows.first());
    const int start = first ? (first->IsRoot ? first->RObject : first->SObject)->Color : -1;
    const TDialogCaller caller(this);
    const int picked = TF_SelectColor::Pick(this, start);
    if (picked != TF_SelectColor::NoColorPicked)
        SetColors(picked);
}

void TF_Multisync::SetColors(int color)
{
    purgeDeleted();
    const int own = StoredOwnColor(color);
    const QModelIndexList rows = VST_MultiSync->selectionModel()->selectedRows(1);
    for (const QModelIndex &index : rows) {
        if (TXDatePair *p = pairAt(index))
            (p->IsRoot ? p->RObject : p->SObject)->Color = own;
    }
    forEachItem(m_result->invisibleRootItem(), [this](QStandardItem *i) { refreshRow(i); });
    // The colours are saved with the project.
    m_pf->projectChanged();
}

void TF_Multisync::MoveToGroup(TGroup *group)
{
    purgeDeleted();
    TRecordTree &tree = m_pf->Project()->Tree();
    TTreeNode *target = tree.GetNode(group);
    if (!target)
        return;
    const TDialogCaller caller(this);
    if (!Questions().confirm(QStringLiteral("Move selected records to group %1?").arg(group->Name)))
        return;
    QList<TRecord *> samples;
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
    forEachItem(m_result->invisibleRootItem(), [this](QStandardItem *i) { refreshRow(i); });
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
        node->checked = m_result->itemFromIndex(index)->checkState() != Qt::Checked;
        last = node;
    }
    if (last)
        m_pf->recordManager()->VST_RecordsChecked(last);
    forEachItem(m_result->invisibleRootItem(), [this](QStandardItem *i) { refreshRow(i); });
}

void TF_Multisync::ShowPair(TXDatePair *pair)
{
    purgeDeleted();
    if (!resultRows().contains(pair))
        return;
    if (!pair || pair->IsRoot || !pair->SyncResult.valid)
        return;
    // Setting the pair may warn or ask (a dated sample): over this window.
    const TDialogCaller caller(this);
    TProject &project = *m_pf->Project();
    IProjectWindow &w = *m_pf;
    w.moveRecordTo(pair->RObject, pair->ROriginalDate);
    ClearProjectReference(project, w);
    SetProjectReference(project, w, pair->RObject);
    ClearProjectSample(project, w, true);
    SetProjectSample(project, w, pair->SObject);
    w.moveRecordTo(pair->SObject, pair->SyncResult.Position);
    w.showSampleDate(pair->SObject->DData()->Date());
    m_pf->recordManager()->SelectNodeByRecord(pair->SObject, true, true);
    w.MakeVisible(pair->SObject);
    w.UpdateAll();
}

QString TF_Multisync::reportText() const
{
    QStringList lines;
    lines << QStringLiteral("MultiSync report generated at ") +
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
        if (p->IsRoot) {
            lines << QString();
            continue;
        }
        QString line = p->RObject->Keycode + QLatin1Char('\t') + QString::number(p->ROriginalDate) +
                       QLatin1Char('\t') + p->SObject->Keycode + QLatin1Char('\t') +
                       QString::number(p->SyncResult.Position) + QLatin1Char('\t');
        for (int c = 3; c <= 10; ++c)
            line += cellText(p, c) + QLatin1Char('\t');
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void TF_Multisync::CreateReport()
{
    purgeDeleted();
    auto *report = new TF_Report(this);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->M_Info->setPlainText(reportText());
    report->show();
}

