// The graph actions of the project window: display switches, graph and ordinate types,
// adding, removing and moving panes.
#include "workspace/projectwindow.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/graphsettings.h"
#include "model/project.h"
#include "stats/referencesample.h"
#include "stats/ui/multisyncwindow.h"
#include "stats/ui/syncwindow.h"
#include "workspace/graphpane.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>

#include <numeric>

namespace {

// A check action of the graph bar and the switch it stands for (none for the linked
// abscissas, which belong to the window).
template <typename Settings> struct Toggle
{
    const char *name;
    const char *caption;
    bool Settings::*field;
};

// Switches of the current coordinate system, then of the pane's display settings.
constexpr Toggle<TCoordinateSystem> kCsToggles[] = {
    {"A_DisplayKeycode", "Keycode", &TCoordinateSystem::DisplayKeycode},
    {"A_DisplayDate", "Date", &TCoordinateSystem::DisplayDate},
    {"A_DisplayInfo", "Ring info markers", &TCoordinateSystem::DisplayInfo},
    {"A_DisplayInfoText", "Ring info text", &TCoordinateSystem::DisplayInfoText},
    {"A_DisplayMeanLine", "Mean value line", &TCoordinateSystem::DisplayMeanLine},
    {"A_DisplayWeiser", "Pointer years", &TCoordinateSystem::DisplayWeiser},
    {"A_DisplayMinimaAccentuation", "Minima accentuation", &TCoordinateSystem::DisplayMinima},
    {"A_DisplayPith", "Pith", &TCoordinateSystem::DisplayPith},
    {"A_DisplaySapwood", "Sapwood", &TCoordinateSystem::DisplaySapwood},
    {"A_RefSam", "Display Reference and Sample only", &TCoordinateSystem::DF_RefSam},
    {"A_CurGroup", "Display active group content only", &TCoordinateSystem::DF_CurGrp},
    {"A_Checked", "Display checked records", &TCoordinateSystem::DF_checked},
};
constexpr Toggle<TDisplaySettings> kDsToggles[] = {
    {"A_VGrid", "Toggle vertical grid", &TDisplaySettings::DisplayVerGrid},
    {"A_HGrid", "Toggle horizontal grid", &TDisplaySettings::DisplayHorGrid},
    {"A_Points", "Toggle points", &TDisplaySettings::DisplayPoints},
    {"A_YearCursor", "Toggle year cursor", &TDisplaySettings::DisplayYearCursor},
    {"A_GLBars", "Display Gleichlauf bars", &TDisplaySettings::DisplayGLBars},
    {"A_HLock", "Lock horizontal scaling", &TDisplaySettings::HLock},
    {"A_VLock", "Lock vertical scaling", &TDisplaySettings::VLock},
    {"A_LinkedAbszissa", "Link the abszissas of all graphs", nullptr},
};

} // namespace

QAction *TF_Project::action(const QString &name) const
{
    return m_actions.value(name, nullptr);
}

