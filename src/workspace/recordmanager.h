#pragma once

#include "model/windowinterfaces.h"
#include "widgets/wheelnotches.h"

#include <QDockWidget>
#include <QHash>
#include <QList>
#include <QRect>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// Said when records the user acts on are open in an editor, which would write its values back
// over the change.
QString EditorOpenWarning();

class IProgress;
class IProjectWindow;
class IRecordManagerHost;
class QAction;
class QDialog;
class QKeyEvent;
class QMenu;
class QMimeData;
class QWheelEvent;
class QLabel;
class QLineEdit;
class QTimer;
class TActionBar;
class TComboEditLink;
class QSplitter;
class QToolButton;
class QTreeView;
class TExtRegistry;
class TF_CGMV;
class TF_EditGroup;
class TF_AssignToQRV;
class TF_Multisync;
class TGroup;
struct TIndexRun;
class TObject;
class TProject;
class TRecord;
class TRecordTree;
class TRecordTreeModel;
class TTreeNode;

// The record manager ("Record Manager") of one project window: the tree of the project,
// its groups, their mean values and the records, with the statistics panel above it.
// The tree's logic lives in the project's TRecordTree; this window shows it, keeps the
// view's selection and expansion in the nodes, rebuilds mean values when check boxes
// change and keeps the column layout in the settings.
class TF_RecordManager : public QDockWidget, public IRecordManager
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = 34;

    TF_RecordManager(TProject *project, IRecordManagerHost *host, QWidget *parent = nullptr);
    ~TF_RecordManager() override;

    IRecordManagerHost *PF = nullptr;
    bool HasEditors = false;
    bool SortActive = false;
    bool ChangeInProgress = false;
    // A check-box change is being processed; further check-box clicks are refused.
    bool Updating = false;
    // Set by the project window before it closes: closing then frees the window.
    bool Kill = false;
    // A column was resized or moved since the layout was loaded.
    bool HeaderChanged = false;
    // Bounds of the project's Sync window, kept with the column layout.
    QRect SyncWindowBounds{100, 100, 610, 306};

    QTreeView *VST_Records = nullptr;
    QWidget *FP_Main = nullptr;
    QSplitter *Splitter1 = nullptr;
    // Above the statistics panel: the sample's position and the two tool bars.
    QWidget *P_Top = nullptr;
    QWidget *P_Position = nullptr;
    QToolButton *SB_Sync = nullptr;
    QWidget *P_Bottom = nullptr;
    QToolButton *SB_Edit = nullptr;
    QToolButton *SB_Scrollbar = nullptr;
    QToolButton *SB_Header = nullptr;
    QLabel *L_Hint = nullptr;
    // The statistics panel's labels.
    QLabel *L_TBP = nullptr;
    QLabel *L_THO = nullptr;
    QLabel *L_CC = nullptr;
    QLabel *L_Olap = nullptr;
    QLabel *L_GL = nullptr;
    QLabel *L_GlSig = nullptr;
    QLabel *L_Slot = nullptr;
    // Recomputes the statistics panel for the project's sample and reference.
    void StatUpdate();
    // The settings dialog's changes: columns (column -> shown), font, tree lines, selection
    // colours and the sample-scroll speed.
    void ApplySetup(const QHash<int, bool> &shownColumns);

    // Sorts the whole tree by a record column with the shared comparison (only the current
    // group's records when `activeGroupOnly`) and keeps that column as the tree's sort
    // column; the tree then stays in that order (see resortByDate).
    void SortTree(int column, Qt::SortOrder order, bool activeGroupOnly);
    // The column the tree is kept sorted by; -1 when none.
    int sortColumn() const { return m_sortColumn; }
    // The tree keeps its order but forgets its sort column.
    void clearSortColumn();

    // Moving the sample in time (recordmanager_sample.cpp).
    QToolButton *BB_Left = nullptr;
    QToolButton *BB_Right = nullptr;
    QLineEdit *FE_Sample = nullptr;
    QTimer *T_AutoShift = nullptr;
    bool AutoShiftLeft = false;
    bool AutoShiftRight = false;
    // Moves a record (a mean value with its members) by `delta` years, or to end on
    // `newDate` when `delta` is 0; re-sorts a tree sorted by date.
    void MoveRecord(TRecord *record, int delta, int newDate);
    // Vertical shift of the records: 0 resets all, Qt::Key_Up / Key_Down move the
    // selected ones by 5 pixels.
    void ChangeVerticalShift(int key);
    void showSampleDate(int year);
    void BB_LeftMouseDown();
    void BB_RightMouseDown();
    void BB_MouseUp();
    void T_AutoShiftTimer();
    void FE_SampleEnter();

    // In-place editing of the tree's cells (recordmanager_editing.cpp).
    // Runs "Version control edit" when the version cell's "[Edit]" entry was chosen.
    std::function<void()> VersionControlEdit;
    bool VST_RecordsEditing(TTreeNode *node, int column);
    // A click in the tree: on a selected cell it starts an edit; Alt + click on a
    // record's name opens its version control; a click on the colour box "Set colors".
    void VST_RecordsClick(const QModelIndex &index);
    void VST_RecordsNewText(TTreeNode *node, int column, const QString &newText);
    void VST_RecordsEdited(TTreeNode *node, int column);
    // Opens the in-place editor on a cell when it may be edited; false otherwise.
    bool EditNode(TTreeNode *node, int column);
    // The editor open now, if any.
    TComboEditLink *editLink() const { return m_editLink.get(); }
    // Ends (writes) or cancels the open edit.
    void endEdit(bool accept);

    TProject *project() const { return m_project; }
    TRecordTree &tree() const;
    TRecordTreeModel *model() const { return m_model; }
    // The progress shown while mean values are rebuilt (the shared progress window when
    // none was set).
    void setProgress(IProgress *progress) { m_progress = progress; }

    // Shows the core tree as it is now (after nodes were added, removed or moved): the
    // view's expansion and selection are taken from the nodes.
    void refreshTree() override;
    TTreeNode *nodeAt(const QModelIndex &index) const;

    TTreeNode *GetNode(const TObject *object) const;
    void UpdateNodes() override;
    TGroup *GetGroup(const TRecord *record) const;
    TGroup *GetGroup(const TGroup *group);
    bool RecInGroup(const TRecord *record, const TGroup *group, bool updateNode);
    bool GrpInGroup(const TGroup *inner, const TGroup *outer, bool updateNode);
    TGroup *GetTopMostGroup(const TObject *object) const;
    bool NodeIsLocked(const TTreeNode *node) const;
    TTreeNode *GetUnlockedNode(TTreeNode *node) const;
    bool CheckVisibility(const TTreeNode *node) const;
    void UpdateRecordVisibility();
    int CountRecords() const;
    int CountChecked(const TTreeNode *parent) const;
    void GetChildList(const TTreeNode *node, QList<TTreeNode *> &list) const;
    int GetKeycodeList(QStringList *list) const;
    bool KeycodeExists(const QString &keycode) const;
    TGroup *GroupExists(const QString &name) const;
    TRecord *GetRecordByGUID(const QString &guid) const;
    void SelectNodeByGUID(const QString &guid, bool resetSelection, bool makeVisible);
    void SelectNodeByRecord(const TRecord *record, bool resetSelection,
                            bool makeVisible) override;
    bool CheckForEditor(const TObject *checkObject = nullptr) const;
    // True when neither reference nor sample is set, or when the user agrees to give
    // both up (they are cleared then).
    bool CheckRefSam();
    bool CheckIfEditorIsOpenedOnSelected() const;
    TTreeNode *GetInsertionPoint() const;

    // The one path every change of the project's data takes (TProjectChange): the tree's
    // derived fields, the mean values that no longer match their members, the tree view,
    // the windows that show the project's records, the project's changed mark and a full
    // redraw. A change that comes while the path runs (its progress window lets events
    // through) is followed when it ends.
    void projectChanged(const TProjectChange &change = {}) override;
    void repaintTree() override;
    bool changeInProgress() const override { return ChangeInProgress; }
    QAbstractItemModel *treeModel() const override;
    QTreeView *treeView() const override { return VST_Records; }
    // Rebuilds every group's mean value, sub-groups first, in a tree put back whole (undo);
    // every node keeps its check box, tick and expansion.
    void RefreshMeanvaluesKeepingNodes(bool showProgress);

    // Collapses the nodes of locked groups' mean values.
    void applyLocks();

    void LoadRecordTreeLayout();
    void LoadRecordTreeLayout(TExtRegistry &store);
    // Without a kept column layout: the columns take the width of what they show (years
    // and lengths at least as wide as records bring them, also in a tree without records
    // yet), and a docked manager widens (up to half its window) until the columns up to the
    // length show. Run when the window is first shown after LoadRecordTreeLayout.
    void FitColumnsToContents();
    // Columns of short text (key codes, group names, version names; years and lengths)
    // widen to show every row whole once rows come in, move deeper or change; never
    // narrower, and not a column whose width is the user's (sized by hand, or kept from an
    // earlier run). The widths are kept with the layout.
    void growColumnsToContents();
    void SaveRecordTreeLayout();
    void SaveRecordTreeLayout(TExtRegistry &store);

    // Tree events.
    bool VST_RecordsChecking(TTreeNode *node);
    void VST_RecordsChecked(TTreeNode *node) override;
    void VST_RecordsChange(TTreeNode *node);
    // The window caption for a focused node: the project with its record count, and the
    // group of a group or mean-value node with its checked and unchecked members.
    QString captionFor(TTreeNode *node) const;
    // The caption again for the focused node (after a rename or Save as).
    void refreshCaption();
    bool VST_RecordsExpanding(const TTreeNode *node) const;

    // The commands on the selected nodes (recordmanager_actions.cpp,
    // recordmanager_commands.cpp).
    QMenu *BAB_VST = nullptr;
    TActionBar *ATB_RecMan = nullptr;
    TActionBar *ATB_SampleControls = nullptr;
    QAction *action(const QString &name) const;
    // Runs an action by its name as the user would (only while it is enabled).
    bool trigger(const QString &name);
    // Enabling rules of the actions, run on idle updates and when the pop-up opens.
    void AM_RecManUpdate();
    // The selected nodes in tree order (the project node first when it is selected).
    QList<TTreeNode *> selectedNodes() const;
    // Selects exactly these nodes.
    void selectNodes(const QList<TTreeNode *> &nodes, bool makeVisible);
    // Asks for a line of text ("Vertical shift"); tests replace it.
    std::function<QString(const QString &caption, const QString &prompt, bool *ok)> InputQuery;
    // The text handed to the system clipboard (tests read it here too).
    QString LastClipboardText;

    void A_ReferenceExecute();
    void A_SampleExecute();
    void A_ExchangeRefSamExecute();
    void A_AcceptSamplePosExecute();
    void A_ResetSamplePosExecute();
    void A_SyncExecute();
    // Opens the project's MultiSync window in a mode (1 many references, 2 a single
    // reference, 3 current positions).
    void A_MultiSyncExecute(int mode);
    // The project window's open MultiSync window, if any.
    TF_Multisync *multiSyncWindow() const;
    void A_CheckSelectedRecordsExecute(bool check);
    void A_MeanvalueExecute();
    void A_RefreshMeanvalueExecute();
    void A_ConvertMVExecute();
    void A_LockExecute();
    void A_PackAndGoExecute();
    void A_CreateGroupExecute();
    void A_DeleteExecute();
    void A_MonitorExecute();
    // Deletes the nodes with everything below them, without asking (nothing goes while a
    // record among them has an open editor).
    void DeleteNodesNow(const QList<TTreeNode *> &nodes);
    // Takes out nodes the program added itself a moment ago and then gave up (the record
    // of a measuring launch that was cancelled): without a question, without an undo step
    // (the user's step stays), without marking the project changed and leaving the
    // selection and the notes editor alone unless what they hold goes.
    void TakeOutNodes(const QList<TTreeNode *> &nodes);
    void A_DateExecute();
    // "Select Index function": the index dialog, modal, for the selected records.
    void A_IndexExecute();
    void A_ApplyLastFilterExecute();
    void A_ResetIndexFunctionExecute();
    void A_DeleteAllButOriginalExecute();
    void A_DeleteAllButActiveExecute();
    void A_ResetToOriginalVersionExecute();
    void A_VisibleExecute();
    void A_SetVerticalShiftExecute();
    void A_SetCurrentGroupExecute();
    void A_DisplayRecordExecute();
    void A_GotoParentExecute();
    void A_CollapseExecute(bool expand);
    void A_SelectAllExecute();
    void A_RenameExecute();
    void A_CopyExecute();
    void A_PasteExecute();
    void A_CopyToClipboardExecute();
    void A_CopyStatResultsExecute();
    // Opens the segmented correlation of the first selected mean value.
    void A_QualAssExecute();
    // Refreshes the mean value of the first selected group or mean value.
    void A_CGMVExecute();
    // The editing dialogs (recordmanager_editors.cpp).
    void A_PropertiesExecute();
    void A_GroupPropertiesExecute();
    // The small dialogs (recordmanager_dialogs.cpp).
    void A_MoveRecordsExecute();
    void A_MoveToGroupExecute();
    void A_SortExecute();
    void A_VersionControlExecute();
    void PM_SetQualityFlagExecute();
    // Runs the record manager's dialogs modally; tests answer them here.
    std::function<int(QDialog *)> ExecDialog;
    void A_ColorsExecute();
    // Shows the group editor modally; tests answer it here.
    std::function<void(TF_EditGroup *)> ShowGroupEditor;
    // Picks a colour starting from a colour (0x00BBGGRR); TF_SelectColor::NoColorPicked when
    // none was picked. Tests replace it.
    std::function<int(int startColor)> PickColor;
    // The companion program (recordmanager_qrv.cpp): open the record's file with it (or
    // with the desktop when it is not connected), read the record's rings again from its
    // file, bind the record to a path of a companion project file.
    void A_OpenWithQRVExecute();
    void A_QRVReReadExecute();
    void PM_AssignToQRVExecute();
    // Reads a record's rings again from its companion file, then brings the tree, the mean
    // values holding it (up through the checked groups) and the panes up to date. On failure
    // "Reading QRV file %s failed!" is logged and shown. True when it was read.
    bool ReReadFromQRV(TRecord *record);
    // Opens a file with the desktop's program for it; tests replace it.
    std::function<bool(const QString &file)> OpenWithDesktop;
    // Shows the assignment window modally; tests replace it and drive the window.
    std::function<void(TF_AssignToQRV *window)> AssignDialogRunner;

    // Moves a node to be the first child of a project, group or mean-value node; refused
    // (false) for the project node, for a target that is not a container and for a target
    // inside the moved node's own subtree.
    bool moveNodeInto(TTreeNode *node, TTreeNode *target);
    // Moves the selected nodes into a group (the "Move to group" command once a group was
    // chosen); the group's mean value and those of the groups left are refreshed.
    void MoveToGroup(TGroup *group);

    // Events of the tree (recordmanager_events.cpp).
    bool VST_RecordsDragOver(const QMimeData *data, TTreeNode *target) const;
    bool VST_RecordsDragDrop(const QMimeData *data, TTreeNode *target);
    void VST_RecordsHeaderClick(int column, Qt::KeyboardModifiers modifiers) override;
    // Keys the record manager sees before its controls: Escape clears the selection and
    // redraws the panes. True when the key was used.
    bool FormKeyDown(QKeyEvent *event);
    // True when the key was used.
    bool VST_RecordsKeyDown(QKeyEvent *event);
    // Whether the tree takes the keyboard when the pointer moves onto it now.
    bool VST_RecordsMouseMove() const;
    bool VST_RecordsMouseWheel(QWheelEvent *event);
    void VST_RecordsDblClick(Qt::KeyboardModifiers modifiers);
    void VST_RecordsMouseUp();
    // The hint of a cell: a record's header and statistics, a group's mean-value kind.
    QString VST_RecordsGetHint(const TTreeNode *node, int column) const;
    // Sets the tree's font size on every record manager of the run.
    void changeFontSize(int delta);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Before a change the user may take back with "Undo": the project window keeps its tree.
    void keepUndo();
    // The user's delete (an undo step, the project changed) or a take-out of the program's.
    void deleteNodes(const QList<TTreeNode *> &nodes, bool byUser);
    void FormCreate();
    void FormShow();
    void buildControls();
    void buildStatPanel();
    void applyFont();
    void applySelectionColors();
    void selectNode(TTreeNode *node, bool makeVisible);
    // The keyboard's current row moves to the node (the selection stays); scrolled into
    // view only when asked.
    void setCurrentNode(TTreeNode *node, bool makeVisible);
    void setCurrentCell(const QModelIndex &index, bool makeVisible);
    void syncSelection();
    void columnResized(int column, int oldSize, int newSize);
    void columnMoved();
    void applyColumnOrder(const QList<int> &order);
    void Splitter1Moved();
    void SB_ScrollbarClick();
    void buildSampleControls(QWidget *parent);
    void setupEditing();
    void sampleStep();
    void startAutoShift(bool left);
    bool sampleMovable() const;
    // The sample is a member of a dynamic mean value (its node is checked).
    bool sampleIsMember() const;
    IProgress *progressSink() const;
    IProjectWindow *projectWindow() const;
    void createActions();
    void setupEvents();
    // Clears sample and reference (and the Sync window's) when they lie in a subtree.
    void clearRefSamIn(TTreeNode *node);
    void clearRefSamIf(bool sample, bool reference);
    void copyToSystemClipboard(const QString &text);
    int execDialog(QDialog *dialog);
    // A tree sorted by date is sorted again after records moved.
    void resortByDate();
    // One group editor for the groups, modal; then the project window redraws.
    void editGroups(const QList<TGroup *> &groups);
    // The selected rows of the MultiSync result list dropped on a node: their records
    // move in time to the positions found and into the target.
    void dropMultiSyncRows(TF_Multisync *multiSync, TTreeNode *target);
    bool selectedRecordsHaveEditors() const;
    // The group-mean check window while it is shown for this project window (else null),
    // and its update after a change of this tree.
    TF_CGMV *groupCheckShown() const;
    void updateGroupCheck(bool refreshGroup, bool recalculate);
    // The group-mean check window follows the selection (a record's group).
    void groupCheckFollows(TGroup *group, TGroup *lockedGroup, const TTreeNode *node);
    // The missing-ring editor is shown for this project window.
    bool missingRingEditorShown() const;
    void moveSiblings(int key);
    void runIndexFunction(const TIndexRun &run, bool reset);
    // The records the index actions work on (a mean value stands for its members), after
    // the checks they share; empty when the user stopped or nothing is selected.
    QList<TRecord *> indexEditList(bool reset, bool *sameFunction);
    QHash<QString, QAction *> m_actions;
    // The change path is running; a change that comes meanwhile waits in m_pendingChange.
    bool m_following = false;
    std::optional<TProjectChange> m_pendingChange;
    // The kept sort: column (-1 none), direction and scope of the last "Sort".
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sortActiveGroupOnly = false;
    // The direction the header shows: a header click sorts the other way and keeps it.
    Qt::SortOrder m_headerOrder = Qt::AscendingOrder;
    void sortNow(int column, Qt::SortOrder order, bool activeGroupOnly);

    TProject *m_project;
    TRecordTreeModel *m_model = nullptr;
    IProgress *m_progress = nullptr;
    // Widths of the columns, also of hidden ones (the header forgets those).
    std::array<int, ColumnCount> m_widths{};
    // Layout changes of our own are not the user's: they leave HeaderChanged alone.
    bool m_applyingLayout = false;
    // No column layout was kept: the columns are fitted when the window shows.
    bool m_fitColumns = false;
    // Columns whose width is the user's: sized by hand in this run, or kept from an earlier
    // one. They keep that width.
    std::array<bool, ColumnCount> m_userWidth{};
    // Coalesces the changes of the tree that may make a column too narrow.
    QTimer *m_growColumns = nullptr;
    void scheduleColumnGrowth();
    // A column at least the width it needs for its text at its widest.
    void widenToWidestText(int column);
    // Rows whose text changed: the columns that follow their text widen for them.
    void growColumnsForRows(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    // The column is shown and its width is not the user's.
    bool mayGrow(int column) const;
    // A column widened to what it needs (within the bound of a fit), never narrowed; whether
    // it grew.
    bool setGrownWidth(int column, int needed);
    // Widens a docked panel so that the columns up to the length show, as far as half of
    // its window.
    void widenForColumns();
    // The statistics panel keeps the height its lines need at its width.
    void keepStatPanelHeight();
    std::unique_ptr<TComboEditLink> m_editLink;
    // Set when the version editor ended on its "[Edit]" entry.
    bool m_versionControlRequested = false;
    // The row under a press was selected before it: a click there starts an edit.
    bool m_pressOnSelected = false;
    // The modifier keys of the last left press (all of them after any other press).
    Qt::KeyboardModifiers m_pressModifiers;
    // Counts clicks that may start an edit; a double click or a new click voids the last.
    int m_editTicket = 0;
    // Ctrl+wheel steps towards the next whole notch of the font size.
    TWheelNotches m_wheelNotches;
};
