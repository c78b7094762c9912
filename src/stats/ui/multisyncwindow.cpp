#include "stats/ui/multisyncwindow.h"

#include "stats/ui/multisyncresultmodel.h"

#include "base/progress.h"
#include "base/questions.h"
#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/wincolor.h"
#include "model/windowinterfaces.h"
#include "stats/crossdatescan.h"
#include "stats/crossdateseries.h"
#include "stats/multisyncengine.h"
#include "stats/referencesample.h"
#include "stats/ui/recordtreecopymodel.h"
#include "storage/extregistry.h"
#include "widgets/altletters.h"
#include "widgets/columnwidths.h"
#include "widgets/dialogparent.h"
#include "widgets/progresswindow.h"
#include "widgets/recordlistlook.h"
#include "widgets/recordtreemodeldelegate.h"
#include "widgets/selectgroup.h"
#include "widgets/sharedwindows.h"
#include "widgets/textviewer.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <limits>
#include <map>

namespace {

const QString CancelQuestion = QStringLiteral("Cancel Multisync calculation?");

// Pairs listed between two looks at the Cancel button while the list is compiled, and jobs
// prepared between two while the run is set up: a look processes pending events, which
// costs more than a few pairs, and a batch takes well under a millisecond, so a click is
// answered at once.
constexpr int PairsPerLook = 1024;
constexpr int SnapshotsPerLook = 16;

// The longest the user-interface thread hands finished pairs to their rows in one look at
// the run, so the progress window and its Cancel button answer in between.
constexpr int ApplyBudgetMs = 8;
// Finished pairs taken from the workers at a time.
constexpr int ApplyBatch = 2048;

QDoubleSpinBox *valueField(const char *name, double max, int decimals)
{
    auto *f = new QDoubleSpinBox;
    f->setObjectName(QString::fromLatin1(name));
    f->setRange(-10000, max);
    f->setDecimals(decimals);
    return f;
}

// "Avoid double pairings" is not a stored setting: it holds from window to window for the
// rest of the run.
bool g_avoidDoublePairings = false;

} // namespace

