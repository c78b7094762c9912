/*
 * Builds and runs a dock window showing a project's record tree: a statistics panel above a tree
 * view over a TRecordTreeModel. The selected and expanded flags live in the tree's nodes.
 * refreshTree pushes them into the view, and syncSelection and the expand and collapse handlers
 * read them back. projectChanged is the one path for edits: it recomputes mean values, syncs
 * ticks, refreshes rows and informs the group-check, multi-sync and monitoring windows. Changes
 * arriving during a pass are folded into one more pass. Column widths, order and visibility are
 * loaded from and saved to a TExtRegistry store. m_applyingLayout tells the program's header
 * changes apart from the user's.
 */
#include "workspace/recordmanager.h"

#include "model/wincolor.h"
#include "stats/statpanel.h"
#include "widgets/flowlayout.h"

#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/wincolor.h"
#include "stats/meanrefresh.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/missingringswindow.h"
#include "stats/ui/monitoringwindow.h"
#include "stats/ui/multisyncwindow.h"
#include "storage/extregistry.h"
#include "storage/recordcolumns.h"
#include "widgets/progresswindow.h"
#include "widgets/recordtreemodel.h"
#include "widgets/recordtreemodeldelegate.h"
#include "widgets/sharedwindows.h"
#include "widgets/recordlistlook.h"
#include "widgets/treelines.h"
#include "widgets/windowhelpers.h"
#include "workspace/comboeditlink.h"
#include "workspace/editnotes.h"
#include "workspace/recordmanagerhost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// One column's starting pixel width, its visual position among the columns, and whether it starts
// shown.
struct TColumnDesign
{
    int width;
    int position;
    bool shown;
};

// Width, designed position and visibility of each column as the window is created.
constexpr std::array<TColumnDesign, TF_RecordManager::ColumnCount> ColumnDesign{{
    {25, 0, true},   {150, 1, true}, {65, 3, true},   {60, 4, true},   {50, 6, false},
    {55, 7, false},  {55, 8, false}, {55, 9, false},  {55, 10, false}, {150, 11, true},
    {100, 12, true}, {60, 5, true},  {40, 13, true},  {35, 14, true},  {50, 15, true},
    {50, 16, true},  {50, 17, true}, {50, 18, true},  {50, 19, true},  {50, 20, true},
    {50, 21, true},  {50, 22, true}, {65, 23, true},  {50, 24, false}, {50, 25, false},
    {55, 26, true},  {55, 27, true}, {55, 28, true},  {55, 29, true},  {55, 30, true},
    {55, 31, true},  {55, 32, true}, {50, 33, false}, {50, 2, true},
}};

// Columns that are never shown: sync results of the group-mean check and the sort keys.
bool isAlwaysHidden(int column)
{
    return (column >= RecordColumn::SyncQuality && column <= RecordColumn::GLSig) ||
           column == RecordColumn::CheckState || column == RecordColumn::LockState;
}

// The header-field columns are shown only while the settings name a header key for them.
bool isUnnamedHeaderColumn(int column)
{
    // The name index counts from the first header column. value() returns an empty string past the
    // list's end, so a column without an entry counts as unnamed too.
    return column >= RecordColumn::FirstHeaderColumn && column <= RecordColumn::LastHeaderColumn &&
           Globals()
               .AdditionalColumnNames.value(column - RecordColumn::FirstHeaderColumn)
               .isEmpty();
}

// Upper bound for widths read from the store.
constexpr int MaxColumnWidth = 4000;

// Floors kept when the user drags a column narrower. Other columns have only the header's minimum
// section size.
int minimumColumnWidth(int column)
{
    if (column == RecordColumn::QualityFlag)
        return 30;
    if (column == RecordColumn::Colour)
        return 20;
    return 0;
}

