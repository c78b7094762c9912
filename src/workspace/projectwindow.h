#pragma once

#include "model/statresults.h"
#include "model/stopuhr.h"
#include "stats/referencesample.h"
#include "widgets/wheelnotches.h"
#include "workspace/recordmanagerhost.h"

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QScopeGuard>

#include <functional>
#include <memory>
#include <utility>

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QKeyEvent;
class QMouseEvent;
class QTimer;
class QToolBar;
class QWheelEvent;
class RecordManagerPlace;
class RecordManagerWidth;
class TGraphControls;
class TGraph;
class TF_Clipboard;
class TF_EditProject;
class TF_RecordManager;
class TF_Multisync;
class TF_QualAss;
class TF_Sync;
class TGroup;
class TProject;
class TRecord;
class TTreeNode;
struct TGraphSettings;
struct TPaneDrawState;

// The window of one open project: it owns the project (and with it every group and record
// of its record tree), its record manager and one to three graph panes stacked vertically.
class TF_Project : public QMainWindow, public IProjectWindow, public IRecordManagerHost
{
    Q_OBJECT
public:
    // `childNumber` is the number of project windows of the main window, this one counted
    // (the new project is named after it).
    explicit TF_Project(int childNumber, QWidget *parent = nullptr);
    ~TF_Project() override;

    TProject *Project() const override { return m_project.get(); }

    QList<TGraph *> GList;
    TGraph *CurrentGraph = nullptr;
    TGroup *CurrentGroup = nullptr;
    int CursorPos = 0;
    int DockedAt = 0;
    int CatrasMinimum = -100000;
    int CatrasMaximum = -100000;
    TYearStatResult YearStatResult;
    bool LinkedAbszissa = false;
    bool Running = false;
    bool Changed = false;
    bool Loading = false;
    bool IsPrintProject = false;
    bool Closing = false;
    bool LastDrawSlow = false;

    QScrollBar *SB_X = nullptr;
    QStatusBar *SB = nullptr;
    QSplitter *P_Graph = nullptr;
    TF_RecordManager *RecMan = nullptr;
    // The undo buffer: the record tree as it was before the last change that can be taken
    // back (workspace/projectundo.h).
    TF_Clipboard *Undo = nullptr;
    void keepUndo() override;
    // The project's editor ("Edit project"), hidden until asked for.
    TF_EditProject *ProjectEditor = nullptr;
    void showProjectEditor() override;
    TF_Sync *Sync = nullptr;
    // The open MultiSync window, null when none.
    QPointer<TF_Multisync> MultiSync;
    // The open segmented-correlation window, null when none.
    QPointer<TF_QualAss> SegCor;

    // What closing the window asks first (open editors, unsaved changes); true when it may
    // close. The main window asks every project before it closes any.
    bool CloseQuery();
    // Set by whoever asked CloseQuery() already: the close that follows asks nothing more.
    bool CloseQueryDone = false;
    // Called by the close question to save the project; true when it was saved.
    std::function<bool(TF_Project *)> SaveProject;
    // True while some record of the tree has an open editor window.
    std::function<bool()> HasOpenEditors;