TF_Multisync::TF_Multisync(IProjectWindow *projectWindow, int mode, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_pf(projectWindow),
      m_mode(std::clamp(mode, 1, 3))
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setObjectName(QStringLiteral("TF_Multisync"));
    setWindowTitle(QStringLiteral("MultiSync"));
    setMinimumSize(640, 479);
    RestoreWindowBounds(this, boundsFields());

    L_Title = new QLabel;
    L_Title->setObjectName(QStringLiteral("L_Title"));
    QFont f = L_Title->font();
    f.setBold(true);
    L_Title->setFont(f);
    L_Help = new QLabel;
    L_Help->setObjectName(QStringLiteral("L_Help"));
    L_Help->setWordWrap(true);

    PCE = new QStackedWidget;
    PCE->setObjectName(QStringLiteral("PCE"));
    buildSelectionPage();
    buildThresholdsPage();
    buildResultsPage();

    A_Back = new QAction(QStringLiteral("&Back"), this);
    A_Back->setObjectName(QStringLiteral("A_Back"));
    A_Continue = new QAction(QStringLiteral("C&ontinue"), this);
    A_Continue->setObjectName(QStringLiteral("A_Continue"));
    connect(A_Back, &QAction::triggered, this, &TF_Multisync::Back);
    connect(A_Continue, &QAction::triggered, this, &TF_Multisync::Continue);
    B_Back = new QPushButton(A_Back->text());
    B_Back->setObjectName(QStringLiteral("B_Back"));
    B_Continue = new QPushButton(A_Continue->text());
    B_Continue->setObjectName(QStringLiteral("B_Continue"));
    // The button that moves on is the one Return presses, on every page.
    B_Continue->setDefault(true);
    ReturnClicksDefaultButton(this);
    connect(B_Back, &QPushButton::clicked, A_Back, &QAction::trigger);
    connect(B_Continue, &QPushButton::clicked, A_Continue, &QAction::trigger);
    connect(A_Back, &QAction::changed, this, [this] { B_Back->setEnabled(A_Back->isEnabled()); });
    connect(A_Continue, &QAction::changed, this, [this] {
        B_Continue->setEnabled(A_Continue->isEnabled());
        B_Continue->setText(A_Continue->text());
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(B_Back);
    buttons->addWidget(B_Continue);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(L_Title);
    layout->addWidget(L_Help);
    layout->addWidget(PCE, 1);
    layout->addLayout(buttons);

    m_poll = new QTimer(this);
    m_poll->setInterval(20);
    connect(m_poll, &QTimer::timeout, this, &TF_Multisync::pollRun);

    static const char *titles[] = {"Synchronize multiple records to multiple references",
                                   "Synchronize multiple records to single reference",
                                   "Check current positions"};
    static const char *leftCaptions[] = {"Select multiple references", "Select single reference",
                                         "Select records"};
    L_Title->setText(QString::fromLatin1(titles[m_mode - 1]));
    L_References->setText(QString::fromLatin1(leftCaptions[m_mode - 1]));
    VST_References->setSelectionMode(m_mode == ManyToOne ? QAbstractItemView::SingleSelection
                                                         : QAbstractItemView::ExtendedSelection);
    P_Samples->setVisible(m_mode != CheckPositions);
    fillSelectionTrees();
    applyRecordTreeLook();
    showPage(0);

    // Pairs and rows hold plain pointers to records. The record tree's model is reset around
    // every change that takes nodes out, and the nodes are freed only after: the window lets
    // go of what left the tree right then (after the choosing trees, connected earlier), so
    // nothing later, ending a run by "Back" or closing included, reads a freed record.
    if (IRecordManager *manager = m_pf->recordManager(); manager && manager->treeModel())
        connect(manager->treeModel(), &QAbstractItemModel::modelReset, this,
                &TF_Multisync::purgeDeleted);
}

void TF_Multisync::applyRecordTreeLook()
{
    // The choosing trees show the record tree's columns as the record manager lays them out
    // (their font and colours are kept by the shared look).
    IRecordManager *manager = m_pf->recordManager();
    const QTreeView *recordTree = manager ? manager->treeView() : nullptr;
    for (QTreeView *tree : {VST_References, VST_Samples}) {
        if (recordTree) {
            CopyTreeColumns(recordTree, tree);
            continue;
        }
        for (int c = 0; c < RecordColumn::Count; ++c)
            tree->header()->setSectionHidden(c, c != RecordColumn::Object &&
                                                    c != RecordColumn::Date);
    }
}

TF_Multisync::~TF_Multisync()
{
    if (m_engine) {
        m_engine->abort();
        m_engine->wait();
    }
    // The rows show the entries, which go before the widgets do: a view that lays itself
    // out as it is hidden must find none.
    m_result->clear();
}

IProgress &TF_Multisync::progressSink()
{
    return ProgressOrShared(m_progress);
}

void TF_Multisync::buildSelectionPage()
{
    TS_SelectRefSam = new QWidget;
    TS_SelectRefSam->setObjectName(QStringLiteral("TS_SelectRefSam"));
    const auto makeTree = [this](const char *name, TRecordTreeCopyModel *&model) {
        auto *tree = new QTreeView;
        tree->setObjectName(QString::fromLatin1(name));
        model = new TRecordTreeCopyModel(m_pf->Project(), this);
        model->setCurrentGroupSource([this]() -> const TGroup * { return m_pf->currentGroup(); });
        if (IRecordManager *manager = m_pf->recordManager())
            model->followSource(manager->treeModel());
        tree->setModel(model);
        model->keepClosedInView(tree);
        tree->setItemDelegate(new TRecordColourBoxDelegate(tree));
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->header()->setStretchLastSection(false);
        // A header click sorts this copy of the record tree, each click the other way.
        tree->header()->setSortIndicator(-1, Qt::AscendingOrder);
        tree->setSortingEnabled(true);
        tree->viewport()->installEventFilter(this);
        connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &TF_Multisync::updateSelectionPage);
        return tree;
    };
    VST_References = makeTree("VST_References", m_refModel);
    VST_Samples = makeTree("VST_Samples", m_samModel);
    for (QTreeView *tree : {VST_References, VST_Samples})
        KeepRecordListLook(tree, RecordListLook::Full);
    L_References = new QLabel(QStringLiteral("Select References"));
    L_Samples = new QLabel(QStringLiteral("Select Samples"));
    L_RefCount = new QLabel;
    L_RefCount->setObjectName(QStringLiteral("L_RefCount"));
    L_SamCount = new QLabel;
    L_SamCount->setObjectName(QStringLiteral("L_SamCount"));
    B_Symmetric = new QPushButton(QStringLiteral("&Symmetric"));
    B_Symmetric->setObjectName(QStringLiteral("B_Symmetric"));
    connect(B_Symmetric, &QPushButton::clicked, this, &TF_Multisync::symmetric);

    auto *left = new QVBoxLayout;
    left->addWidget(L_References);
    left->addWidget(VST_References, 1);
    left->addWidget(L_RefCount);
    P_Samples = new QWidget;
    auto *right = new QVBoxLayout(P_Samples);
    right->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(L_Samples, 1);
    top->addWidget(B_Symmetric);
    right->addLayout(top);
    right->addWidget(VST_Samples, 1);
    right->addWidget(L_SamCount);
    auto *layout = new QHBoxLayout(TS_SelectRefSam);
    layout->addLayout(left, 1);
    layout->addWidget(P_Samples, 1);
    PCE->addWidget(TS_SelectRefSam);
}

void TF_Multisync::buildThresholdsPage()
{
    TS_Thresholds = new QWidget;
    TS_Thresholds->setObjectName(QStringLiteral("TS_Thresholds"));
    const TThresholds &t = Globals().MultiSyncThresholdSet;
    const TGlobalSettings &g = Globals().Settings;
    const int slotTest = std::clamp(g.clampedSlotTest(), 0, 9);

    auto *box = new QGroupBox(QStringLiteral("Thresholds"));
    auto *grid = new QGridLayout(box);
    CB_UseThresholds = new QCheckBox(QStringLiteral("&Use thresholds"));
    CB_UseThresholds->setObjectName(QStringLiteral("CB_UseThresholds"));
    CB_UseThresholds->setChecked(g.MulitSyncUseThresholds);
    grid->addWidget(CB_UseThresholds, 0, 0, 1, 2);
    const auto row = [grid](int r, QCheckBox *&cb, const char *cbName, const QString &caption,
                            QDoubleSpinBox *f, bool on, double value) {
        cb = new QCheckBox(caption);
        cb->setObjectName(QString::fromLatin1(cbName));
        cb->setChecked(on);
        f->setValue(value);
        grid->addWidget(cb, r, 0);
        grid->addWidget(f, r, 1);
    };
    FE_Olap = valueField("FE_Olap", 10000, 0);
    FE_TBP = valueField("FE_TBP", 100, 2);
    FE_THO = valueField("FE_THO", 100, 2);
    FE_GL = valueField("FE_GL", 100, 2);
    FE_CC = valueField("FE_CC", 1, 3);
    FE_Slot = valueField("FE_Slot", 100000, 2);
    row(1, CB_OL, "CB_OL", QStringLiteral("O&verlap"), FE_Olap, t.ActiveOL, t.Thres_Olap);
    row(2, CB_TBP, "CB_TBP", QStringLiteral("&TBP"), FE_TBP, t.ActiveBP, t.Thres_TTestBP);
    row(3, CB_THO, "CB_THO", QStringLiteral("T&HO"), FE_THO, t.ActiveHO, t.Thres_TTestHO);
    row(4, CB_GL, "CB_GL", QStringLiteral("&GL"), FE_GL, t.ActiveGL, t.Thres_GL);
    row(5, CB_CC, "CB_CC", QStringLiteral("&CC"), FE_CC, t.ActiveCC, t.Thres_CC);
    const QString slotName = DatingIndexShortName(slotTest);
    // The dating index's short name with its second letter as the Alt letter.
    const QString slotCaption = slotName.isEmpty()
                                    ? QStringLiteral("n/&a")
                                    : slotName.left(1) + QLatin1Char('&') + slotName.mid(1);
    row(6, CB_Slot, "CB_Slot", slotCaption, FE_Slot, t.ActiveSLOT, t.Thres_Slot[size_t(slotTest)]);

    auto *fit = new QGroupBox(QStringLiteral("Select best fit by"));
    auto *fitLayout = new QVBoxLayout(fit);
    auto *group = new QButtonGroup(this);
    const QStringList captions{
        QStringLiteral("T-Test B&P"), QStringLiteral("T-Te&st HO"), QStringLiteral("G&leichlauf"),
        QStringLiteral("Co&rrelation coefficient"),
        slotTest == 0 ? QStringLiteral("&n/a") : QStringLiteral("D&ateIndex %1").arg(slotTest)};
    const QStringList names{QStringLiteral("RB_TBP"), QStringLiteral("RB_THO"),
                            QStringLiteral("RB_GL"), QStringLiteral("RB_CC"),
                            QStringLiteral("RB_Slot")};
    for (int i = 0; i < 5; ++i) {
        auto *rb = new QRadioButton(captions[i]);
        rb->setObjectName(names[i]);
        group->addButton(rb, i);
        fitLayout->addWidget(rb);
        RB_BestFit.append(rb);
    }
    RB_BestFit[4]->setEnabled(slotTest > 0);
    RB_BestFit[g.clampedMultiSyncSelectBestFit()]->setChecked(true);
    CB_AvoidDouble = new QCheckBox(QStringLiteral("Avoid &double pairings"));
    CB_AvoidDouble->setObjectName(QStringLiteral("CB_AvoidDouble"));
    CB_AvoidDouble->setChecked(g_avoidDoublePairings);

    auto *layout = new QHBoxLayout(TS_Thresholds);
    layout->addWidget(box);
    auto *rightSide = new QVBoxLayout;
    rightSide->addWidget(fit);
    rightSide->addWidget(CB_AvoidDouble);
    rightSide->addStretch(1);
    layout->addLayout(rightSide);
    PCE->addWidget(TS_Thresholds);
}

void TF_Multisync::buildResultsPage()
{
    TS_MultiSync = new QWidget;
    TS_MultiSync->setObjectName(QStringLiteral("TS_MultiSync"));
    VST_MultiSync = new QTreeView;
    VST_MultiSync->setObjectName(QStringLiteral("VST_MultiSync"));
    const QString slot = DatingIndexShortName(Globals().Settings.clampedSlotTest());
    m_result = new TMultiSyncResultModel(
        {QString(), QStringLiteral("Object"), QStringLiteral("Date"), QStringLiteral("Overlap"),
         QStringLiteral("TBP"), QStringLiteral("THO"), QStringLiteral("GL"), QString(),
         QStringLiteral("GlSig"), QStringLiteral("# Sig."), QStringLiteral("CC"),
         slot.isEmpty() ? QStringLiteral("Slot") : slot, QStringLiteral("F")},
        this);
    m_result->setTickHandler([this](TXDatePair *pair, bool on) { return tickRow(pair, on); });
    VST_MultiSync->setModel(m_result);
    // Every row is one line of text: the view need not ask each of hundreds of thousands of
    // rows for its height when it lays them out.
    VST_MultiSync->setUniformRowHeights(true);
    KeepRecordListLook(VST_MultiSync, RecordListLook::Full);
    // Column 12: a box in the colour of the row's record, framed, inside the cell.
    VST_MultiSync->setItemDelegate(new TRecordColourBoxDelegate(
        12, [this](const QModelIndex &index) { return m_result->recordNode(index); },
        VST_MultiSync));
    VST_MultiSync->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST_MultiSync->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VST_MultiSync->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are dragged onto a group of the record tree (the record manager moves them).
    VST_MultiSync->setDragDropMode(QAbstractItemView::DragOnly);
    VST_MultiSync->setTreePosition(1);
    VST_MultiSync->setSortingEnabled(true);
    VST_MultiSync->setColumnHidden(11, Globals().Settings.clampedSlotTest() <= 0);
    QHeaderView *header = VST_MultiSync->header();
    const int order[] = {0, 1, 12, 2, 3, 4, 5, 10, 11, 6, 7, 8, 9};
    for (int visual = 0; visual < TMultiSyncResultModel::ColumnCount; ++visual)
        header->moveSection(header->visualIndex(order[visual]), visual);
    {
        TExtRegistry store;
        m_fitColumns = !ReadColumnWidths(VST_MultiSync, store, QStringLiteral("MSyncColWidth"));
    }
    connect(VST_MultiSync->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TF_Multisync::resultSelectionChanged);
    connect(VST_MultiSync, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (TXDatePair *p = pairAt(index); p && !p->IsRoot)
            ShowPair(p);
    });
    // Return on a result row shows its pair, as a double-click does; it never reaches
    // "Close", which would drop the results.
    VST_MultiSync->installEventFilter(this);

    A_SetDate = new QAction(QStringLiteral("Set multisync dates"), this);
    A_SetDate->setObjectName(QStringLiteral("A_SetDate"));
    connect(A_SetDate, &QAction::triggered, this, &TF_Multisync::SetMultisyncDates);
    A_CheckRecords = new QAction(QStringLiteral("Check/Uncheck records"), this);
    A_CheckRecords->setObjectName(QStringLiteral("A_CheckRecords"));
    connect(A_CheckRecords, &QAction::triggered, this, &TF_Multisync::CheckUncheckRecords);
    A_SetColors = new QAction(QStringLiteral("Set colors"), this);
    A_SetColors->setObjectName(QStringLiteral("A_SetColors"));
    connect(A_SetColors, &QAction::triggered, this, &TF_Multisync::pickColor);
    A_MoveToGroup = new QAction(QStringLiteral("Move to group"), this);
    A_MoveToGroup->setObjectName(QStringLiteral("A_MoveToGroup"));
    connect(A_MoveToGroup, &QAction::triggered, this, [this] {
        const TDialogCaller caller(this);
        TF_SelGroup dialog(m_pf, DialogParent(this));
        PrepareDialog(&dialog);
        if (dialog.exec() == QDialog::Accepted && dialog.SelectedGroup)
            MoveToGroup(dialog.SelectedGroup);
    });
    // A click into the colour column picks a colour, as the action does.
    connect(VST_MultiSync, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == 12)
            A_SetColors->trigger();
    });
    VST_MultiSync->setContextMenuPolicy(Qt::ActionsContextMenu);
    VST_MultiSync->addAction(A_SetDate);
    VST_MultiSync->addAction(A_SetColors);
    VST_MultiSync->addAction(A_MoveToGroup);
    VST_MultiSync->addAction(A_CheckRecords);

    B_Report = new QPushButton(QStringLiteral("Create &report"));
    B_Report->setObjectName(QStringLiteral("B_Report"));
    connect(B_Report, &QPushButton::clicked, this, &TF_Multisync::CreateReport);
    auto *layout = new QVBoxLayout(TS_MultiSync);
    layout->addWidget(VST_MultiSync, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(B_Report);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    PCE->addWidget(TS_MultiSync);
    updateActions();
}

