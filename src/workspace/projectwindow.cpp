#include "workspace/projectwindow.h"

#include "base/questions.h"
#include "devices/companionlink.h"
#include "model/drawsettings.h"
#include "model/globals.h"
#include "model/graphsettings.h"
#include "model/group.h"
#include "model/panedrawing.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtree.h"
#include "stats/ui/groupcheckwindow.h"
#include "stats/ui/missingringswindow.h"
#include "stats/ui/multisyncwindow.h"
#include "stats/ui/segmentedcorrelationwindow.h"
#include "stats/ui/syncwindow.h"
#include "widgets/dialogparent.h"
#include "widgets/ruleupdates.h"
#include "widgets/sharedwindows.h"
#include "widgets/windowbounds.h"
#include "workspace/clipboardwindow.h"
#include "workspace/editnotes.h"
#include "workspace/graphpane.h"
#include "workspace/projecteditor.h"
#include "workspace/projectundo.h"
#include "workspace/recordeditor.h"
#include "workspace/recordmanager.h"
#include "workspace/recordmanagerplace.h"
#include "workspace/recordmanagerwidth.h"
#include "workspace/searchrecordswindow.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstring>
#include <utility>

TF_Project::TF_Project(int childNumber, QWidget *parent)
    : QMainWindow(parent), m_project(std::make_unique<TProject>())
{
    // Creating the window.
    setObjectName(QStringLiteral("F_Project"));
    setMinimumSize(100, 100);
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_project->Name = QStringLiteral("New Project ") + QString::number(childNumber);
    m_project->Form = this;

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    P_Graph = new QSplitter(Qt::Vertical, central);
    P_Graph->setObjectName(QStringLiteral("P_Graph"));
    P_Graph->setChildrenCollapsible(false);
    P_Graph->setOpaqueResize(true);
    SB_X = new QScrollBar(Qt::Horizontal, central);
    SB_X->setObjectName(QStringLiteral("SB_X"));
    layout->addWidget(P_Graph, 1);
    layout->addWidget(SB_X);
    setCentralWidget(central);

    SB = new QStatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
    setStatusBar(SB);

    Undo = new TF_Clipboard(TRecordClipboard::Mode::Undo, this);
    Undo->hide();
    RecMan = new TF_RecordManager(m_project.get(), this, this);
    RecMan->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::TopDockWidgetArea |
                            Qt::RightDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, RecMan);
    m_recManWidth = new RecordManagerWidth(this, RecMan);
    ProjectEditor = new TF_EditProject(this, this);
    m_recManPlace = new RecordManagerPlace(RecMan);
    // Floating is told by the manager itself: while it floats, the area it was in is still
    // reported (or none at all).
    const auto followDock = [this] {
        if (RecMan->isFloating()) {
            DockedAt = -1;
            return;
        }
        switch (dockWidgetArea(RecMan)) {
        case Qt::LeftDockWidgetArea:
            DockedAt = 0;
            break;
        case Qt::TopDockWidgetArea:
            DockedAt = 1;
            break;
        case Qt::RightDockWidgetArea:
            DockedAt = 2;
            break;
        default:
            break;
        }
    };
    connect(RecMan, &QDockWidget::dockLocationChanged, this, followDock);
    connect(RecMan, &QDockWidget::topLevelChanged, this, followDock);
    connect(this, &TF_Project::treeChanged, RecMan, &TF_RecordManager::refreshTree);
    HasOpenEditors = [this] { return RecMan && RecMan->CheckForEditor(); };

    Sync = new TF_Sync(m_project.get(), this, this);
    createActions();
    setupMouse();
    fillGraphToolBars();
    const TGlobalSettings &s = Globals().Settings;
    SB_X->setRange(s.DisplayLimitLeft, std::max(s.DisplayLimitLeft, s.DisplayLimitRight));
    SB_X->setValue(0);
    connect(SB_X, &QScrollBar::valueChanged, this, &TF_Project::SB_XChange);

    // Showing the window: the first pane, its stacked and bar systems set apart.
    TGraph *first = createPane();
    CurrentGraph = first;
    TGraphSettings &g = settingsOf(first);
    g.CS[1].YMul[1] = 20;
    g.CS[1].StackSpace = 20;
    g.CS[2].YMul[1] = 15;
    g.CS[2].StackSpace = 0;
    dockRecordManager();
    connect(P_Graph, &QSplitter::splitterMoved, this, &TF_Project::rememberPaneHeights);
    RecMan->LoadRecordTreeLayout();
    Running = true;
    UpdateControls();
    A_Draw();
    RecMan->StatUpdate();
    updateWindowTitle();
}

