// How the record tree reacts to the user: the selection's caption and hint, drops
// within the tree, one-shot sorting by a header click, keys (deleting, moving nodes
// among their siblings), double clicks, the keyboard following the pointer onto the tree,
// the font size under Ctrl+wheel and cell hints.
#include "workspace/recordmanager.h"

#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "stats/indexapply.h"
#include "stats/referencesample.h"
#include "stats/ui/multisyncresultmodel.h"
#include "stats/ui/multisyncwindow.h"
#include "storage/recordcolumns.h"
#include "widgets/recordtreemodel.h"
#include "widgets/pointerfocus.h"
#include "widgets/settingsopener.h"
#include "widgets/sharedwindows.h"
#include "widgets/windowhelpers.h"
#include "workspace/editnotes.h"
#include "workspace/printwindow.h"
#include "workspace/recordmanagerhost.h"
#include "workspace/searchrecordswindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QTreeView>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Hands the tree's key presses and the viewport's wheel turns to the record manager.
class TTreeEventFilter : public QObject
{
public:
    TTreeEventFilter(TF_RecordManager *manager, QObject *parent)
        : QObject(parent), m_manager(manager)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            return m_manager->VST_RecordsKeyDown(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::Wheel)
            return m_manager->VST_RecordsMouseWheel(static_cast<QWheelEvent *>(event));
        if (event->type() == QEvent::MouseButtonPress && QApplication::activeWindow())
            m_manager->VST_Records->setFocus(Qt::MouseFocusReason);
        if (event->type() == QEvent::MouseButtonRelease)
            m_manager->VST_RecordsMouseUp();
        return false;
    }

private:
    TF_RecordManager *m_manager;
};

constexpr int MinFontSize = 6;
constexpr int MaxFontSize = 16;

} // namespace

void TF_RecordManager::setupEvents()
{
    VST_Records->setDragDropMode(QAbstractItemView::DragDrop);
    // A drop lands on the node under the pointer, never between rows.
    VST_Records->setDragDropOverwriteMode(true);
    VST_Records->setDropIndicatorShown(true);
    m_model->setDropHandlers(
        [this](const QMimeData *data, TTreeNode *target) {
            return VST_RecordsDragOver(data, target);
        },
        [this](const QMimeData *data, TTreeNode *target) {
            return VST_RecordsDragDrop(data, target);
        });
    m_model->setExtraDropTypes({TMultiSyncResultModel::mimeType()});
    m_model->setHintSource(
        [this](const TTreeNode *node, int column) { return VST_RecordsGetHint(node, column); });
    auto *filter = new TTreeEventFilter(this, VST_Records);
    VST_Records->installEventFilter(filter);
    VST_Records->viewport()->installEventFilter(filter);
    // The notes below and the graph's spin edits take the keyboard when the pointer moves
    // over them; the tree takes it back the same way, so that arrows and Delete act on the
    // rows the user went back to.
    FocusOnPointerMove(VST_Records, [this] { return VST_RecordsMouseMove(); });
    QHeaderView *header = VST_Records->header();
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        VST_RecordsHeaderClick(column, QApplication::keyboardModifiers());
    });
    // A right click on the header opens the record manager's page of the settings.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [] { OpenSettingsPage(QStringLiteral("spRecMan")); });
    connect(VST_Records, &QTreeView::doubleClicked, this,
            [this] { VST_RecordsDblClick(QApplication::keyboardModifiers()); });
}

QString TF_RecordManager::captionFor(TTreeNode *node) const
{
    // The project as the tree and the window title name it (its file name, where shown).
    QString caption = m_project->ShownName(Globals().Settings.DisplayProjectFilename) +
                      QStringLiteral(" [") + QString::number(CountRecords()) + QStringLiteral("]");
    const TRecord *record = GetNodeObjectAs<TRecord>(node);
    const TGroup *g = GetNodeObjectAs<TGroup>(node);
    if (!g && !(record && record->IsMeanValue))
        return caption;
    const TGroup *shown = g ? g : record->Group;
    if (!shown)
        return caption;
    caption += QStringLiteral(" / ") + shown->Name + QStringLiteral(" [") +
               QString::number(node->childCount()) + (g ? QStringLiteral("] ") : QStringLiteral("]"));
    const int checked = CountChecked(node);
    if (checked > 0)
        caption += QStringLiteral(" / [\u221A ") + QString::number(checked) +
                   QStringLiteral("] [\u25A1 ") + QString::number(node->childCount() - checked) +
                   QStringLiteral("]");
    return caption;
}

void TF_RecordManager::refreshCaption()
{
    setWindowTitle(captionFor(nodeAt(VST_Records->currentIndex())));
}

