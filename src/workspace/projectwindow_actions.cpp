// The graph actions of the project window: display switches, graph and ordinate types,
// adding, removing and moving panes.
#include "workspace/projectwindow.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/graphsettings.h"
#include "model/project.h"
#include "widgets/actionbar.h"
#include "widgets/clipboardpicture.h"
#include "widgets/settingsopener.h"
#include "widgets/sharedwindows.h"
#include "workspace/graphactions.h"
#include "workspace/graphcontrols.h"
#include "workspace/graphpane.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>

#include <numeric>

using graphactions::kCsToggles;
using graphactions::kDsToggles;
using graphactions::kGraphTypes;

// Looks up an action by its object name in m_actions; returns null for any name that was never
// added there.
QAction *TF_Project::action(const QString &name) const
{
    return m_actions.value(name, nullptr);
}

// Every action is created by `add` and kept in m_actions under its object name, which action(),
// A_Draw and UpdateControls later look up. The lookups of "A_YearCursor" and "A_AddGraph" below
// find actions added earlier, so those additions must come first, or setMenu would be called on
// null.
void TF_Project::createActions()
{
    // The window is each action's parent, so Qt deletes them with it. The icon is the resource
    // named after `icon`. A second action with the same name replaces the first in m_actions, and
    // the first can then no longer be found by name.
    const auto add = [this](const QString &name, const QString &caption, bool checkable,
                            const char *icon = nullptr) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        a->setCheckable(checkable);
        if (icon)
            a->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
        m_actions.insert(name, a);
        return a;
    };
    // Both toggle tables only flip a switch on trigger; A_Draw then reads every switch into the
    // current pane's settings and redraws.
    for (const auto &t : kCsToggles)
        connect(add(QString::fromLatin1(t.name), QString::fromLatin1(t.caption), true, t.icon),
                &QAction::triggered, this, &TF_Project::A_Draw);
    for (const auto &t : kDsToggles)
        connect(add(QString::fromLatin1(t.name), QString::fromLatin1(t.caption), true, t.icon),
                &QAction::triggered, this, &TF_Project::A_Draw);
    // A menu header: its drop-down holds the switches of what is drawn beside the curves.
    auto *features = new QMenu(this);
    // Only toggles without a filter flag go into this drop-down; the filter toggles get their own
    // tool bar in fillGraphToolBars.
    for (const auto &t : kCsToggles) {
        if (!t.filter)
            features->addAction(m_actions.value(QString::fromLatin1(t.name)));
    }
    add(QStringLiteral("A_DisplayFeatures"), QStringLiteral("Display features"), false,
        "graph-features")
        ->setMenu(features);

    // The group is exclusive, so checking one type unchecks the rest. The group's action i is
    // graph type i, which UpdateControls relies on when it checks actions().at(type).
    m_typeGroup = new QActionGroup(this);
    auto *types = new QMenu(this);
    for (int i = 0; i < TCoordinateSystem::GraphTypeCount; ++i) {
        QAction *a = add(QString::fromLatin1(kGraphTypes[i].name),
                         QString::fromLatin1(kGraphTypes[i].caption), true, kGraphTypes[i].icon);
        m_typeGroup->addAction(a);
        types->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { setGraphType(i); });
    }
    // A click on this button cycles the graph type through changeGraphType; its drop-down sets a
    // type directly. UpdateControls replaces the icon with the current type's icon.
    QAction *graphType = add(QStringLiteral("A_GraphType"), QStringLiteral("Change graph type"),
                             false, kGraphTypes[0].icon);
    graphType->setMenu(types);
    connect(graphType, &QAction::triggered, this, &TF_Project::changeGraphType);

    m_ordinateGroup = new QActionGroup(this);
    auto *ordinates = new QMenu(this);
    // Three ordinate types, where the index i is the value stored in the coordinate system's
    // `logarithmic`.
    for (int i = 0; i < 3; ++i) {
        QAction *a = add(QStringLiteral("A_Ordinate%1").arg(i),
                         QString::fromLatin1(graphactions::kOrdinateCaptions[i]), true);
        m_ordinateGroup->addAction(a);
        ordinates->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { setOrdinateType(i); });
    }
    QAction *ordinateType = add(QStringLiteral("A_OrdinateType"),
                                QStringLiteral("Change ordinate type"), false, "graph-ordinate");
    ordinateType->setMenu(ordinates);
    // Pressing the button steps the type round: 0 to 1, 1 to 2, 2 back to 0.
    connect(ordinateType, &QAction::triggered, this,
            [this] { setOrdinateType((currentSettings().current().logarithmic + 1) % 3); });

    // The year statistics beside the cursor: the drop-down of the year-cursor switch.
    m_yearCursorGroup = new QActionGroup(this);
    auto *yearStatistics = new QMenu(this);
    const QStringList yc{QStringLiteral("A_YearCursorOff"), QStringLiteral("A_YearCursor_All"),
                         QStringLiteral("A_YearCursor_CurGrp"),
                         QStringLiteral("A_YearCursor_Checked")};
    const QStringList ycCaptions{
        QStringLiteral("Year statistics: OFF"), QStringLiteral("Year statistics: All records"),
        QStringLiteral("Year statistics: Current group (all records)"),
        QStringLiteral("Year statistics: Current group (checked records only)")};
    // The index i is stored as ExtendedYearCursor in the global settings, not in the pane, and
    // only this window is redrawn.
    for (int i = 0; i < 4; ++i) {
        QAction *a = add(yc[i], ycCaptions[i], true);
        m_yearCursorGroup->addAction(a);
        yearStatistics->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] {
            Globals().Settings.ExtendedYearCursor = i;
            Draw();
        });
    }
    m_actions.value(QStringLiteral("A_YearCursor"))->setMenu(yearStatistics);

    // Pressing the button adds a plain YT pane; its drop-down offers the other three kinds.
    auto *newPanes = new QMenu(this);
    connect(
        add(QStringLiteral("A_AddGraph"), QStringLiteral("Add a new graph"), false, "graph-add"),
        &QAction::triggered, this, [this] { addGraph(PaneKind::YT); });
    connect(add(QStringLiteral("A_NewSkeleton"), QStringLiteral("Add Skeleton plot"), false,
                "graph-skeleton"),
            &QAction::triggered, this, [this] { addGraph(PaneKind::Skeleton); });
    connect(add(QStringLiteral("A_NewReplication"), QStringLiteral("Add replication plot"), false,
                "graph-replication"),
            &QAction::triggered, this, [this] { addGraph(PaneKind::Replication); });
    connect(add(QStringLiteral("A_NewRefSam"),
                QStringLiteral("Add YT-Graph (Reference && Sample only)"), false, "graph-yt"),
            &QAction::triggered, this, [this] { addGraph(PaneKind::RefSam); });
    for (const char *n : {"A_NewSkeleton", "A_NewReplication", "A_NewRefSam"})
        newPanes->addAction(m_actions.value(QLatin1String(n)));
    m_actions.value(QStringLiteral("A_AddGraph"))->setMenu(newPanes);
    connect(add(QStringLiteral("A_DeleteGraph"), QStringLiteral("Remove selected graph"), false,
                "graph-remove"),
            &QAction::triggered, this, &TF_Project::deleteGraph);
    connect(
        add(QStringLiteral("A_CopyBMP"), QStringLiteral("Copy current graph"), false, "graph-copy"),
        &QAction::triggered, this, &TF_Project::A_CopyBMPExecute);
    // The theme's icon is used when the theme has one; otherwise the built-in resource is used.
    QAction *setup = add(QStringLiteral("A_Setup"), QStringLiteral("Open setup dialog"), false);
    setup->setIcon(QIcon::fromTheme(QStringLiteral("preferences-system"),
                                    QIcon(QStringLiteral(":/icons/graph-setup.svg"))));
    connect(setup, &QAction::triggered, this, &TF_Project::A_SetupExecute);
}