// Checkable, auto-raised tool button for the bottom bar.
QToolButton *toggleButton(QWidget *parent, const char *name, const QString &text,
                          const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TF_RecordManager::TF_RecordManager(TProject *project, IRecordManagerHost *host, QWidget *parent)
    : QDockWidget(parent), PF(host), m_project(project)
{
    FormCreate();
}

TF_RecordManager::~TF_RecordManager() = default;

TRecordTree &TF_RecordManager::tree() const
{
    // Every call goes through m_project, so the manager works on the project's current tree.
    return m_project->Tree();
}

void TF_RecordManager::buildControls()
{
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The sample's position and the record tool bars, which wrap in a narrow dock.
    P_Top = new QWidget(body);
    P_Top->setObjectName(QStringLiteral("P_Top"));
    auto *top = new TFlowLayout(P_Top, 4);
    top->setContentsMargins(2, 2, 2, 2);
    P_Position = new QWidget(P_Top);
    P_Position->setObjectName(QStringLiteral("P_Position"));
    auto *position = new QHBoxLayout(P_Position);
    position->setContentsMargins(0, 0, 0, 0);
    position->setSpacing(1);
    SB_Sync = new QToolButton(P_Position);
    SB_Sync->setObjectName(QStringLiteral("SB_Sync"));
    SB_Sync->setAutoRaise(true);
    SB_Sync->setToolButtonStyle(Qt::ToolButtonTextOnly);
    position->addWidget(SB_Sync);
    buildSampleControls(P_Position);
    top->addWidget(P_Position);
    layout->addWidget(P_Top);

    // Statistics panel and tree share a vertical splitter whose parts cannot collapse.
    Splitter1 = new QSplitter(Qt::Vertical, body);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    FP_Main = new QWidget(Splitter1);
    FP_Main->setObjectName(QStringLiteral("FP_Main"));
    buildStatPanel();

    VST_Records = new QTreeView(Splitter1);
    VST_Records->setObjectName(QStringLiteral("VST_Records"));
    VST_Records->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VST_Records->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Records are dragged from here into the record lists of tool windows.
    VST_Records->setDragDropMode(QAbstractItemView::DragOnly);
    VST_Records->setUniformRowHeights(true);
    VST_Records->setAllColumnsShowFocus(true);
    VST_Records->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab reaches the tree: reference and sample are set from the keyboard too.
    VST_Records->setFocusPolicy(Qt::StrongFocus);
    VST_Records->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    VST_Records->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VST_Records->setItemDelegate(new TRecordColourBoxDelegate(VST_Records));
    VST_Records->setModel(m_model);
    // The expand handles sit in the Object column, not in column 0.
    VST_Records->setTreePosition(RecordColumn::Object);
    Splitter1->addWidget(FP_Main);
    Splitter1->addWidget(VST_Records);
    // Only the tree takes extra height when the splitter grows.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);

    P_Bottom = new QWidget(body);
    P_Bottom->setObjectName(QStringLiteral("P_Bottom"));
    auto *bottom = new QHBoxLayout(P_Bottom);
    bottom->setContentsMargins(2, 1, 2, 1);
    SB_Edit =
        toggleButton(P_Bottom, "SB_Edit", QStringLiteral("Edit"), QStringLiteral("Enable editor"));
    SB_Scrollbar = toggleButton(P_Bottom, "SB_Scrollbar", QStringLiteral("\u2194"),
                                QStringLiteral("Enable/Disable horizontal scrolling"));
    SB_Header = toggleButton(P_Bottom, "SB_Header", QStringLiteral("CGMV"), QString());
    // SB_Header stays hidden; its clicks only mark the header as changed (see FormCreate).
    SB_Header->setVisible(false);
    L_Hint = new QLabel(P_Bottom);
    L_Hint->setObjectName(QStringLiteral("L_Hint"));
    bottom->addWidget(SB_Edit);
    bottom->addWidget(SB_Scrollbar);
    bottom->addWidget(SB_Header);
    bottom->addWidget(L_Hint, 1);
    layout->addWidget(P_Bottom);
    setWidget(body);
}

void TF_RecordManager::FormCreate()
{
    setObjectName(QStringLiteral("F_RecordManager"));
    setWindowTitle(QStringLiteral("Record Manager"));
    m_model = new TRecordTreeModel(m_project, this);
    // The model asks the host for its current group at the time it needs it, and asks
    // VST_RecordsChecking before a check box may change.
    m_model->setCurrentGroupSource(
        [this]() -> const TGroup * { return PF ? PF->currentGroup() : nullptr; });
    m_model->setCheckGate([this](TTreeNode *node) { return VST_RecordsChecking(node); });
    buildControls();
    setupEditing();
    createActions();
    setupEvents();

    QHeaderView *header = VST_Records->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(true);
    header->setMinimumSectionSize(16);
    {
        // While m_applyingLayout is set, columnResized and columnMoved ignore the header's
        // signals, so the design is not taken for user widths. The scope guard clears the flag
        // when the block ends, even by an exception.
        m_applyingLayout = true;
        const auto done = qScopeGuard([this] { m_applyingLayout = false; });
        for (int i = 0; i < ColumnCount; ++i) {
            m_widths[size_t(i)] = ColumnDesign[size_t(i)].width;
            header->resizeSection(i, ColumnDesign[size_t(i)].width);
            // A column is hidden when the design hides it, or when it is a header-field column
            // with no name.
            header->setSectionHidden(i, !ColumnDesign[size_t(i)].shown || isUnnamedHeaderColumn(i));
        }
        QList<int> order(ColumnCount);
        std::iota(order.begin(), order.end(), 0);
        // Stable sort by designed position, so equal positions keep their index order.
        std::stable_sort(order.begin(), order.end(), [](int a, int b) {
            return ColumnDesign[size_t(a)].position < ColumnDesign[size_t(b)].position;
        });
        applyColumnOrder(order);
    }
    applyFont();
    KeepRecordListLook(VST_Records, RecordListLook::ColorsOnly);
    // Hints list statistics in padded columns, which line up only in a fixed-pitch font.
    QFont hintFont(QStringLiteral("Consolas"));
    hintFont.setStyleHint(QFont::Monospace);
    QToolTip::setFont(hintFont);
    // The stored statistics-panel size goes first and 400 for the tree second.
    Splitter1->setSizes({Globals().Settings.RecordManagerStatBarWidth, 400});
    ChangeInProgress = false;

    // Every user resize passes through columnResized, which enforces the floors and remembers the
    // width.
    connect(header, &QHeaderView::sectionResized, this, &TF_RecordManager::columnResized);
    // A single-shot, zero-interval timer runs growColumnsToContents after control returns to the
    // event loop.
    m_growColumns = new QTimer(this);
    m_growColumns->setSingleShot(true);
    m_growColumns->setInterval(0);
    connect(m_growColumns, &QTimer::timeout, this, &TF_RecordManager::growColumnsToContents);
    // Model resets, layout changes, inserted or moved rows and expansions all lead to
    // scheduleColumnGrowth.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            &TF_RecordManager::scheduleColumnGrowth);
    connect(m_model, &QAbstractItemModel::layoutChanged, this,
            &TF_RecordManager::scheduleColumnGrowth);
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            &TF_RecordManager::scheduleColumnGrowth);
    connect(m_model, &QAbstractItemModel::rowsMoved, this,
            &TF_RecordManager::scheduleColumnGrowth);
    // Changed data goes to growColumnsForRows with the changed range.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            &TF_RecordManager::growColumnsForRows);
    connect(VST_Records, &QTreeView::expanded, this, &TF_RecordManager::scheduleColumnGrowth);
    connect(header, &QHeaderView::sectionMoved, this, [this] { columnMoved(); });
    connect(SB_Header, &QToolButton::clicked, this, [this] { HeaderChanged = true; });
    connect(SB_Scrollbar, &QToolButton::toggled, this, [this] { SB_ScrollbarClick(); });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
    connect(m_model, &TRecordTreeModel::nodeChecked, this,
            [this](TTreeNode *node) { VST_RecordsChecked(node); });
    connect(VST_Records->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { syncSelection(); });
    // A node that may not expand (a locked group's mean value) is collapsed straight back and its
    // flag is left as it was. Otherwise the flag records the expansion so refreshTree restores it.
    connect(VST_Records, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        TTreeNode *node = nodeAt(index);
        if (!node)
            return;
        if (!VST_RecordsExpanding(node)) {
            VST_Records->collapse(index);
            return;
        }
        node->expanded = true;
    });
    connect(VST_Records, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (TTreeNode *node = nodeAt(index))
            node->expanded = false;
    });
    // Fills the view from the tree, including the selection and expansion kept in the nodes.
    refreshTree();
}