void TF_RecordManager::VST_RecordsChange(TTreeNode *node)
{
    UpdateNodes();
    ChangeInProgress = true;
    const auto done = qScopeGuard([this] { ChangeInProgress = false; });
    TGroup *group = nullptr;
    TGroup *lockedGroup = nullptr;
    const TRecord *record = GetNodeObjectAs<TRecord>(node);
    if (TGroup *g = GetNodeObjectAs<TGroup>(node); g || (record && record->IsMeanValue)) {
        group = g;
        if (!group && record->Group) {
            group = record->Group->Locked ? GetGroup(record) : record->Group;
            if (record->Group->Locked)
                lockedGroup = record->Group;
        }
    } else if (record) {
        group = GetGroup(record);
    }
    setWindowTitle(captionFor(node));
    L_Hint->clear();
    if (group) {
        if (Globals().Settings.AutoCurrentGroup) {
            if (PF)
                PF->setCurrentGroup(group);
        } else {
            L_Hint->setText(QStringLiteral("Press F8 to activate group"));
        }
    }
    // The notes editor follows a single selected node.
    if (TF_EditNotes *notes = SharedWindow<TF_EditNotes>(QStringLiteral("F_EditNotes"));
        notes && !Kill) {
        const QList<TTreeNode *> selected = selectedNodes();
        notes->selectionChanged(m_project, selected.size() == 1 ? selected.first() : nullptr);
    }
    AM_RecManUpdate();
    VST_Records->viewport()->update();
    if (PF)
        PF->Draw();
    groupCheckFollows(group, lockedGroup, node);
}

bool TF_RecordManager::VST_RecordsDragOver(const QMimeData *data, TTreeNode *target) const
{
    if (TRecordTreeModel::carriesRecords(data)) {
        // Only nodes of this tree move here; other trees' records are copied by tool
        // windows.
        if (TRecordTreeModel::sourceModel(data) != m_model)
            return false;
    } else if (const TF_Multisync *source = TMultiSyncResultModel::dragSource(data);
               !source || source != multiSyncWindow()) {
        // Result rows only from this project's own MultiSync window.
        return false;
    }
    if (!target)
        return true; // the project node
    return target == tree().root() || GroupOfNode(target) != nullptr;
}

bool TF_RecordManager::VST_RecordsDragDrop(const QMimeData *data, TTreeNode *target)
{
    if (!VST_RecordsDragOver(data, target))
        return false;
    if (!target)
        target = tree().root();
    TGroup *targetGroup = GroupOfNode(target);
    if (const TRecord *mean = GetNodeObjectAs<TRecord>(target);
        mean && mean->IsMeanValue && mean->Group && mean->Group->Locked) {
        VST_Records->expand(m_model->indexOf(target, 0));
        return false;
    }
    if (TRecordTreeModel::carriesRecords(data)) {
        m_model->beginTreeChange();
        const auto done = qScopeGuard([this] { m_model->endTreeChange(); });
        // A node dragged along with a group above it stays in that group.
        const QList<TTreeNode *> dragged = TRecordTreeModel::resolveDraggedNodes(data).nodes;
        for (TTreeNode *node : OutermostNodes(dragged)) {
            // A refused move (a group into its own subtree, the project node) leaves that
            // node where it is; the others still move.
            moveNodeInto(node, target);
        }
    } else if (TF_Multisync *multiSync = multiSyncWindow()) {
        dropMultiSyncRows(multiSync, target);
    }
    target->expanded = true;
    UpdateNodes();
    refreshTree();
    VST_Records->expand(m_model->indexOf(target, 0));
    projectChanged();
    return true;
}

void TF_RecordManager::dropMultiSyncRows(TF_Multisync *multiSync, TTreeNode *target)
{
    // A pair row stands for its sample at the position found; a reference row for the
    // reference, which has no position of its own to go to and stays in the list with the
    // pairs below it.
    const QList<TXDatePair *> pairs = multiSync->selectedPairs();
    const auto recordOf = [](const TXDatePair *pair) {
        return pair->IsRoot ? pair->RObject : pair->SObject;
    };
    for (const TXDatePair *pair : pairs) {
        if (TRecord *record = recordOf(pair);
            record && GetNode(record) && !pair->IsRoot && pair->SyncResult.valid)
            MoveRecord(record, 0, pair->SyncResult.Position);
    }
    {
        m_model->beginTreeChange();
        const auto done = qScopeGuard([this] { m_model->endTreeChange(); });
        for (const TXDatePair *pair : pairs) {
            TRecord *record = recordOf(pair);
            TTreeNode *node = record ? GetNode(record) : nullptr;
            if (node)
                moveNodeInto(node, target);
        }
    }
    for (const TXDatePair *pair : pairs) {
        if (!pair->IsRoot)
            multiSync->removeResultRow(pair);
    }
}

