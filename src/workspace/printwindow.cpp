// The print window: its panels, actions and menus, opening and closing, settings.
#include "workspace/printwindow.h"

#include "base/questions.h"
#include "model/globals.h"
#include "model/project.h"
#include "model/record.h"
#include "storage/extregistry.h"
#include "widgets/actionbar.h"
#include "widgets/altletters.h"
#include "widgets/besiderecordtree.h"
#include "widgets/dialogparent.h"
#include "widgets/recordlistmodel.h"
#include "widgets/recordlistview.h"
#include "widgets/selectcolor.h"
#include "widgets/toolwindowkeys.h"
#include "widgets/windowbounds.h"
#include "workspace/graphactions.h"
#include "workspace/projectwindow.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The single print window. QPointer turns null once the window is deleted, which happens on close,
// so the next ShowPrintWindow builds a fresh one.
QPointer<TF_PrintEx> g_printWindow;

// The spin box starts at min, since no value is set here.
QSpinBox *printSpinEdit(QWidget *parent, const char *name, int min, int max)
{
    auto *e = new QSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setRange(min, max);
    return e;
}

// Edits in centimetres with two decimals and steps of 0.1, capped at 60. The caller gives the
// lower bound: 0 for Left and Top, 1 for Width and Height.
QDoubleSpinBox *positionEdit(QWidget *parent, const char *name, double min)
{
    auto *e = new QDoubleSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimals(2);
    e->setRange(min, 60);
    e->setSingleStep(0.1);
    e->setSuffix(QStringLiteral(" cm"));
    return e;
}

// A panel of the left side: its caption turns orange while the mouse is over it.
QGroupBox *printPanel(const QString &caption, const char *name, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    // WA_Hover makes Qt repaint the box as the mouse enters and leaves it, which a hover-dependent
    // caption needs.
    box->setAttribute(Qt::WA_Hover);
    return box;
}

} // namespace

// Null while no print window exists, including after one was closed and deleted.
TF_PrintEx *PrintWindow()
{
    return g_printWindow;
}

// At most one window exists at a time. An existing one is reused, but its project source is
// replaced by this call's source every time before it is shown, raised and activated.
TF_PrintEx *ShowPrintWindow(QWidget *mainWindow, std::function<TF_Project *()> activeProject)
{
    if (!g_printWindow) {
        auto *window = new TF_PrintEx(mainWindow);
        window->setAttribute(Qt::WA_DeleteOnClose);
        g_printWindow = window;
    }
    g_printWindow->setActiveProjectSource(std::move(activeProject));
    g_printWindow->show();
    g_printWindow->raise();
    g_printWindow->activateWindow();
    return g_printWindow;
}

// A tool window kept above the main window, with a high-resolution printer that the preview and
// print dialogs share. The order of steps matters: PF must exist before createPanels hands its
// project to the record list. The actions must exist before the panels and menus look them up by
// name.
TF_PrintEx::TF_PrintEx(QWidget *parent)
    : QMainWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("F_PrintEx"));
    CloseOnEscape(this);
    KeepAltLettersInWindow(this);
    setWindowTitle(QStringLiteral("Print"));
    // The template collection, the hidden print project window and the print graph.
    PF = new TF_Project(0, this);
    // The flag marks this hidden project as the print project, apart from the user's projects.
    PF->IsPrintProject = true;
    PF->hide();

    m_printer->setDocName(QStringLiteral("DORVA5 print job"));
    m_printer->setFullPage(true); // page coordinates from the paper's corner
    // Landscape is only the starting orientation, and readSettings sets landscape again on the
    // first showing.
    m_printer->setPageOrientation(QPageLayout::Landscape);

    // The dialogs are kept as callables, and the actions call whatever is stored. Each one returns
    // true only when its dialog was accepted, and leaves the printer or font unchanged otherwise.
    RunPrintDialog = [this](QPrinter *p) {
        QPrintDialog dialog(p, DialogParent(this));
        PrepareDialog(&dialog);
        return dialog.exec() == QDialog::Accepted;
    };
    RunPrinterSetup = [this](QPrinter *p) {
        QPageSetupDialog dialog(p, DialogParent(this));
        PrepareDialog(&dialog);
        return dialog.exec() == QDialog::Accepted;
    };
    // The dialogs are readied as every dialog is, so that the print window has the keyboard
    // again once they close.
    RunFontDialog = [this](QFont &font) {
        QFontDialog dialog(font, DialogParent(this));
        dialog.setOptions(QFontDialog::ScalableFonts);
        PrepareDialog(&dialog);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        font = dialog.selectedFont();
        return true;
    };
    // The point is a copy inside the lambda; its address is what TF_SelectColor::Pick receives.
    PickColor = [this](int color, QPoint at) { return TF_SelectColor::Pick(this, color, &at); };

    createActions();
    createPanels();
    createMenus();
    selectPrinter(QString());
    resize(1100, 750);
}

