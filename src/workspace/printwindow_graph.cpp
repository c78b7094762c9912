// The print window's graph: controls and graph, the preview page, mouse and wheel.
#include "workspace/printwindow.h"

#include "model/project.h"
#include "model/record.h"
#include "widgets/recordlistview.h"
#include "widgets/recordtreemodel.h"
#include "widgets/windowhelpers.h"
#include "workspace/graphactions.h"
#include "workspace/projectwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QSpinBox>

#include <cmath>

namespace {

// The caption colour of the panel under the mouse (0x00BBGGRR 33023).
const QColor kPanelHoverColor(255, 128, 0);

} // namespace

TPrintGraphContent TF_PrintEx::content() const
{
    TPrintGraphContent c;
    c.records = VST->records();
    c.sample = Sample;
    c.reference = Reference;
    c.project = PF->Project();
    c.settings = DrawSettingsFromGlobals();
    c.settings.PrintFontName = Settings.fontName;
    c.settings.PrintFontSize = Settings.fontSize;
    c.settings.PrintCSFontName = Settings.csFontName;
    c.settings.PrintCSFontSize = Settings.csFontSize;
    c.printingNow = PrintingNow;
    c.blackWhite = PrintBlackWhite;
    return c;
}

void TF_PrintEx::ControlsToGraph()
{
    if (Updating)
        return;
    using namespace graphactions;
    TGraphSettings &g = PrintGraph.Graph;
    TCoordinateSystem &cs = g.current();
    const TCoordinateSystem before = cs;
    cs.XPos = SB_XPos->value();
    E_XPos->setText(QString::number(SB_XPos->value()));
    if (SpinEditHasValue(SE_HX))
        cs.XMul[size_t(cs.graphType())] = SE_HX->value();
    if (SpinEditHasValue(SE_VX))
        cs.YMul[size_t(std::min<int>(cs.logarithmic, 4))] = SE_VX->value();
    if (SpinEditHasValue(SE_VShift))
        cs.OrdinateOffset = SE_VShift->value();
    if (SpinEditHasValue(SE_Spc))
        cs.StackSpace = SE_Spc->value();
    // The user has set the layout: the graph no longer follows its records.
    if (cs.XPos != before.XPos || cs.XMul != before.XMul || cs.YMul != before.YMul ||
        cs.OrdinateOffset != before.OrdinateOffset || cs.StackSpace != before.StackSpace)
        m_autoLayout = false;
    for (const auto &t : kCsToggles) {
        if (QAction *a = action(QLatin1String(t.name)))
            cs.*t.field = a->isChecked();
    }
    for (const auto &t : kDsToggles) {
        if (!t.field)
            continue;
        if (QAction *a = action(QLatin1String(t.name)))
            g.DS.*t.field = a->isChecked();
    }
    RefreshPreview();
}

void TF_PrintEx::UpdateGraphControls()
{
    using namespace graphactions;
    Updating = true;
    const TGraphSettings &g = PrintGraph.Graph;
    const TCoordinateSystem &cs = g.current();
    SB_XPos->setValue(cs.XPos);
    E_XPos->setText(QString::number(cs.XPos));
    SE_HX->setValue(cs.xMul());
    SE_VX->setValue(cs.yMul());
    SE_VShift->setValue(cs.OrdinateOffset);
    SE_Spc->setValue(cs.StackSpace);
    for (const auto &t : kCsToggles) {
        if (QAction *a = action(QLatin1String(t.name)))
            a->setChecked(cs.*t.field);
    }
    for (const auto &t : kDsToggles) {
        if (!t.field)
            continue;
        if (QAction *a = action(QLatin1String(t.name)))
            a->setChecked(g.DS.*t.field);
    }
    for (int i = 0; i < 3; ++i)
        action(QStringLiteral("A_Ordinate%1").arg(i))->setChecked(cs.logarithmic == i);
    // What each graph type can use.
    const int type = g.GraphType;
    GB_VX->setVisible(type <= 2);
    GB_Vertical->setVisible(type <= 2);
    GB_Distance->setVisible(type == 1 || type == 2);
    E_Left->setValue(PrintGraph.Left());
    E_Top->setValue(PrintGraph.Top());
    E_Width->setValue(PrintGraph.Width());
    E_Height->setValue(PrintGraph.Height());
    Updating = false;
}