void TF_RecordManager::VST_RecordsHeaderClick(int column, Qt::KeyboardModifiers modifiers)
{
    if (column < 0 || column >= ColumnCount)
        return;
    const QList<TTreeNode *> selection = selectedNodes();
    TTreeNode *remembered = selection.isEmpty() ? nullptr : selection.first();
    const bool allGroups = modifiers & Qt::ControlModifier;
    QHeaderView *header = VST_Records->header();
    SortActive = true;
    const auto done = qScopeGuard([&] {
        SortActive = false;
        // The tree keeps the order but does not sort again by itself.
        clearSortColumn();
    });
    if (column == RecordColumn::Date || column == RecordColumn::Length) {
        m_model->sortByColumn(RecordColumn::Check, Qt::AscendingOrder, allGroups);
        refreshTree();
        if (PF)
            PF->UpdateAll();
    }
    // Every click turns the header's direction around. The direction is our own: the header
    // view may have turned its indicator already on the click that brought us here.
    m_headerOrder =
        m_headerOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    const Qt::SortOrder order = m_headerOrder;
    header->setSortIndicator(column, order);
    m_model->sortByColumn(column, order, allGroups);
    refreshTree();
    // The order is saved with the project.
    projectChanged();
    if (remembered) {
        VST_Records->scrollTo(m_model->indexOf(remembered, 0));
        if (TRecord *r = GetNodeObjectAs<TRecord>(remembered); r && projectWindow())
            projectWindow()->MakeVisible(r);
    }
}

bool TF_RecordManager::FormKeyDown(QKeyEvent *event)
{
    // An open cell editor keeps its own Escape (it cancels the edit).
    if (m_editLink || event->key() != Qt::Key_Escape ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    VST_Records->clearSelection();
    if (PF)
        PF->Draw();
    return true;
}

void TF_RecordManager::keyPressEvent(QKeyEvent *event)
{
    // Keys that the control with the keyboard left unused (Escape in the sample's date, on a
    // tool button) come up to the record manager.
    if (FormKeyDown(event)) {
        event->accept();
        return;
    }
    QDockWidget::keyPressEvent(event);
}

bool TF_RecordManager::VST_RecordsKeyDown(QKeyEvent *event)
{
    if (m_editLink)
        return false;
    if (FormKeyDown(event))
        return true;
    const int key = event->key();
    if (key == Qt::Key_Delete) {
        // As the action: nothing goes while the MultiSync window holds pairs of records.
        if (!multiSyncWindow())
            A_DeleteExecute();
        return true;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!(modifiers & ~Qt::ShiftModifier) && !event->text().isEmpty() &&
        event->text().front().isPrint()) {
        // Typed letters find a row by its key code or group name: the view searches the
        // current cell's column, which after a click or a selection of ours may be any.
        QModelIndex current = VST_Records->currentIndex();
        if (!current.isValid())
            current = m_model->indexOf(tree().root(), 0);
        if (current.column() != RecordColumn::Object)
            setCurrentCell(current.siblingAtColumn(RecordColumn::Object), false);
        return false;
    }
    if (modifiers != Qt::AltModifier)
        return false;
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_PageUp:
    case Qt::Key_End:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        moveSiblings(key);
        return true;
    default:
        return false;
    }
}

void TF_RecordManager::moveSiblings(int key)
{
    QList<TTreeNode *> nodes = selectedNodes();
    if (nodes.isEmpty() || !nodes.first()->parent())
        return;
    TTreeNode *parent = nodes.first()->parent();
    // Nodes move only among the siblings of the first one.
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [parent](const TTreeNode *n) { return n->parent() != parent; }),
                nodes.end());
    const int firstRow = nodes.first()->row();
    const int lastRow = nodes.last()->row();
    const bool atEnd = lastRow == parent->childCount() - 1;
    // The siblings that stay; the moved nodes go in as one block among them, in order.
    QList<const TTreeNode *> staying;
    for (const auto &child : parent->children()) {
        if (!nodes.contains(child.get()))
            staying.append(child.get());
    }
    int insertAt = -1;
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        insertAt = 0;
        break;
    case Qt::Key_End:
    case Qt::Key_PageDown:
        if (!atEnd)
            insertAt = int(staying.size());
        break;
    case Qt::Key_Up:
        if (firstRow > 0)
            insertAt = int(staying.indexOf(parent->child(firstRow - 1)));
        break;
    case Qt::Key_Down:
        if (!atEnd)
            insertAt = int(staying.indexOf(parent->child(lastRow + 1))) + 1;
        break;
    default:
        break;
    }
    if (insertAt < 0)
        return;
    m_model->beginTreeChange();
    std::vector<std::unique_ptr<TTreeNode>> taken;
    for (TTreeNode *node : nodes)
        taken.push_back(tree().takeNode(node));
    for (size_t i = 0; i < taken.size(); ++i)
        tree().insertNode(parent, std::move(taken[i]), insertAt + int(i));
    m_model->endTreeChange();
    refreshTree();
    selectNodes(nodes, true);
    // The order is saved with the project.
    projectChanged();
}