void TF_Project::createActions()
{
    m_graphBar = new QToolBar(QStringLiteral("Graph"), this);
    m_graphBar->setObjectName(QStringLiteral("ATB_GraphControls"));
    addToolBar(Qt::TopToolBarArea, m_graphBar);
    const auto add = [this](const QString &name, const QString &caption, bool checkable) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        a->setCheckable(checkable);
        m_actions.insert(name, a);
        return a;
    };
    for (const auto &t : kCsToggles)
        connect(add(QString::fromLatin1(t.name), QString::fromLatin1(t.caption), true),
                &QAction::triggered, this, &TF_Project::A_Draw);
    for (const auto &t : kDsToggles)
        connect(add(QString::fromLatin1(t.name), QString::fromLatin1(t.caption), true),
                &QAction::triggered, this, &TF_Project::A_Draw);

    m_typeGroup = new QActionGroup(this);
    const QStringList typeNames{QStringLiteral("A_YTGraph"), QStringLiteral("A_StackedGraph"),
                                QStringLiteral("A_BarGraph"), QStringLiteral("A_SkeletonPlot"),
                                QStringLiteral("A_ReplicationPlot")};
    const QStringList typeCaptions{QStringLiteral("YT Graph"), QStringLiteral("Stacked Graph"),
                                   QStringLiteral("Bar Graph"), QStringLiteral("Skeleton plot"),
                                   QStringLiteral("Replication plot")};
    for (int i = 0; i < 5; ++i) {
        QAction *a = add(typeNames[i], typeCaptions[i], true);
        m_typeGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { setGraphType(i); });
        m_graphBar->addAction(a);
    }
    connect(add(QStringLiteral("A_GraphType"), QStringLiteral("Change graph type"), false),
            &QAction::triggered, this, &TF_Project::changeGraphType);

    m_ordinateGroup = new QActionGroup(this);
    const QStringList ordCaptions{QStringLiteral("Decimal"), QStringLiteral("Logarithmic"),
                                  QStringLiteral("2xLogarithmic")};
    for (int i = 0; i < 3; ++i) {
        QAction *a = add(QStringLiteral("A_Ordinate%1").arg(i), ordCaptions[i], true);
        m_ordinateGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { setOrdinateType(i); });
    }
    connect(add(QStringLiteral("A_OrdinateType"), QStringLiteral("Change ordinate type"), false),
            &QAction::triggered, this,
            [this] { setOrdinateType((currentSettings().current().logarithmic + 1) % 3); });

    m_yearCursorGroup = new QActionGroup(this);
    const QStringList yc{QStringLiteral("A_YearCursorOff"), QStringLiteral("A_YearCursor_All"),
                         QStringLiteral("A_YearCursor_CurGrp"),
                         QStringLiteral("A_YearCursor_Checked")};
    const QStringList ycCaptions{
        QStringLiteral("Year statistics: OFF"), QStringLiteral("Year statistics: All records"),
        QStringLiteral("Year statistics: Current group (all records)"),
        QStringLiteral("Year statistics: Current group (checked records only)")};
    for (int i = 0; i < 4; ++i) {
        QAction *a = add(yc[i], ycCaptions[i], true);
        m_yearCursorGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] {
            Globals().Settings.ExtendedYearCursor = i;
            Draw();
        });
    }

    m_graphBar->addSeparator();
    connect(add(QStringLiteral("A_AddGraph"), QStringLiteral("Add a new graph"), false),
            &QAction::triggered, this, [this] { addGraph(PaneKind::YT); });
    connect(add(QStringLiteral("A_NewSkeleton"), QStringLiteral("Add Skeleton plot"), false),
            &QAction::triggered, this, [this] { addGraph(PaneKind::Skeleton); });
    connect(add(QStringLiteral("A_NewReplication"), QStringLiteral("Add replication plot"), false),
            &QAction::triggered, this, [this] { addGraph(PaneKind::Replication); });
    connect(add(QStringLiteral("A_NewRefSam"),
                QStringLiteral("Add YT-Graph (Reference && Sample only)"), false),
            &QAction::triggered, this, [this] { addGraph(PaneKind::RefSam); });
    connect(add(QStringLiteral("A_DeleteGraph"), QStringLiteral("Remove selected graph"), false),
            &QAction::triggered, this, &TF_Project::deleteGraph);
    for (const QString &n : {QStringLiteral("A_AddGraph"), QStringLiteral("A_DeleteGraph")})
        m_graphBar->addAction(m_actions.value(n));
    m_graphBar->addSeparator();
    QAction *sync = add(QStringLiteral("A_Sync"), QStringLiteral("Sync"), false);
    connect(sync, &QAction::triggered, this, [this] {
        Sync->show();
        Sync->raise();
        Sync->StartSync();
    });
    m_graphBar->addAction(sync);

    // MultiSync in its three modes; the pair of the project is given up first, as the
    // window moves records of its own choosing.
    QAction *multiSync = add(QStringLiteral("A_MultiSync"), QStringLiteral("MultiSync"), false);
    auto *modes = new QMenu(this);
    const QStringList modeCaptions{
        QStringLiteral("Synchronize multiple records to multiple references"),
        QStringLiteral("Synchronize multiple records to single reference"),
        QStringLiteral("Check current positions")};
    for (int mode = 1; mode <= 3; ++mode) {
        QAction *a = add(QStringLiteral("A_MultiSync%1").arg(mode), modeCaptions[mode - 1], false);
        modes->addAction(a);
        connect(a, &QAction::triggered, this, [this, mode] {
            if (auto *old = findChild<TF_Multisync *>())
                old->close();
            ClearProjectReference(*Project(), *this);
            ClearProjectSample(*Project(), *this, true);
            closeSync();
            auto *w = new TF_Multisync(this, mode, this);
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
        });
    }
    multiSync->setMenu(modes);
    connect(multiSync, &QAction::triggered, this,
            [this] { m_actions.value(QStringLiteral("A_MultiSync1"))->trigger(); });
    m_graphBar->addAction(multiSync);
}

void TF_Project::A_Draw()
{
    if (!CurrentGraph)
        return;
    TGraphSettings &g = currentSettings();
    for (const auto &t : kCsToggles)
        g.current().*t.field = m_actions.value(QString::fromLatin1(t.name))->isChecked();
    for (const auto &t : kDsToggles) {
        if (t.field)
            g.DS.*t.field = m_actions.value(QString::fromLatin1(t.name))->isChecked();
    }
    LinkedAbszissa = m_actions.value(QStringLiteral("A_LinkedAbszissa"))->isChecked();
    if (LinkedAbszissa) {
        // The horizontal zoom, position and year cursor reach every pane.
        const TCoordinateSystem &cur = g.current();
        for (TGraphSettings &other : Project()->Graphs) {
            for (TCoordinateSystem &cs : other.CS) {
                cs.XMul[size_t(other.GraphType)] = cur.XMul[size_t(g.GraphType)];
                cs.XPos = cur.XPos;
            }
            other.DS.DisplayYearCursor = g.DS.DisplayYearCursor;
        }
    }
    Draw();
}