namespace projectwindow_detail {
TF_EditNotes *notesEditor()
{
    return SharedWindow<TF_EditNotes>(QStringLiteral("F_EditNotes"));
}
} // namespace projectwindow_detail

TF_Project::~TF_Project()
{
    Closing = true;
    // The notes editor lets go of this project without writing into it.
    if (TF_EditNotes *notes = projectwindow_detail::notesEditor())
        notes->forgetProject(m_project.get());
    // Record editors go before the records they edit.
    QList<QPointer<QObject>> editors;
    m_project->Tree().forEachNode([&editors](TTreeNode *node) {
        if (const TRecord *r = GetNodeObjectAs<TRecord>(node); r && r->Editor)
            editors.append(r->Editor);
        return true;
    });
    for (const QPointer<QObject> &editor : editors)
        delete editor.data();
    delete Sync; // cancels and waits for a running scan
    Sync = nullptr;
    if (RecMan) {
        RecMan->Kill = true;
        delete RecMan; // before the project whose tree it shows
        RecMan = nullptr;
    }
    m_project.reset();
}

int TF_Project::paneIndex(const TGraph *pane) const
{
    return int(GList.indexOf(const_cast<TGraph *>(pane)));
}

TGraphSettings &TF_Project::settingsOf(const TGraph *pane)
{
    const int i = std::max(0, paneIndex(pane));
    return m_project->Graphs[size_t(i)];
}

TGraph *TF_Project::addPaneWidget()
{
    auto *pane = new TGraph(this, P_Graph);
    pane->setObjectName(QStringLiteral("Graph%1").arg(GList.size()));
    GList.append(pane);
    P_Graph->addWidget(pane);
    return pane;
}

void TF_Project::dropPane(TGraph *pane)
{
    // Out of the splitter at once, so that its places stay those of the pane list; freed
    // once the events under way (perhaps its own) are done, or with the window.
    pane->hide();
    pane->setParent(this);
    pane->deleteLater();
}

TGraph *TF_Project::createPane()
{
    m_project->Graphs.emplace_back();
    TGraph *pane = addPaneWidget();
    TemplateToGraph(int(GList.size()) - 1);
    pane->SetGraphType(0);
    RestoreGraphs();
    return pane;
}

void TF_Project::syncPanesToProject()
{
    auto &graphs = m_project->Graphs;
    if (graphs.empty())
        graphs.emplace_back();
    while (GList.size() > int(graphs.size()))
        dropPane(GList.takeLast());
    while (GList.size() < int(graphs.size()))
        addPaneWidget();
    for (int i = 0; i < GList.size(); ++i)
        GList[i]->SetGraphType(graphs[size_t(i)].GraphType);
    CurrentGraph = GList.first();
    LinkedAbszissa = m_project->LinkedAbszissa;
    DockedAt = m_project->DockedAt;
    dockRecordManager();
    RestoreGraphs();
    // The panes below the first at the heights they were saved with; the first takes the
    // rest of the window.
    QList<int> heights;
    for (const TGraphSettings &g : graphs)
        heights.append(std::max(g.GraphHeight, GList.first()->minimumHeight()));
    P_Graph->setSizes(heights);
    if (RecMan) {
        RecMan->refreshTree();
        RecMan->applyLocks();
    }
    syncAbscissaBar();
    UpdateControls();
}

void TF_Project::syncProjectFromWindow()
{
    // Notes being edited are part of what is saved.
    if (TF_EditNotes *notes = projectwindow_detail::notesEditor();
        notes && notes->isBoundTo(m_project.get()))
        notes->commitNotes();
    m_project->LinkedAbszissa = LinkedAbszissa;
    m_project->DockedAt = DockedAt;
    rememberPaneHeights();
}