void TF_Project::A_SetupExecute()
{
    // The settings dialog opens anew on the page of the current pane's kind of graph.
    if (TSharedWindows *shared = SharedWindows()) {
        // An already open settings window is closed first so that it opens again on the right
        // page.
        if (QWidget *open = shared->find(QStringLiteral("F_Setup")); open && open->isVisible())
            open->close();
    }
    // Types 0 to 2 get the general graph page, and types 3 and 4 the skeleton page. With no
    // current pane, type 0 is assumed.
    const int type = CurrentGraph ? currentSettings().GraphType : 0;
    OpenSettingsPage(type <= 2 ? QStringLiteral("spGraphs") : QStringLiteral("spSkeletonGraph"));
}

// Needs createActions to have run and FW_GraphControls to exist, since every lookup here
// dereferences its result.
void TF_Project::fillGraphToolBars()
{
    m_actions.value(QStringLiteral("A_Pick"))
        ->setIcon(QIcon(QStringLiteral(":/icons/graph-pick.svg")));
    TActionBar *bar = FW_GraphControls->ATB_GraphControls;
    const auto put = [this](TActionBar *on, const char *name,
                            QToolButton::ToolButtonPopupMode mode = QToolButton::MenuButtonPopup) {
        on->addButton(m_actions.value(QLatin1String(name)), mode);
    };
    put(bar, "A_GraphType");
    put(bar, "A_OrdinateType");
    bar->addSeparator();
    for (const char *n : {"A_VGrid", "A_HGrid", "A_Points", "A_YearCursor", "A_GLBars"})
        put(bar, n);
    // "Display features" has no triggered handler, so a click opens its menu at once.
    put(bar, "A_DisplayFeatures", QToolButton::InstantPopup);
    bar->addSeparator();
    for (const char *n : {"A_LinkedAbszissa", "A_AddGraph", "A_DeleteGraph"})
        put(bar, n);
    bar->addSeparator();
    put(bar, "A_CopyBMP");
    put(bar, "A_Pick");
    put(bar, "A_Setup");
    for (const auto &t : kCsToggles) {
        if (t.filter)
            put(FW_GraphControls->ATB_GraphFilters, t.name);
    }
}