void TF_PrintEx::updateTypeControls()
{
    const int type = std::clamp(PrintGraph.Graph.GraphType, 0, 4);
    action(QStringLiteral("A_GraphType"))
        ->setIcon(action(QLatin1String(graphactions::kGraphTypes[type].name))->icon());
    action(QLatin1String(graphactions::kGraphTypes[type].name))->setChecked(true);
    UpdateGraphControls();
}

void TF_PrintEx::setGraphType(int type)
{
    PrintGraph.Graph.GraphType = std::clamp(type, 0, 4);
    updateTypeControls();
    RefreshPreview();
}

void TF_PrintEx::changeGraphType()
{
    TGraphSettings &g = PrintGraph.Graph;
    if (g.GraphType > 2)
        return;
    const int next = (g.GraphType + 1) % 3;
    // The new type starts where the old one stood, at its own zoom.
    const int xPos = g.current().XPos;
    for (TCoordinateSystem &cs : g.CS) {
        cs.XPos = xPos;
        cs.XMul[size_t(next)] = g.CS[size_t(next)].XMul[size_t(next)];
    }
    setGraphType(next);
}

void TF_PrintEx::setOrdinateType(int type)
{
    PrintGraph.Graph.current().logarithmic = uint8_t(std::clamp(type, 0, 2));
    followRecords();
    UpdateGraphControls();
    RefreshPreview();
}

void TF_PrintEx::ApplyPositionEdits()
{
    PrintGraph.setLeft(E_Left->value());
    PrintGraph.setTop(E_Top->value());
    PrintGraph.setWidth(E_Width->value());
    PrintGraph.setHeight(E_Height->value());
    followRecords();
}

void TF_PrintEx::PageMax()
{
    const QPageLayout layout = m_printer->pageLayout();
    PrintGraph.fitToPage(layout.pageSize().size(QPageSize::Millimeter),
                         layout.orientation() == QPageLayout::Landscape);
    followRecords();
    UpdateGraphControls();
    RefreshPreview();
}

void TF_PrintEx::RefreshPreview()
{
    CP_Records->setTitle(QStringLiteral("Selected records [%1]").arg(VST->count()));
    PP->updatePreview();
    updateStatus();
}

void TF_PrintEx::paintPage(QPrinter *printer)
{
    QPainter painter(printer);
    if (!painter.isActive())
        return;
    const double dpi = printer->resolution();
    if (!PrintingNow && action(QStringLiteral("A_DisplayPrintableArea"))->isChecked()) {
        // Where the printer can put ink.
        const QRect paintable = printer->pageLayout().paintRectPixels(printer->resolution());
        painter.setPen(QPen(QColor(210, 210, 210), 0, Qt::DashLine));
        painter.drawRect(paintable);
    }
    PrintGraph.paintOnPage(painter, dpi, dpi, content());
}

void TF_PrintEx::updateStatus()
{
    const QPageLayout layout = m_printer->pageLayout();
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    statusPanel(0)->setText(QStringLiteral("%1 (%2 x %3 cm)")
                                .arg(layout.pageSize().name())
                                .arg(paper.width() / 10, 0, 'f', 2)
                                .arg(paper.height() / 10, 0, 'f', 2));
    setWindowTitle(SelectedPrinter >= 0
                       ? QStringLiteral("Print on %1").arg(m_printer->printerName())
                       : QStringLiteral("Print [no printer available]"));
    action(QStringLiteral("A_Portrait"))
        ->setChecked(layout.orientation() == QPageLayout::Portrait);
    action(QStringLiteral("A_Landscape"))
        ->setChecked(layout.orientation() == QPageLayout::Landscape);
}

void TF_PrintEx::selectPrinter(const QString &name)
{
    const QStringList names = QPrinterInfo::availablePrinterNames();
    SelectedPrinter = int(names.indexOf(name));
    if (SelectedPrinter < 0 && !names.isEmpty()) {
        const QString standard = QPrinterInfo::defaultPrinterName();
        SelectedPrinter = int(std::max<qsizetype>(0, names.indexOf(standard)));
    }
    if (SelectedPrinter >= 0) {
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        m_printer->setPrinterName(names[SelectedPrinter]);
    }
}