    // The full refresh after every change of records, groups, dates or display settings.
    void UpdateAll() override;
    // Redraws every pane and copies each into the graph templates.
    void Draw() override;
    TGroup *currentGroup() const override { return CurrentGroup; }
    void setCurrentGroup(TGroup *group) override { CurrentGroup = group; }
    TF_Sync *syncWindow() const override { return Sync; }
    TF_Multisync *multiSyncWindow() const override;
    TF_Multisync *openMultiSync(int mode) override;
    TF_QualAss *segmentedCorrelationWindow() const override;
    TF_QualAss *openSegmentedCorrelation(TRecord *meanValue,
                                         const QList<TRecord *> &series) override;
    void verticalShiftChanged() override;
    int currentGraphType() const override;
    // Only the change path sets the mark (see projectChanged).
    void markChanged() override { Changed = true; }
    // The one path of every change of the project's data: the record manager's.
    void projectChanged(const TProjectChange &change = {}) override;
    void DoAlternateDraw(TGraph *pane);
    // Lays the year cursor and the missing-ring cursor of every pane anew over the pane as
    // last drawn, where only they changed (a mouse move); a pane not drawn yet, or drawn
    // for another state, is drawn in full.
    void DrawCursors();
    // Adds a record or group to the record tree (beside a plain record, inside anything
    // else) and hands it over to the project; returns the new node.
    TTreeNode *AddItem(TTreeNode *insertionNode, std::unique_ptr<TRecord> record,
                       bool updateVST = true) override;
    TTreeNode *AddItem(TTreeNode *insertionNode, std::unique_ptr<TGroup> group,
                       bool updateVST = true);
    void ClearProject();
    void MakeVisible(TRecord *record) override;
    void UpdateControls();
    void SetActiveCS();
    void TemplateToGraph(int paneIndex);
    void GraphToTemplate(int paneIndex);
    void RestoreGraphs();
    TRecord *FindRecordByQRVSignature(const QString &imageFile, const QString &guid) const;
    void SearchReplace(const QString &fieldName, const QString &oldString, const QString &newString,
                       bool caseSensitive, bool selectedOnly, bool oldStringDontCare);

    // After a project file was read into the window: one pane per stored graph, the
    // window's switches from the project.
    void syncPanesToProject();
    // Before the project is written: the window's own state into the project.
    void syncProjectFromWindow();

    // Pane operations of the graph actions.
    enum class PaneKind { YT, Skeleton, Replication, RefSam };
    bool addGraph(PaneKind kind);
    void deleteGraph();
    void moveGraph(bool down);
    void changeGraphType();
    void setGraphType(int type);
    void setOrdinateType(int type);

    int paneIndex(const TGraph *pane) const;
    TGraphSettings &settingsOf(const TGraph *pane);
    TGraphSettings &currentSettings() { return settingsOf(CurrentGraph); }

    // IProjectWindow
    IRecordManager *recordManager() const override;
    void announceTreeChange() override { emit treeChanged(); }
    bool followSample() const override { return m_followSample; }
    void showSampleDate(int year) override;
    void syncClearSample() override;
    void syncClearReference() override;
    void closeSync() override;
    void sendRefSamNotice() override;
    void moveRecordTo(TRecord *record, int date) override;
    bool isCheckedMember(const TRecord *record) const override;
    bool isMeanValueMember(const TRecord *record) const override;
    bool isClosing() const override { return Closing; }
    void setMarkedYears(int first, int last) override
    {
        CatrasMinimum = first;
        CatrasMaximum = last;
    }
    int editRecord(TRecord *record, int tag, bool modal) override;

    // This is the project window the user works in: the current one of the main window's
    // area (a window outside such an area always is).
    bool isActiveProjectWindow() const override;
    void recordManagerWidthWanted(int width) override;
    // The docked record manager's width: kept from run to run, giving way in narrow windows.
    RecordManagerWidth *recordManagerWidth() const { return m_recManWidth; }
    // "Copy current graph": the current pane as PNG and SVG on the system clipboard, drawn
    // without missing-ring markers (and in black and white when the settings say so).
    void A_CopyBMPExecute();
    // "Open setup dialog": the settings dialog on the page of the current pane's graph.
    void A_SetupExecute();
    // The window became the one the user works in: controls, the main window's project
    // list and the record search follow it.
    void FormActivate();

    // Mouse, keyboard and scrolling of the panes (projectwindow_mouse.cpp).
    // Reference point of drags, the last mouse position in a pane.
    int mx = 0;
    int my = 0;
    // Times a left press to its release; the flick speed comes from it.
    TStopUhr GestureSW{};
    QPoint GestureMD;
    QPoint GestureMU;
    int GestureInertiaTime = 100;
    // Inertia velocities, shared by every project window.
    static int GestureVelocityX;
    static int GestureVelocityY;
    QTimer *T_Gesture = nullptr;
    TGraphControls *FW_GraphControls = nullptr;