void TF_Project::dockRecordManager()
{
    static constexpr Qt::DockWidgetArea areas[] = {Qt::LeftDockWidgetArea, Qt::TopDockWidgetArea,
                                                   Qt::RightDockWidgetArea};
    if (DockedAt == -1) {
        floatRecordManager();
        return;
    }
    // A place the window does not have: the manager stays where it is.
    if (DockedAt < 0 || DockedAt > 2)
        return;
    const Qt::DockWidgetArea area = areas[DockedAt];
    if (dockWidgetArea(RecMan) != area)
        addDockWidget(area, RecMan);
    // A floating manager only learns the area it will go back to.
    if (RecMan->isFloating())
        RecMan->setFloating(false);
}

void TF_Project::floatRecordManager()
{
    // A window of its own goes on the screen with this one, not before it.
    m_floatRecManOnShow = !isVisible();
    if (!m_floatRecManOnShow)
        m_recManPlace->floatAtKeptPlace();
}

void TF_Project::rememberPaneHeights()
{
    // Only a laid-out window shows the heights the user sees; a hidden one keeps those it
    // was given.
    if (!P_Graph->isVisible())
        return;
    const QList<int> sizes = P_Graph->sizes();
    for (int i = 0; i < GList.size() && i < sizes.size(); ++i)
        m_project->Graphs[size_t(i)].GraphHeight = sizes[i];
}

namespace {
// What a pane and the graph templates carry over to each other (not the margins, the
// ordinate offset or the checked-records filter).
void copyTemplateFields(const TCoordinateSystem &from, TCoordinateSystem &to)
{
    to.XMul = from.XMul;
    to.YMul = from.YMul;
    to.XPos = from.XPos;
    to.YPos = from.YPos;
    to.logarithmic = from.logarithmic;
    to.StackSpace = from.StackSpace;
    to.DisplayKeycode = from.DisplayKeycode;
    to.DisplayInfo = from.DisplayInfo;
    to.DisplayInfoText = from.DisplayInfoText;
    to.DisplayDate = from.DisplayDate;
    to.DisplayWeiser = from.DisplayWeiser;
    to.DisplayMeanLine = from.DisplayMeanLine;
    to.DisplayMinima = from.DisplayMinima;
    to.DisplayPith = from.DisplayPith;
    to.DisplaySapwood = from.DisplaySapwood;
    to.DF_RefSam = from.DF_RefSam;
    to.DF_CurGrp = from.DF_CurGrp;
}
} // namespace

void TF_Project::TemplateToGraph(int paneIndex)
{
    TGraphSettings &g = m_project->Graphs[size_t(paneIndex)];
    for (int t = 0; t < TCoordinateSystem::GraphTypeCount; ++t)
        copyTemplateFields(Globals().TemplateCoordinateSystems[size_t(t)], g.CS[size_t(t)]);
    g.DS = Globals().TemplateDisplaySettings;
}

void TF_Project::GraphToTemplate(int paneIndex)
{
    const TGraphSettings &g = m_project->Graphs[size_t(paneIndex)];
    for (int t = 0; t < TCoordinateSystem::GraphTypeCount; ++t)
        copyTemplateFields(g.CS[size_t(t)], Globals().TemplateCoordinateSystems[size_t(t)]);
    Globals().TemplateDisplaySettings = g.DS;
}

void TF_Project::RestoreGraphs()
{
    // The first pane takes the room the others leave; they keep their heights below it.
    for (int i = 0; i < GList.size(); ++i)
        P_Graph->setStretchFactor(i, i == 0 ? 1 : 0);
}

void TF_Project::UpdateAll()
{
    Draw();
    updateWindowTitle();
    if (RecMan)
        RecMan->VST_Records->viewport()->update();
    UpdateControls();
    if (RecMan)
        RecMan->StatUpdate();
    if (CurrentGraph)
        GraphToTemplate(paneIndex(CurrentGraph));
    if (MultiSync)
        MultiSync->VST_MultiSync->viewport()->update();
    if (TF_CGMV *cgmv = SharedWindow<TF_CGMV>(QStringLiteral("F_CGMV")))
        cgmv->repaintList();
}

void TF_Project::Draw()
{
    // Every change of records, groups, dates or display settings ends with a drawing: the
    // commands follow it.
    RequestRuleUpdate();
    for (TGraph *pane : GList) {
        DoAlternateDraw(pane);
        GraphToTemplate(paneIndex(pane));
    }
}