void TF_PrintEx::SetPageOrientation(bool landscape)
{
    const auto o = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    m_printer->setPageOrientation(o);
    PP->setOrientation(o);
    RefreshPreview();
}

bool TF_PrintEx::eventFilter(QObject *watched, QEvent *event)
{
    // The panel under the mouse shows it in its caption and takes the focus.
    if (auto *panel = qobject_cast<QGroupBox *>(watched);
        panel && event->type() == QEvent::HoverEnter) {
        for (QGroupBox *p : {CP_Templates, CP_GraphControls, CP_Size, CP_Records}) {
            QPalette palette = p->palette();
            palette.setColor(QPalette::WindowText, p == panel ? kPanelHoverColor : Qt::black);
            p->setPalette(palette);
        }
        if (IsOwnWindowForeground()) {
            QWidget *control = panel == CP_Templates     ? static_cast<QWidget *>(VST_Templates)
                               : panel == CP_GraphControls ? static_cast<QWidget *>(SE_HX)
                               : panel == CP_Size          ? static_cast<QWidget *>(E_Left)
                                                           : static_cast<QWidget *>(VST);
            if (!control->hasFocus() && !control->isAncestorOf(QApplication::focusWidget()))
                control->setFocus();
        }
        return false;
    }
    if (QWidget *control = wheelControl(watched))
        return wheelEventFilter(control, event);
    if (watched == VST && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & Qt::AltModifier) {
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                MoveSelectedRecords(key->key());
                return true;
            default:
                break;
            }
        }
    }
    if (auto *w = qobject_cast<QWidget *>(watched); w && PP->isAncestorOf(w)) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return previewDrop(event);
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        {
            const bool wasDragging = m_dragging;
            previewMouse(watched, event);
            // A drag with the left button is the graph's, not the view's.
            if (m_dragging || wasDragging)
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The point of the paper under a point of the preview's view, in the printer's dots from
// the paper's corner; false off the paper.
static bool printPreviewPagePoint(QPrintPreviewWidget *preview, QWidget *viewport, QPoint pos,
                                  QPointF *dots)
{
    auto *view = preview->findChild<QGraphicsView *>();
    if (!view || !view->scene() || viewport != view->viewport())
        return false;
    const QPointF scenePos = view->mapToScene(pos);
    const QList<QGraphicsItem *> items = view->scene()->items(scenePos);
    if (items.isEmpty())
        return false;
    *dots = items.last()->mapFromScene(scenePos);
    return true;
}

void TF_PrintEx::previewMouse(QObject *watched, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mouse->position().toPoint();
    const double dotsPerTenth = m_printer->resolution() / 254.0;
    QPointF dots;
    const bool onPage = printPreviewPagePoint(PP, qobject_cast<QWidget *>(watched), pos, &dots);
    if (event->type() == QEvent::MouseMove) {
        const auto cm = [](double v) {
            return v > 0 ? QString::number(v, 'f', 2) : QStringLiteral("-");
        };
        const double x = onPage ? dots.x() / dotsPerTenth / 100 : 0;
        const double y = onPage ? dots.y() / dotsPerTenth / 100 : 0;
        statusPanel(1)->setText(cm(x) + QStringLiteral("/") + cm(y) + QStringLiteral(" cm"));
    }
    if (event->type() == QEvent::MouseButtonPress) {
        m_dragging = mouse->button() == Qt::LeftButton;
        m_mouse = pos;
        m_mousePage = dots;
        return;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        m_dragging = false;
        return;
    }
    if (!m_dragging)
        return;
    const QPoint travel = pos - m_mouse;
    const QPointF pageTravel = onPage ? (dots - m_mousePage) / dotsPerTenth : QPointF();
    m_mouse = pos;
    if (onPage)
        m_mousePage = dots;
    const Qt::KeyboardModifiers mods = mouse->modifiers();
    TCoordinateSystem &cs = PrintGraph.Graph.current();
    if ((mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier)) {
        PrintGraph.fWidth = std::clamp(PrintGraph.fWidth + int(std::lround(pageTravel.x())), 100,
                                       6000);
        PrintGraph.fHeight = std::clamp(PrintGraph.fHeight + int(std::lround(pageTravel.y())),
                                        100, 6000);
        followRecords();
    } else if (mods & Qt::ShiftModifier) {
        PrintGraph.fx = std::clamp(PrintGraph.fx + int(std::lround(pageTravel.x())), 0, 6000);
        PrintGraph.fy = std::clamp(PrintGraph.fy + int(std::lround(pageTravel.y())), 0, 6000);
    } else if (mods & Qt::AltModifier) {
        m_autoLayout = false;
        const TDisplaySettings &DS = PrintGraph.Graph.DS;
        if (!DS.HLock)
            cs.XMul[size_t(cs.graphType())] = std::clamp(cs.xMul() + travel.x(), 1, 250);
        if (!DS.VLock)
            cs.YMul[size_t(std::min<int>(cs.logarithmic, 4))] =
                std::clamp(cs.yMul() + travel.y(), 2, 100);
    } else {
        m_autoLayout = false;
        cs.XPos = std::clamp(cs.XPos - travel.x(), -9999, 9999);
        cs.OrdinateOffset =
            std::clamp(cs.OrdinateOffset - travel.y(), SE_VShift->minimum(), SE_VShift->maximum());
    }
    UpdateGraphControls();
    RefreshPreview();
}

void TF_PrintEx::watchWheel(QWidget *control)
{
    // A wheel over it does not give it the keyboard.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(this);
    for (QWidget *inner : control->findChildren<QWidget *>())
        inner->installEventFilter(this);
    m_wheelControls.append(control);
}

QWidget *TF_PrintEx::wheelControl(QObject *watched) const
{
    for (QWidget *control : m_wheelControls) {
        if (watched == control)
            return control;
        if (auto *w = qobject_cast<QWidget *>(watched); w && control->isAncestorOf(w))
            return control;
    }
    return nullptr;
}

bool TF_PrintEx::wheelEventFilter(QWidget *control, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_wheelChosen.insert(control);
            break;
        case Qt::OtherFocusReason: // the mouse passing over the panel
            m_wheelChosen.remove(control);
            break;
        default: // the window, a menu or a pop-up gives it back
            break;
        }
        break;
    case QEvent::FocusOut:
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason:
            break;
        default:
            m_wheelChosen.remove(control);
            break;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        m_wheelChosen.insert(control);
        break;
    case QEvent::Wheel:
        if (!control->hasFocus() || !m_wheelChosen.contains(control)) {
            // Not for this control: on to the panel, which scrolls.
            event->ignore();
            return true;
        }
        if (wheelOnControls(control, static_cast<QWheelEvent *>(event))) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

bool TF_PrintEx::previewDrop(QEvent *event)
{
    auto *drop = static_cast<QDropEvent *>(event);
    if (!TRecordTreeModel::carriesRecords(drop->mimeData())) {
        drop->ignore();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        VST->AddSelectedRecordsToList(drop->mimeData());
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
    } else {
        drop->acceptProposedAction();
    }
    return true;
}

bool TF_PrintEx::wheelOnControls(QWidget *control, QWheelEvent *event)
{
    auto *spin = qobject_cast<QSpinBox *>(control);
    auto *edit = qobject_cast<QDoubleSpinBox *>(control);
    if (event->angleDelta().y() == 0 || (!spin && !edit && control != SB_XPos))
        return false;
    // A step a whole notch: a touchpad's small steps add up first, on one control.
    if (control != m_wheelControl) {
        m_wheelNotches.reset();
        m_wheelControl = control;
    }
    const int steps =
        m_wheelNotches.add(event) * (event->modifiers() & Qt::ControlModifier ? 10 : 1);
    if (steps == 0)
        return true;
    if (spin) {
        spin->setValue(spin->value() + steps);
        return true;
    }
    if (control == SB_XPos) {
        SB_XPos->setValue(SB_XPos->value() + steps);
        return true;
    }
    // A tenth of a step, in centimetres: the position edits move the graph by millimetres.
    edit->setValue(edit->value() - steps / 10.0);
    return true;
}