// Action states are the source here: every switch is copied into the current pane's settings. DS
// toggles without a field are skipped.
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
    // XMul is indexed by graph type. Each pane gets the current pane's zoom at the other pane's
    // own type. Example: the current pane is type 0 with XMul[0] = 3, and another pane is type 4,
    // so every coordinate system of that pane gets XMul[4] = 3.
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

// This is the reverse of A_Draw: the current pane's settings are copied into the actions.
// setChecked does not emit triggered, so A_Draw is not run again. Nothing happens before Running
// is set or without a current pane.
void TF_Project::UpdateControls()
{
    if (!Running || !CurrentGraph)
        return;
    const TGraphSettings &g = currentSettings();
    const TCoordinateSystem &cs = g.current();
    // The clamp keeps the type inside the five actions of m_typeGroup, so at() stays in range.
    const int type = std::clamp(g.GraphType, 0, 4);
    for (const auto &t : kCsToggles)
        m_actions.value(QString::fromLatin1(t.name))->setChecked(cs.*t.field);
    for (const auto &t : kDsToggles) {
        if (t.field)
            m_actions.value(QString::fromLatin1(t.name))->setChecked(g.DS.*t.field);
    }
    m_actions.value(QStringLiteral("A_LinkedAbszissa"))->setChecked(LinkedAbszissa);
    m_typeGroup->actions().at(type)->setChecked(true);
    m_actions.value(QStringLiteral("A_GraphType"))
        ->setIcon(m_actions.value(QLatin1String(kGraphTypes[type].name))->icon());
    m_ordinateGroup->actions().at(std::clamp(int(cs.logarithmic), 0, 2))->setChecked(true);
    m_yearCursorGroup->actions()
        .at(std::clamp(Globals().Settings.ExtendedYearCursor, 0, 3))
        ->setChecked(true);
    // Enabling by graph type.
    const auto enable = [this](const char *name, bool on) {
        m_actions.value(QString::fromLatin1(name))->setEnabled(on);
    };
    // Type 2 has no mean line, Weiser, reference/sample or points. Minima accentuation needs type
    // 1, the ordinate type only types 0 and 1, and the horizontal grid types 0 and 4.
    enable("A_DisplayMeanLine", type != 2);
    enable("A_DisplayWeiser", type != 2);
    enable("A_RefSam", type != 2);
    enable("A_Points", type != 2);
    enable("A_DisplayMinimaAccentuation", type == 1);
    enable("A_OrdinateType", type <= 1);
    enable("A_HGrid", type == 0 || type == 4);
    updateGraphControls();
}