TPaneDrawState TF_Project::paneDrawState(const TGraph *pane) const
{
    const TGlobalSettings &s = Globals().Settings;
    TPaneDrawState state;
    state.paneIndex = paneIndex(pane);
    state.isCurrentGraph = pane == CurrentGraph;
    state.currentGroup = CurrentGroup;
    state.cursorPos = CursorPos;
    state.extendedYearCursor = std::clamp(s.ExtendedYearCursor, 0, 3);
    state.yearStat = YearStatResult;
    state.catrasMinimum = CatrasMinimum;
    state.catrasMaximum = CatrasMaximum;
    if (const TF_MissingRings *editor =
            SharedWindow<TF_MissingRings>(QStringLiteral("F_MissingRings"));
        editor && editor->shownFor(this) && editor->CursorSet) {
        state.missingRingCursor = true;
        state.missingRingYear = editor->editYear();
    }
    state.lastDrawSlow = LastDrawSlow;
    state.fastYTDraw = s.FastYTDraw;
    state.drawDuplicateSample = s.DrawDuplicateSample;
    state.displayFrameSpeed = s.DisplayFrameSpeed;
    state.useYearZero = s.UseYearZero;
    state.ticksPerMillisecond = Globals().TicksPerMillisecond;
    return state;
}

void TF_Project::DoAlternateDraw(TGraph *pane)
{
    if (!m_project || Closing || Loading || m_inDraw || m_holdDrawing || !pane)
        return;
    m_inDraw = true;
    // The bitmaps are drawn over completely: new ones only when the size changed.
    const QSize size = pane->imageSize();
    for (QImage *image : {&pane->Base, &pane->Image}) {
        if (image->size() != size || image->format() != QImage::Format_ARGB32_Premultiplied)
            *image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    const TPaneDrawState state = paneDrawState(pane);
    TGraphSettings &g = settingsOf(pane);
    const TDrawSettings settings = DrawSettingsFromGlobals();
    const TPaneDrawResult r = DrawPaneBase(pane->Base, *m_project, g, state, settings);
    std::memcpy(pane->Image.bits(), pane->Base.constBits(), size_t(pane->Base.sizeInBytes()));
    DrawPaneOverlays(pane->Image, g, state, settings, r);
    pane->Drawn = r;
    pane->DrawnState = state;
    pane->CursorRegion = PaneCursorRegion(size, g, state, settings);
    LastDrawSlow = r.slow;
    if (g.GraphType == 1)
        pane->StackBase = r.stackBase;
    if (g.GraphType == 1 || g.GraphType == 2) {
        QSignalBlocker block(pane->SB_Y);
        pane->SB_Y->setEnabled(r.scrollEnabled);
        pane->SB_Y->setRange(0, r.scrollEnabled ? r.scrollMax : 0);
        if (!r.scrollEnabled)
            pane->SB_Y->setValue(0);
    }
    if (pane == CurrentGraph)
        syncAbscissaBar();
    updateWindowTitle();
    pane->update();
    m_inDraw = false;
}

void TF_Project::DrawCursors()
{
    if (!m_project || Closing || Loading || m_inDraw || m_holdDrawing)
        return;
    for (TGraph *pane : GList) {
        const TPaneDrawState state = paneDrawState(pane);
        const TPaneDrawState &drawn = pane->DrawnState;
        // Whatever else the overlays show must be as the last full draw left it.
        if (pane->Base.isNull() || pane->Base.size() != pane->imageSize() ||
            pane->Image.size() != pane->Base.size() ||
            state.isCurrentGraph != drawn.isCurrentGraph || state.paneIndex != drawn.paneIndex ||
            state.displayFrameSpeed != drawn.displayFrameSpeed) {
            DoAlternateDraw(pane);
            continue;
        }
        const TGraphSettings &g = settingsOf(pane);
        const TDrawSettings settings = DrawSettingsFromGlobals();
        const QRegion now = PaneCursorRegion(pane->Image.size(), g, state, settings);
        const QRegion changed = now + pane->CursorRegion;
        if (changed.isEmpty())
            continue;
        {
            QPainter p(&pane->Image);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect &r : changed)
                p.drawImage(r.topLeft(), pane->Base, r);
        }
        DrawPaneOverlays(pane->Image, g, state, settings, pane->Drawn, changed);
        pane->CursorRegion = now;
        pane->update(changed);
    }
}

