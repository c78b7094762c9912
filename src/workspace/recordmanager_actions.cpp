// The record manager's commands: the actions with their captions, the pop-up menu and
// tool bars, the enabling rules, and the commands on reference, sample and the view.
#include "workspace/recordmanager.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "model/wincolor.h"
#include "stats/indexfunctions.h"
#include "stats/referencesample.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/monitoringwindow.h"
#include "stats/ui/multisyncwindow.h"
#include "stats/ui/segmentedcorrelationwindow.h"
#include "stats/ui/syncwindow.h"
#include "storage/recordcolumns.h"
#include "widgets/actionbar.h"
#include "widgets/dialogparent.h"
#include "widgets/recordtreemodel.h"
#include "widgets/ruleupdates.h"
#include "widgets/selectcolor.h"
#include "widgets/sharedwindows.h"
#include "widgets/toolwindowkeys.h"
#include "workspace/clipboardwindow.h"
#include "workspace/recordmanagerhost.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>
#include <QTreeView>

#include <utility>

namespace {

struct TActionDesign
{
    const char *name;
    const char *caption;
    const char *shortcut;
};

// Every action of the record manager with its caption.
constexpr TActionDesign ActionDesign[] = {
    {"A_Sync", "Sync", nullptr},
    {"A_MultiSync", "MultiSync", nullptr},
    {"A_MS1Ref", "Single reference", nullptr},
    {"A_CheckCurrentPosition", "Check current positions", nullptr},
    {"A_Reference", "Make reference", "Ctrl+R"},
    {"A_Sample", "Make sample", "Ctrl+M"},
    {"A_ExchangeRefSam", "Exchange reference and sample", nullptr},
    {"A_AcceptSamplePos", "Date sample", nullptr},
    {"A_ResetSamplePos", "Reset sample position", nullptr},
    {"A_CheckSelectedRecords", "Check selected records", nullptr},
    {"A_UncheckSelectedRecords", "Uncheck selected records", nullptr},
    {"A_Meanvalue", "Toggle mean value", nullptr},
    {"A_RefreshMeanvalue", "Refresh mean value", nullptr},
    {"A_ConvertMV", "Convert dynamic mean value", nullptr},
    {"A_Lock", "Lock/Unlock group", nullptr},
    {"A_PackAndGo", "Pack && Go", nullptr},
    {"A_CreateGroup", "Create group", nullptr},
    {"A_Delete", "Delete", nullptr},
    {"A_MoveRecords", "Move records in time", nullptr},
    {"A_MoveToGroup", "Move to group", nullptr},
    {"A_Date", "Switch date field", nullptr},
    {"A_Index", "Select Index function", nullptr},
    {"A_ApplyLastFilter", "Apply last index function", nullptr},
    {"A_ResetIndexFunction", "Reset index function", nullptr},
    {"A_Properties", "Properties", nullptr},
    {"A_GroupProperties", "Edit group", nullptr},
    {"A_VersionControl", "Version control edit", nullptr},
    {"A_DeleteAllButOriginal", "Delete all but original versions", nullptr},
    {"A_DeleteAllButActive", "Delete all but active versions", nullptr},
    {"A_ResetToOriginalVersion", "Reset to original versions", nullptr},
    {"A_Visible", "Switch visibility", nullptr},
    {"A_Colors", "Set colors", nullptr},
    {"PM_SetQualityFlag", "Set Quality flag", nullptr},
    {"A_SetVerticalShift", "(Re)set vertical shift", nullptr},
    {"A_SetCurrentGroup", "Activate group", "F8"},
    {"A_DisplayRecord", "Display this record", "F5"},
    {"A_GotoParent", "Goto parent node", nullptr},
    {"A_Collapse", "Collapse Nodes", nullptr},
    {"A_Expand", "Expand nodes", nullptr},
    {"A_SelectAll", "Select all", "Ctrl+A"},
    {"A_Rename", "Rename", nullptr},
    {"A_Copy", "Copy", "Ctrl+C"},
    {"A_Paste", "Paste", "Ctrl+V"},
    {"A_CopyToClipboard", "Copy selected list to clipboard", nullptr},
    {"A_CopyStatResults", "Copy results", nullptr},
    {"A_Sort", "Sort records", nullptr},
    {"A_QualAss", "Segmented correlation", nullptr},
    {"A_CGMV", "Check group mean value quality", nullptr},
    {"A_Monitor", "Monitor", nullptr},
    {"A_OpenWithQRV", "Open with QRV", nullptr},
    {"A_QRVReRead", "Re-Read from QRV file", nullptr},
    {"PM_AssignToQRV", "Assign to QRV file", nullptr},
    {"A_FollowSample", "Follow sample", nullptr},
};

// Actions whose windows (editors, dialogs, tool windows) the program does not have yet:
// they are shown by the rules below but never enabled.
const QStringList &windowlessActions()
{
    static const QStringList names{
    };
    return names;
}

// The pictures of the tool-bar actions.
constexpr std::pair<const char *, const char *> ActionIcons[] = {
    {"A_Reference", "tree-reference"},
    {"A_Sample", "tree-sample"},
    {"A_Meanvalue", "tree-mean"},
    {"A_UncheckSelectedRecords", "rm-uncheck"},
    {"A_CheckSelectedRecords", "rm-check"},
    {"A_Sort", "rm-sort"},
    {"A_Index", "rm-index"},
    {"A_ApplyLastFilter", "rm-index-apply"},
    {"A_ResetIndexFunction", "rm-index-reset"},
    {"A_MultiSync", "rm-multisync"},
    {"A_FollowSample", "rm-follow"},
    {"A_Monitor", "rm-monitor"},
    {"A_AcceptSamplePos", "tree-dated"},
    {"A_ResetSamplePos", "rm-reset-position"},
    {"A_ExchangeRefSam", "rm-exchange"},
};

enum class TNodeKind { Nothing, Project, Group, MeanValue, Record };

TNodeKind kindOf(const TTreeNode *node, const TTreeNode *root)
{
    if (!node)
        return TNodeKind::Nothing;
    if (node == root)
        return TNodeKind::Project;
    if (const TRecord *r = GetNodeObjectAs<TRecord>(node))
        return r->IsMeanValue ? TNodeKind::MeanValue : TNodeKind::Record;
    return GetNodeObjectAs<TGroup>(node) ? TNodeKind::Group : TNodeKind::Nothing;
}

} // namespace