// The controls are set first, then the scroll bar from the current pane, then one draw with both
// in place.
void TF_Project::SetActiveCS()
{
    UpdateControls();
    syncAbscissaBar();
    Draw();
}

// There are at most three panes; a fourth is refused with a message and false.
bool TF_Project::addGraph(PaneKind kind)
{
    if (GList.size() >= 3) {
        Questions().information(
            QStringLiteral("A maximum of 3 graphs can be displayed simultaneously!"));
        return false;
    }
    // The settings are copied by value before the new pane becomes current, because
    // currentSettings() afterwards refers to the new pane.
    const TGraphSettings previous = currentSettings();
    TGraph *pane = createPane();
    CurrentGraph = pane;
    TGraphSettings &g = currentSettings();
    switch (kind) {
    case PaneKind::YT:
    case PaneKind::RefSam:
        // Half of the room of the panes, so that the new graph shows as much as the rest.
        setPaneHeight(pane, P_Graph->height() / 2);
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
        // The replication pane takes the previous pane's horizontal zoom and position, so its
        // years line up with it.
        g.CS[4].XMul[4] = previous.current().XMul[size_t(previous.GraphType)];
        g.CS[4].XPos = previous.current().XPos;
        break;
    }
    pane->SetGraphType(g.GraphType);
    // Adding a pane always switches the linked abscissa on.
    LinkedAbszissa = true;
    UpdateControls();
    Draw();
    RestoreGraphs();
    return true;
}

namespace {

// The panes' heights with pane `index` at `height`: the first pane takes what the others
// leave. Where that is less than a pane's least height, the other panes below give way
// first (down to their least height), then the pane itself.
QList<int> sizesWithPaneAt(QList<int> sizes, int index, int height, int least)
{
    // The total stays fixed: the first pane is what remains after the others. Example: sizes
    // {300,100,100}, index 1, height 400, least 50. belowFirst becomes 500, missing is 50, pane 2
    // gives 50, and the result is {50,400,50}.
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    // Computed anew on each call, since sizes change in between.
    const auto belowFirst = [&sizes] { return std::accumulate(sizes.begin() + 1, sizes.end(), 0); };
    sizes[index] = std::max(least, height);
    // This is how far the first pane falls short of its least height; zero or less means no pane
    // has to give way.
    int missing = least - (total - belowFirst());
    for (int k = 1; k < sizes.size() && missing > 0; ++k) {
        if (k == index)
            continue;
        const int given = std::clamp(sizes[k] - least, 0, missing);
        sizes[k] -= given;
        missing -= given;
    }
    // Only when the other panes are all at their least height does the chosen pane give up the
    // rest, never going below its least height.
    if (missing > 0)
        sizes[index] = std::max(least, sizes[index] - missing);
    sizes[0] = std::max(least, total - belowFirst());
    return sizes;
}

} // namespace

// Index 0 is refused: the first pane only takes what the others leave. A pane that is not found
// (-1) is refused too.
void TF_Project::setPaneHeight(TGraph *pane, int height)
{
    const QList<int> sizes = P_Graph->sizes();
    const int i = paneIndex(pane);
    if (i <= 0 || i >= sizes.size())
        return;
    const QList<int> fitted = sizesWithPaneAt(sizes, i, height, pane->minimumHeight());
    P_Graph->setSizes(fitted);
    // The fitted height is what is stored, so the project saves the height actually shown.
    settingsOf(pane).GraphHeight = fitted[i];
}