void TF_Multisync::fillSelectionTrees()
{
    const bool withoutMembers = m_mode != CheckPositions;
    m_refModel->copyTree(withoutMembers);
    m_samModel->copyTree(withoutMembers);
    m_refModel->expandInView(VST_References);
    m_samModel->expandInView(VST_Samples);
    updateSelectionPage();
}

void TF_Multisync::selectRecords(QTreeView *tree, const QList<TRecord *> &records)
{
    const auto *model = static_cast<const TRecordTreeCopyModel *>(tree->model());
    QItemSelection selection;
    model->forEachRow([&](const QModelIndex &index) {
        if (records.contains(model->recordAt(index)))
            selection.select(index, index);
    });
    tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
}

QList<TRecord *> TF_Multisync::selectedRecords(QTreeView *tree) const
{
    const auto *model = static_cast<const TRecordTreeCopyModel *>(tree->model());
    QList<TRecord *> out;
    model->forEachRow([&](const QModelIndex &index) {
        TRecord *r = model->recordAt(index);
        if (r && tree->selectionModel()->isSelected(index))
            out.append(r);
    });
    return out;
}

void TF_Multisync::updateSelectionPage()
{
    const int refs = int(selectedRecords(VST_References).size());
    const int sams = int(selectedRecords(VST_Samples).size());
    L_RefCount->setText(QStringLiteral("%1 records selected").arg(refs));
    L_SamCount->setText(QStringLiteral("%1 records selected").arg(sams));
    if (PCE->currentIndex() == 0)
        A_Continue->setEnabled(refs > 0 && (m_mode == CheckPositions || sams > 0));
}