TF_PrintEx::~TF_PrintEx()
{
    // The hidden window must not point at the copies while they go.
    if (PF) {
        // The hidden project's Sample and Reference are cleared before the copies they point at
        // are destroyed.
        PF->Project()->Sample = nullptr;
        PF->Project()->Reference = nullptr;
    }
    // The window's own pointers are cleared as well.
    Sample = nullptr;
    Reference = nullptr;
    // The preview works on the printer, which goes before the window's children do.
    delete PP;
    PP = nullptr;
}

void TF_PrintEx::setActiveProjectSource(std::function<TF_Project *()> source)
{
    m_activeProject = std::move(source);
}

QAction *TF_PrintEx::action(const QString &name) const
{
    // Unknown names give nullptr, and callers such as the action bar get it as is.
    return m_actions.value(name, nullptr);
}

QLabel *TF_PrintEx::statusPanel(int index) const
{
    // Bounds-checked: any index other than 0 or 1 gives nullptr, since two panels are created.
    return index >= 0 && index < m_status.size() ? m_status[index] : nullptr;
}

void TF_PrintEx::createActions()
{
    using namespace graphactions;
    // Each action is registered under its object name, which every later lookup through action()
    // uses. A second action with the same name would replace the first in the lookup.
    const auto add = [this](const QString &name, const QString &caption,
                            const QKeySequence &key = QKeySequence(), bool checkable = false,
                            const char *icon = nullptr) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setCheckable(checkable);
        if (icon)
            a->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
        m_actions.insert(name, a);
        return a;
    };
    // The window's own menu and tool bar.
    connect(add(QStringLiteral("A_SetupPrinter"), QStringLiteral("Setup printer")),
            &QAction::triggered, this, [this] {
                // An empty RunPrinterSetup does nothing. After an accepted setup the preview takes
                // over the chosen orientation and repaints.
                if (RunPrinterSetup && RunPrinterSetup(m_printer.get())) {
                    PP->setOrientation(m_printer->pageLayout().orientation());
                    RefreshPreview();
                }
            });
    connect(add(QStringLiteral("A_Print"), QStringLiteral("Print"),
                QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, [this] { A_PrintExecute(); });
    connect(add(QStringLiteral("A_SaveGraph"), QStringLiteral("Save graph")), &QAction::triggered,
            this, &TF_PrintEx::A_SaveGraphExecute);
    connect(add(QStringLiteral("A_Close"), QStringLiteral("&Close"),
                QKeySequence(Qt::ALT | Qt::Key_F4)),
            &QAction::triggered, this, &QWidget::close);
    // The doubled ampersand shows one literal "&" in the caption.
    connect(add(QStringLiteral("A_BlackWhite"), QStringLiteral("Black && White"), QKeySequence(),
                true),
            &QAction::toggled, this, [this](bool on) {
                PrintBlackWhite = on;
                RefreshPreview();
            });
    QAction *printable = add(QStringLiteral("A_DisplayPrintableArea"),
                             QStringLiteral("Display printable area"), QKeySequence(), true);
    // Printable area is on at first. Its state lives only in the checked action, so toggling just
    // repaints the preview.
    printable->setChecked(true);
    connect(printable, &QAction::toggled, this, [this] { RefreshPreview(); });
    connect(add(QStringLiteral("A_FullPage"), QStringLiteral("Full page")), &QAction::triggered,
            this, [this] { PP->fitInView(); });
    connect(add(QStringLiteral("A_MaxWidth"), QStringLiteral("Max. Width")), &QAction::triggered,
            this, [this] { PP->fitToWidth(); });
    connect(add(QStringLiteral("A_MaxHeight"), QStringLiteral("Max. Height")),
            &QAction::triggered, this, [this] {
                // The page's height fills the view: the preview's zoom counts in screen pixels.
                const QRect page = m_printer->pageLayout().fullRectPixels(m_printer->resolution());
                const int viewHeight = PP->height() - 20;
                // A zero page or a view too small to hold the margin leaves the zoom as it is.
                // std::max in the next lines keeps a zero screen DPI from dividing.
                if (page.height() <= 0 || viewHeight <= 0)
                    return;
                PP->setZoomMode(QPrintPreviewWidget::CustomZoom);
                PP->setZoomFactor(double(viewHeight) / page.height() * m_printer->resolution() /
                                  std::max(1, PP->logicalDpiY()));
            });
    connect(add(QStringLiteral("A_CopyGraph"), QStringLiteral("Copy graph "),
                QKeySequence(Qt::CTRL | Qt::Key_C)),
            &QAction::triggered, this, &TF_PrintEx::A_CopyGraphExecute);
    connect(add(QStringLiteral("A_Refresh"), QStringLiteral("Refresh"), QKeySequence(Qt::Key_F5)),
            &QAction::triggered, this, &TF_PrintEx::RefreshPreview);
    connect(add(QStringLiteral("A_CSFont"), QStringLiteral("Coordinate System font")),
            &QAction::triggered, this, [this] { chooseFont(true); });
    connect(add(QStringLiteral("A_GraphFont"), QStringLiteral("Graph font")), &QAction::triggered,
            this, [this] { chooseFont(false); });
    // The group makes Portrait and Landscape exclusive. The loop creates Portrait first, then
    // Landscape.
    auto *orientation = new QActionGroup(this);
    for (const bool landscape : {false, true}) {
        QAction *a = add(landscape ? QStringLiteral("A_Landscape") : QStringLiteral("A_Portrait"),
                         landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"),
                         QKeySequence(), true);
        orientation->addAction(a);
        connect(a, &QAction::triggered, this, [this, landscape] { SetPageOrientation(landscape); });
    }

    // Templates.
    connect(add(QStringLiteral("A_SetTemplate"), QStringLiteral("Set template")),
            &QAction::triggered, this, &TF_PrintEx::setSelectedTemplate);
    connect(add(QStringLiteral("A_CreateTemplate"), QStringLiteral("Create template")),
            &QAction::triggered, this, &TF_PrintEx::createTemplate);
    connect(add(QStringLiteral("A_RemoveTemplate"), QStringLiteral("&Remove template")),
            &QAction::triggered, this, &TF_PrintEx::removeSelectedTemplate);
    connect(add(QStringLiteral("A_UpdateTemplate"), QStringLiteral("Update template")),
            &QAction::triggered, this, &TF_PrintEx::updateSelectedTemplate);
    connect(add(QStringLiteral("A_RenameTemplate"), QStringLiteral("Rename")), &QAction::triggered,
            this, &TF_PrintEx::renameSelectedTemplate);

    // The record list.
    connect(add(QStringLiteral("A_DisplayRecord"), QStringLiteral("Display record")),
            &QAction::triggered, this, &TF_PrintEx::A_DisplayRecordExecute);
    connect(add(QStringLiteral("A_SelectAsSample"), QStringLiteral("Select as sample")),
            &QAction::triggered, this, &TF_PrintEx::A_SelectAsSampleExecute);
    connect(add(QStringLiteral("A_SelectAsReference"), QStringLiteral("Select as reference")),
            &QAction::triggered, this, &TF_PrintEx::A_SelectAsReferenceExecute);
    // Select All gets no handler here, because the record view does not exist yet. createPanels
    // connects it to the view's selectAll.
    add(QStringLiteral("A_SelectAll"), QStringLiteral("Select All"),
        QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(add(QStringLiteral("A_RemoveRecords"), QStringLiteral("Remove selected records"),
                QKeySequence(Qt::Key_Delete)),
            &QAction::triggered, this, &TF_PrintEx::A_RemoveRecordsExecute);
    connect(add(QStringLiteral("A_SetColors"), QStringLiteral("Set colors")), &QAction::triggered,
            this, &TF_PrintEx::A_SetColorsExecute);
    // These two toggles write straight into the global settings. showEvent sets their checked
    // state from those settings on the first showing.
    connect(add(QStringLiteral("A_GetDynMeanContent"),
                QStringLiteral("Get Dynamic Mean value members"), QKeySequence(), true),
            &QAction::toggled, this,
            [](bool on) { Globals().Settings.OnDropGetDynMeanContent = on; });
    connect(add(QStringLiteral("A_DynMeanAbove"),
                QStringLiteral("Insert Dynamic Mean value above it\u00b4s members"),
                QKeySequence(), true),
            &QAction::toggled, this, [](bool on) { Globals().Settings.OnDropDynMeanAbove = on; });

    // The graph: display switches (the record filters of a pane have nothing to filter in a
    // list drawn as it stands), graph and ordinate types.
    auto *features = new QMenu(this);
    // Filter toggles, info text, pith and sapwood get no action. Every remaining toggle becomes a
    // checkable entry of the Display features menu and calls ControlsToGraph, which reads the
    // controls into the graph.
    for (const auto &t : kCsToggles) {
        if (t.filter || t.field == &TCoordinateSystem::DisplayInfoText ||
            t.field == &TCoordinateSystem::DisplayPith ||
            t.field == &TCoordinateSystem::DisplaySapwood)
            continue;
        QAction *a = add(QString::fromLatin1(t.name), QString::fromLatin1(t.caption),
                         QKeySequence(), true, t.icon);
        features->addAction(a);
        connect(a, &QAction::triggered, this, &TF_PrintEx::ControlsToGraph);
    }
    // The action carries only the menu. The tool bar shows it as an instant popup, so a click
    // opens the menu.
    add(QStringLiteral("A_DisplayFeatures"), QStringLiteral("Display features"), QKeySequence(),
        false, "graph-features")
        ->setMenu(features);
    for (const auto &t : kDsToggles) {
        // Entries without a field, and the year cursor, get no action.
        if (!t.field || t.field == &TDisplaySettings::DisplayYearCursor)
            continue;
        connect(add(QString::fromLatin1(t.name), QString::fromLatin1(t.caption), QKeySequence(),
                    true, t.icon),
                &QAction::triggered, this, &TF_PrintEx::ControlsToGraph);
    }
    // A drop-down of choices opens on the current one, as a combo box does: the arrow keys
    // go on from it, and Down then Return picks the next.
    const auto opensOnChecked = [](QMenu *menu, QActionGroup *group) {
        // The menu is the connection's context, so the connection goes when the menu does.
        connect(menu, &QMenu::aboutToShow, menu,
                [menu, group] { menu->setActiveAction(group->checkedAction()); });
    };
    m_typeGroup = new QActionGroup(this);
    auto *types = new QMenu(this);
    // One checkable action per graph type, each passing its index to setGraphType. The group keeps
    // exactly one checked.
    for (int i = 0; i < TCoordinateSystem::GraphTypeCount; ++i) {
        QAction *a = add(QString::fromLatin1(kGraphTypes[i].name),
                         QString::fromLatin1(kGraphTypes[i].caption), QKeySequence(), true,
                         kGraphTypes[i].icon);
        m_typeGroup->addAction(a);
        types->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { setGraphType(i); });
    }
    QAction *graphType = add(QStringLiteral("A_GraphType"), QStringLiteral("Change graph type"),
                             QKeySequence(), false, kGraphTypes[0].icon);
    graphType->setMenu(types);
    opensOnChecked(types, m_typeGroup);
    connect(graphType, &QAction::triggered, this, &TF_PrintEx::changeGraphType);
    m_ordinateGroup = new QActionGroup(this);
    auto *ordinates = new QMenu(this);
    for (int i = 0; i < 3; ++i) {
        QAction *a = add(QStringLiteral("A_Ordinate%1").arg(i),
                         QString::fromLatin1(kOrdinateCaptions[i]), QKeySequence(), true);
        m_ordinateGroup->addAction(a);
        ordinates->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { setOrdinateType(i); });
    }
    QAction *ordinateType = add(QStringLiteral("A_OrdinateType"),
                                QStringLiteral("Change ordinate type"), QKeySequence(), false,
                                "graph-ordinate");
    ordinateType->setMenu(ordinates);
    opensOnChecked(ordinates, m_ordinateGroup);
    connect(ordinateType, &QAction::triggered, this, [this] {
        // A click on the button steps through the three ordinate types and wraps around. For
        // example, a current value of 2 gives (2 + 1) % 3 = 0, and 0 gives 1.
        setOrdinateType((PrintGraph.Graph.current().logarithmic + 1) % 3);
    });
}