void TF_Project::UpdateControls()
{
    if (!Running || !CurrentGraph)
        return;
    const TGraphSettings &g = currentSettings();
    const TCoordinateSystem &cs = g.current();
    const int type = std::clamp(g.GraphType, 0, 4);
    for (const auto &t : kCsToggles)
        m_actions.value(QString::fromLatin1(t.name))->setChecked(cs.*t.field);
    for (const auto &t : kDsToggles) {
        if (t.field)
            m_actions.value(QString::fromLatin1(t.name))->setChecked(g.DS.*t.field);
    }
    m_actions.value(QStringLiteral("A_LinkedAbszissa"))->setChecked(LinkedAbszissa);
    m_typeGroup->actions().at(type)->setChecked(true);
    m_ordinateGroup->actions().at(std::clamp(int(cs.logarithmic), 0, 2))->setChecked(true);
    m_yearCursorGroup->actions()
        .at(std::clamp(Globals().Settings.ExtendedYearCursor, 0, 3))
        ->setChecked(true);
    // Enabling by graph type.
    const auto enable = [this](const char *name, bool on) {
        m_actions.value(QString::fromLatin1(name))->setEnabled(on);
    };
    enable("A_DisplayMeanLine", type != 2);
    enable("A_DisplayWeiser", type != 2);
    enable("A_RefSam", type != 2);
    enable("A_Points", type != 2);
    enable("A_DisplayMinimaAccentuation", type == 1);
    enable("A_OrdinateType", type <= 1);
    enable("A_HGrid", type == 0 || type == 4);
    updateGraphControls();
}

void TF_Project::SetActiveCS()
{
    UpdateControls();
    if (CurrentGraph) {
        QSignalBlocker block(SB_X);
        SB_X->setValue(currentSettings().current().XPos);
    }
    Draw();
}

bool TF_Project::addGraph(PaneKind kind)
{
    if (GList.size() >= 3) {
        Questions().information(
            QStringLiteral("A maximum of 3 graphs can be displayed simultaneously!"));
        return false;
    }
    const TGraphSettings previous = currentSettings();
    TGraph *pane = createPane();
    CurrentGraph = pane;
    TGraphSettings &g = currentSettings();
    switch (kind) {
    case PaneKind::YT:
    case PaneKind::RefSam:
        g.GraphType = 0;
        g.CS[0].OrdinateOffset = std::abs(g.CS[0].yOffset(200, pane->height()));
        g.CS[0].DF_RefSam = kind == PaneKind::RefSam;
        break;
    case PaneKind::Skeleton:
        setPaneHeight(pane, 120);
        g.GraphType = 3;
        break;
    case PaneKind::Replication:
        setPaneHeight(pane, 120);
        g.GraphType = 4;
        g.CS[4].XMul[4] = previous.current().XMul[size_t(previous.GraphType)];
        g.CS[4].XPos = previous.current().XPos;
        break;
    }
    pane->SetGraphType(g.GraphType);
    LinkedAbszissa = true;
    UpdateControls();
    Draw();
    RestoreGraphs();
    return true;
}

void TF_Project::setPaneHeight(TGraph *pane, int height)
{
    QList<int> sizes = P_Graph->sizes();
    const int i = paneIndex(pane);
    if (i <= 0 || i >= sizes.size())
        return;
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    sizes[i] = height;
    sizes[0] = std::max(100, total - std::accumulate(sizes.begin() + 1, sizes.end(), 0));
    P_Graph->setSizes(sizes);
}

void TF_Project::deleteGraph()
{
    if (GList.size() <= 1 || !CurrentGraph)
        return;
    const int i = paneIndex(CurrentGraph);
    TGraph *pane = GList.takeAt(i);
    Project()->Graphs.erase(Project()->Graphs.begin() + i);
    pane->hide();
    pane->deleteLater();
    CurrentGraph = GList.first();
    UpdateControls();
    Draw();
    RestoreGraphs();
}

void TF_Project::moveGraph(bool down)
{
    const int i = paneIndex(CurrentGraph);
    const int j = down ? i + 1 : i - 1;
    if (i < 0 || j < 0 || j >= GList.size())
        return;
    GList.swapItemsAt(i, j);
    std::swap(Project()->Graphs[size_t(i)], Project()->Graphs[size_t(j)]);
    P_Graph->insertWidget(j, CurrentGraph);
    RestoreGraphs();
    Draw();
}

void TF_Project::changeGraphType()
{
    TGraphSettings &g = currentSettings();
    if (g.GraphType > 2)
        return;
    const int xpos = g.current().XPos;
    const int next = (g.GraphType + 1) % 3;
    g.GraphType = next;
    for (TCoordinateSystem &cs : g.CS) {
        cs.XPos = xpos;
        cs.XMul[size_t(next)] = g.CS[size_t(next)].XMul[size_t(next)];
    }
    CurrentGraph->SetGraphType(next);
    SetActiveCS();
}

void TF_Project::setGraphType(int type)
{
    TGraphSettings &g = currentSettings();
    g.GraphType = std::clamp(type, 0, 4);
    CurrentGraph->SetGraphType(g.GraphType);
    SetActiveCS();
}

void TF_Project::setOrdinateType(int type)
{
    currentSettings().current().logarithmic = uint8_t(std::clamp(type, 0, 2));
    UpdateControls();
    Draw();
}