void TF_RecordManager::VST_RecordsDblClick(Qt::KeyboardModifiers modifiers)
{
    if (selectedNodes().isEmpty())
        return;
    if (modifiers & Qt::AltModifier)
        A_ReferenceExecute();
    else
        A_SampleExecute();
}

bool TF_RecordManager::VST_RecordsMouseMove() const
{
    // Not while the user works elsewhere: in a cell editor, the print window, a record
    // editor of this tree or the record search, or in another program.
    if (m_editLink || !IsOwnWindowForeground() || CheckForEditor())
        return false;
    if (const TF_PrintEx *print = PrintWindow(); print && print->isVisible())
        return false;
    const TF_SearchRecords *search = ExistingSearchRecordsWindow();
    return !(search && search->isVisible());
}

void TF_RecordManager::VST_RecordsMouseUp()
{
    // A click beside every row cleared the selection: the panes lose their marks.
    if (selectedNodes().isEmpty() && PF)
        PF->Draw();
}

bool TF_RecordManager::VST_RecordsMouseWheel(QWheelEvent *event)
{
    if (event->modifiers() != Qt::ControlModifier)
        return false;
    if (const int notches = m_wheelNotches.add(event))
        changeFontSize(notches);
    return true;
}

void TF_RecordManager::changeFontSize(int delta)
{
    TGlobalSettings &s = Globals().Settings;
    s.RecManFontSize = std::clamp(s.clampedRecManFontSize() + delta, MinFontSize, MaxFontSize);
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *w : widgets) {
        if (auto *manager = qobject_cast<TF_RecordManager *>(w)) {
            manager->applyFont();
            manager->VST_Records->header()->setFixedHeight(s.RecManFontSize + 12);
        }
    }
    StatUpdate();
}

QString TF_RecordManager::VST_RecordsGetHint(const TTreeNode *node, int column) const
{
    if (!node || !Globals().Settings.DisplayRecordHints)
        return QString();
    const QString crlf = QStringLiteral("\r\n");
    const TRecord *record = GetNodeObjectAs<TRecord>(node);
    if (column == RecordColumn::IndexFunction) {
        QString code;
        if (record)
            GetIndexFunctionCode(record, code);
        return code;
    }
    if (column != RecordColumn::Check && column != RecordColumn::Object)
        return QString();
    if (node == tree().root())
        return m_project->Filename;
    if (const TGroup *group = GetNodeObjectAs<TGroup>(node)) {
        QString hint = group->Name + crlf;
        hint +=
            group->HasMeanValue && group->MeanValue
                ? QStringLiteral("Mean value [") + group->MeanValue->Keycode + QStringLiteral("]")
                : QStringLiteral("No Mean value");
        hint += crlf;
        hint += group->IsChrono   ? QStringLiteral("MV as Chronology")
                : group->IsMedian ? QStringLiteral("MV as Median")
                                  : QStringLiteral("MV as Std. Record");
        return hint + crlf;
    }
    if (!record)
        return QString();
    const TDendroData *d = record->DData();
    const auto number = [](double v) { return QString::number(v, 'g', 4); };
    QStringList lines{
        QStringLiteral("HEADER"),
        QStringLiteral("Keycode     ") + record->Keycode,
        QStringLiteral("Location    ") + record->Location,
        QStringLiteral("Species     ") + record->Species,
        QStringLiteral("SapWood     ") + QString::number(d->SapWood),
        QStringLiteral("Start Year  ") + QString::number(record->StartYear()),
        QStringLiteral("End Year    ") + QString::number(record->EndYear()),
        QStringLiteral("Length      ") + QString::number(d->length()),
        QString(),
        QStringLiteral("STATISTICS [") + d->Descriptor + QStringLiteral("]"),
        QStringLiteral("Mean value  ") + number(d->MeanValue),
        QStringLiteral("Std Dev     ") + number(d->StdDev),
        QStringLiteral("Median      ") + number(d->Med),
        QStringLiteral("Skew        ") + number(d->Skew),
        QStringLiteral("Curtosis    ") + number(d->Kurtosis),
        QStringLiteral("Min Value   ") + number(d->MinVal),
        QStringLiteral("Max Value   ") + number(d->MaxVal),
        QStringLiteral("Mean Sens1  ") + number(d->MeanSensitivity.MS1),
        QStringLiteral("Mean Sens2  ") + number(d->MeanSensitivity.MS2),
        QStringLiteral("AutoCorr    ") + number(d->AutoCorr),
    };
    return lines.join(crlf) + crlf;
}
