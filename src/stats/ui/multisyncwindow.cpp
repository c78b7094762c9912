#include "stats/ui/multisyncwindow.h"

#include "model/dendrodata.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/wincolor.h"
#include "shell/sharedwindows.h"
#include "stats/crossdatescan.h"
#include "stats/crossdateseries.h"
#include "stats/multisyncengine.h"
#include "stats/referencesample.h"
#include "storage/progress.h"
#include "storage/questions.h"
#include "storage/ui/progresswindow.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"
#include "workspace/textviewer.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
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

namespace {

constexpr int RecordRole = Qt::UserRole + 1;
constexpr int PairRole = Qt::UserRole + 1;
constexpr int SortRole = Qt::UserRole + 2;
constexpr int ColumnCount = 13;

TRecord *recordOf(const QStandardItem *item)
{
    return item ? reinterpret_cast<TRecord *>(item->data(RecordRole).value<quintptr>()) : nullptr;
}

void addNodes(QStandardItem *parent, const TTreeNode *node, bool skipChecked)
{
    for (const auto &child : node->children()) {
        if (skipChecked && child->hasCheckBox && child->checked)
            continue;
        TObject *object = GetNodeObject(child.get());
        auto *record = dynamic_cast<TRecord *>(object);
        auto *group = dynamic_cast<TGroup *>(object);
        auto *name = new QStandardItem(record ? record->Keycode : group ? group->Name : QString());
        name->setData(quintptr(record), RecordRole);
        name->setEditable(false);
        auto *date =
            new QStandardItem(record ? QString::number(record->DData()->Date()) : QString());
        date->setEditable(false);
        parent->appendRow({name, date});
        addNodes(name, child.get(), skipChecked);
    }
}

// Visits the column-0 items of a model in tree order.
void forEachItem(QStandardItem *parent, const std::function<void(QStandardItem *)> &visit)
{
    for (int r = 0; r < parent->rowCount(); ++r) {
        QStandardItem *item = parent->child(r, 0);
        visit(item);
        forEachItem(item, visit);
    }
}

QString fixed(double v)
{
    return QString::number(v, 'f', 2);
}

QDoubleSpinBox *valueField(const char *name, double max, int decimals)
{
    auto *f = new QDoubleSpinBox;
    f->setObjectName(QString::fromLatin1(name));
    f->setRange(-10000, max);
    f->setDecimals(decimals);
    return f;
}

} // namespace