void TF_RecordManager::createActions()
{
    for (const TActionDesign &d : ActionDesign) {
        auto *a = new QAction(QString::fromLatin1(d.caption), this);
        a->setObjectName(QLatin1String(d.name));
        if (d.shortcut) {
            a->setShortcut(QKeySequence(QLatin1String(d.shortcut)));
            // The shortcut fires only while the focus is inside the record manager or one of its
            // children, so keys such as Ctrl+C or Ctrl+A in other windows are not caught here.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        m_actions.insert(a->objectName(), a);
        // The action must also be added to this widget, or Qt does not watch for its shortcut at
        // all.
        addAction(a);
    }
    // The icon text differs from the menu caption, so a tool bar button would read "Date records".
    action(QStringLiteral("A_Date"))->setIconText(QStringLiteral("Date records"));
    action(QStringLiteral("A_AcceptSamplePos"))
        ->setToolTip(QStringLiteral("Date sample at current position"));
    action(QStringLiteral("A_ResetSamplePos"))->setToolTip(QStringLiteral("Reset sample date"));
    // These three are checkable. AM_RecManUpdate sets the check of A_AcceptSamplePos and
    // A_Meanvalue from the project, so a click the handler turns down is set back.
    for (const char *toggle : {"A_AcceptSamplePos", "A_Meanvalue", "A_FollowSample"})
        action(QLatin1String(toggle))->setCheckable(true);

    // Each handler is wrapped in a slot with this manager as the context object, so Qt drops the
    // connection when the manager is destroyed.
    const auto on = [this](const char *name, auto &&run) {
        connect(action(QLatin1String(name)), &QAction::triggered, this,
                [run = std::forward<decltype(run)>(run)] { run(); });
    };
    on("A_Sync", [this] { A_SyncExecute(); });
    // The three MultiSync entries share one handler and differ only by the mode number passed to
    // openMultiSync.
    on("A_MultiSync", [this] { A_MultiSyncExecute(1); });
    on("A_MS1Ref", [this] { A_MultiSyncExecute(2); });
    on("A_CheckCurrentPosition", [this] { A_MultiSyncExecute(3); });
    on("A_Reference", [this] { A_ReferenceExecute(); });
    on("A_Sample", [this] { A_SampleExecute(); });
    on("A_ExchangeRefSam", [this] { A_ExchangeRefSamExecute(); });
    on("A_AcceptSamplePos", [this] { A_AcceptSamplePosExecute(); });
    on("A_ResetSamplePos", [this] { A_ResetSamplePosExecute(); });
    on("A_CheckSelectedRecords", [this] { A_CheckSelectedRecordsExecute(true); });
    on("A_UncheckSelectedRecords", [this] { A_CheckSelectedRecordsExecute(false); });
    on("A_Meanvalue", [this] { A_MeanvalueExecute(); });
    on("A_RefreshMeanvalue", [this] { A_RefreshMeanvalueExecute(); });
    on("A_ConvertMV", [this] { A_ConvertMVExecute(); });
    on("A_Lock", [this] { A_LockExecute(); });
    on("A_PackAndGo", [this] { A_PackAndGoExecute(); });
    on("A_CreateGroup", [this] { A_CreateGroupExecute(); });
    on("A_Delete", [this] { A_DeleteExecute(); });
    on("A_Date", [this] { A_DateExecute(); });
    on("A_Index", [this] { A_IndexExecute(); });
    on("A_ApplyLastFilter", [this] { A_ApplyLastFilterExecute(); });
    on("A_ResetIndexFunction", [this] { A_ResetIndexFunctionExecute(); });
    on("A_DeleteAllButOriginal", [this] { A_DeleteAllButOriginalExecute(); });
    on("A_DeleteAllButActive", [this] { A_DeleteAllButActiveExecute(); });
    on("A_ResetToOriginalVersion", [this] { A_ResetToOriginalVersionExecute(); });
    on("A_Visible", [this] { A_VisibleExecute(); });
    on("A_SetVerticalShift", [this] { A_SetVerticalShiftExecute(); });
    on("A_SetCurrentGroup", [this] { A_SetCurrentGroupExecute(); });
    on("A_DisplayRecord", [this] { A_DisplayRecordExecute(); });
    on("A_GotoParent", [this] { A_GotoParentExecute(); });
    on("A_Collapse", [this] { A_CollapseExecute(false); });
    on("A_Expand", [this] { A_CollapseExecute(true); });
    on("A_SelectAll", [this] { A_SelectAllExecute(); });
    on("A_Rename", [this] { A_RenameExecute(); });
    on("A_Copy", [this] { A_CopyExecute(); });
    on("A_Paste", [this] { A_PasteExecute(); });
    on("A_CopyToClipboard", [this] { A_CopyToClipboardExecute(); });
    on("A_CopyStatResults", [this] { A_CopyStatResultsExecute(); });
    on("A_QualAss", [this] { A_QualAssExecute(); });
    on("A_CGMV", [this] { A_CGMVExecute(); });
    on("A_Properties", [this] { A_PropertiesExecute(); });
    on("A_Colors", [this] { A_ColorsExecute(); });
    on("A_Monitor", [this] { A_MonitorExecute(); });
    on("A_GroupProperties", [this] { A_GroupPropertiesExecute(); });
    on("A_MoveRecords", [this] { A_MoveRecordsExecute(); });
    on("A_MoveToGroup", [this] { A_MoveToGroupExecute(); });
    on("A_Sort", [this] { A_SortExecute(); });
    on("A_VersionControl", [this] { A_VersionControlExecute(); });
    on("PM_SetQualityFlag", [this] { PM_SetQualityFlagExecute(); });
    // The hook is set only when nothing was assigned before, so a hook installed earlier wins over
    // triggering A_VersionControl.
    if (!VersionControlEdit)
        VersionControlEdit = [this] { trigger(QStringLiteral("A_VersionControl")); };
    on("A_OpenWithQRV", [this] { A_OpenWithQRVExecute(); });
    on("A_QRVReRead", [this] { A_QRVReReadExecute(); });
    on("PM_AssignToQRV", [this] { PM_AssignToQRVExecute(); });

    // The pop-up menu of the tree.
    BAB_VST = new QMenu(this);
    BAB_VST->setObjectName(QStringLiteral("BAB_VST"));
    const auto add = [this](QMenu *menu, const char *name) {
        // A name not in m_actions gives a null action here, so every name in the menus must appear
        // in ActionDesign.
        menu->addAction(action(QLatin1String(name)));
    };
    QMenu *set = BAB_VST->addMenu(QStringLiteral("Options"));
    set->setObjectName(QStringLiteral("PM_Set"));
    for (const char *n :
         {"A_Visible", "A_Colors", "PM_SetQualityFlag", "A_Date", "A_SetVerticalShift"})
        add(set, n);
    set->addSeparator();
    for (const char *n : {"A_Collapse", "A_Expand", "A_GotoParent"})
        add(set, n);
    set->addSeparator();
    add(set, "A_CopyToClipboard");
    set->addSeparator();
    add(set, "PM_AssignToQRV");
    for (const char *n : {"A_DisplayRecord", "A_SetCurrentGroup", "A_Copy", "A_Paste"})
        add(BAB_VST, n);
    BAB_VST->addSeparator();
    // Reference and sample also from here: Alt with a double click is often the window
    // manager's.
    for (const char *n : {"A_Reference", "A_Sample", "A_ExchangeRefSam", "A_AcceptSamplePos",
                          "A_ResetSamplePos", "A_Sync"})
        add(BAB_VST, n);
    BAB_VST->addSeparator();
    for (const char *n : {"A_CreateGroup", "A_Lock", "A_PackAndGo", "A_MoveRecords",
                          "A_MoveToGroup", "A_ConvertMV", "A_QualAss", "A_RefreshMeanvalue"})
        add(BAB_VST, n);
    BAB_VST->addSeparator();
    add(BAB_VST, "A_SelectAll");
    add(BAB_VST, "A_Delete");
    BAB_VST->addSeparator();
    QMenu *versions = BAB_VST->addMenu(QStringLiteral("Version control"));
    versions->setObjectName(QStringLiteral("PM_VersionControl"));
    add(versions, "A_VersionControl");
    versions->addSeparator();
    for (const char *n :
         {"A_DeleteAllButOriginal", "A_DeleteAllButActive", "A_ResetToOriginalVersion"})
        add(versions, n);
    add(BAB_VST, "A_Rename");
    add(BAB_VST, "A_Properties");
    // The default action is drawn bold in the menu.
    BAB_VST->setDefaultAction(action(QStringLiteral("A_Properties")));
    add(BAB_VST, "A_GroupProperties");
    BAB_VST->addSeparator();
    QMenu *qrv = BAB_VST->addMenu(QStringLiteral("QRV"));
    qrv->setObjectName(QStringLiteral("M_QRV"));
    add(qrv, "A_OpenWithQRV");
    add(qrv, "A_QRVReRead");
    // Before the menu opens, the rules run and pending events are handled, so the enabling and
    // captions match the current selection; then the tree is repainted.
    connect(BAB_VST, &QMenu::aboutToShow, this, [this] {
        AM_RecManUpdate();
        QApplication::processEvents();
        VST_Records->viewport()->update();
    });
    VST_Records->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VST_Records, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The position from customContextMenuRequested is in viewport coordinates for a tree view,
        // so it is mapped from the viewport and not from the view.
        BAB_VST->popup(VST_Records->viewport()->mapToGlobal(pos));
    });

    // The tool bars above the statistics panel, beside the sample's position.
    for (const auto &[name, icon] : ActionIcons)
        action(QLatin1String(name))
            ->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
    auto *modes = new QMenu(this);
    modes->setObjectName(QStringLiteral("PM_MultiSync"));
    add(modes, "A_MS1Ref");
    add(modes, "A_CheckCurrentPosition");
    // The tool bar's MultiSync button gets a drop-down with the two other modes.
    action(QStringLiteral("A_MultiSync"))->setMenu(modes);
    ATB_SampleControls = new TActionBar(QStringLiteral("ATB_SampleControls"), P_Top);
    for (const char *n : {"A_AcceptSamplePos", "A_ResetSamplePos", "A_ExchangeRefSam"})
        ATB_SampleControls->addButton(action(QLatin1String(n)));
    ATB_RecMan = new TActionBar(QStringLiteral("ATB_RecMan"), P_Top);
    for (const char *n : {"A_Reference", "A_Sample", "A_Meanvalue", "A_UncheckSelectedRecords",
                          "A_CheckSelectedRecords", "A_Sort", "A_Index", "A_ApplyLastFilter",
                          "A_ResetIndexFunction", "A_MultiSync", "A_FollowSample", "A_Monitor"})
        ATB_RecMan->addButton(action(QLatin1String(n)));
    P_Top->layout()->addWidget(ATB_SampleControls);
    P_Top->layout()->addWidget(ATB_RecMan);
    // Through its default action, the sync button takes the caption and the enabled state of
    // A_Sync, so the rule at A_Sync governs it as well.
    SB_Sync->setDefaultAction(action(QStringLiteral("A_Sync")));
    // Hints name the keys too.
    for (QAction *a : std::as_const(m_actions)) {
        // Only actions with a key get the suffix, for example "Make reference (Ctrl+R)". This must
        // run after every shortcut is set, and it replaces no tool tip set above, because those
        // actions have no key.
        if (!a->shortcut().isEmpty())
            a->setToolTip(a->text() + QStringLiteral(" (") +
                          a->shortcut().toString(QKeySequence::NativeText) + QStringLiteral(")"));
    }
    // The statistics panel's pop-up menu.
    FP_Main->setContextMenuPolicy(Qt::ActionsContextMenu);
    FP_Main->addAction(action(QStringLiteral("A_CopyStatResults")));

    // InputQuery and PickColor, like VersionControlEdit, are filled in only when still empty, so a
    // replacement assigned beforehand is kept.
    if (!InputQuery) {
        InputQuery = [this](const QString &caption, const QString &prompt, bool *ok) {
            return InputText(this, caption, prompt, ok);
        };
    }
    if (!PickColor)
        PickColor = [this](int start) { return TF_SelectColor::Pick(this, start); };
    // The rules follow every change of the tree, its selection and what the user does; a
    // hidden manager catches up when it shows (that asks for a run too).
    FollowRules(this, [this] {
        if (isVisible())
            AM_RecManUpdate();
    });
    const auto ask = [] { RequestRuleUpdate(); };
    // Each change of the model, of the selection and of the edit button asks for a new run of the
    // rules.
    connect(m_model, &QAbstractItemModel::modelReset, this, ask);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, ask);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, ask);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, ask);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, ask);
    connect(m_model, &QAbstractItemModel::dataChanged, this, ask);
    connect(VST_Records->selectionModel(), &QItemSelectionModel::selectionChanged, this, ask);
    connect(SB_Edit, &QAbstractButton::toggled, this, ask);
    // One run now, so the actions have a consistent state before the first signal arrives.
    AM_RecManUpdate();
}