QWidget *TF_PrintEx::createGraphControls(QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *grid = new QVBoxLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // Each control sits in a captioned box with a single row, and the caller fills that row.
    const auto group = [w](const QString &caption, const char *name) {
        auto *box = new QGroupBox(caption, w);
        box->setObjectName(QString::fromLatin1(name));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(4, 2, 4, 2);
        return std::make_pair(box, row);
    };
    auto [hx, hxRow] = group(QStringLiteral("Horizontal resolution"), "GB_HX");
    GB_HX = hx;
    // Horizontal resolution runs from 1 to 250.
    SE_HX = printSpinEdit(hx, "SE_HX", 1, 250);
    B_AutoHX = new QPushButton(QStringLiteral("&Auto"), hx);
    B_AutoHX->setObjectName(QStringLiteral("B_AutoHX"));
    B_AutoHX->setToolTip(QStringLiteral("Set automatic value to display all records"));
    hxRow->addWidget(SE_HX, 1);
    hxRow->addWidget(B_AutoHX);
    auto [vx, vxRow] = group(QStringLiteral("Vertical resolution"), "GB_VX");
    GB_VX = vx;
    // Vertical resolution runs from 2 to 100, and distance from 0 to 200.
    SE_VX = printSpinEdit(vx, "SE_VX", 2, 100);
    vxRow->addWidget(SE_VX);
    auto [dist, distRow] = group(QStringLiteral("Distance"), "GB_Distance");
    GB_Distance = dist;
    SE_Spc = printSpinEdit(dist, "SE_Spc", 0, 200);
    distRow->addWidget(SE_Spc);
    auto [hor, horRow] = group(QStringLiteral("Horizontal"), "GB_Horizontal");
    GB_Horizontal = hor;
    SB_XPos = new QScrollBar(Qt::Horizontal, hor);
    SB_XPos->setObjectName(QStringLiteral("SB_XPos"));
    // The first year shown runs from -9999 to 9999, and a page step moves ten years.
    SB_XPos->setRange(-9999, 9999);
    SB_XPos->setPageStep(10);
    E_XPos = new QLineEdit(hor);
    E_XPos->setObjectName(QStringLiteral("E_XPos"));
    E_XPos->setMaximumWidth(70);
    B_AutoXPos = new QPushButton(QStringLiteral("A&uto"), hor);
    B_AutoXPos->setObjectName(QStringLiteral("B_AutoXPos"));
    B_AutoXPos->setToolTip(QStringLiteral("Set automatic value"));
    horRow->addWidget(SB_XPos, 1);
    horRow->addWidget(E_XPos);
    horRow->addWidget(B_AutoXPos);
    auto [ver, verRow] = group(QStringLiteral("Vertical"), "GB_Vertical");
    GB_Vertical = ver;
    // Either way: a fitted graph may need its curves moved up as well as down.
    SE_VShift = printSpinEdit(ver, "SE_VShift", -1000, 1000);
    verRow->addWidget(SE_VShift);
    for (QWidget *box : {GB_HX, GB_VX, GB_Distance, GB_Horizontal, GB_Vertical})
        grid->addWidget(box);

    auto *bar = new TActionBar(QStringLiteral("ATB_PrintGraph"), w);
    for (const char *n : {"A_VGrid", "A_HGrid", "A_Points"})
        bar->addButton(action(QLatin1String(n)));
    bar->addSeparator();
    bar->addButton(action(QStringLiteral("A_GraphType")));
    bar->addButton(action(QStringLiteral("A_OrdinateType")));
    bar->addSeparator();
    for (const char *n : {"A_GLBars", "A_HLock", "A_VLock"})
        bar->addButton(action(QLatin1String(n)));
    bar->addButton(action(QStringLiteral("A_DisplayFeatures")), QToolButton::InstantPopup);
    grid->addWidget(bar);

    // Every change in any of these controls goes through ControlsToGraph.
    for (QSpinBox *e : {SE_HX, SE_VX, SE_Spc, SE_VShift}) {
        connect(e, &QSpinBox::valueChanged, this, &TF_PrintEx::ControlsToGraph);
        watchWheel(e);
    }
    connect(SB_XPos, &QScrollBar::valueChanged, this, &TF_PrintEx::ControlsToGraph);
    watchWheel(SB_XPos);
    // Return takes the typed year only if it parses as a whole number, and other text is ignored.
    // The value goes through the scroll bar, which clamps it to its range, and the scroll bar's
    // change signal updates the graph.
    connect(E_XPos, &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        const int year = E_XPos->text().trimmed().toInt(&ok);
        if (ok)
            SB_XPos->setValue(year);
    });
    // The automatic values leave room for the key codes and end years beside the curves.
    connect(B_AutoXPos, &QPushButton::clicked, this, [this] {
        // Both automatic values come from the records listed in VST and the current content
        // settings.
        SB_XPos->setValue(PrintGraph.autoFirstYear(VST->records(), content().settings));
    });
    connect(B_AutoHX, &QPushButton::clicked, this,
            [this] { SE_HX->setValue(PrintGraph.autoZoom(VST->records(), content().settings)); });
    return w;
}