void TF_RecordManager::applyFont()
{
    ApplyRecordListFont(VST_Records);
}

void TF_RecordManager::applySelectionColors()
{
    ApplyRecordListSelectionColors(VST_Records);
}

void TF_RecordManager::FormShow()
{
    QHeaderView *header = VST_Records->header();
    {
        m_applyingLayout = true;
        const auto done = qScopeGuard([this] { m_applyingLayout = false; });
        // Header-field columns follow the names currently in the settings, which may differ from
        // those the window was built with.
        for (int i = RecordColumn::FirstHeaderColumn; i <= RecordColumn::LastHeaderColumn; ++i)
            header->setSectionHidden(i, isUnnamedHeaderColumn(i));
    }
    // The model reports changed header data so renamed columns show their new captions.
    m_model->headerDataChanged(Qt::Horizontal, RecordColumn::FirstHeaderColumn,
                               RecordColumn::LastHeaderColumn);
    // AutoEdit can only switch the editor on; an unset setting leaves the button as it is.
    if (Globals().Settings.AutoEdit)
        SB_Edit->setChecked(true);
    SetTreeLines(VST_Records, Globals().Settings.DisplayTreelines);
    applySelectionColors();
}

void TF_RecordManager::ApplySetup(const QHash<int, bool> &shownColumns)
{
    QHeaderView *header = VST_Records->header();
    {
        m_applyingLayout = true;
        const auto done = qScopeGuard([this] { m_applyingLayout = false; });
        for (auto it = shownColumns.begin(); it != shownColumns.end(); ++it) {
            // Keys outside the column range and always-hidden columns are skipped, so a setup
            // cannot show sync results or sort keys.
            if (it.key() >= 0 && it.key() < ColumnCount && !isAlwaysHidden(it.key()))
                header->setSectionHidden(it.key(), !it.value());
        }
    }
    // FormShow then reapplies header-field visibility, which overrides the setup for unnamed
    // header columns.
    FormShow();
    applyFont();
    T_AutoShift->setInterval(Globals().Settings.clampedRepeatSampleScrollInterval());
    // Any column setup marks the header changed, so SaveRecordTreeLayout writes the columns out.
    if (!shownColumns.isEmpty())
        HeaderChanged = true;
    VST_Records->viewport()->update();
}

void TF_RecordManager::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    // Spontaneous shows, which come from the window system, skip FormShow; shows caused by the
    // program run it.
    if (!event->spontaneous())
        FormShow();
    // m_fitColumns is set by LoadRecordTreeLayout when the store has no widths, and the fit runs
    // only once.
    if (m_fitColumns) {
        m_fitColumns = false;
        // Once the window has its size and the tree its rows.
        QTimer::singleShot(0, this, &TF_RecordManager::FitColumnsToContents);
    }
    scheduleColumnGrowth();
}

void TF_RecordManager::closeEvent(QCloseEvent *event)
{
    // With Kill set, the close is real and the widget deletes itself afterwards.
    if (Kill) {
        setAttribute(Qt::WA_DeleteOnClose);
        QDockWidget::closeEvent(event);
        return;
    }
    // Closing the docked window only hides it; it comes back floating where it was.
    if (!isFloating()) {
        // mapToGlobal must be read while still docked; afterwards setGeometry puts the floating
        // window on the same screen rectangle.
        const QRect bounds(mapToGlobal(QPoint(0, 0)), size());
        setFloating(true);
        setGeometry(bounds);
    }
    QDockWidget::closeEvent(event);
}