QAction *TF_RecordManager::action(const QString &name) const
{
    // Looks up by object name and gives nullptr for an unknown name.
    return m_actions.value(name);
}

bool TF_RecordManager::trigger(const QString &name)
{
    // The rules run first, so a command called from code sees the same enabled and visible state
    // as the menu would. It returns false, without running anything, when the action is unknown,
    // disabled or hidden.
    AM_RecManUpdate();
    QAction *a = action(name);
    if (!a || !a->isEnabled() || !a->isVisible())
        return false;
    a->trigger();
    return true;
}

IProjectWindow *TF_RecordManager::projectWindow() const
{
    // This is null when PF is null or does not implement IProjectWindow. Every caller checks for
    // that before using it.
    return dynamic_cast<IProjectWindow *>(PF);
}

QList<TTreeNode *> TF_RecordManager::selectedNodes() const
{
    QList<TTreeNode *> nodes;
    // The root is checked before the walk, so a selected project node always comes first. Many
    // commands act on the first node only.
    if (tree().root()->selected)
        nodes.append(tree().root());
    tree().forEachNode([&nodes](TTreeNode *node) {
        if (node->selected)
            nodes.append(node);
        // Returning true keeps the walk going over every node.
        return true;
    });
    return nodes;
}

void TF_RecordManager::selectNodes(const QList<TTreeNode *> &nodes, bool makeVisible)
{
    QItemSelectionModel *selection = VST_Records->selectionModel();
    // The focused node first: the selection change reports it.
    if (!nodes.isEmpty())
        setCurrentNode(nodes.first(), makeVisible);
    QItemSelection wanted;
    for (const TTreeNode *node : nodes)
        wanted.select(m_model->indexOf(node, 0), m_model->indexOf(node, ColumnCount - 1));
    // ClearAndSelect drops the former selection. An empty list therefore just clears it, and then
    // neither the focus nor the scrolling changes.
    selection->select(wanted, QItemSelectionModel::ClearAndSelect);
    if (!nodes.isEmpty() && makeVisible)
        VST_Records->scrollTo(m_model->indexOf(nodes.first(), 0));
}

