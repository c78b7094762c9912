/*
 * Shows the record members of one group from a project's record tree, rates the checked members
 * against the group in a pool of workers, and writes the results into the records and into the
 * group's mean value. The group is held as a tree-node serial, not as a pointer, and each run
 * remembers its members together with their node serials, so results land only where the same
 * record still stands at the same node. Update chooses the group or follows the active group,
 * shows warnings, starts a rating and rebuilds the rows. A 20 ms timer polls the pool, and
 * finishRun stores the results, rolls the two-line memo and repaints, or starts a run that was
 * queued. When the project window closes or is destroyed, the window stops its run and lets go of
 * its rows.
 */
#include "stats/ui/groupcheckwindow.h"

#include "stats/ui/recordnoderows.h"

#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/wincolor.h"
#include "model/windowinterfaces.h"
#include "stats/referencesample.h"
#include "widgets/altletters.h"
#include "widgets/dialogparent.h"
#include "widgets/recordlistlook.h"
#include "widgets/recordtreemodel.h"
#include "widgets/selectcolor.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"
#include "widgets/windowhelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// Flat button for the top bar. The checkable ones act as toggles whose state Update reads.
QToolButton *groupCheckButton(const char *name, const QString &text, const QString &hint,
                              bool checkable)
{
    auto *b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    return b;
}

// Serial 0 stands for "no node" and returns null without walking the tree. The callback returns
// false once a match is found, so the walk can end at the first node with that serial.
TTreeNode *nodeWithSerial(const TRecordTree &tree, std::uint64_t serial)
{
    TTreeNode *found = nullptr;
    if (serial == 0)
        return nullptr;
    tree.forEachNode([&](TTreeNode *n) {
        if (n->serial == serial)
            found = n;
        return found == nullptr;
    });
    return found;
}

// The node of a group (it shows the group or the group's mean value).
const TTreeNode *nodeOfGroup(const TRecordTree *tree, const TGroup *group)
{
    // A null tree or group gives null. Otherwise the first node whose GroupOfNode equals the group
    // is returned.
    const TTreeNode *found = nullptr;
    if (!tree || !group)
        return nullptr;
    tree->forEachNode([&](TTreeNode *n) {
        if (GroupOfNode(n) == group)
            found = n;
        return found == nullptr;
    });
    return found;
}

// "   Old" in place of every run of six blanks.
QString markedOld(QString line)
{
    // The replacement keeps the length of the line, so the old line stays aligned with the new
    // one. For example, the leading "      Avg." of averagesLine becomes "   OldAvg.".
    return line.replace(QStringLiteral("      "), QStringLiteral("   Old"));
}

// Each value is formatted in the current locale with four significant digits, so 3.14159 prints as
// 3.142 in a locale with a point as decimal separator. Padding to columns 18, 28 and 38 lines up
// consecutive memo lines. leftJustified never truncates here, so a long number pushes the later
// fields to the right.
QString averagesLine(const TSyncResult &r)
{
    const QLocale locale;
    const auto number = [&](float v) { return locale.toString(double(v), 'g', 4); };
    QString line = QStringLiteral("      Avg.  TBP=") + number(r.TTBP);
    line = line.leftJustified(18) + QStringLiteral(" THO=") + number(r.TTHO);
    line = line.leftJustified(28) + QStringLiteral(" GL=") + number(r.GL);
    return line.leftJustified(38);
}

} // namespace