void TF_PrintEx::createPanels()
{
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("P_Main"));
    splitter->setChildrenCollapsible(false);
    auto *left = new QWidget;
    left->setObjectName(QStringLiteral("P_Left"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);

    CP_Templates = printPanel(QStringLiteral("Templates"), "CP_Templates", left);
    auto *templatesLayout = new QVBoxLayout(CP_Templates);
    VST_Templates = new QListWidget(CP_Templates);
    VST_Templates->setObjectName(QStringLiteral("VST_Templates"));
    // Templates are renamed only with the edit key. The context menu consists of the template
    // actions added below.
    VST_Templates->setEditTriggers(QAbstractItemView::EditKeyPressed);
    VST_Templates->setContextMenuPolicy(Qt::ActionsContextMenu);
    VST_Templates->setMaximumHeight(110);
    for (const char *n : {"A_SetTemplate", "A_CreateTemplate", "A_RemoveTemplate",
                          "A_UpdateTemplate", "A_RenameTemplate"})
        VST_Templates->addAction(action(QLatin1String(n)));
    templatesLayout->addWidget(VST_Templates);
    connect(VST_Templates, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) {
                // The list's rows stand in the same order as Templates.Items, so a row index
                // selects the matching template. The bounds check covers a list and a collection
                // that differ in length.
                const int row = VST_Templates->row(item);
                if (row >= 0 && row < Templates.Items.size())
                    ApplyTemplate(Templates.Items[row]);
            });
    connect(VST_Templates, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int row = VST_Templates->row(item);
        // itemChanged also fires for changes other than the text. Only a real change of name is
        // copied into the template and marks the templates as changed.
        if (row >= 0 && row < Templates.Items.size() && Templates.Items[row].Name != item->text()) {
            Templates.Items[row].Name = item->text();
            m_templatesChanged = true;
        }
    });
    connect(VST_Templates, &QListWidget::itemSelectionChanged, this,
            &TF_PrintEx::updateTemplateActions);

    CP_GraphControls = printPanel(QStringLiteral("Graph Controls"), "CP_GraphControls", left);
    auto *controlsLayout = new QVBoxLayout(CP_GraphControls);
    controlsLayout->setContentsMargins(2, 2, 2, 2);
    controlsLayout->addWidget(createGraphControls(CP_GraphControls));

    CP_Size = printPanel(QStringLiteral("Graph Size && Position"), "CP_Size", left);
    auto *sizeLayout = new QGridLayout(CP_Size);
    E_Left = positionEdit(CP_Size, "E_Left", 0);
    E_Top = positionEdit(CP_Size, "E_Top", 0);
    E_Width = positionEdit(CP_Size, "E_Width", 1);
    E_Height = positionEdit(CP_Size, "E_Height", 1);
    const QList<std::pair<QString, QDoubleSpinBox *>> edits{{QStringLiteral("&Left"), E_Left},
                                                            {QStringLiteral("T&op"), E_Top},
                                                            {QStringLiteral("&Width"), E_Width},
                                                            {QStringLiteral("&Height"), E_Height}};
    // Two edits per row: i / 2 gives the row and (i % 2) × 2 the label column. Left and Top fill
    // row 0, Width and Height fill row 1, and Page max spans row 2.
    for (int i = 0; i < edits.size(); ++i) {
        auto *label = new QLabel(edits[i].first, CP_Size);
        label->setBuddy(edits[i].second);
        sizeLayout->addWidget(label, i / 2, (i % 2) * 2);
        sizeLayout->addWidget(edits[i].second, i / 2, (i % 2) * 2 + 1);
        connect(edits[i].second, &QDoubleSpinBox::valueChanged, this, [this] {
            // While Updating is set, the code itself is filling the edits, and each change would
            // otherwise apply the positions and repaint once per edit.
            if (Updating)
                return;
            ApplyPositionEdits();
            RefreshPreview();
        });
        watchWheel(edits[i].second);
    }
    B_PageMax = new QPushButton(QStringLiteral("Page &max."), CP_Size);
    B_PageMax->setObjectName(QStringLiteral("B_PageMax"));
    sizeLayout->addWidget(B_PageMax, 2, 0, 1, 4);
    connect(B_PageMax, &QPushButton::clicked, this, &TF_PrintEx::PageMax);

    CP_Records = printPanel(QStringLiteral("Selected records [0]"), "CP_Records", left);
    auto *recordsLayout = new QVBoxLayout(CP_Records);
    VST = new TRecordListView(CP_Records);
    VST->setObjectName(QStringLiteral("VST"));
    // The list works on the hidden print project, so records listed here belong to that project.
    VST->listModel()->setProject(PF->Project());
    VST->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char *n : {"A_DisplayRecord", "A_SelectAsSample", "A_SelectAsReference",
                          "A_SelectAll", "A_RemoveRecords", "A_SetColors"})
        VST->addAction(action(QLatin1String(n)));
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    VST->addAction(separator);
    VST->addAction(action(QStringLiteral("A_GetDynMeanContent")));
    VST->addAction(action(QStringLiteral("A_DynMeanAbove")));
    // Delete, Ctrl+A and the other list actions fire only while the focus is in the list. Without
    // this, Delete pressed in a spin box would remove records.
    for (QAction *a : VST->actions())
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action(QStringLiteral("A_SelectAll")), &QAction::triggered, VST,
            &QTreeView::selectAll);
    recordsLayout->addWidget(VST);
    connect(VST, &TRecordListView::recordsChanged, this, &TF_PrintEx::RecordsChanged);
    connect(VST->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TF_PrintEx::updateRecordActions);
    // The record view, the panels and the preview's children all report to this window's event
    // filter.
    VST->installEventFilter(this);

    for (QGroupBox *panel : {CP_Templates, CP_GraphControls, CP_Size})
        leftLayout->addWidget(panel);
    leftLayout->addWidget(CP_Records, 1);
    for (QGroupBox *panel : {CP_Templates, CP_GraphControls, CP_Size, CP_Records})
        panel->installEventFilter(this);

    // The preview draws the page through paintPage on every refresh.
    PP = new QPrintPreviewWidget(m_printer.get(), splitter);
    PP->setObjectName(QStringLiteral("PP"));
    PP->setContextMenuPolicy(Qt::ActionsContextMenu);
    PP->addAction(action(QStringLiteral("A_CopyGraph")));
    connect(PP, &QPrintPreviewWidget::paintRequested, this, &TF_PrintEx::paintPage);
    // The preview's view takes the mouse, and records dropped on the page: its viewport
    // reports to this window.
    PP->setAcceptDrops(true);
    // Only the children that exist at this point get mouse tracking, drops and the filter. Mouse
    // tracking sends move events even with no button held.
    for (QWidget *child : PP->findChildren<QWidget *>()) {
        child->setMouseTracking(true);
        child->setAcceptDrops(true);
        child->installEventFilter(this);
    }
    // The panels scroll where the window is lower than they are tall (a small screen).
    auto *leftScroll = new QScrollArea(splitter);
    leftScroll->setObjectName(QStringLiteral("P_LeftScroll"));
    leftScroll->setWidgetResizable(true);
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftScroll->setWidget(left);
    // The minimum width leaves room for the vertical scroll bar, so the bar never covers the
    // controls, while the horizontal bar stays off.
    leftScroll->setMinimumWidth(left->minimumSizeHint().width() +
                                leftScroll->verticalScrollBar()->sizeHint().width());
    splitter->addWidget(leftScroll);
    splitter->addWidget(PP);
    // The preview takes all extra width.
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("SB"));
    // Two status labels, of which only the first stretches.
    for (int i = 0; i < 2; ++i) {
        auto *panel = new QLabel(status);
        panel->setObjectName(QStringLiteral("SB_Panel%1").arg(i));
        status->addWidget(panel, i == 0 ? 1 : 0);
        m_status.append(panel);
    }
    setStatusBar(status);
    // The template and record actions start enabled or disabled to match the empty selections.
    updateTemplateActions();
    updateRecordActions();
}