void TF_RecordManager::AM_RecManUpdate()
{
    // Nothing can be set before createActions has filled m_actions. Every later a(...) call
    // expects its action to exist.
    if (m_actions.isEmpty())
        return;
    const auto a = [this](const char *name) { return action(QLatin1String(name)); };
    const TRecord *sample = m_project->Sample;
    const TRecord *reference = m_project->Reference;
    const QList<TTreeNode *> selection = selectedNodes();
    TTreeNode *first = selection.isEmpty() ? nullptr : selection.first();
    const TNodeKind kind = kindOf(first, tree().root());
    // An open in-place edit blocks paste, copy and the QRV commands below.
    const bool editing = m_editLink != nullptr;
    const bool anyRecord = tree().HasRecords();

    // Index functions.
    const int last = Globals().LastFilterSetting.FilterIndex;
    // The entry is shown only when the stored FilterIndex is above 1, and its caption names that
    // function.
    a("A_ApplyLastFilter")->setVisible(last > 1);
    a("A_ApplyLastFilter")
        ->setText(QStringLiteral("Apply last index function [%1]").arg(IndexFunctionName(last)));
    // Clipboard.
    const TF_Clipboard *clipboard = ProgramClipboard();
    const bool clipboardHasData = clipboard && clipboard->ClipboardHasData();
    // Paste needs data on the program clipboard, a node to paste at, and no edit in progress.
    a("A_Paste")->setEnabled(clipboardHasData && first && !editing);
    a("A_Copy")->setEnabled(first && kind != TNodeKind::Project && !editing);
    // Reference and sample.
    const bool undatedPair = reference && sample && !sample->DData()->Dated;
    a("A_Sync")->setEnabled(undatedPair);
    a("A_Monitor")->setEnabled(undatedPair);
    a("A_ResetSamplePos")
        ->setVisible(sample && sample->DData()->Date() != sample->DData()->OriginalDate);
    a("A_AcceptSamplePos")->setVisible(sample != nullptr);
    // The check mirrors Dated, which also undoes the automatic toggle when
    // A_AcceptSamplePosExecute was declined.
    if (sample)
        a("A_AcceptSamplePos")->setChecked(sample->DData()->Dated);
    const bool multiSyncOpen = multiSyncWindow() != nullptr;
    for (const char *n : {"A_MultiSync", "A_MS1Ref", "A_CheckCurrentPosition"})
        a(n)->setEnabled(anyRecord && !multiSyncOpen);
    a("A_Sort")->setEnabled(anyRecord);
    // Only one segmented correlation window may exist; A_QualAssExecute makes the same check.
    a("A_QualAss")->setEnabled(!PF || !PF->segmentedCorrelationWindow());
    a("A_ExchangeRefSam")->setEnabled(reference || sample);
    a("A_CopyStatResults")->setEnabled(reference && sample);
    // A member of a dynamic mean value never moves; a dated sample is refused when pressed
    // (sampleMovable).
    const bool sampleFree = sample && !sampleIsMember();
    BB_Left->setEnabled(sampleFree);
    BB_Right->setEnabled(sampleFree);
    if (!sample)
        FE_Sample->clear();
    else if (!FE_Sample->hasFocus()) {
        const TDendroData *d = sample->DData();
        FE_Sample->setText(QString::number(d->Date()));
        QPalette pal = FE_Sample->palette();
        // The text colour shows the sample's state: a fixed colour when it was moved from its
        // original date, black when dated, grey otherwise.
        pal.setColor(QPalette::Text, d->Date() != d->OriginalDate ? wincolor::toQColor(4500464)
                                     : d->Dated                   ? QColor(Qt::black)
                                                                  : QColor(Qt::gray));
        FE_Sample->setPalette(pal);
    }

    // By the kind of the first selected node.
    const bool rec = kind == TNodeKind::Record;
    const bool mv = kind == TNodeKind::MeanValue;
    const bool grp = kind == TNodeKind::Group;
    const bool inTree = rec || mv || grp;
    const TRecord *firstRecord = GetNodeObjectAs<TRecord>(first);
    // For a mean value, firstRecord is surely set, because kindOf found a TRecord.
    const TGroup *mvGroup = mv ? firstRecord->Group : nullptr;
    BAB_VST->findChild<QMenu *>(QStringLiteral("PM_Set"))->menuAction()->setVisible(inTree);
    QAction *qrv = BAB_VST->findChild<QMenu *>(QStringLiteral("M_QRV"))->menuAction();
    if (rec || mv)
        qrv->setVisible(firstRecord->Imported > 0);
    else if (kind == TNodeKind::Nothing)
        qrv->setVisible(false);
    if (kind != TNodeKind::Project)
        a("A_PackAndGo")->setVisible(grp);
    // Only a mean value of an unlocked group has a mean to refresh; a group without one
    // gets it through "Toggle mean value".
    const bool refreshable = mv && mvGroup && !mvGroup->Locked;
    a("A_RefreshMeanvalue")->setVisible(refreshable);
    a("A_Visible")->setVisible(inTree);
    a("A_Rename")->setVisible(inTree);
    // Rename also needs the edit button pressed. Its toggled signal asks for a new run, so this
    // follows the button.
    a("A_Rename")->setEnabled(inTree && SB_Edit->isChecked());
    a("A_Collapse")->setVisible(mv || grp);
    a("A_Expand")->setVisible(mv || grp);
    if (rec || mv || kind == TNodeKind::Nothing) {
        a("A_Index")->setEnabled(rec || mv);
        a("A_ApplyLastFilter")->setEnabled(rec || mv);
    }
    a("A_ResetIndexFunction")->setEnabled(rec || mv);
    a("A_SetCurrentGroup")->setVisible(inTree);
    a("A_MoveToGroup")->setVisible(inTree);
    for (const char *n : {"A_Date", "A_VersionControl", "A_MoveRecords"})
        a(n)->setVisible(rec || mv);
    BAB_VST->findChild<QMenu *>(QStringLiteral("PM_VersionControl"))
        ->menuAction()
        ->setVisible(rec || mv);
    for (const char *n : {"A_ConvertMV", "A_GroupProperties", "A_QualAss", "A_Lock"})
        a(n)->setVisible(mv);
    for (const char *n :
         {"A_Sample", "A_Reference", "A_CheckSelectedRecords", "A_UncheckSelectedRecords"})
        a(n)->setEnabled(rec || mv);
    a("A_Meanvalue")->setEnabled(mv || grp);
    // The check shows an unlocked group with a mean value. A locked one, or a plain group, shows
    // unchecked.
    a("A_Meanvalue")->setChecked(mv && mvGroup && !mvGroup->Locked);
    a("A_CreateGroup")->setVisible(true);
    a("A_Properties")->setVisible(kind != TNodeKind::Nothing);
    a("A_Properties")
        ->setText(rec   ? QStringLiteral("Edit record")
                  : mv  ? QStringLiteral("Edit mean value")
                  : grp ? QStringLiteral("Edit group")
                        : QStringLiteral("Edit project"));
    a("A_Delete")->setVisible(inTree);
    a("A_Delete")->setEnabled(inTree);
    a("A_DisplayRecord")->setVisible(rec || mv);
    a("A_DisplayRecord")->setEnabled(rec || mv);
    a("A_ConvertMV")->setEnabled(mv);
    a("A_Lock")->setEnabled(mv);
    a("A_PackAndGo")->setEnabled(grp);
    a("A_RefreshMeanvalue")->setEnabled(refreshable);
    for (const char *n : {"A_Visible", "A_SetCurrentGroup", "A_Collapse", "A_Expand",
                          "A_GotoParent", "A_CopyToClipboard"})
        a(n)->setEnabled(first != nullptr);
    // This runs after the loop above and overrides it, so Goto parent needs a record, mean value
    // or group, not just any node. The order of these calls decides.
    a("A_GotoParent")->setEnabled(inTree);
    for (const char *n : {"A_Date", "A_DeleteAllButOriginal", "A_DeleteAllButActive",
                          "A_ResetToOriginalVersion", "A_SetVerticalShift"})
        a(n)->setEnabled(rec || mv);
    a("A_SelectAll")->setEnabled(true);
    // Colours and quality of records, mean values and groups.
    a("A_Colors")->setEnabled(inTree);
    a("PM_SetQualityFlag")->setEnabled(inTree);
    a("A_MoveToGroup")->setEnabled(inTree);
    a("A_MoveRecords")->setEnabled(rec || mv);
    a("A_GroupProperties")->setEnabled(mv);
    // The companion program: a record's file, re-read and bound only for plain records.
    a("A_OpenWithQRV")->setEnabled(rec || mv);
    a("A_QRVReRead")->setEnabled(rec && !editing);
    a("PM_AssignToQRV")->setEnabled(rec && !editing);
    if (first) {
        // Properties and version control act on a single node, so they are enabled only when
        // exactly one node is selected.
        a("A_Properties")->setEnabled(selection.size() == 1);
        a("A_VersionControl")->setEnabled(selection.size() == 1 && (rec || mv));
        // The MultiSync window holds pairs of records that must not go meanwhile.
        if (a("A_Delete")->isVisible())
            a("A_Delete")->setEnabled(!multiSyncOpen);
    }
    for (const QString &name : windowlessActions())
        action(name)->setEnabled(false);
}