// Builds the top bar, the warning strip, the member list and the memo below it. The poll timer is
// created stopped and runs only during a rating.
TF_CGMV::TF_CGMV(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setObjectName(QStringLiteral("F_CGMV"));
    setWindowTitle(QStringLiteral("Check group mean value"));
    setMinimumSize(200, 320);

    SB_Refresh = groupCheckButton("SB_Refresh", QStringLiteral("Refresh"),
                                  QStringLiteral("Refresh values"), false);
    SB_DisplayAllRecords = groupCheckButton(
        "SB_DisplayAllRecords", QStringLiteral("All"),
        QStringLiteral("List all records in the selected group"), true);
    // The All button starts from the global setting and writes it back on every toggle. Toggling
    // it only rebuilds the rows, while Refresh also rates again.
    SB_DisplayAllRecords->setChecked(Globals().Settings.CGMVDisplayAllRecords);
    SB_ActiveGroup = groupCheckButton("SB_ActiveGroup", QStringLiteral("Active group"),
                                      QStringLiteral("Lock to Active group"), true);
    connect(SB_Refresh, &QToolButton::clicked, this, [this] { Update(true, true); });
    connect(SB_DisplayAllRecords, &QToolButton::toggled, this, [this](bool on) {
        Globals().Settings.CGMVDisplayAllRecords = on;
        Update(true, false);
    });
    connect(SB_ActiveGroup, &QToolButton::toggled, this, [this] { Update(true, false); });

    // The warning strip stays hidden until showWarning, and Update hides it again once a group is
    // usable and not locked.
    P_Warning1 = new QWidget;
    P_Warning1->setObjectName(QStringLiteral("P_Warning1"));
    P_Warning1->setAutoFillBackground(true);
    QPalette warn = P_Warning1->palette();
    warn.setColor(QPalette::Window, QColor(255, 255, 170));
    P_Warning1->setPalette(warn);
    L_Warning = new QLabel;
    L_Warning->setObjectName(QStringLiteral("L_Warning"));
    auto *warnLayout = new QHBoxLayout(P_Warning1);
    warnLayout->setContentsMargins(6, 3, 6, 3);
    warnLayout->addWidget(L_Warning);
    P_Warning1->hide();

    P_Gauge = new QWidget;
    P_Gauge->setObjectName(QStringLiteral("P_Gauge"));
    Gauge1 = new QProgressBar;
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    auto *gaugeLayout = new QHBoxLayout(P_Gauge);
    gaugeLayout->setContentsMargins(0, 0, 0, 0);
    gaugeLayout->addWidget(Gauge1);
    P_Gauge->hide();

    m_model = new TRecordNodeRowsModel(this);
    m_model->setHighlightFirstRows(true);
    // The model asks for a fresh context whenever it needs one. Without a project, both the
    // project and the current group are passed as null.
    m_model->setContextSource([this] {
        IProjectWindow *pf = GetProject();
        TRecordColumnContext ctx = TRecordColumnContext::fromSettings(
            pf ? pf->Project() : nullptr, tree(), pf ? pf->currentGroup() : nullptr);
        return ctx;
    });
    // The model passes each toggle of a row's check box here. rowCheckChanged returns false when
    // it refuses the change.
    m_model->setCheckHandler([this](int row, bool checked) { return rowCheckChanged(row, checked); });
    VST_CGMV = new QTreeView;
    VST_CGMV->setObjectName(QStringLiteral("VST_CGMV"));
    VST_CGMV->setModel(m_model);
    VST_CGMV->setItemDelegate(new TGroupCheckRowDelegate(VST_CGMV));
    VST_CGMV->setRootIsDecorated(false);
    VST_CGMV->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST_CGMV->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VST_CGMV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VST_CGMV->setMouseTracking(true);
    // The viewport is watched so that a mouse release can push the selection to the tree and mouse
    // movement can focus the list (see eventFilter).
    VST_CGMV->viewport()->installEventFilter(this);
    QHeaderView *header = VST_CGMV->header();
    header->setSectionsClickable(true);
    // Only the check and object columns, the columns from SyncQuality to GLSig in RecordColumn
    // order, and CC are shown.
    for (int c = 0; c < RecordColumn::Count; ++c) {
        const bool shown = c == RecordColumn::Check || c == RecordColumn::Object ||
                           (c >= RecordColumn::SyncQuality && c <= RecordColumn::GLSig) ||
                           c == RecordColumn::CC;
        VST_CGMV->setColumnHidden(c, !shown);
    }
    VST_CGMV->setColumnWidth(RecordColumn::Check, 10);
    VST_CGMV->setColumnWidth(RecordColumn::Object, 120);
    VST_CGMV->setColumnWidth(RecordColumn::SyncQuality, 22);
    VST_CGMV->setColumnWidth(RecordColumn::GLSig, 45);
    for (int c : {RecordColumn::TBP, RecordColumn::THO, RecordColumn::GL, RecordColumn::CC})
        VST_CGMV->setColumnWidth(c, 50);
    connect(header, &QHeaderView::sectionClicked, this, &TF_CGMV::headerClicked);
    // SelectRecord sets m_selecting while it changes the selection, so selecting from outside does
    // not call PrepareUpdate and send the selection back to the tree.
    connect(VST_CGMV->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_selecting)
            PrepareUpdate();
    });
    // A double-click passes the row's record to SetProjectSample for the current project, then
    // redraws the project window and this list. Rows without a record are ignored.
    connect(VST_CGMV, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        IProjectWindow *pf = GetProject();
        TRecord *record = m_model->recordAt(index.row());
        if (!pf || !record)
            return;
        SetProjectSample(*pf->Project(), *pf, record);
        pf->UpdateAll();
        repaintList();
    });

    A_SetColors = new QAction(QStringLiteral("Set colors"), this);
    A_SetColors->setObjectName(QStringLiteral("A_SetColors"));
    connect(A_SetColors, &QAction::triggered, this, &TF_CGMV::pickColor);
    A_CopyResults = new QAction(QStringLiteral("&Copy results"), this);
    A_CopyResults->setObjectName(QStringLiteral("A_CopyResults"));
    connect(A_CopyResults, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(resultsText()); });
    VST_CGMV->setContextMenuPolicy(Qt::ActionsContextMenu);
    VST_CGMV->addAction(A_SetColors);
    VST_CGMV->addAction(A_CopyResults);

    M_OldResults = new QPlainTextEdit;
    M_OldResults->setObjectName(QStringLiteral("M_OldResults"));
    M_OldResults->setReadOnly(true);
    M_OldResults->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *bar = new QHBoxLayout;
    bar->addWidget(SB_Refresh);
    bar->addWidget(SB_DisplayAllRecords);
    bar->addWidget(SB_ActiveGroup);
    bar->addStretch(1);
    bar->addWidget(P_Gauge);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(P_Warning1);
    layout->addWidget(VST_CGMV, 1);
    layout->addWidget(M_OldResults);

    // Polled every 20 ms; RefreshMemberRatings starts the timer, and finishRun and stopRun stop
    // it.
    m_poll = new QTimer(this);
    m_poll->setInterval(20);
    connect(m_poll, &QTimer::timeout, this, &TF_CGMV::pollRun);
}