void TF_RecordManager::Splitter1Moved()
{
    // The panel's height is stored under this setting, and FormCreate hands it back to setSizes as
    // the panel's size.
    Globals().Settings.RecordManagerStatBarWidth = FP_Main->height();
    if (PF)
        PF->Draw();
}

void TF_RecordManager::SB_ScrollbarClick()
{
    VST_Records->setHorizontalScrollBarPolicy(SB_Scrollbar->isChecked() ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
}

IProgress *TF_RecordManager::progressSink() const
{
    // A progress sink of this manager's own comes first. Otherwise the shared progress window is
    // used, or null when neither exists.
    if (m_progress)
        return m_progress;
    TSharedWindows *shared = SharedWindows();
    return shared ? shared->progress : nullptr;
}

TTreeNode *TF_RecordManager::nodeAt(const QModelIndex &index) const
{
    return m_model->nodeOf(index);
}

TF_CGMV *TF_RecordManager::groupCheckShown() const
{
    TF_CGMV *cgmv = SharedWindow<TF_CGMV>(QStringLiteral("F_CGMV"));
    const IProjectWindow *pw = projectWindow();
    // Only a visible group-check window bound to this manager's project window counts.
    return cgmv && cgmv->isVisible() && pw && cgmv->GetProject() == pw ? cgmv : nullptr;
}

void TF_RecordManager::updateGroupCheck(bool refreshGroup, bool recalculate)
{
    if (TF_CGMV *cgmv = groupCheckShown())
        cgmv->Update(refreshGroup, recalculate);
}

void TF_RecordManager::groupCheckFollows(TGroup *group, TGroup *lockedGroup, const TTreeNode *node)
{
    TF_CGMV *cgmv = SharedWindow<TF_CGMV>(QStringLiteral("F_CGMV"));
    IProjectWindow *pw = projectWindow();
    // Without a selected node (after a check box or a deletion) the window keeps its group.
    if (!cgmv || !cgmv->isVisible() || cgmv->Clicked || !pw || !node)
        return;
    // With fewer than two nodes selected, the window shows the locked group if there is one, else
    // the group, and is reset only when that differs. With several selected, its group is cleared.
    if (selectedNodes().size() < 2) {
        TGroup *shown = lockedGroup ? lockedGroup : group;
        if (cgmv->GetProject() != pw || cgmv->GetGroup() != shown)
            cgmv->SetGroup(pw, shown);
    } else {
        cgmv->SetGroup(pw, nullptr);
    }
    // When the node holds a record, that record is selected in the group-check window too.
    if (const TRecord *record = GetNodeObjectAs<TRecord>(node))
        cgmv->SelectRecord(record);
}

bool TF_RecordManager::missingRingEditorShown() const
{
    const TF_MissingRings *editor = SharedWindow<TF_MissingRings>(QStringLiteral("F_MissingRings"));
    return editor && editor->shownFor(projectWindow());
}

void TF_RecordManager::repaintTree()
{
    VST_Records->viewport()->update();
}

QAbstractItemModel *TF_RecordManager::treeModel() const
{
    return m_model;
}

void TF_RecordManager::refreshTree()
{
    // refresh rebuilds the model's rows; the view's selection and expansion are then rebuilt from
    // the node flags.
    m_model->refresh();
    QItemSelection selection;
    // Recursive walk. Each selected node adds its row across all columns. A node is expanded only
    // when its flag is set and VST_RecordsExpanding allows it.
    std::function<void(TTreeNode *)> apply = [&](TTreeNode *node) {
        const QModelIndex index = m_model->indexOf(node, 0);
        if (node->selected)
            selection.select(index, m_model->indexOf(node, ColumnCount - 1));
        // Leaves have nothing to expand or descend into.
        if (node->childCount() == 0)
            return;
        if (node->expanded && VST_RecordsExpanding(node))
            VST_Records->expand(index);
        for (const auto &child : node->children())
            apply(child.get());
    };
    apply(tree().root());
    // The keyboard starts where the highlight is: a current row outside the selection (or
    // none, after the rows were rebuilt) moves to the first selected node.
    QItemSelectionModel *selectionModel = VST_Records->selectionModel();
    if (!selection.isEmpty() && !selection.contains(VST_Records->currentIndex()))
        setCurrentNode(nodeAt(selection.first().topLeft()), false);
    // ClearAndSelect replaces whatever the view kept through the refresh with what the node flags
    // say.
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    // A note whose object left the tree is shown no longer.
    if (TF_EditNotes *notes = SharedWindow<TF_EditNotes>(QStringLiteral("F_EditNotes")))
        notes->checkBinding();
}

void TF_RecordManager::applyLocks()
{
    // Collapses every node with children that may not expand and clears its flag. Returning true
    // lets the walk go on.
    tree().forEachNode([this](TTreeNode *node) {
        if (node->childCount() > 0 && !VST_RecordsExpanding(node)) {
            node->expanded = false;
            VST_Records->collapse(m_model->indexOf(node, 0));
        }
        return true;
    });
}

void TF_RecordManager::syncSelection()
{
    const QItemSelection selection = VST_Records->selectionModel()->selection();
    // The root is cleared explicitly along with the nodes the walk visits, before the view's
    // selection is copied back into the flags.
    tree().root()->selected = false;
    tree().forEachNode([](TTreeNode *node) {
        node->selected = false;
        return true;
    });
    for (const QItemSelectionRange &range : selection) {
        // Each range is walked row by row in column 0, so a node counts once however many columns
        // the range spans.
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (TTreeNode *node = nodeAt(m_model->index(row, 0, range.parent())))
                node->selected = true;
        }
    }
    // While Updating is set, the change notice is held back; VST_RecordsChecked sends it itself
    // afterwards.
    if (!Updating)
        VST_RecordsChange(nodeAt(VST_Records->currentIndex()));
}