// Reference and sample.

void TF_RecordManager::A_ReferenceExecute()
{
    IProjectWindow *pw = projectWindow();
    const QList<TTreeNode *> selection = selectedNodes();
    TRecord *record = selection.isEmpty() ? nullptr : GetNodeObjectAs<TRecord>(selection.first());
    if (!pw || !record)
        return;
    // Choosing the current reference again clears it, so the action works as a toggle.
    if (record == m_project->Reference) {
        ClearProjectReference(*m_project, *pw);
    } else {
        SetProjectReference(*m_project, *pw, record);
        TF_Sync *sync = PF ? PF->syncWindow() : nullptr;
        // The sync window is changed only when it is visible, and it starts at once only if
        // AutoStartSync is set.
        if (sync && sync->isVisible()) {
            sync->SetReference(record);
            if (Globals().Settings.AutoStartSync)
                sync->StartSync();
        }
    }
    VST_Records->viewport()->update();
    if (PF)
        PF->UpdateAll();
}

void TF_RecordManager::A_SampleExecute()
{
    IProjectWindow *pw = projectWindow();
    const QList<TTreeNode *> selection = selectedNodes();
    TRecord *record = selection.isEmpty() ? nullptr : GetNodeObjectAs<TRecord>(selection.first());
    // The guard repaints and updates on every way out, even the early return below.
    const auto refresh = qScopeGuard([this] {
        VST_Records->viewport()->update();
        if (PF)
            PF->UpdateAll();
    });
    if (!pw || !record)
        return;
    // SetProjectSample clears a record that already is the sample (asking about its date).
    SetProjectSample(*m_project, *pw, record);
    TF_Sync *sync = PF ? PF->syncWindow() : nullptr;
    if (sync && sync->isVisible()) {
        sync->SetSample(m_project->Sample);
        if (m_project->Sample && Globals().Settings.AutoStartSync)
            sync->StartSync();
    }
}