void TF_Multisync::symmetric()
{
    // Node by node at the same place: the two trees are copies of the same tree.
    QModelIndexList left, right;
    m_refModel->forEachRow([&](const QModelIndex &i) { left.append(i); });
    m_samModel->forEachRow([&](const QModelIndex &i) { right.append(i); });
    QItemSelection selection;
    for (qsizetype i = 0; i < std::min(left.size(), right.size()); ++i)
        if (VST_References->selectionModel()->isSelected(left[i]))
            selection.select(right[i], right[i]);
    VST_Samples->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
}

bool TF_Multisync::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == VST_MultiSync && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (TXDatePair *p = pairAt(VST_MultiSync->currentIndex()); p && !p->IsRoot)
                ShowPair(p);
            return true;
        }
        return false;
    }
    // Alt-click or a right click takes the clicked node's whole subtree along.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        for (QTreeView *tree : {VST_References, VST_Samples}) {
            if (watched != tree->viewport())
                continue;
            if (me->button() != Qt::RightButton && !(me->modifiers() & Qt::AltModifier))
                return false;
            const QModelIndex index = tree->indexAt(me->position().toPoint()).siblingAtColumn(0);
            if (!index.isValid())
                return true;
            const bool select = !tree->selectionModel()->isSelected(index);
            const auto *model = static_cast<const TRecordTreeCopyModel *>(tree->model());
            const auto flag =
                (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                QItemSelectionModel::Rows;
            if (tree->selectionMode() == QAbstractItemView::SingleSelection) {
                tree->selectionModel()->select(index, flag | QItemSelectionModel::Clear);
                return true;
            }
            // One selection change for the whole subtree.
            QItemSelection subtree(index, index);
            model->forEachRow([&](const QModelIndex &i) { subtree.select(i, i); }, index);
            tree->selectionModel()->select(subtree, flag);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TF_Multisync::showPage(int page)
{
    PCE->setCurrentIndex(page);
    static const char *help[] = {
        "Select records with the mouse, hold CTRL key for multiple selection, ALT key or right "
        "mouse button for full group selection.",
        "Set thresholds to filter results. Select the statistical test to determine the best "
        "fit.",
        "Sync results"};
    L_Help->setText(QString::fromLatin1(help[page]));
    A_Back->setEnabled(page > 0);
    A_Continue->setText(page == 2 ? QStringLiteral("&Close") : QStringLiteral("C&ontinue"));
    A_Continue->setEnabled(true);
    if (page == 0)
        updateSelectionPage();
}

void TF_Multisync::Continue()
{
    purgeDeleted();
    switch (PCE->currentIndex()) {
    case 0:
        if (m_mode == CheckPositions) {
            showPage(2);
            computeInPlace();
        } else {
            showPage(1);
        }
        break;
    case 1:
        showPage(2);
        compute();
        break;
    default:
        close();
        break;
    }
}

void TF_Multisync::Back()
{
    const int page = PCE->currentIndex();
    if (page == 0)
        return;
    if (page == 2) {
        stopRun();
        clearResults();
    }
    showPage(page == 2 && m_mode == CheckPositions ? 0 : page - 1);
}

TMultiSyncSettings TF_Multisync::windowSettings() const
{
    TMultiSyncSettings s = TMultiSyncSettings::current();
    TThresholds &t = s.thresholds;
    t.Thres_Olap = int(std::nearbyint(FE_Olap->value()));
    t.Thres_TTestBP = FE_TBP->value();
    t.Thres_TTestHO = FE_THO->value();
    t.Thres_GL = FE_GL->value();
    t.Thres_CC = FE_CC->value();
    t.Thres_Slot[size_t(std::clamp(s.stat.SlotTest, 0, 9))] = FE_Slot->value();
    t.ActiveOL = CB_OL->isChecked();
    t.ActiveBP = CB_TBP->isChecked();
    t.ActiveHO = CB_THO->isChecked();
    t.ActiveGL = CB_GL->isChecked();
    t.ActiveCC = CB_CC->isChecked();
    t.ActiveSLOT = CB_Slot->isChecked();
    s.useThresholds = CB_UseThresholds->isChecked();
    for (int i = 0; i < RB_BestFit.size(); ++i)
        if (RB_BestFit[i]->isChecked())
            s.fitBy = TFitBy(i + 1);
    return s;
}

void TF_Multisync::clearResults()
{
    // The rows first: they show the entries.
    m_result->clear();
    m_jobPairs.clear();
    m_pairs.clear();
    m_roots.clear();
    m_pairRecords.clear();
}

void TF_Multisync::compute()
{
    const TDialogCaller caller(this);
    stopRun();
    m_pf->recordManager()->UpdateNodes();
    clearResults();
    const QList<TRecord *> refs = selectedRecords(VST_References);
    const QList<TRecord *> sams = selectedRecords(VST_Samples);
    for (TRecord *r : refs + sams)
        m_pairRecords.insert(r);

    // A cancel while the list is compiled or the run prepared leaves the rows of the pairs
    // listed so far, which the end of the run takes out again (none has a result); the
    // references' rows stay.
    bool cancelled = !compilePairs(refs, sams);
    IProgress &progress = progressSink();
    progress.Reset(QStringLiteral("Calculating Multisync results"), 0, m_pairs.size());
    buildResultTree();
    const TMultiSyncSettings settings = windowSettings();
    std::vector<TMultiSyncJob> jobs;
    if (!cancelled)
        cancelled = !prepareJobs(settings, jobs);
    if (cancelled) {
        jobs.clear();
        m_jobPairs.clear();
    }
    m_engine = std::make_unique<TMultiSyncEngine>();
    m_engine->setPairStarting(m_pairStarting);
    m_running = true;
    m_done = 0;
    m_maxConcurrent = 0;
    if (!jobs.empty())
        m_engine->start(std::move(jobs), settings, Globals().Settings.clampedThreadMaxCount() + 1,
                        Globals().Settings.clampedThreadPriority() == 0);
    m_poll->start();
    pollRun();
}

bool TF_Multisync::compilePairs(const QList<TRecord *> &refs, const QList<TRecord *> &sams)
{
    IProgress &progress = progressSink();
    const qint64 count = qint64(refs.size()) * sams.size();
    progress.Reset(QStringLiteral("Compiling MultiSync list"), 0,
                   int(std::clamp<qint64>(count - 1, 0, std::numeric_limits<int>::max())));
    const bool avoidDouble = CB_AvoidDouble->isChecked();
    m_pairs.reserve(size_t(count));
    // One step for every reference and sample, stepped in batches. The steps process events:
    // a record deleted meanwhile has left m_pairRecords and is passed over.
    int pending = 0;
    for (TRecord *r : refs) {
        for (TRecord *s : sams) {
            if (m_pairRecords.contains(r) && m_pairRecords.contains(s))
                m_pairs.AddPair(r, s, avoidDouble);
            if (++pending < PairsPerLook)
                continue;
            progress.Step(pending);
            pending = 0;
            if (CancelRequested(progress, Questions(), CancelQuestion))
                return false;
        }
    }
    if (pending > 0)
        progress.Step(pending);
    return !CancelRequested(progress, Questions(), CancelQuestion);
}

bool TF_Multisync::prepareJobs(const TMultiSyncSettings &settings, std::vector<TMultiSyncJob> &jobs)
{
    IProgress &progress = progressSink();
    // The bar stays at the start meanwhile; setting it processes pending events, and so a
    // click on Cancel (and a record deleted meanwhile takes its pairs along).
    const auto stopped = [&] {
        progress.SetMinMax(0, m_pairs.size(), 0);
        return CancelRequested(progress, Questions(), CancelQuestion);
    };
    // Snapshots of every record taken here, once each: the workers read nothing else.
    QHash<const TRecord *, std::shared_ptr<const TCrossdateSeries>> snaps;
    const QList<TRecord *> records = m_pairRecords.values();
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (m_pairRecords.contains(records[i]))
            snaps.insert(records[i],
                         std::make_shared<const TCrossdateSeries>(records[i], settings.stat));
        if ((i + 1) % SnapshotsPerLook == 0 && stopped())
            return false;
    }
    jobs.reserve(size_t(m_pairs.size()));
    m_jobPairs.reserve(size_t(m_pairs.size()));
    for (size_t i = 0; i < m_pairs.pairs().size(); ++i) {
        TXDatePair *p = m_pairs.pairs()[i].get();
        TMultiSyncJob job;
        job.sample = snaps.value(p->SObject);
        job.reference = snaps.value(p->RObject);
        job.referenceDate = p->ROriginalDate;
        if (!job.sample || !job.reference)
            continue; // not a record of this run (no pair is made of another)
        p->Calculated = false;
        jobs.push_back(std::move(job));
        m_jobPairs.push_back(p);
        if (jobs.size() % PairsPerLook == 0 && stopped())
            return false;
    }
    return !stopped();
}