void TF_RecordManager::setCurrentNode(TTreeNode *node, bool makeVisible)
{
    if (node)
        setCurrentCell(m_model->indexOf(node, 0), makeVisible);
}

void TF_RecordManager::setCurrentCell(const QModelIndex &index, bool makeVisible)
{
    // Moving the current cell scrolls to it; only a selection meant to be seen may.
    const bool autoScroll = VST_Records->hasAutoScroll();
    VST_Records->setAutoScroll(makeVisible && autoScroll);
    // NoUpdate moves only the current index and leaves the selection as it is. Autoscroll is
    // restored right after.
    VST_Records->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    VST_Records->setAutoScroll(autoScroll);
}

void TF_RecordManager::selectNode(TTreeNode *node, bool makeVisible)
{
    if (!node)
        return;
    // The current row first: the selection change reports it, and the arrow keys and
    // Delete start from the node the program chose.
    setCurrentNode(node, makeVisible);
    const QModelIndex index = m_model->indexOf(node, 0);
    // Select adds to the selection; SelectNodeByGUID and SelectNodeByRecord clear it first when
    // asked.
    VST_Records->selectionModel()->select(
        QItemSelection(index, m_model->indexOf(node, ColumnCount - 1)),
        QItemSelectionModel::Select);
    if (makeVisible)
        VST_Records->scrollTo(index);
}

// Thin forwards to the project's tree.

TTreeNode *TF_RecordManager::GetNode(const TObject *object) const
{
    return tree().GetNode(object);
}

void TF_RecordManager::UpdateNodes()
{
    tree().UpdateNodes();
}

TGroup *TF_RecordManager::GetGroup(const TRecord *record) const
{
    return tree().GetGroup(record);
}

TGroup *TF_RecordManager::GetGroup(const TGroup *group)
{
    return tree().GetGroup(group);
}

bool TF_RecordManager::RecInGroup(const TRecord *record, const TGroup *group, bool updateNode)
{
    return tree().RecInGroup(record, group, updateNode);
}

bool TF_RecordManager::GrpInGroup(const TGroup *inner, const TGroup *outer, bool updateNode)
{
    return tree().GrpInGroup(inner, outer, updateNode);
}

TGroup *TF_RecordManager::GetTopMostGroup(const TObject *object) const
{
    return tree().GetTopMostGroup(object);
}

bool TF_RecordManager::NodeIsLocked(const TTreeNode *node) const
{
    return tree().NodeIsLocked(node);
}

TTreeNode *TF_RecordManager::GetUnlockedNode(TTreeNode *node) const
{
    return tree().GetUnlockedNode(node);
}

bool TF_RecordManager::CheckVisibility(const TTreeNode *node) const
{
    return tree().CheckVisibility(node);
}

void TF_RecordManager::UpdateRecordVisibility()
{
    tree().UpdateRecordVisibility();
}

int TF_RecordManager::CountRecords() const
{
    return tree().CountRecords();
}

int TF_RecordManager::CountChecked(const TTreeNode *parent) const
{
    return tree().CountChecked(parent);
}

void TF_RecordManager::GetChildList(const TTreeNode *node, QList<TTreeNode *> &list) const
{
    tree().GetChildList(node, list);
}

int TF_RecordManager::GetKeycodeList(QStringList *list) const
{
    return tree().GetKeycodeList(list);
}

bool TF_RecordManager::KeycodeExists(const QString &keycode) const
{
    return tree().KeycodeExists(keycode);
}

TGroup *TF_RecordManager::GroupExists(const QString &name) const
{
    return tree().GroupExists(name);
}

TRecord *TF_RecordManager::GetRecordByGUID(const QString &guid) const
{
    return tree().GetRecordByGUID(guid);
}

TTreeNode *TF_RecordManager::GetInsertionPoint() const
{
    return tree().GetInsertionPoint();
}

void TF_RecordManager::SelectNodeByGUID(const QString &guid, bool resetSelection, bool makeVisible)
{
    if (resetSelection)
        VST_Records->clearSelection();
    if (const TRecord *record = GetRecordByGUID(guid))
        selectNode(record->Node ? record->Node : GetNode(record), makeVisible);
    VST_Records->viewport()->update();
}

void TF_RecordManager::SelectNodeByRecord(const TRecord *record, bool resetSelection,
                                          bool makeVisible)
{
    if (resetSelection)
        VST_Records->clearSelection();
    if (record) {
        // UpdateNodes runs before the lookup, so the node is taken from the tree as it is now.
        UpdateNodes();
        TTreeNode *node = GetNode(record);
        // A locked group stands for its members.
        if (const TGroup *group = GetGroup(record); node && group && group->Locked && group->Node)
            node = group->Node;
        selectNode(node, makeVisible);
    }
    VST_Records->viewport()->update();
}

bool TF_RecordManager::CheckForEditor(const TObject *) const
{
    // Walks the nodes, and the visitor returns false after the first record found with an open
    // editor.
    bool open = false;
    tree().forEachNode([&open](TTreeNode *node) {
        if (const TRecord *r = GetNodeObjectAs<TRecord>(node); r && r->Editor)
            open = true;
        return !open;
    });
    return open;
}