// Aborts the pool and waits for it, so no worker is still running once the window is gone.
TF_CGMV::~TF_CGMV()
{
    m_pool.abort();
    m_pool.wait();
}

TRecordTree *TF_CGMV::tree() const
{
    IProjectWindow *pf = GetProject();
    return pf ? &pf->Project()->Tree() : nullptr;
}

// Returns null when no project is set, when its QObject pointer is null, or while the project
// window is closing. Callers treat all three cases as "no project".
IProjectWindow *TF_CGMV::GetProject() const
{
    if (!m_pf || !m_pfObject || m_pf->isClosing())
        return nullptr;
    return m_pf;
}

// The group is looked up from the stored node serial on every call rather than held as a pointer.
TGroup *TF_CGMV::GetGroup() const
{
    const TRecordTree *t = tree();
    return t ? GroupOfNode(nodeWithSerial(*t, m_groupSerial)) : nullptr;
}

// Switching to another project stops the run, drops every connection from the old project's object
// and follows the new tree. In every case the group's node serial is then stored, 0 when the group
// has no node, followed by a full update with a new rating.
void TF_CGMV::SetGroup(IProjectWindow *project, TGroup *group)
{
    if (project != m_pf) {
        // Results of a run belong to the records of the project it was started for.
        stopRun();
        if (m_pfObject)
            disconnect(m_pfObject, nullptr, this, nullptr);
        m_pf = project;
        m_pfObject = dynamic_cast<QObject *>(project);
        // A project window that goes without closing first (its records with it) leaves
        // nothing behind here.
        if (m_pfObject)
            connect(m_pfObject, &QObject::destroyed, this, [this] {
                stopRun();
                clearRows();
                m_pf = nullptr;
            });
        // Called after m_pf changes, so the model follows the new project's tree model, or none.
        connectTree();
    }
    const TTreeNode *node = nodeOfGroup(tree(), group);
    m_groupSerial = node ? node->serial : 0;
    Update(true, true);
}

// The model follows the record manager's tree model, reads the current tree through the getter,
// and rebuilds the rows through rebuildRows. Without a project or record manager it follows
// nothing.
void TF_CGMV::connectTree()
{
    IProjectWindow *pf = GetProject();
    m_model->followTree(pf && pf->recordManager() ? pf->recordManager()->treeModel() : nullptr,
                        [this] { return static_cast<const TRecordTree *>(tree()); },
                        [this] { rebuildRows(); });
}