void TF_Project::syncAbscissaBar()
{
    if (!CurrentGraph)
        return;
    const TGlobalSettings &s = Globals().Settings;
    const TCoordinateSystem &cs = currentSettings().current();
    const TAbscissaRange r = AbscissaScrollRange(*m_project, cs, CurrentGraph->imageSize().width(),
                                                 s.DisplayLimitLeft, s.DisplayLimitRight);
    QSignalBlocker block(SB_X);
    SB_X->setRange(r.minimum, r.maximum);
    SB_X->setPageStep(r.pageStep);
    SB_X->setSingleStep(r.singleStep);
    SB_X->setValue(cs.XPos);
}

void TF_Project::updateWindowTitle()
{
    setWindowTitle(ProjectCaption(*m_project, Globals().Settings.DisplayProjectFilename));
    if (RecMan)
        RecMan->refreshCaption();
    // The main window's Projects menu names the project by its name and file: a rename in
    // the project editor, or a first save, shows there at once.
    const QString listedAs = m_project->Name + QLatin1Char('\n') + m_project->Filename;
    if (listedAs != m_listedAs) {
        m_listedAs = listedAs;
        emit projectListChanged();
    }
}

TTreeNode *TF_Project::AddItem(TTreeNode *insertionNode, std::unique_ptr<TRecord> record,
                               bool updateVST)
{
    TRecord *r = record.get();
    TTreeNode *node = m_project->Tree().AddItem(insertionNode, std::move(record));
    m_project->RecordList.append(r);
    if (updateVST)
        emit treeChanged();
    return node;
}

TTreeNode *TF_Project::AddItem(TTreeNode *insertionNode, std::unique_ptr<TGroup> group,
                               bool updateVST)
{
    TGroup *g = group.get();
    TTreeNode *node = m_project->Tree().AddItem(insertionNode, std::move(group));
    m_project->GroupList.append(g);
    if (updateVST)
        emit treeChanged();
    return node;
}

TF_Multisync *TF_Project::multiSyncWindow() const
{
    return MultiSync.data();
}

TF_QualAss *TF_Project::segmentedCorrelationWindow() const
{
    return SegCor.data();
}