bool TF_RecordManager::CheckIfEditorIsOpenedOnSelected() const
{
    bool open = false;
    tree().forEachNode([&open](TTreeNode *node) {
        // Same as CheckForEditor, but only for nodes whose selected flag is set (kept by
        // syncSelection).
        if (const TRecord *r = GetNodeObjectAs<TRecord>(node); r && node->selected && r->Editor)
            open = true;
        return !open;
    });
    return open;
}

void TF_RecordManager::projectChanged(const TProjectChange &change)
{
    // A change arriving during a pass, from the notifications below, is not handled recursively.
    // It is stored, or merged into the one already stored.
    if (m_following) {
        // One follow-up for all that came meanwhile: each part of it asks for the most.
        if (!m_pendingChange) {
            m_pendingChange = change;
            return;
        }
        TProjectChange &pending = *m_pendingChange;
        // Flags merge by OR and rebuild groups by union without duplicates. For example, pending
        // {treeShape false, rebuild [A]} plus {treeShape true, rebuild [A, B]} gives {true, [A,
        // B]}.
        pending.treeShape = pending.treeShape || change.treeShape;
        pending.markChanged = pending.markChanged || change.markChanged;
        pending.showProgress = pending.showProgress || change.showProgress;
        pending.redraw = pending.redraw || change.redraw;
        for (TGroup *g : change.rebuild)
            if (!pending.rebuild.contains(g))
                pending.rebuild.append(g);
        return;
    }
    // m_following marks a pass in progress; the guard clears it however the function leaves.
    m_following = true;
    const auto done = qScopeGuard([this] { m_following = false; });
    TProjectChange next = change;
    // Each pass handles one change, then takes whatever was merged meanwhile, until nothing is
    // pending.
    for (;;) {
        TMeansFollowed followed;
        bool ticksChanged = false;
        {
            // The wait cursor covers only the recomputation, and the guard restores it even on an
            // exception.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            // Progress is reported only when the change asks for it.
            followed = FollowMeanValues(tree(), next.showProgress ? progressSink() : nullptr,
                                        next.rebuild);
            // syncChecked reports whether ticks changed, which decides whether the group check and
            // multi-sync hear about it.
            ticksChanged = tree().syncChecked();
        }
        if (PF && next.markChanged)
            PF->markChanged();
        // A changed tree shape rebuilds the whole view.
        if (next.treeShape) {
            refreshTree();
        } else {
            // A group's node may show another object now, and the rows above it follow.
            for (const TGroup *g : std::as_const(followed.rebuilt))
                m_model->refreshUpward(g->Node);
        }
        VST_Records->viewport()->update();
        // The group check lists the group's members with their ticks and rates them against
        // the mean: it follows when those change (a plain repaint shows the rest).
        const bool meansMoved = !followed.rebuilt.isEmpty() || next.treeShape;
        // Recalculation is asked for only when means moved; changed ticks alone just refresh the
        // group's list.
        if (meansMoved || ticksChanged)
            updateGroupCheck(true, meansMoved);
        if (TF_Multisync *multiSync = multiSyncWindow()) {
            // Ticks or a new tree shape tell the multi-sync window to re-read which records are
            // ticked.
            if (ticksChanged || next.treeShape)
                multiSync->RecordTicksChanged();
            // A mean value may lie elsewhere now: the pairs compare it from there.
            if (multiSync->isVisible())
                for (TGroup *g : std::as_const(followed.rebuilt))
                    if (g->HasMeanValue)
                        multiSync->RecordChangeAlert(g->MeanValue.get());
        }
        // The monitoring window hears only when some group was rebuilt.
        if (!followed.rebuilt.isEmpty())
            if (TF_Monitoring *monitor = ExistingMonitoringWindow())
                monitor->ProjectChanged(dynamic_cast<QObject *>(PF));
        if (PF && next.redraw)
            PF->UpdateAll();
        if (!m_pendingChange)
            break;
        // std::exchange empties m_pendingChange as it is taken, so a change arriving in the next
        // pass starts a new pending one.
        next = *std::exchange(m_pendingChange, std::nullopt);
    }
}

void TF_RecordManager::RefreshMeanvaluesKeepingNodes(bool showProgress)
{
    ::RefreshMeanvaluesKeepingNodes(tree(), showProgress ? progressSink() : nullptr);
    UpdateNodes();
    // Group nodes may show their mean values now; the view takes the nodes' expansion again.
    refreshTree();
    // Without progress, the repaint and the host's redraw are left to the caller.
    if (showProgress) {
        VST_Records->viewport()->update();
        if (PF)
            PF->Draw();
    }
}

bool TF_RecordManager::VST_RecordsChecking(TTreeNode *node)
{
    // During an update, a click on a check box beeps and is refused. Otherwise only record nodes
    // take a tick; group nodes never do.
    if (Updating) {
        QApplication::beep();
        return false;
    }
    return GetNodeObjectAs<TRecord>(node) != nullptr;
}