void TF_CGMV::clearRows()
{
    m_model->clear();
}

void TF_CGMV::showWarning(const QString &text)
{
    L_Warning->setText(text);
    P_Warning1->show();
}

// refreshGroup sets the title and rebuilds the rows; recalculate starts a rating of the group's
// checked members. The scope guard refreshes the scroll bar on every return path.
void TF_CGMV::Update(bool refreshGroup, bool recalculate)
{
    const auto done = qScopeGuard([this] { VST_CGMV->verticalScrollBar()->update(); });
    // Reads m_pf directly rather than through GetProject, because GetProject hides a closing
    // project, and the closing case below must still see it in order to let go of it.
    IProjectWindow *pf = m_pfObject ? m_pf : nullptr;
    // With Active group locked, the window follows the project's current group. If that group has
    // no node, the serial becomes 0 and the window shows "No group selected".
    if (SB_ActiveGroup->isChecked() && pf && !pf->isClosing()) {
        const TTreeNode *node = nodeOfGroup(tree(), pf->currentGroup());
        m_groupSerial = node ? node->serial : 0;
    }
    setWindowTitle(QStringLiteral("Check group mean value "));
    if (pf && pf->isClosing()) {
        stopRun();
        clearRows();
        M_OldResults->clear();
        // The window lets go of the project: it is about to be freed.
        m_pf = nullptr;
        m_pfObject = nullptr;
        m_groupSerial = 0;
        return;
    }
    TGroup *group = GetGroup();
    if (!group) {
        clearRows();
        showWarning(QStringLiteral("No group selected"));
        M_OldResults->clear();
        return;
    }
    if (!GetProject())
        return;
    if (!group->HasMeanValue) {
        clearRows();
        showWarning(QStringLiteral("Group has no mean value!"));
        M_OldResults->clear();
        return;
    }
    // A locked group still gets rated and, with refreshGroup set, its rows are rebuilt after this
    // clear. rowCheckChanged refuses check changes for it.
    if (group->Locked) {
        clearRows();
        showWarning(QStringLiteral("Group is locked!"));
    } else {
        P_Warning1->hide();
    }
    if (recalculate) {
        // finishRun writes the group averages into the mean value of the group node with this
        // serial.
        m_runGroupSerial = m_groupSerial;
        RefreshMemberRatings(tree()->CheckedMembers(group));
    }
    if (refreshGroup) {
        // The title uses the mean value's keycode, falling back to the group name when the keycode
        // is empty: "Check group mean value [name]".
        const QString name = group->MVKeycode.isEmpty() ? group->Name : group->MVKeycode;
        setWindowTitle(windowTitle() + QStringLiteral("[") + name + QStringLiteral("]"));
        rebuildRows();
    }
    // A rating brings the memo up to date when it ends.
    if (!m_running)
        updateMemo();
    if (isVisible())
        VST_CGMV->setFocus();
}

// Lists only records that are direct children of the group's node, skipping children that are not
// records. Unchecked records are listed only while All is on.
void TF_CGMV::rebuildRows()
{
    const TGroup *group = GetGroup();
    const TRecordTree *t = tree();
    if (!group || !t) {
        clearRows();
        return;
    }
    const TTreeNode *groupNode = nodeOfGroup(t, group);
    QList<const TTreeNode *> rows;
    if (groupNode) {
        for (const auto &child : groupNode->children()) {
            if (!GetNodeObjectAs<TRecord>(child.get()))
                continue;
            if (SB_DisplayAllRecords->isChecked() || child->checked)
                rows.append(child.get());
        }
    }
    m_model->setRows(rows);
}

// The memo always holds two lines, the previous averages marked old and the current ones. Starting
// empty: [] gives [A], which is padded to ["", A]. The next call marks A old and appends B, giving
// ["", A-old, B], and trimming leaves [A-old, B].
void TF_CGMV::updateMemo()
{
    const TGroup *group = GetGroup();
    if (!group || !group->MeanValue)
        return;
    QStringList lines = M_OldResults->toPlainText().split(QLatin1Char('\n'));
    if (lines.size() == 1 && lines.first().isEmpty())
        lines.clear();
    if (!lines.isEmpty())
        lines.last() = markedOld(lines.last());
    lines.append(averagesLine(group->MeanValue->SyncResult));
    while (lines.size() < 2)
        lines.prepend(QString());
    while (lines.size() > 2)
        lines.removeFirst();
    M_OldResults->setPlainText(lines.join(QLatin1Char('\n')));
    M_OldResults->ensureCursorVisible();
}