void TF_RecordManager::A_ExchangeRefSamExecute()
{
    if (IProjectWindow *pw = projectWindow())
        ExchangeReferenceAndSample(*m_project, *pw);
    if (PF)
        PF->UpdateAll();
}

void TF_RecordManager::A_AcceptSamplePosExecute()
{
    TRecord *sample = m_project->Sample;
    // With no sample the rules still run, so a check that the click toggled is taken off again.
    if (!sample) {
        AM_RecManUpdate();
        return;
    }
    TDendroData *d = sample->DData();
    const int date = d->Date();
    bool changed = false;
    // Both answers store the current date as OriginalDate. Clearing keeps the sample where it
    // stands, and dating fixes it there.
    if (d->Dated) {
        if (Questions().confirm(QStringLiteral("Clear Sample date?"))) {
            d->OriginalDate = date;
            d->Dated = false;
            changed = true;
        }
    } else if (Questions().confirm(QStringLiteral("Date Sample at position %1?").arg(date))) {
        d->OriginalDate = date;
        d->Dated = true;
        changed = true;
    }
    TProjectChange change;
    // A declined question still goes through projectChanged, with markChanged false, and the rules
    // run afterwards to reset the check.
    change.markChanged = changed;
    projectChanged(change);
    AM_RecManUpdate();
}