void TF_RecordManager::VST_RecordsChecked(TTreeNode * /*node*/)
{
    // The ticks are saved with the project: they are the user's work. While the mean values
    // follow, further clicks on check boxes only beep (VST_RecordsChecking).
    {
        // Updating is set around projectChanged, so check clicks beep and syncSelection holds its
        // notice while the means follow.
        Updating = true;
        const auto done = qScopeGuard([this] { Updating = false; });
        projectChanged();
    }
    QTreeView *view = VST_Records;
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    // The notice goes out with the first selected row's node, or null when nothing is selected.
    VST_RecordsChange(selected.isEmpty() ? nullptr : nodeAt(selected.first()));
}

bool TF_RecordManager::VST_RecordsExpanding(const TTreeNode *node) const
{
    // A locked group shows only its mean value.
    const TRecord *r = GetNodeObjectAs<TRecord>(node);
    // Any other node may expand, including the mean value of an unlocked group.
    return !(r && r->IsMeanValue && r->Group && r->Group->Locked);
}

void TF_RecordManager::columnResized(int column, int, int newSize)
{
    // Resizes while a layout is applied, resizes to zero (as when a section is hidden) and
    // out-of-range columns are not user widths.
    if (m_applyingLayout || newSize <= 0 || column < 0 || column >= ColumnCount)
        return;
    // A width below the floor is pushed back up, and the resize signal that follows stores the
    // floor. For example, Colour dragged to 12 comes back at 20.
    if (newSize < minimumColumnWidth(column)) {
        VST_Records->header()->resizeSection(column, minimumColumnWidth(column));
        return;
    }
    m_widths[size_t(column)] = newSize;
    // A user width is marked, so it is stored and not widened by incoming rows.
    m_userWidth[size_t(column)] = true;
    HeaderChanged = true;
}

void TF_RecordManager::columnMoved()
{
    if (!m_applyingLayout)
        HeaderChanged = true;
}

void TF_RecordManager::applyColumnOrder(const QList<int> &order)
{
    QHeaderView *header = VST_Records->header();
    // Each column moves from its current slot to slot visual, left to right, so earlier slots are
    // final before later ones fill. For example, order [2, 0, 1] moves column 2 to slot 0, and
    // columns 0 and 1 are then already in place.
    for (int visual = 0; visual < order.size(); ++visual)
        header->moveSection(header->visualIndex(order[visual]), visual);
}

void TF_RecordManager::LoadRecordTreeLayout()
{
    TExtRegistry store;
    LoadRecordTreeLayout(store);
}

void TF_RecordManager::LoadRecordTreeLayout(TExtRegistry &store)
{
    QHeaderView *header = VST_Records->header();
    store.OpenKey(QString(), true);
    {
        m_applyingLayout = true;
        const auto done = qScopeGuard([this] { m_applyingLayout = false; });
        std::array<int, ColumnCount> position{};
        for (int i = 0; i < ColumnCount; ++i) {
            const QString n = QString::number(i);
            const int width = store.ReadInteger(QStringLiteral("ColWidth") + n, 0);
            // A width of nothing (or none readable) is no width to keep; narrower than the
            // least is widened. A kept width is the user's: rows coming in do not widen it.
            m_userWidth[size_t(i)] = width > 0;
            // A stored width is clamped. For example, 5000 becomes 4000 and 10 for QualityFlag
            // becomes 30. Without one, the current width (the design's or a previous load's)
            // stays.
            if (width > 0)
                m_widths[size_t(i)] = std::clamp(width, minimumColumnWidth(i), MaxColumnWidth);
            header->resizeSection(i, m_widths[size_t(i)]);
            // A missing position defaults to the column's index.
            position[size_t(i)] = store.ReadInteger(QStringLiteral("ColPos") + n, i);
            const bool shown = store.ReadBool(QStringLiteral("ColVis") + n, true);
            // A missing visibility counts as shown, but always-hidden and unnamed header columns
            // stay hidden whatever is stored.
            header->setSectionHidden(i, !shown || isAlwaysHidden(i) || isUnnamedHeaderColumn(i));
        }
        // Stored positions may repeat or have gaps (hand-edited or older files): they
        // give the order, the index breaks ties.
        QList<int> order(ColumnCount);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&position](int a, int b) {
            return position[size_t(a)] < position[size_t(b)];
        });
        // Without a ColPos33 entry, RecordColumn::Version is taken out of the order and put at
        // index 2, the third slot.
        if (!store.ValueExists(QStringLiteral("ColPos33"))) {
            order.removeOne(RecordColumn::Version);
            order.insert(2, RecordColumn::Version);
        }
        applyColumnOrder(order);
    }
    // A fresh load counts as unchanged, so saving writes the columns only after later edits.
    SB_Header->setChecked(false);
    HeaderChanged = false;
    // No stored width for column 1 means no saved column layout, and the columns are fitted to
    // their contents at the next show.
    m_fitColumns = !store.ValueExists(QStringLiteral("ColWidth1"));
    // Each bound of the sync window falls back to its own default when missing.
    SyncWindowBounds = QRect(store.ReadInteger(QStringLiteral("SyncLeft"), 100),
                             store.ReadInteger(QStringLiteral("SyncTop"), 100),
                             store.ReadInteger(QStringLiteral("SyncWidth"), 610),
                             store.ReadInteger(QStringLiteral("SyncHeight"), 306));
    store.CloseKey();
}

void TF_RecordManager::SaveRecordTreeLayout()
{
    TExtRegistry store;
    SaveRecordTreeLayout(store);
}