// A call during a run only sets m_queued and returns false; finishRun then starts a new full
// update. The members are stored with their node serials, 0 when no node holds them. The gauge
// range is at least 1, so an empty group still gives a valid bar. The pool is given
// clampedThreadMaxCount() + 1 as its count, and true for its last argument when the thread
// priority setting is 0.
bool TF_CGMV::RefreshMemberRatings(const QList<TRecord *> &members)
{
    if (m_running) {
        m_queued = true;
        return false;
    }
    IProjectWindow *pf = GetProject();
    if (!pf)
        return false;
    m_running = true;
    m_members.clear();
    for (TRecord *r : members) {
        const TTreeNode *node = pf->Project()->Tree().GetNode(r);
        m_members.push_back({r, node ? node->serial : 0});
    }
    m_checks.assign(m_members.size(), TMemberCheck());
    Gauge1->setRange(0, std::max(1, int(m_members.size())));
    Gauge1->setValue(0);
    P_Gauge->show();
    const TGlobalSettings &g = Globals().Settings;
    // Copies of the members now: the workers read nothing else.
    StartGroupCheck(m_pool,
                    std::make_shared<const TGroupCheckRun>(members, TGroupCheckSettings::current()),
                    g.clampedThreadMaxCount() + 1, g.clampedThreadPriority() == 0);
    m_poll->start();
    return true;
}

// Each finished result goes to its member's index in m_checks and advances the gauge by one. Once
// the pool reports that it is no longer running, the run is finished.
void TF_CGMV::pollRun()
{
    if (!m_running)
        return;
    m_maxConcurrent = std::max(m_maxConcurrent, m_pool.maxConcurrent());
    for (auto &[index, check] : m_pool.takeFinished()) {
        m_checks[size_t(index)] = std::move(check);
        Gauge1->setValue(Gauge1->value() + 1);
    }
    if (!m_pool.running())
        finishRun();
}

// Stops polling, waits for the pool and collects the results that arrived after the last poll,
// then averages all member checks.
void TF_CGMV::finishRun()
{
    m_poll->stop();
    m_pool.wait();
    for (auto &[index, check] : m_pool.takeFinished())
        m_checks[size_t(index)] = std::move(check);
    m_maxConcurrent = std::max(m_maxConcurrent, m_pool.maxConcurrent());
    m_running = false;
    P_Gauge->hide();
    const TGroupAverages averages = AverageMemberChecks(m_checks);
    // Only into records that still stand at the node they had when the run started.
    if (const TRecordTree *t = tree()) {
        std::map<std::uint64_t, const TTreeNode *> nodes;
        t->forEachNode([&nodes](TTreeNode *n) {
            nodes.emplace(n->serial, n);
            return true;
        });
        // A member is skipped when its serial no longer exists in the tree or when its node now
        // holds a different record, so a record moved or deleted during the run gets no result.
        for (size_t i = 0; i < m_members.size(); ++i) {
            const auto it = nodes.find(m_members[i].serial);
            if (it == nodes.end() || GetNodeObject(it->second) != m_members[i].record)
                continue;
            StoreMemberCheck(m_checks[i], averages, m_members[i].record->SyncResult);
        }
        const auto groupNode = nodes.find(m_runGroupSerial);
        if (groupNode != nodes.end()) {
            if (TGroup *group = GroupOfNode(groupNode->second); group && group->MeanValue) {
                TSyncResult &r = group->MeanValue->SyncResult;
                r.TTBP = averages.MVBP;
                r.TTHO = averages.MVHO;
                r.GL = averages.MVGL;
            }
        }
    }
    m_members.clear();
    m_checks.clear();
    // A queued request runs a full update now. The memo and the repaint follow when that run ends.
    if (m_queued) {
        m_queued = false;
        Update(true, true);
        return;
    }
    updateMemo();
    repaintList();
    if (IProjectWindow *pf = GetProject(); pf && pf->recordManager())
        pf->recordManager()->repaintTree();
}