    void I_MainMouseDown(TGraph *pane, QMouseEvent *event);
    void I_MainMouseMove(TGraph *pane, QMouseEvent *event);
    void I_MainMouseUp(TGraph *pane, QMouseEvent *event);
    void FormKeyDown(QKeyEvent *event);
    void FormKeyUp(QKeyEvent *event);
    // Wheel over a pane; true when the event was used.
    bool FormMouseWheel(QWheelEvent *event);
    void T_GestureTimer();
    void SE_HXChange(int value);
    void SE_VXChange(int value);
    void SE_SpcChange(int value);
    void SB_ResetVerticalShiftClick();
    // While the picker is on: the last record in tree order whose hit box in the pane's
    // graph type holds the point.
    TRecord *GetRecordByMousePos(TGraph *pane, int x, int y) const;
    // One of the five status-bar panels.
    QLabel *statusPanel(int index) const;
    // Spin edits of the controls window from the current pane.
    void updateGraphControls();

    // From the panes.
    void SB_YMainChange(TGraph *pane, int value);
    void paneResized(TGraph *pane);
    void paneClicked(TGraph *pane);
    // The user moves a pane's vertical scroll bar: the pane becomes the current one.
    void paneScrolled(TGraph *pane);

    // The graph actions by their names (A_YTGraph, A_AddGraph, ...).
    QAction *action(const QString &name) const;

signals:
    // The project list of the main window must be rebuilt.
    void projectListChanged();
    // Nodes were added to or taken from the record tree.
    void treeChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void subWindowStateChanged(Qt::WindowStates before, Qt::WindowStates now);
    void setupMouse();
    void stopInertia();
    void validRingClick(TGraph *pane, QPoint point, bool first);
    void pickRecord(TGraph *pane, QPoint point, bool keepSelection);
    QPoint yearUnderPoint(TGraph *pane, QPoint point) const;
    void createActions();
    // The graph actions on the tool bars and drop-down menus of the "Controls" window.
    void fillGraphToolBars();
    void A_Draw();
    TGraph *createPane();
    TGraph *addPaneWidget();
    void dropPane(TGraph *pane);
    void SB_XChange(int value);
    // The horizontal scroll bar from the current pane: range, page and position.
    void syncAbscissaBar();
    TPaneDrawState paneDrawState(const TGraph *pane) const;
    void updateWindowTitle();
    void setPaneHeight(TGraph *pane, int height);
    // Docks the record manager where DockedAt says (left, top or right), or floats it.
    void dockRecordManager();
    // Floats the record manager where it floated last, once the window shows.
    void floatRecordManager();
    // The panes' heights as shown into the project, which saves them.
    void rememberPaneHeights();
    // One step of the flick after a drag: the scroll bars move, nothing is drawn yet.
    void applyInertiaStep();
    // Runs changes whose controls each redraw on their own (scroll bars, zoom spin edits)
    // without those redraws: the caller draws once afterwards.
    template <typename F> void withoutDrawing(F &&changes)
    {
        const bool before = std::exchange(m_holdDrawing, true);
        const auto restore = qScopeGuard([this, before] { m_holdDrawing = before; });
        changes();
    }

    std::unique_ptr<TProject> m_project;
    QHash<QString, QAction *> m_actions;
    QActionGroup *m_typeGroup = nullptr;
    QActionGroup *m_ordinateGroup = nullptr;
    QActionGroup *m_yearCursorGroup = nullptr;
    bool m_followSample = false;
    RecordManagerWidth *m_recManWidth = nullptr;
    RecordManagerPlace *m_recManPlace = nullptr;
    bool m_floatRecManOnShow = false;
    // The name and file the main window's project list shows (updateWindowTitle).
    QString m_listedAs;
    bool m_inDraw = false;
    bool m_holdDrawing = false; // see withoutDrawing
    // Only a plain left press arms the flick that its release may start.
    bool m_gestureArmed = false;
    bool m_updatingControls = false;
    QList<QLabel *> m_statusPanels;
    // Wheel steps towards the next whole notch over the panes.
    TWheelNotches m_wheelNotches;
};