void TF_Multisync::pollRun()
{
    // The cancel question and the progress window run the event loop, whose timer must not
    // look at the run again meanwhile.
    if (!m_running || m_polling)
        return;
    m_polling = true;
    const auto polled = qScopeGuard([this] { m_polling = false; });
    // The cancel question belongs to this window, whichever window the user is in.
    const TDialogCaller caller(this);
    applyFinished(ApplyBudgetMs);
    IProgress &progress = progressSink();
    const int active = m_engine->activeCount();
    progress.Info(active > 0 ? QStringLiteral("%1 threads active").arg(active) : QString());
    progress.SetMinMax(0, std::max(1, m_engine->jobCount()), m_done);
    // Events were processed: "Back" or closing may have ended the run.
    if (!m_running)
        return;
    if (m_engine->running() && CancelRequested(progress, Questions(), CancelQuestion)) {
        if (!m_running)
            return;
        // First no further pair starts; asked again once none is left to start, the pairs
        // still being scanned are stopped too.
        if (m_engine->startedCount() < m_engine->jobCount()) {
            m_engine->stopDispatch();
            progress.SetTag(0);
        } else {
            m_engine->abort();
        }
    }
    if (!m_running)
        return;
    if (!m_engine->running())
        finishRun();
}

void TF_Multisync::applyFinished(int budgetMs)
{
    // The cancel question of a poll runs the event loop: records may have gone since.
    purgeDeleted();
    if (!m_engine)
        return;
    m_maxConcurrent = std::max(m_maxConcurrent, m_engine->maxConcurrent());
    QElapsedTimer clock;
    clock.start();
    std::vector<const TXDatePair *> changed;
    for (;;) {
        auto finished = m_engine->takeFinished(ApplyBatch);
        for (auto &[index, result] : finished) {
            ++m_done;
            TXDatePair *pair = m_jobPairs[size_t(index)];
            if (!pair)
                continue; // its record was deleted meanwhile
            pair->SyncResult = std::move(result);
            pair->Calculated = true;
            changed.push_back(pair);
        }
        if (finished.empty() || (budgetMs >= 0 && clock.elapsed() >= budgetMs))
            break;
    }
    // One change for the rows of each reference, not one per pair.
    m_result->pairsChanged(changed);
}