// The last remaining pane is never removed.
void TF_Project::deleteGraph()
{
    if (GList.size() <= 1 || !CurrentGraph)
        return;
    const int i = paneIndex(CurrentGraph);
    // GList and Project()->Graphs run parallel by index, so the pane is taken from both at the
    // same position before dropPane.
    TGraph *pane = GList.takeAt(i);
    Project()->Graphs.erase(Project()->Graphs.begin() + i);
    dropPane(pane);
    // After a removal the top pane becomes the current one.
    CurrentGraph = GList.first();
    UpdateControls();
    Draw();
    RestoreGraphs();
}

void TF_Project::moveGraph(bool down)
{
    const int i = paneIndex(CurrentGraph);
    const int j = down ? i + 1 : i - 1;
    // Moving the top pane up or the bottom pane down does nothing, and so does a current pane that
    // is not in GList.
    if (i < 0 || j < 0 || j >= GList.size())
        return;
    // Both parallel lists are swapped. insertWidget with a widget already in the splitter moves it
    // to index j.
    GList.swapItemsAt(i, j);
    std::swap(Project()->Graphs[size_t(i)], Project()->Graphs[size_t(j)]);
    P_Graph->insertWidget(j, CurrentGraph);
    RestoreGraphs();
    Draw();
}

// The cycle runs 0 to 1 to 2 and back to 0. Skeleton and replication panes (3 and 4) keep their
// type.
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
        // The new type's own zoom is copied into every coordinate system. Example: next = 1 and
        // CS[1].XMul[1] = 2, so every XMul[1] becomes 2 while XPos stays at the old position.
        cs.XMul[size_t(next)] = g.CS[size_t(next)].XMul[size_t(next)];
    }
    CurrentGraph->SetGraphType(next);
    SetActiveCS();
}

void TF_Project::setGraphType(int type)
{
    TGraphSettings &g = currentSettings();
    // Out-of-range types are clamped into 0 to 4.
    g.GraphType = std::clamp(type, 0, 4);
    CurrentGraph->SetGraphType(g.GraphType);
    SetActiveCS();
}

void TF_Project::setOrdinateType(int type)
{
    // This changes only the current coordinate system, with the type clamped into 0 to 2.
    currentSettings().current().logarithmic = uint8_t(std::clamp(type, 0, 2));
    UpdateControls();
    Draw();
}

void TF_Project::A_CopyBMPExecute()
{
    if (!CurrentGraph)
        return;
    // The three global switches are saved so that the guard can put them back when the block ends,
    // on any exit from it.
    TGlobalSettings &s = Globals().Settings;
    const bool blackWhite = s.BlackWhite;
    const bool extMarker = s.Ext_DrawMissingMarker;
    const bool barMarker = s.Bar_DrawMissingMarker;
    {
        const auto restore = qScopeGuard([&] {
            s.BlackWhite = blackWhite;
            s.Ext_DrawMissingMarker = extMarker;
            s.Bar_DrawMissingMarker = barMarker;
        });
        s.Ext_DrawMissingMarker = false;
        s.Bar_DrawMissingMarker = false;
        if (s.CopyGraphsBW)
            s.BlackWhite = true;
        // The drawing for the clipboard has no missing-ring markers and is in black and white when
        // CopyGraphsBW is set. The PNG is taken from the pane's image as just drawn.
        Draw();
        const QImage &image = CurrentGraph->Image;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The pane is a raster drawing: the SVG holds it as an embedded image, so that
        // programs that take only vector formats get it at its size.
        const QString svg =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"%1\" "
                           "height=\"%2\" viewBox=\"0 0 %1 %2\">\n"
                           "<image width=\"%1\" height=\"%2\" "
                           "xlink:href=\"data:image/png;base64,%3\"/>\n</svg>\n")
                .arg(image.width())
                .arg(image.height())
                .arg(QString::fromLatin1(png.toBase64()));
        SetClipboardPicture(image, svg.toUtf8(), png);
    }
    // Drawn again after the settings are restored, so the screen shows the markers and colours
    // again.
    Draw();
}