// The queue flag is cleared even when nothing is running. A running pool is aborted and waited
// for, and its finished results are thrown away, so nothing from this run is stored.
void TF_CGMV::stopRun()
{
    m_queued = false;
    if (!m_running)
        return;
    m_poll->stop();
    m_pool.abort();
    m_pool.wait();
    m_pool.takeFinished();
    m_members.clear();
    m_checks.clear();
    m_running = false;
    P_Gauge->hide();
}

// Runs the event loop in slices of up to 20 ms and polls after each, until the run ends. Other
// events, including ones that reach this window, are handled in the meantime.
void TF_CGMV::waitForRating()
{
    while (m_running) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        pollRun();
    }
}

void TF_CGMV::repaintList()
{
    VST_CGMV->viewport()->update();
}

QList<TRecord *> TF_CGMV::listedRecords() const
{
    QList<TRecord *> out;
    for (int r = 0; r < m_model->count(); ++r)
        out.append(m_model->recordAt(r));
    return out;
}

// Selects and scrolls to the first row that holds the record; when no row matches, the selection
// is left empty. m_selecting is reset by the guard on both paths.
void TF_CGMV::SelectRecord(const TRecord *record)
{
    m_selecting = true;
    const auto done = qScopeGuard([this] { m_selecting = false; });
    VST_CGMV->selectionModel()->clearSelection();
    for (int r = 0; r < m_model->count(); ++r) {
        if (m_model->recordAt(r) != record)
            continue;
        const QModelIndex index = m_model->index(r, RecordColumn::Object);
        VST_CGMV->selectionModel()->select(
            index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        VST_CGMV->scrollTo(index);
        return;
    }
}

// Copies each row's check from the node with the row's source serial. A row whose node no longer
// exists keeps its current check.
void TF_CGMV::RefreshChecks()
{
    const TRecordTree *t = tree();
    if (!t)
        return;
    std::map<std::uint64_t, const TTreeNode *> nodes;
    t->forEachNode([&nodes](TTreeNode *n) {
        nodes.emplace(n->serial, n);
        return true;
    });
    for (int r = 0; r < m_model->count(); ++r) {
        const auto it = nodes.find(m_model->sourceSerial(r));
        if (it != nodes.end())
            m_model->setChecked(r, it->second->checked);
    }
}

// The change is refused without a project, group or record manager, for a locked group, or when
// the row's node is gone or now holds another record. Otherwise both the node and the row are
// updated before the record manager is told.
bool TF_CGMV::rowCheckChanged(int row, bool checked)
{
    IProjectWindow *pf = GetProject();
    const TGroup *group = GetGroup();
    if (!pf || !group || group->Locked || !pf->recordManager())
        return false;
    TTreeNode *node = nodeWithSerial(pf->Project()->Tree(), m_model->sourceSerial(row));
    if (!node || GetNodeObject(node) != m_model->recordAt(row))
        return false;
    node->checked = checked;
    m_model->setChecked(row, checked);
    // The record manager refreshes the mean value and asks this window to rate again.
    pf->recordManager()->VST_RecordsChecked(node);
    pf->recordManager()->repaintTree();
    return true;
}

// Selects the first selected row's record in the record tree. Nothing happens while the record
// manager reports a change in progress. Clicked is true only for the duration of this call.
void TF_CGMV::PrepareUpdate()
{
    IProjectWindow *pf = GetProject();
    const QModelIndexList rows = VST_CGMV->selectionModel()->selectedRows(RecordColumn::Object);
    if (!pf || rows.isEmpty() || !pf->recordManager())
        return;
    Clicked = true;
    const auto done = qScopeGuard([this] { Clicked = false; });
    IRecordManager *rm = pf->recordManager();
    if (rm->changeInProgress())
        return;
    if (TRecord *record = m_model->recordAt(rows.first().row()))
        rm->SelectNodeByRecord(record, true, true);
}

// The tree model is given this window's group only for the header click, and the group is reset to
// null right after. Update(true, false) then rebuilds the rows in the new order without rating
// again.
void TF_CGMV::headerClicked(int column)
{
    IProjectWindow *pf = GetProject();
    if (!pf || !pf->recordManager())
        return;
    IRecordManager *rm = pf->recordManager();
    // The tree sorts the children of this window's group, whatever its current group.
    auto *treeModel = qobject_cast<TRecordTreeModel *>(rm->treeModel());
    if (treeModel)
        treeModel->setCheckWindowGroup(GetGroup());
    rm->VST_RecordsHeaderClick(column, QApplication::keyboardModifiers());
    if (treeModel)
        treeModel->setCheckWindowGroup(nullptr);
    Update(true, false);
}

// The picker gets -1 when the first selected row has no record. NoColorPicked leaves every colour
// unchanged.
void TF_CGMV::pickColor()
{
    const QModelIndexList rows = VST_CGMV->selectionModel()->selectedRows(RecordColumn::Object);
    if (rows.isEmpty())
        return;
    // The shared picker, at the mouse, starting from the first selected row's colour.
    const TRecord *first = m_model->recordAt(rows.first().row());
    const TDialogCaller caller(this);
    const int picked = TF_SelectColor::Pick(this, first ? first->Color : -1);
    if (picked != TF_SelectColor::NoColorPicked)
        SetColors(picked);
}

// Colours every selected record. A mean-value record also passes the colour on to its group.
void TF_CGMV::SetColors(int color)
{
    IProjectWindow *pf = GetProject();
    if (!pf)
        return;
    for (const QModelIndex &index :
         VST_CGMV->selectionModel()->selectedRows(RecordColumn::Object)) {
        TRecord *record = m_model->recordAt(index.row());
        if (!record)
            continue;
        record->Color = color;
        if (record->IsMeanValue && record->Group)
            record->Group->Color = color;
    }
    // The colours are saved with the project.
    pf->projectChanged();
    repaintList();
}

// One line per row with object, TBP, THO, GL and GLSig separated by tabs, and CRLF between rows.
// There is no header line and no trailing line break.
QString TF_CGMV::resultsText() const
{
    QStringList lines;
    for (int r = 0; r < m_model->count(); ++r) {
        QStringList cells;
        for (int c : {RecordColumn::Object, RecordColumn::TBP, RecordColumn::THO, RecordColumn::GL,
                      RecordColumn::GLSig})
            cells << m_model->cellText(r, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

// The bounds are restored once, on the first show that is not spontaneous. Fonts are applied on
// every show so that a changed font size takes effect. The memo height is 4 × point size + 10, so
// size 9 gives 46.
void TF_CGMV::showEvent(QShowEvent *event)
{
    // Placed when first shown: the window is made before the main window has its place.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        TGlobalSettings &g = Globals().Settings;
        RestoreWindowBounds(this,
                            {&g.CGMVLeft, &g.CGMVTop, &g.CGMVWidth, &g.CGMVHeight, "CGMVLeft"});
    }
    QWidget::showEvent(event);
    QFont font(RecManFontFamily());
    font.setPointSize(Globals().Settings.clampedRecManFontSize());
    VST_CGMV->setFont(font);
    VST_CGMV->header()->setFont(font);
    M_OldResults->setFont(font);
    M_OldResults->setFixedHeight(4 * font.pointSize() + 10);
    ApplyRecordListSelectionColors(VST_CGMV);
}

// Spontaneous hides come from outside the application and leave the run and the stored bounds as
// they are.
void TF_CGMV::hideEvent(QHideEvent *event)
{
    // Hidden by the user, the window keeps no run going (nobody would see it end).
    if (!event->spontaneous()) {
        stopRun();
        storeBounds();
    }
    QWidget::hideEvent(event);
}

// The release is handled through a zero-delay timer, so PrepareUpdate runs after the view has
// updated its selection for this click. Returning the base result lets the viewport still receive
// every event.
bool TF_CGMV::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == VST_CGMV->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, this, &TF_CGMV::PrepareUpdate);
        else if (event->type() == QEvent::MouseMove && IsOwnWindowForeground())
            VST_CGMV->setFocus();
    }
    return QWidget::eventFilter(watched, event);
}

// A closed window keeps no run going and saves its bounds and the All state.
void TF_CGMV::closeEvent(QCloseEvent *event)
{
    stopRun();
    storeBounds();
    event->accept();
}

// The bounds are written only after the window has been placed, so a window that was never shown
// does not store its default geometry. The All state is written every time.
void TF_CGMV::storeBounds()
{
    TGlobalSettings &g = Globals().Settings;
    if (m_placed)
        StoreWindowBounds(this, {&g.CGMVLeft, &g.CGMVTop, &g.CGMVWidth, &g.CGMVHeight, "CGMVLeft"});
    g.CGMVDisplayAllRecords = SB_DisplayAllRecords->isChecked();
}