void TF_PrintEx::createMenus()
{
    const auto put = [this](QMenu *menu, std::initializer_list<const char *> names) {
        for (const char *n : names) {
            // An empty name stands for a separator.
            if (*n)
                menu->addAction(action(QLatin1String(n)));
            else
                menu->addSeparator();
        }
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MI_PrintFile"));
    put(file, {"A_SetupPrinter", "A_Print", "", "A_SaveGraph", "A_CopyGraph", "", "A_Close"});
    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("MI_PrintView"));
    put(view, {"A_BlackWhite", "A_DisplayPrintableArea", "", "A_FullPage", "A_MaxWidth",
               "A_MaxHeight", "", "A_Portrait", "A_Landscape", "", "A_CSFont", "A_GraphFont", "",
               "A_Refresh"});
    QMenu *templates = menuBar()->addMenu(QStringLiteral("&Templates"));
    templates->setObjectName(QStringLiteral("MI_PrintTemplates"));
    put(templates, {"A_SetTemplate", "A_CreateTemplate", "A_UpdateTemplate", "A_RenameTemplate",
                    "A_RemoveTemplate"});

    QToolBar *bar = addToolBar(QStringLiteral("Print"));
    bar->setObjectName(QStringLiteral("ATB_Print"));
    bar->setMovable(false);
    for (const char *n : {"A_SetupPrinter", "A_Print", "A_SaveGraph", "A_CopyGraph", "",
                          "A_Portrait", "A_Landscape", "", "A_FullPage", "A_MaxWidth",
                          "A_MaxHeight", "", "A_Refresh"}) {
        if (*n)
            bar->addAction(action(QLatin1String(n)));
        else
            bar->addSeparator();
    }
}

