#pragma once

#include "model/statresults.h"
#include "stats/referencesample.h"
#include "workspace/recordmanagerhost.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class TGraph;
class TF_RecordManager;
class TF_Sync;
class TGroup;
class TProject;
class TRecord;
class TTreeNode;
struct TGraphSettings;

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

    TProject *Project() const { return m_project.get(); }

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
    TF_Sync *Sync = nullptr;

    // Called by the close question to save the project; true when it was saved.
    std::function<bool(TF_Project *)> SaveProject;
    // True while some record of the tree has an open editor window.
    std::function<bool()> HasOpenEditors;

    // The full refresh after every change of records, groups, dates or display settings.
    void UpdateAll() override;
    // Redraws every pane and copies each into the graph templates.
    void Draw() override;
    TGroup *currentGroup() const override { return CurrentGroup; }
    void DoAlternateDraw(TGraph *pane);
    // Adds a record or group to the record tree (beside a plain record, inside anything
    // else) and hands it over to the project; returns the new node.
    TTreeNode *AddItem(TTreeNode *insertionNode, std::unique_ptr<TRecord> record,
                       bool updateVST = true);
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
    bool followSample() const override { return m_followSample; }
    void showSampleDate(int year) override;
    void syncClearSample() override;
    void syncClearReference() override;
    void closeSync() override;
    void sendRefSamNotice() override {}
    void moveRecordTo(TRecord *record, int date) override;
    bool isCheckedMember(const TRecord *record) const override;

    // From the panes.
    void SB_YMainChange(TGraph *pane, int value);
    void paneResized(TGraph *pane);
    void paneClicked(TGraph *pane);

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

private:
    void createActions();
    void A_Draw();
    TGraph *createPane();
    TGraph *addPaneWidget();
    void SB_XChange(int value);
    void updateWindowTitle();
    void setPaneHeight(TGraph *pane, int height);

    std::unique_ptr<TProject> m_project;
    QToolBar *m_graphBar = nullptr;
    QHash<QString, QAction *> m_actions;
    QActionGroup *m_typeGroup = nullptr;
    QActionGroup *m_ordinateGroup = nullptr;
    QActionGroup *m_yearCursorGroup = nullptr;
    bool m_followSample = false;
    bool m_inDraw = false;
};