TF_QualAss *TF_Project::openSegmentedCorrelation(TRecord *meanValue, const QList<TRecord *> &series)
{
    if (SegCor)
        return SegCor;
    auto *window = new TF_QualAss(this, meanValue, series, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Commands wait for this window to go.
    connect(window, &QObject::destroyed, this, [] { RequestRuleUpdate(); });
    SegCor = window;
    return window;
}

TF_Multisync *TF_Project::openMultiSync(int mode)
{
    if (MultiSync)
        return MultiSync;
    auto *window = new TF_Multisync(this, mode, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &QObject::destroyed, this, [] { RequestRuleUpdate(); });
    MultiSync = window;
    return window;
}

void TF_Project::verticalShiftChanged()
{
    if (auto *reset = findChild<QToolButton *>(QStringLiteral("SB_ResetVerticalShift")))
        reset->setEnabled(true);
}

IRecordManager *TF_Project::recordManager() const
{
    return RecMan;
}

void TF_Project::ClearProject()
{
    CurrentGroup = nullptr;
    m_project->Tree().ClearProject();
    emit treeChanged();
}

void TF_Project::MakeVisible(TRecord *record)
{
    if (!record || !record->DData())
        return;
    const int x = record->DData()->Date() - record->DData()->length() - 10;
    // The caller draws once the panes are there.
    withoutDrawing([&] {
        for (int k = 0; k < GList.size(); ++k) {
            TGraph *pane = GList[k];
            TGraphSettings &g = m_project->Graphs[size_t(k)];
            const TCoordinateSystem &stacked = g.CS[1];
            const TCoordinateSystem &bar = g.CS[2];
            const int row = record->PosInGraph[size_t(std::min(k, 6))];
            // Stacked: the record's mean line to the middle of the pane, by the row geometry
            // of the record drawing.
            if (g.GraphType == 1)
                pane->SB_Y->setValue((stacked.StackSpace + 1) * row + stacked.TopMargin -
                                     pane->StackBase + stacked.StackOffset(10) -
                                     pane->height() / 2);
            else if (g.GraphType == 2)
                pane->SB_Y->setValue((bar.yMul() + bar.StackSpace) * row + bar.TopMargin - 30);
            for (TCoordinateSystem &cs : g.CS)
                cs.XPos = x;
        }
    });
    syncAbscissaBar();
}

TRecord *TF_Project::FindRecordByQRVSignature(const QString &imageFile, const QString &guid) const
{
    return m_project->Tree().FindRecordByQRVSignature(imageFile, guid);
}

void TF_Project::SearchReplace(const QString &fieldName, const QString &oldString,
                               const QString &newString, bool caseSensitive, bool selectedOnly,
                               bool oldStringDontCare)
{
    m_project->Tree().SearchReplace(fieldName, oldString, newString, caseSensitive, selectedOnly,
                                    oldStringDontCare);
    projectChanged();
}

void TF_Project::projectChanged(const TProjectChange &change)
{
    if (RecMan) {
        RecMan->projectChanged(change);
        return;
    }
    // Only while the window is built or torn down: there is no tree view to follow.
    if (change.markChanged)
        Changed = true;
    if (change.redraw)
        UpdateAll();
}

void TF_Project::showSampleDate(int year)
{
    if (RecMan)
        RecMan->showSampleDate(year);
}

void TF_Project::syncClearSample()
{
    if (Sync)
        Sync->SetSample(nullptr);
}

void TF_Project::syncClearReference()
{
    if (Sync)
        Sync->SetReference(nullptr);
}

void TF_Project::closeSync()
{
    if (Sync)
        Sync->close();
}

void TF_Project::moveRecordTo(TRecord *record, int date)
{
    if (RecMan)
        RecMan->MoveRecord(record, 0, date);
}

void TF_Project::sendRefSamNotice()
{
    TCompanionLink *link = CompanionLinkInstance();
    if (link && Globals().Settings.QRVRewire_Active)
        link->TCPIPSendValue(QStringLiteral("REFSAM"), RefSamValues(*m_project));
}

bool TF_Project::isCheckedMember(const TRecord *record) const
{
    return record && record->Node && record->Node->hasCheckBox && record->Node->checked;
}

bool TF_Project::isMeanValueMember(const TRecord *record) const
{
    if (!isCheckedMember(record))
        return false;
    // A group shows its node through its mean value while it has one.
    const TRecord *above = GetNodeObjectAs<TRecord>(record->Node->parent());
    return above && above->IsMeanValue;
}

bool TF_Project::isActiveProjectWindow() const
{
    // The main window's current one: it stays current while a floating record manager or
    // another tool window of the program has the focus.
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (const auto *sub = qobject_cast<const QMdiSubWindow *>(w))
            return sub->mdiArea() && sub->mdiArea()->currentSubWindow() == sub;
    }
    return true; // a window of its own is the only one there is
}

void TF_Project::SB_XChange(int value)
{
    if (!CurrentGraph)
        return;
    currentSettings().current().XPos = value;
    // Linked, every graph type of every pane stands at the year: a pane switched to another
    // type stays where the others are.
    if (LinkedAbszissa) {
        for (TGraphSettings &g : m_project->Graphs) {
            for (TCoordinateSystem &cs : g.CS)
                cs.XPos = value;
        }
    }
    Draw();
}

void TF_Project::SB_YMainChange(TGraph *pane, int value)
{
    TGraphSettings &g = settingsOf(pane);
    g.current().YPos = value;
    DoAlternateDraw(pane);
}

void TF_Project::paneResized(TGraph *pane)
{
    stopInertia();
    if (Running)
        DoAlternateDraw(pane);
}

void TF_Project::paneClicked(TGraph *pane)
{
    if (CurrentGraph == pane)
        return;
    CurrentGraph = pane;
    UpdateControls();
    Draw();
}

void TF_Project::paneScrolled(TGraph *pane)
{
    if (CurrentGraph == pane || paneIndex(pane) < 0)
        return;
    TGraph *before = CurrentGraph;
    CurrentGraph = pane;
    UpdateControls();
    // The frame of the current pane moves: the pane left is drawn now, the scrolled one
    // when its new position comes (at once when the bar stands at its end and stays).
    DoAlternateDraw(before);
    if (pane->SB_Y->sliderPosition() == pane->SB_Y->value())
        DoAlternateDraw(pane);
}

void TF_Project::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