void TF_RecordManager::A_ResetSamplePosExecute()
{
    TRecord *sample = m_project->Sample;
    if (!sample)
        return;
    const int original = sample->DData()->OriginalDate;
    // Declining leaves the sample where it is and marks nothing changed.
    if (!Questions().confirm(QStringLiteral("Reset Sample position to %1?").arg(original)))
        return;
    MoveRecord(sample, 0, original);
    showSampleDate(original);
    projectChanged();
}

void TF_RecordManager::A_SyncExecute()
{
    TF_Sync *sync = PF ? PF->syncWindow() : nullptr;
    if (!sync || !m_project->Sample || !m_project->Reference)
        return;
    sync->SetReference(m_project->Reference);
    sync->SetSample(m_project->Sample);
    sync->show();
    sync->StartSync();
}

bool TF_RecordManager::CheckRefSam()
{
    // With neither reference nor sample set it returns true without asking. It returns false when
    // the user declines, and otherwise clears both.
    if (!m_project->Reference && !m_project->Sample)
        return true;
    if (!Questions().confirm(QStringLiteral("Reference and sample are reset!\r\nContinue?")))
        return false;
    if (IProjectWindow *pw = projectWindow()) {
        // Only the pair is given up: a moved sample keeps where it is without a question.
        ClearProjectSample(*m_project, *pw, false);
        ClearProjectReference(*m_project, *pw);
    }
    projectChanged();
    return true;
}

TF_Multisync *TF_RecordManager::multiSyncWindow() const
{
    return PF ? PF->multiSyncWindow() : nullptr;
}

void TF_RecordManager::A_MultiSyncExecute(int mode)
{
    IProjectWindow *pw = projectWindow();
    // A declined CheckRefSam stops here, before anything is closed.
    if (!PF || !pw || !CheckRefSam())
        return;
    // The sync window and a visible group check window are closed first. Only then is an open
    // MultiSync window looked for, and if one exists the method returns without opening a second.
    pw->closeSync();
    // Its ratings would go stale while records are moved by the pairs.
    if (auto *cgmv = SharedWindow<TF_CGMV>(QStringLiteral("F_CGMV")); cgmv && cgmv->isVisible())
        cgmv->close();
    if (PF->multiSyncWindow())
        return;
    if (TF_Multisync *window = PF->openMultiSync(mode))
        ShowActivated(window);
    // The rules run again so the three MultiSync entries turn disabled while the window is open.
    AM_RecManUpdate();
}

void TF_RecordManager::A_QualAssExecute()
{
    if (!PF || PF->segmentedCorrelationWindow())
        return;
    const QList<TTreeNode *> selection = selectedNodes();
    TTreeNode *node = selection.isEmpty() ? nullptr : selection.first();
    TRecord *mean = GetNodeObjectAs<TRecord>(node);
    // The first selected node must be a mean value; for a plain record or a group nothing happens.
    if (!mean || !mean->IsMeanValue)
        return;
    // The members of the dynamic mean: the records of the checked nodes below it.
    QList<TRecord *> series;
    for (const auto &child : node->children())
        if (TRecord *r = GetNodeObjectAs<TRecord>(child.get()); r && child->checked)
            series.append(r);
    if (TF_QualAss *window = PF->openSegmentedCorrelation(mean, series))
        ShowActivated(window);
    AM_RecManUpdate();
}

void TF_RecordManager::A_CGMVExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    TGroup *group = selection.isEmpty() ? nullptr : GroupOfNode(selection.first());
    if (!group)
        return;
    // The change rebuilds only the group of the first selected node and is of the notSaved kind.
    TProjectChange change = TProjectChange::notSaved();
    change.rebuild = {group};
    projectChanged(change);
}