void TF_PrintEx::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The setup below runs once per window. Because the window is deleted on close, each new
    // window runs it on its first showing.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    LoadTemplates();
    // The lists use the record manager's font when the print project has one, and the window's
    // font otherwise.
    const QFont treeFont = PF->RecMan ? PF->RecMan->font() : font();
    VST->setFont(treeFont);
    VST_Templates->setFont(treeFont);
    PrintingNow = false;
    // Settings are read before PageMax, so the page is filled in the printer and orientation just
    // restored.
    readSettings();
    action(QStringLiteral("A_GetDynMeanContent"))
        ->setChecked(Globals().Settings.OnDropGetDynMeanContent);
    action(QStringLiteral("A_DynMeanAbove"))->setChecked(Globals().Settings.OnDropDynMeanAbove);
    RecordsChanged();
    updateTypeControls();
    // Each showing fills the page: whatever size was kept, the first print uses the paper.
    PageMax();
}

void TF_PrintEx::closeEvent(QCloseEvent *event)
{
    // The window stays on top: its questions must come up over it.
    TDialogCaller caller(this);
    // ForceClose skips the question. A declined question keeps the window open and saves nothing.
    if (!ForceClose && !Questions().confirm(QStringLiteral("Close print preview?"))) {
        event->ignore();
        return;
    }
    // Templates and settings are saved only on a close that goes ahead, before the window is
    // deleted.
    SaveTemplates();
    writeSettings();
    event->accept();
}