bool TF_Project::event(QEvent *event)
{
    if (event->type() == QEvent::Show && std::exchange(m_floatRecManOnShow, false))
        m_recManPlace->floatAtKeptPlace();
    // Inside the main window's area the window is activated as a sub-window, which its
    // own activation events do not tell.
    if (event->type() == QEvent::ParentChange) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            connect(sub, &QMdiSubWindow::windowStateChanged, this,
                    &TF_Project::subWindowStateChanged, Qt::UniqueConnection);
        }
    }
    return QMainWindow::event(event);
}

void TF_Project::subWindowStateChanged(Qt::WindowStates before, Qt::WindowStates now)
{
    if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
        FormActivate();
}

void TF_Project::FormActivate()
{
    if (Closing || IsPrintProject)
        return;
    UpdateControls();
    emit projectListChanged();
    if (TF_SearchRecords *search = ExistingSearchRecordsWindow())
        search->setProjectWindow(this);
}

int TF_Project::editRecord(TRecord *record, int tag, bool modal)
{
    if (!record)
        return 0;
    if (TF_EditRecord *open = TF_EditRecord::EditorOf(record)) {
        open->raise();
        open->activateWindow();
        return 0;
    }
    TF_EditRecord *editor = TF_EditRecord::Create(this, {record}, tag, DialogParent(this));
    if (RecMan)
        RecMan->HasEditors = true;
    if (!modal) {
        editor->show();
        return 0;
    }
    PrepareDialog(editor);
    return editor->exec() == QDialog::Accepted ? 1 : 0;
}

bool TF_Project::CloseQuery()
{
    if (HasOpenEditors && HasOpenEditors()) {
        Questions().error(QStringLiteral("Please close all editor windows before proceeding!"));
        return false;
    }
    // Notes being edited count as a change of the project before it is asked about.
    TF_EditNotes *notes = projectwindow_detail::notesEditor();
    if (notes && notes->isBoundTo(m_project.get()))
        notes->commitNotes();
    if (m_project->Tree().root()->childCount() > 0 && Changed) {
        const TModalResult answer = Questions().askYesNoCancel(
            QStringLiteral("Save project %1?").arg(m_project->Name));
        if (answer == TModalResult::Cancel)
            return false;
        if (answer == TModalResult::Yes) {
            const bool saved = SaveProject && SaveProject(this);
            if (!saved || !m_project->Saved)
                return false;
        }
    }
    return true;
}

void TF_Project::closeEvent(QCloseEvent *event)
{
    if (!std::exchange(CloseQueryDone, false) && !CloseQuery()) {
        event->ignore();
        return;
    }
    TF_EditNotes *notes = projectwindow_detail::notesEditor();
    if (RecMan) {
        // The Sync window's place is kept with the column layout.
        if (Sync)
            RecMan->SyncWindowBounds = WindowBounds(Sync);
        RecMan->SaveRecordTreeLayout();
        m_recManPlace->store();
    }
    if (Sync)
        Sync->close();
    if (MultiSync)
        MultiSync->close();
    if (SegCor)
        SegCor->close();
    // The record search shows this project's records only: it goes with the project.
    if (TF_SearchRecords *search = ExistingSearchRecordsWindow();
        search && search->projectWindow() == this) {
        search->close();
        search->setProjectWindow(nullptr);
    }
    if (auto *editor = SharedWindow<TF_MissingRings>(QStringLiteral("F_MissingRings"));
        editor && editor->project() == this)
        editor->closeForProject();
    hide();
    Closing = true;
    if (notes && notes->isBoundTo(m_project.get()))
        notes->EditObject(nullptr);
    // The group-mean check lets go of this project before its records go.
    if (auto *cgmv = SharedWindow<TF_CGMV>(QStringLiteral("F_CGMV")); cgmv && cgmv->isBoundTo(this))
        cgmv->Update(true, true);
    ClearProject();
    event->accept();
    emit projectListChanged();
}

void TF_Project::recordManagerWidthWanted(int width)
{
    m_recManWidth->setWanted(width);
    m_recManWidth->apply();
}

void TF_Project::keepUndo()
{
    KeepUndo(*this);
}

void TF_Project::showProjectEditor()
{
    ProjectEditor->show();
    ProjectEditor->raise();
    ProjectEditor->activateWindow();
}