void TF_Multisync::finishRun()
{
    m_poll->stop();
    if (m_engine) {
        m_engine->wait();
        emit workersEnded();
        applyFinished(-1);
        // The jobs, their snapshots and the workers' result slots go with the run.
        m_engine.reset();
    }
    m_jobPairs.clear();
    m_jobPairs.shrink_to_fit();
    removeRowsWithoutResult();
    progressSink().Finish();
    m_running = false;
    fitResultColumns();
    updateActions();
    emit Finished();
}

void TF_Multisync::stopRun()
{
    if (!m_running)
        return;
    m_engine->abort();
    finishRun();
}

void TF_Multisync::waitForRun()
{
    while (m_running) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        pollRun();
    }
}

void TF_Multisync::computeInPlace()
{
    const TDialogCaller caller(this);
    clearResults();
    const QList<TRecord *> records = selectedRecords(VST_References);
    for (TRecord *r : records)
        m_pairRecords.insert(r);
    m_pairs.pairInOrder(records);
    IProgress &progress = progressSink();
    progress.Reset(QStringLiteral("Calculating Multisync results"), 0, m_pairs.size());
    buildResultTree();
    const TStatSettings stat = TStatSettings::current();
    // Each record's series once, however many pairs it is in.
    std::map<const TRecord *, std::unique_ptr<const TCrossdateSeries>> series;
    const auto seriesOf = [&](const TRecord *record) -> const TCrossdateSeries & {
        auto &s = series[record];
        if (!s)
            s = std::make_unique<const TCrossdateSeries>(record, stat);
        return *s;
    };
    // By index: a step processes events, and a record deleted meanwhile takes its pairs along.
    int pending = 0;
    for (size_t i = 0; i < m_pairs.pairs().size(); ++i) {
        TXDatePair *p = m_pairs.pairs()[i].get();
        p->SyncResult = ComparePairInPlace(seriesOf(p->SObject), seriesOf(p->RObject),
                                           p->SObject->DData()->Date(), stat);
        p->Calculated = true;
        if (++pending == PairsPerLook) {
            progress.Step(pending);
            pending = 0;
        }
    }
    progress.Step(pending);
    m_result->refreshAll();
    progress.Finish();
    fitResultColumns();
    updateActions();
    emit Finished();
}