void TF_RecordManager::SaveRecordTreeLayout(TExtRegistry &store)
{
    const QHeaderView *header = VST_Records->header();
    store.OpenKey(QString(), true);
    // Column entries are written only after the header changed; the sync window's bounds are
    // written every time.
    if (HeaderChanged) {
        for (int i = 0; i < ColumnCount; ++i) {
            const QString n = QString::number(i);
            const bool shown = !header->isSectionHidden(i);
            // The visual index is stored as the position, which LoadRecordTreeLayout sorts by.
            store.WriteInteger(QStringLiteral("ColPos") + n, header->visualIndex(i));
            store.WriteInteger(QStringLiteral("ColWidth") + n,
                               shown ? header->sectionSize(i) : m_widths[size_t(i)]);
            // A header-field column is hidden by its empty name, not by the user: stored
            // as hidden it would stay hidden once the column is named.
            store.WriteBool(QStringLiteral("ColVis") + n, shown || isUnnamedHeaderColumn(i));
        }
    }
    store.WriteInteger(QStringLiteral("SyncTop"), SyncWindowBounds.top());
    store.WriteInteger(QStringLiteral("SyncLeft"), SyncWindowBounds.left());
    store.WriteInteger(QStringLiteral("SyncWidth"), SyncWindowBounds.width());
    store.WriteInteger(QStringLiteral("SyncHeight"), SyncWindowBounds.height());
    store.CloseKey();
    // Flush writes the store out once all entries are set.
    store.Flush();
}

void TF_RecordManager::buildStatPanel()
{
    FP_Main->setMinimumHeight(40);
    FP_Main->setAutoFillBackground(true);
    QPalette pal = FP_Main->palette();
    pal.setColor(QPalette::Window, QColor(252, 247, 216));
    FP_Main->setPalette(pal);
    auto *flow = new TFlowLayout(FP_Main, 6);
    flow->setContentsMargins(4, 2, 4, 2);
    // label makes a label on FP_Main. column reparents one or two labels into a vertical sub-panel
    // that flows with the others.
    const auto label = [this](const char *name) {
        auto *l = new QLabel(FP_Main);
        l->setObjectName(QString::fromLatin1(name));
        l->setAutoFillBackground(false);
        return l;
    };
    const auto column = [&](const char *panel, QLabel *top, QLabel *bottom) {
        auto *w = new QWidget(FP_Main);
        w->setObjectName(QString::fromLatin1(panel));
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        top->setParent(w);
        v->addWidget(top);
        if (bottom) {
            bottom->setParent(w);
            v->addWidget(bottom);
        }
        // The stretch keeps the labels at the top of a taller sub-panel.
        v->addStretch(1);
        flow->addWidget(w);
    };
    L_TBP = label("L_TBP");
    L_THO = label("L_THO");
    L_CC = label("L_CC");
    L_Olap = label("L_Olap");
    L_GL = label("L_GL");
    L_GlSig = label("L_GlSig");
    L_Slot = label("L_Slot");
    column("P_Stat1", L_TBP, L_THO);
    column("P_Stat2", L_CC, L_Olap);
    column("P_Stat3", L_GL, L_GlSig);
    column("P_Stat4", L_Slot, nullptr);
    keepStatPanelHeight();
}

void TF_RecordManager::StatUpdate()
{
    // Watched pairs of this project follow its edits.
    if (TF_Monitoring *monitor = ExistingMonitoringWindow(); monitor && monitor->list().count() > 0)
        monitor->ProjectChanged(dynamic_cast<QObject *>(PF));
    // ComputeStatPanel supplies each line's text and highlight, and every label takes the
    // record-manager font size from the settings.
    const TStatPanel panel = ComputeStatPanel(*m_project);
    const TGlobalSettings &s = Globals().Settings;
    const QFont font(RecManFontFamily(), s.clampedRecManFontSize());
    const auto show = [&font](QLabel *l, const TStatPanelLine &line) {
        l->setFont(font);
        l->setText(line.text);
        // Only highlighted lines fill their background, so the colour shows only on them, though
        // every label gets the palette.
        l->setAutoFillBackground(line.highlighted);
        QPalette pal = l->palette();
        // 6405119 as a colour value: a light orange.
        pal.setColor(QPalette::Window, wincolor::toQColor(6405119));
        pal.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(pal);
        l->setProperty("highlighted", line.highlighted);
    };
    show(L_TBP, panel.TBP);
    show(L_THO, panel.THO);
    show(L_CC, panel.CC);
    show(L_Olap, panel.Olap);
    show(L_GL, panel.GL);
    show(L_GlSig, panel.GlSig);
    show(L_Slot, panel.Slot);
    // Each sub-panel as wide as its wider text (in the label's font) and a little more.
    const auto fit = [](QLabel *top, QLabel *bottom) {
        const QFontMetrics fm(top->font());
        int w = fm.horizontalAdvance(top->text());
        // The wider of the two texts sets the width. For example, texts 80 and 95 px wide give a
        // fixed width of 102.
        if (bottom)
            w = std::max(w, QFontMetrics(bottom->font()).horizontalAdvance(bottom->text()));
        top->parentWidget()->setFixedWidth(w + 7);
    };
    fit(L_TBP, L_THO);
    fit(L_CC, L_Olap);
    fit(L_GL, L_GlSig);
    fit(L_Slot, nullptr);
    // The sub-panel widths changed outside the layout, so it is invalidated to flow again.
    FP_Main->layout()->invalidate();
}