void TF_PrintEx::readSettings()
{
    TExtRegistry store;
    store.OpenKey(QString(), true);
    ReadPrintWindowSettings(store, size(), Settings, PrintGraph);
    store.CloseKey();
    // The stored size is kept at least 400 by 300. For example, a stored size of 300 by 200 comes
    // back as 400 by 300.
    RestoreWindowBounds(this,
                        QRect(Settings.bounds.topLeft(), Settings.bounds.size().expandedTo({400, 300})),
                        Settings.boundsStored);
    if (!Settings.boundsStored)
        PlaceBesideRecordTree(this, m_activeProject ? m_activeProject() : nullptr);
    selectPrinter(Settings.lastPrinter);
    // The page is landscape after every reading of the settings, whatever the restored printer
    // holds.
    m_printer->setPageOrientation(QPageLayout::Landscape);
    PP->setOrientation(QPageLayout::Landscape);
}

void TF_PrintEx::writeSettings()
{
    Settings.bounds = WindowBounds(this);
    // The name is stored only when a printer is selected. Otherwise an empty name is stored.
    Settings.lastPrinter = SelectedPrinter >= 0 ? m_printer->printerName() : QString();
    TExtRegistry store;
    store.OpenKey(QString(), true);
    WritePrintWindowSettings(store, Settings, PrintGraph);
    store.CloseKey();
    store.Flush();
}