void TF_Multisync::fitResultColumns()
{
    if (m_result->rowCount() == 0)
        return;
    // The first results fit the columns unless widths were kept from an earlier window;
    // every run widens the columns its rows would not fit.
    const auto fit = m_fitColumns ? &FitColumnsToContents : &WidenColumnsToContents;
    m_fitColumns = false;
    fit(VST_MultiSync, {}, 400);
}

TWindowBoundsFields TF_Multisync::boundsFields()
{
    TGlobalSettings &g = Globals().Settings;
    return {&g.MSyncLeft, &g.MSyncTop, &g.MSyncWidth, &g.MSyncHeight, "MSyncLeft"};
}

void TF_Multisync::storeSettings()
{
    StoreWindowBounds(this, boundsFields());
    TGlobalSettings &g = Globals().Settings;
    TThresholds &t = Globals().MultiSyncThresholdSet;
    t.Thres_Olap = int(std::nearbyint(FE_Olap->value()));
    t.Thres_TTestBP = FE_TBP->value();
    t.Thres_TTestHO = FE_THO->value();
    t.Thres_GL = FE_GL->value();
    t.Thres_CC = FE_CC->value();
    t.ActiveOL = CB_OL->isChecked();
    t.ActiveBP = CB_TBP->isChecked();
    t.ActiveHO = CB_THO->isChecked();
    t.ActiveGL = CB_GL->isChecked();
    t.ActiveCC = CB_CC->isChecked();
    g.MulitSyncUseThresholds = CB_UseThresholds->isChecked();
    g_avoidDoublePairings = CB_AvoidDouble->isChecked();
    // The dating-index choice is not kept: it depends on the index chosen at the time.
    for (int i = 0; i < 4; ++i)
        if (RB_BestFit[i]->isChecked())
            g.MultiSyncSelectBestFit = i;
}

void TF_Multisync::closeEvent(QCloseEvent *event)
{
    stopRun();
    clearResults();
    storeSettings();
    TExtRegistry store;
    WriteColumnWidths(VST_MultiSync, store, QStringLiteral("MSyncColWidth"));
    store.Flush();
    event->accept();
}