TF_Multisync::TF_Multisync(TF_Project *projectWindow, int mode, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_pf(projectWindow),
      m_mode(std::clamp(mode, 1, 3))
{
    setObjectName(QStringLiteral("TF_Multisync"));
    setWindowTitle(QStringLiteral("MultiSync"));
    setMinimumSize(640, 479);
    const TGlobalSettings &g = Globals().Settings;
    setGeometry(g.MSyncLeft, g.MSyncTop, std::max(640, g.MSyncWidth), std::max(479, g.MSyncHeight));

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

    A_Back = new QAction(QStringLiteral("Back"), this);
    A_Back->setObjectName(QStringLiteral("A_Back"));
    A_Continue = new QAction(QStringLiteral("Continue"), this);
    A_Continue->setObjectName(QStringLiteral("A_Continue"));
    connect(A_Back, &QAction::triggered, this, &TF_Multisync::Back);
    connect(A_Continue, &QAction::triggered, this, &TF_Multisync::Continue);
    B_Back = new QPushButton(QStringLiteral("Back"));
    B_Back->setObjectName(QStringLiteral("B_Back"));
    B_Continue = new QPushButton(QStringLiteral("Continue"));
    B_Continue->setObjectName(QStringLiteral("B_Continue"));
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
    showPage(0);
}

TF_Multisync::~TF_Multisync()
{
    if (m_engine) {
        m_engine->abort();
        m_engine->wait();
    }
}

IProgress &TF_Multisync::progressSink()
{
    if (m_progress)
        return *m_progress;
    if (TSharedWindows *shared = SharedWindows(); shared && shared->progress)
        return *shared->progress;
    static TSilentProgress silent;
    return silent;
}

void TF_Multisync::buildSelectionPage()
{
    TS_SelectRefSam = new QWidget;
    TS_SelectRefSam->setObjectName(QStringLiteral("TS_SelectRefSam"));
    const auto makeTree = [this](const char *name, QStandardItemModel *&model) {
        auto *tree = new QTreeView;
        tree->setObjectName(QString::fromLatin1(name));
        model = new QStandardItemModel(this);
        model->setHorizontalHeaderLabels({QStringLiteral("Object"), QStringLiteral("Date")});
        tree->setModel(model);
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Sorting reorders only this copy of the record tree.
        tree->setSortingEnabled(true);
        tree->sortByColumn(-1, Qt::AscendingOrder);
        tree->viewport()->installEventFilter(this);
        connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &TF_Multisync::updateSelectionPage);
        return tree;
    };
    VST_References = makeTree("VST_References", m_refModel);
    VST_Samples = makeTree("VST_Samples", m_samModel);
    L_References = new QLabel(QStringLiteral("Select References"));
    L_Samples = new QLabel(QStringLiteral("Select Samples"));
    L_RefCount = new QLabel;
    L_RefCount->setObjectName(QStringLiteral("L_RefCount"));
    L_SamCount = new QLabel;
    L_SamCount->setObjectName(QStringLiteral("L_SamCount"));
    B_Symmetric = new QPushButton(QStringLiteral("Symmetric"));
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
    CB_UseThresholds = new QCheckBox(QStringLiteral("Use thresholds"));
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
    row(1, CB_OL, "CB_OL", QStringLiteral("Overlap"), FE_Olap, t.ActiveOL, t.Thres_Olap);
    row(2, CB_TBP, "CB_TBP", QStringLiteral("TBP"), FE_TBP, t.ActiveBP, t.Thres_TTestBP);
    row(3, CB_THO, "CB_THO", QStringLiteral("THO"), FE_THO, t.ActiveHO, t.Thres_TTestHO);
    row(4, CB_GL, "CB_GL", QStringLiteral("GL"), FE_GL, t.ActiveGL, t.Thres_GL);
    row(5, CB_CC, "CB_CC", QStringLiteral("CC"), FE_CC, t.ActiveCC, t.Thres_CC);
    const QString slotName = DatingIndexShortName(slotTest);
    row(6, CB_Slot, "CB_Slot", slotName.isEmpty() ? QStringLiteral("n/a") : slotName, FE_Slot,
        t.ActiveSLOT, t.Thres_Slot[size_t(slotTest)]);

    auto *fit = new QGroupBox(QStringLiteral("Select best fit by"));
    auto *fitLayout = new QVBoxLayout(fit);
    auto *group = new QButtonGroup(this);
    const QStringList captions{
        QStringLiteral("T-Test BP"), QStringLiteral("T-Test HO"), QStringLiteral("Gleichlauf"),
        QStringLiteral("Correlation coefficient"),
        slotTest == 0 ? QStringLiteral("n/a") : QStringLiteral("DateIndex %1").arg(slotTest)};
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
    CB_AvoidDouble = new QCheckBox(QStringLiteral("Avoid double pairings"));
    CB_AvoidDouble->setObjectName(QStringLiteral("CB_AvoidDouble"));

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
    m_result = new QStandardItemModel(0, ColumnCount, this);
    m_result->setSortRole(SortRole);
    const QString slot = DatingIndexShortName(Globals().Settings.clampedSlotTest());
    m_result->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Object"), QStringLiteral("Date"), QStringLiteral("Overlap"),
         QStringLiteral("TBP"), QStringLiteral("THO"), QStringLiteral("GL"), QString(),
         QStringLiteral("GlSig"), QStringLiteral("# Sig."), QStringLiteral("CC"),
         slot.isEmpty() ? QStringLiteral("Slot") : slot, QStringLiteral("F")});
    VST_MultiSync->setModel(m_result);
    VST_MultiSync->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST_MultiSync->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VST_MultiSync->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VST_MultiSync->setTreePosition(1);
    VST_MultiSync->setSortingEnabled(true);
    VST_MultiSync->setColumnHidden(11, Globals().Settings.clampedSlotTest() <= 0);
    QHeaderView *header = VST_MultiSync->header();
    const int order[] = {0, 1, 12, 2, 3, 4, 5, 10, 11, 6, 7, 8, 9};
    for (int visual = 0; visual < ColumnCount; ++visual)
        header->moveSection(header->visualIndex(order[visual]), visual);
    connect(m_result, &QStandardItemModel::itemChanged, this, &TF_Multisync::resultItemChanged);
    connect(VST_MultiSync->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TF_Multisync::resultSelectionChanged);
    connect(VST_MultiSync, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (TXDatePair *p = pairAt(index); p && !p->IsRoot)
            ShowPair(p);
    });

    A_SetDate = new QAction(QStringLiteral("Set multisync dates"), this);
    A_SetDate->setObjectName(QStringLiteral("A_SetDate"));
    connect(A_SetDate, &QAction::triggered, this, &TF_Multisync::SetMultisyncDates);
    A_CheckRecords = new QAction(QStringLiteral("Check/Uncheck records"), this);
    A_CheckRecords->setObjectName(QStringLiteral("A_CheckRecords"));
    connect(A_CheckRecords, &QAction::triggered, this, &TF_Multisync::CheckUncheckRecords);
    A_SetColors = new QAction(QStringLiteral("Set colors"), this);
    A_SetColors->setObjectName(QStringLiteral("A_SetColors"));
    connect(A_SetColors, &QAction::triggered, this, [this] {
        const QColor c = QColorDialog::getColor(Qt::white, this);
        if (c.isValid())
            SetColors(wincolor::fromQColor(c));
    });
    A_MoveToGroup = new QAction(QStringLiteral("Move to group"), this);
    A_MoveToGroup->setObjectName(QStringLiteral("A_MoveToGroup"));
    connect(A_MoveToGroup, &QAction::triggered, this, [this] {
        const QList<TGroup *> groups = m_pf->Project()->Tree().allGroups();
        QStringList names;
        for (const TGroup *g : groups)
            names << g->Name;
        if (names.isEmpty())
            return;
        bool ok = false;
        const QString name = QInputDialog::getItem(this, QStringLiteral("Move to group"),
                                                   QStringLiteral("Group"), names, 0, false, &ok);
        if (ok && names.contains(name))
            MoveToGroup(groups[names.indexOf(name)]);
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

    B_Report = new QPushButton(QStringLiteral("Create report"));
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
    const bool skipChecked = m_mode != CheckPositions;
    for (QStandardItemModel *m : {m_refModel, m_samModel}) {
        m->removeRows(0, m->rowCount());
        addNodes(m->invisibleRootItem(), m_pf->Project()->Tree().root(), skipChecked);
    }
    VST_References->expandAll();
    VST_Samples->expandAll();
    updateSelectionPage();
}

void TF_Multisync::selectRecords(QTreeView *tree, const QList<TRecord *> &records)
{
    auto *model = static_cast<QStandardItemModel *>(tree->model());
    QItemSelectionModel *sel = tree->selectionModel();
    sel->clearSelection();
    forEachItem(model->invisibleRootItem(), [&](QStandardItem *item) {
        if (records.contains(recordOf(item)))
            sel->select(item->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    });
}

QList<TRecord *> TF_Multisync::selectedRecords(QTreeView *tree) const
{
    auto *model = static_cast<QStandardItemModel *>(tree->model());
    QList<TRecord *> out;
    forEachItem(model->invisibleRootItem(), [&](QStandardItem *item) {
        TRecord *r = recordOf(item);
        if (r && tree->selectionModel()->isSelected(item->index()))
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
    QItemSelectionModel *sel = VST_Samples->selectionModel();
    sel->clearSelection();
    std::vector<QStandardItem *> left, right;
    forEachItem(m_refModel->invisibleRootItem(), [&](QStandardItem *i) { left.push_back(i); });
    forEachItem(m_samModel->invisibleRootItem(), [&](QStandardItem *i) { right.push_back(i); });
    for (size_t i = 0; i < std::min(left.size(), right.size()); ++i)
        if (VST_References->selectionModel()->isSelected(left[i]->index()))
            sel->select(right[i]->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool TF_Multisync::eventFilter(QObject *watched, QEvent *event)
{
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
            auto *model = static_cast<QStandardItemModel *>(tree->model());
            QStandardItem *item = model->itemFromIndex(index);
            const auto flag =
                (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                QItemSelectionModel::Rows;
            if (tree->selectionMode() == QAbstractItemView::SingleSelection) {
                tree->selectionModel()->select(index, flag | QItemSelectionModel::Clear);
                return true;
            }
            tree->selectionModel()->select(index, flag);
            forEachItem(
                item, [&](QStandardItem *i) { tree->selectionModel()->select(i->index(), flag); });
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
    A_Continue->setText(page == 2 ? QStringLiteral("Close") : QStringLiteral("Continue"));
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
        m_result->removeRows(0, m_result->rowCount());
        m_jobPairs.clear();
        m_pairs.clear();
        m_roots.clear();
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

void TF_Multisync::compute()
{
    stopRun();
    m_pf->RecMan->UpdateNodes();
    m_result->removeRows(0, m_result->rowCount());
    m_jobPairs.clear();
    m_pairs.clear();
    m_roots.clear();
    const QList<TRecord *> refs = selectedRecords(VST_References);
    const QList<TRecord *> sams = selectedRecords(VST_Samples);
    const bool avoidDouble = CB_AvoidDouble->isChecked();

    IProgress &progress = progressSink();
    progress.Reset(QStringLiteral("Compiling MultiSync list"), 0,
                   std::max<qsizetype>(0, refs.size() * sams.size() - 1));
    bool cancelled = false;
    for (TRecord *r : refs) {
        for (TRecord *s : sams) {
            progress.Step(1);
            m_pairs.AddPair(r, s, avoidDouble);
            if (CancelRequested(progress, Questions(),
                                QStringLiteral("Cancel Multisync calculation?"))) {
                cancelled = true;
                break;
            }
        }
        if (cancelled)
            break;
    }
    buildResultTree();

    // Snapshots of every record taken here, once each: the workers read nothing else.
    const TMultiSyncSettings settings = windowSettings();
    std::map<const TRecord *, std::shared_ptr<const TCrossdateSeries>> snaps;
    const auto snap = [&](const TRecord *r) {
        auto &s = snaps[r];
        if (!s)
            s = std::make_shared<const TCrossdateSeries>(r, settings.stat);
        return s;
    };
    std::vector<TMultiSyncJob> jobs;
    if (!cancelled) {
        for (const auto &p : m_pairs.pairs()) {
            TMultiSyncJob job;
            job.sample = snap(p->SObject);
            job.reference = snap(p->RObject);
            job.referenceDate = p->ROriginalDate;
            p->Calculated = false;
            jobs.push_back(std::move(job));
            m_jobPairs.push_back(p.get());
        }
    }
    progress.Reset(QStringLiteral("Calculating Multisync results"), 0, int(jobs.size()));
    m_engine = std::make_unique<TMultiSyncEngine>();
    m_running = true;
    m_done = 0;
    m_maxConcurrent = 0;
    if (!jobs.empty())
        m_engine->start(std::move(jobs), settings, Globals().Settings.clampedThreadMaxCount() + 1,
                        Globals().Settings.clampedThreadPriority() == 0);
    m_poll->start();
    pollRun();
}

void TF_Multisync::pollRun()
{
    if (!m_running)
        return;
    purgeDeleted();
    applyFinished();
    IProgress &progress = progressSink();
    progress.SetMinMax(0, std::max(1, m_engine->jobCount()), m_done);
    const int active = m_engine->activeCount();
    progress.Info(active > 0 ? QStringLiteral("%1 threads active").arg(active) : QString());
    if (m_engine->running() &&
        CancelRequested(progress, Questions(), QStringLiteral("Cancel Multisync calculation?"))) {
        // First no further pair starts; asked again once none is left to start, the pairs
        // still being scanned are stopped too.
        if (m_engine->startedCount() < m_engine->jobCount()) {
            m_engine->stopDispatch();
            progress.SetTag(0);
        } else {
            m_engine->abort();
        }
    }
    if (!m_engine->running())
        finishRun();
}

void TF_Multisync::applyFinished()
{
    if (!m_engine)
        return;
    m_maxConcurrent = std::max(m_maxConcurrent, m_engine->maxConcurrent());
    for (auto &[index, result] : m_engine->takeFinished()) {
        ++m_done;
        TXDatePair *pair = m_jobPairs[size_t(index)];
        if (!pair)
            continue; // its record was deleted meanwhile
        pair->SyncResult = std::move(result);
        pair->Calculated = true;
        if (QStandardItem *row = rowOf(pair))
            refreshRow(row);
    }
}

void TF_Multisync::finishRun()
{
    m_poll->stop();
    if (m_engine) {
        m_engine->wait();
        applyFinished();
    }
    progressSink().Finish();
    removeRowsWithoutResult();
    m_running = false;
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
    m_result->removeRows(0, m_result->rowCount());
    m_jobPairs.clear();
    m_pairs.clear();
    m_roots.clear();
    m_pairs.pairInOrder(selectedRecords(VST_References));
    IProgress &progress = progressSink();
    progress.Reset(QStringLiteral("Calculating Multisync results"), 0, m_pairs.size());
    buildResultTree();
    const TStatSettings stat = TStatSettings::current();
    for (const auto &p : m_pairs.pairs()) {
        progress.Step(1);
        const TCrossdateSeries s(p->SObject, stat);
        const TCrossdateSeries r(p->RObject, stat);
        p->SyncResult = ComparePairInPlace(s, r, p->SObject->DData()->Date(), stat);
        p->Calculated = true;
        if (QStandardItem *row = rowOf(p.get()))
            refreshRow(row);
    }
    progress.Finish();
    updateActions();
    emit Finished();
}

void TF_Multisync::buildResultTree()
{
    m_updatingRows = true;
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
            lastReference = p->RObject;
            refreshRow(root);
            m_roots.push_back(std::move(entry));
        }
        const QList<QStandardItem *> row = makeRow(p.get());
        root->appendRow(row);
        refreshRow(row[0]);
    }
    m_updatingRows = false;
    VST_MultiSync->expandAll();
}

QStandardItem *TF_Multisync::rowOf(const TXDatePair *pair) const
{
    QStandardItem *found = nullptr;
    forEachItem(m_result->invisibleRootItem(), [&](QStandardItem *item) {
        const QModelIndex i = item->index().siblingAtColumn(1);
        if (!found && pairAt(i) == pair)
            found = item;
    });
    return found;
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
    const QVariant sortKeys[ColumnCount] = {first->rowCount(),
                                            p->SObject->Keycode,
                                            p->SObject->DData()->Date(),
                                            r.Overlap,
                                            r.TTBP,
                                            r.TTHO,
                                            r.GL,
                                            r.SGrad,
                                            r.GLSig,
                                            r.NumWeiser,
                                            r.CC,
                                            r.SLOT,
                                            (p->IsRoot ? p->RObject : p->SObject)->Color};
    for (int c = 0; c < ColumnCount; ++c) {
        QStandardItem *item = parent->child(row, c);
        if (!item)
            continue;
        item->setText(cellText(p, c));
        // Reference rows keep their order when sorted by sample, date or colour.
        const bool rootKeepsPlace = p->IsRoot && (c == 1 || c == 2 || c == 12);
        item->setData(rootKeepsPlace ? QVariant(0) : sortKeys[c], SortRole);
    }
    TRecord *record = p->IsRoot ? p->RObject : p->SObject;
    if (QStandardItem *colour = parent->child(row, 12))
        colour->setData(record->Color == -1 ? QVariant()
                                            : QVariant(wincolor::toQColor(record->Color)),
                        Qt::DecorationRole);
    const TTreeNode *node = m_pf->Project()->Tree().GetNode(record);
    if (QStandardItem *check = parent->child(row, 1))
        check->setCheckState(node && node->checked ? Qt::Checked : Qt::Unchecked);
    m_updatingRows = wasUpdating;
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
        m_pf->RecMan->VST_RecordsChecked(node);
    }
}

void TF_Multisync::resultSelectionChanged()
{
    purgeDeleted();
    updateActions();
    const QModelIndex current = VST_MultiSync->currentIndex();
    if (TXDatePair *p = pairAt(current))
        m_pf->RecMan->SelectNodeByRecord(p->IsRoot ? p->RObject : p->SObject, true, true);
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
    for (QStandardItemModel *m : {m_refModel, m_samModel}) {
        QList<QStandardItem *> doomed;
        forEachItem(m->invisibleRootItem(), [&](QStandardItem *i) {
            if (recordOf(i) == record)
                doomed.append(i);
        });
        for (QStandardItem *i : doomed) {
            QStandardItem *parent = i->parent() ? i->parent() : m->invisibleRootItem();
            parent->removeRow(i->row());
        }
    }
    updateSelectionPage();
    std::erase_if(m_roots,
                  [record](const std::unique_ptr<TXDatePair> &p) { return p->RObject == record; });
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
    for (const auto &p : m_roots)
        check(p->RObject);
    for (QStandardItemModel *m : {m_refModel, m_samModel})
        forEachItem(m->invisibleRootItem(), [&](QStandardItem *i) { check(recordOf(i)); });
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

void TF_Multisync::SetColors(int color)
{
    purgeDeleted();
    const QModelIndexList rows = VST_MultiSync->selectionModel()->selectedRows(1);
    for (const QModelIndex &index : rows) {
        if (TXDatePair *p = pairAt(index))
            (p->IsRoot ? p->RObject : p->SObject)->Color = color;
    }
    forEachItem(m_result->invisibleRootItem(), [this](QStandardItem *i) { refreshRow(i); });
    m_pf->UpdateAll();
}

void TF_Multisync::MoveToGroup(TGroup *group)
{
    purgeDeleted();
    TRecordTree &tree = m_pf->Project()->Tree();
    TTreeNode *target = tree.GetNode(group);
    if (!target)
        return;
    if (!Questions().confirm(QStringLiteral("Move selected records to group %1?").arg(group->Name)))
        return;
    QList<TRecord *> samples;
    for (const QModelIndex &index : VST_MultiSync->selectionModel()->selectedRows(1))
        if (TXDatePair *p = pairAt(index); p && !p->IsRoot && !samples.contains(p->SObject))
            samples.append(p->SObject);
    for (TRecord *s : samples) {
        TTreeNode *node = tree.GetNode(s);
        if (!node || node->parent() == target)
            continue;
        // Never into its own subtree (a mean value's node holds its members).
        bool inside = false;
        for (const TTreeNode *n = target; n; n = n->parent())
            inside = inside || n == node;
        if (inside)
            continue;
        tree.insertNode(target, tree.takeNode(node));
    }
    m_pf->RecMan->refreshTree();
    m_pf->RecMan->RefreshMeanvalue(group, true, true);
    forEachItem(m_result->invisibleRootItem(), [this](QStandardItem *i) { refreshRow(i); });
    m_pf->UpdateAll();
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
        m_pf->RecMan->VST_RecordsChecked(last);
    forEachItem(m_result->invisibleRootItem(), [this](QStandardItem *i) { refreshRow(i); });
}

void TF_Multisync::ShowPair(TXDatePair *pair)
{
    purgeDeleted();
    if (!resultRows().contains(pair))
        return;
    if (!pair || pair->IsRoot || !pair->SyncResult.valid)
        return;
    TProject &project = *m_pf->Project();
    IProjectWindow &w = *m_pf;
    w.moveRecordTo(pair->RObject, pair->ROriginalDate);
    ClearProjectReference(project, w);
    SetProjectReference(project, w, pair->RObject);
    ClearProjectSample(project, w, true);
    SetProjectSample(project, w, pair->SObject);
    w.moveRecordTo(pair->SObject, pair->SyncResult.Position);
    w.showSampleDate(pair->SObject->DData()->Date());
    m_pf->RecMan->SelectNodeByRecord(pair->SObject, true, true);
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

void TF_Multisync::storeSettings()
{
    TGlobalSettings &g = Globals().Settings;
    const QRect r = geometry();
    g.MSyncLeft = r.left();
    g.MSyncTop = r.top();
    g.MSyncWidth = r.width();
    g.MSyncHeight = r.height();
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
    // The dating-index choice is not kept: it depends on the index chosen at the time.
    for (int i = 0; i < 4; ++i)
        if (RB_BestFit[i]->isChecked())
            g.MultiSyncSelectBestFit = i;
}

void TF_Multisync::closeEvent(QCloseEvent *event)
{
    stopRun();
    m_result->removeRows(0, m_result->rowCount());
    m_jobPairs.clear();
    m_pairs.clear();
    m_roots.clear();
    storeSettings();
    event->accept();
}