void TF_RecordManager::A_CopyStatResultsExecute()
{
    const TRecord *s = m_project->Sample;
    const TRecord *r = m_project->Reference;
    if (!s || !r)
        return;
    const QString tab = QStringLiteral("\t");
    // The line reads, for example, "Sample: K1<tab>Start: 1800<tab>End:1900<tab>Reference: K2..."
    // and then ends with a tab, so the label texts follow as further cells.
    QString text = QStringLiteral("Sample: ") + s->Keycode + tab + QStringLiteral("Start: ") +
                   QString::number(s->StartYear()) + tab + QStringLiteral("End:") +
                   QString::number(s->EndYear()) + tab + QStringLiteral("Reference: ") +
                   r->Keycode + tab + QStringLiteral("Start: ") + QString::number(r->StartYear()) +
                   tab + QStringLiteral("End:") + QString::number(r->EndYear()) + tab;
    QStringList labels;
    // The label texts are copied as shown, in this fixed order, joined by tabs.
    for (const QLabel *l : {L_TBP, L_THO, L_Olap, L_CC, L_GL, L_GlSig, L_Slot})
        labels.append(l->text());
    text += labels.join(tab);
    copyToSystemClipboard(text);
}

void TF_RecordManager::copyToSystemClipboard(const QString &text)
{
    // The text is kept in LastClipboardText even when no system clipboard is available.
    LastClipboardText = text;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

// The view.

void TF_RecordManager::A_DisplayRecordExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    IProjectWindow *pw = projectWindow();
    // Only a record or a mean value is shown. It also needs a project window, and PF is not null
    // in that case, because projectWindow is cast from it.
    if (TRecord *r = selection.isEmpty() ? nullptr : GetNodeObjectAs<TRecord>(selection.first());
        r && pw) {
        pw->MakeVisible(r);
        PF->Draw();
    }
}

void TF_RecordManager::A_GotoParentExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    // The project node has no parent, so the command does nothing for it.
    if (selection.isEmpty() || !selection.first()->parent())
        return;
    selectNodes({selection.first()->parent()}, true);
}

void TF_RecordManager::A_CollapseExecute(bool expand)
{
    const QList<TTreeNode *> selection = selectedNodes();
    if (selection.isEmpty())
        return;
    TTreeNode *first = selection.first();
    for (const auto &child : first->children()) {
        // Only children that have children of their own are changed, and deeper levels keep their
        // state.
        if (child->childCount() == 0)
            continue;
        // Collapsing always sets false and does not call VST_RecordsExpanding. Expanding happens
        // only when VST_RecordsExpanding agrees.
        child->expanded = expand && VST_RecordsExpanding(child.get());
        VST_Records->setExpanded(m_model->indexOf(child.get(), 0), child->expanded);
    }
    // The first selected node is scrolled into view afterwards, whatever its children did.
    VST_Records->scrollTo(m_model->indexOf(first, 0));
}

void TF_RecordManager::A_SelectAllExecute()
{
    // The root comes first, so it becomes the current node, and makeVisible false keeps the scroll
    // position.
    QList<TTreeNode *> all{tree().root()};
    tree().forEachNode([&all](TTreeNode *node) {
        all.append(node);
        return true;
    });
    selectNodes(all, false);
}

void TF_RecordManager::A_RenameExecute()
{
    const QList<TTreeNode *> selection = selectedNodes();
    if (!selection.isEmpty())
        EditNode(selection.first(), RecordColumn::Object);
}

void TF_RecordManager::A_CopyToClipboardExecute()
{
    const QHeaderView *header = VST_Records->header();
    QStringList rows;
    for (const TTreeNode *node : selectedNodes()) {
        QStringList cells;
        // Columns are read in their on-screen order and hidden ones are skipped, so the text
        // matches what the user sees.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column))
                cells.append(m_model->data(m_model->indexOf(node, column)).toString());
        }
        rows.append(cells.join(QLatin1Char('\t')));
    }
    // Cells are joined by tabs and rows by CR LF. With no selection an empty text is copied.
    copyToSystemClipboard(rows.join(QStringLiteral("\r\n")));
}

void TF_RecordManager::A_SetVerticalShiftExecute()
{
    bool ok = false;
    const QString answer =
        InputQuery(QStringLiteral("Vertical shift"), QStringLiteral("Set value:"), &ok);
    if (!ok)
        return;
    bool number = false;
    // Text that is not a whole number counts as 0, so an answer such as "abc" resets the shift.
    int value = answer.trimmed().toInt(&number);
    if (!number)
        value = 0;
    for (TTreeNode *node : selectedNodes()) {
        if (TRecord *r = GetNodeObjectAs<TRecord>(node))
            r->DData()->VerticalShift = -value;
    }
    // The shifts are saved with the project.
    projectChanged();
    if (PF)
        PF->verticalShiftChanged();
}

void TF_RecordManager::A_MonitorExecute()
{
    TRecord *sample = m_project->Sample;
    TRecord *reference = m_project->Reference;
    // Both a sample and a reference are needed. The pair is added to the monitoring window
    // together with the project window as its owner object.
    if (!sample || !reference)
        return;
    TF_Monitoring *monitor = MonitoringWindow();
    ShowActivated(monitor);
    monitor->AddMonitoringPair(dynamic_cast<QObject *>(PF), sample, reference);
}
