// Mouse, wheel, keys and scrolling of the project window's panes: dragging and zooming
// the graph, flick inertia, record picking, valid-ring clicks on the sample, the year
// cursor with its statistics, and the spin edits of the floating "Controls" window.
#include "workspace/projectwindow.h"

#include "stats/ui/missingringswindow.h"
#include "widgets/sharedwindows.h"

#include "base/questions.h"
#include "devices/companionlink.h"
#include "model/globals.h"
#include "model/graphsettings.h"
#include "model/group.h"
#include "model/project.h"
#include "model/record.h"
#include "model/recordtools.h"
#include "model/recordtree.h"
#include "model/yearrule.h"
#include "stats/yearstatistics.h"
#include "widgets/recordtreemodel.h"
#include "widgets/windowbounds.h"
#include "workspace/graphcontrols.h"
#include "workspace/graphpane.h"
#include "workspace/recordmanager.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <cmath>

// Turns mouse presses, moves, releases, wheel turns and keys on a graph pane into panning,
// zooming, spacing, record selection and sample marker edits. A press stores the start point,
// makes the pane current and, for a plain left press, arms a flick. Later moves act on the
// distance from mx/my. The release turns the whole drag into a velocity that T_Gesture wears down
// every tick. GestureVelocityX/Y are static, so every TF_Project shares them, and wheel turns add
// to them as well. The spin-edit handlers write the edits back into the current coordinate system
// and stay idle while updateGraphControls fills the edits.
int TF_Project::GestureVelocityX = 0;
int TF_Project::GestureVelocityY = 0;

namespace {

// The exact set of buttons and keys held, as the drag rules name them.
enum class Chord { Other, Left, CtrlLeft, CtrlAltLeft, AltLeft, ShiftLeft, ShiftRight, Right };

// Matches exact combinations only. Two buttons at once, or Meta with a left press, give Other, so
// no drag rule fires.
Chord chordOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    // Keypad and other flags are dropped, so a held keypad key does not break the equality tests
    // below.
    mods &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (buttons == Qt::LeftButton) {
        if (mods == Qt::NoModifier)
            return Chord::Left;
        if (mods == Qt::ControlModifier)
            return Chord::CtrlLeft;
        // Many desktops keep Ctrl+Alt drags for themselves: Ctrl+Shift does the same.
        if (mods == (Qt::ControlModifier | Qt::AltModifier) ||
            mods == (Qt::ControlModifier | Qt::ShiftModifier))
            return Chord::CtrlAltLeft;
        if (mods == Qt::AltModifier)
            return Chord::AltLeft;
        if (mods == Qt::ShiftModifier)
            return Chord::ShiftLeft;
    } else if (buttons == Qt::RightButton) {
        if (mods == Qt::NoModifier)
            return Chord::Right;
        if (mods == Qt::ShiftModifier)
            return Chord::ShiftRight;
    }
    return Chord::Other;
}

// Largest vertical zoom and vertical space each graph type takes from the spin edits.
int maxVerticalZoom(int type)
{
    // Types 3 and 4 fall to the default limit of 1000.
    switch (type) {
    case 0:
        return 250;
    case 1:
        return 150;
    case 2:
        return 30;
    default:
        return 1000;
    }
}

// Graph type 2 allows a space of 20, every other type 200.
int maxSpace(int type)
{
    return type == 2 ? 20 : 200;
}

// A value above the graph type's limit is set back to it, in the edit as well.
int clampSpinEdit(QSpinBox *edit, int value, int limit)
{
    // Only an upper limit applies: a value below the limit passes unchanged.
    if (value <= limit)
        return value;
    // Without the blocker, setValue would emit valueChanged and re-enter the handler that called
    // this function.
    QSignalBlocker block(edit);
    edit->setValue(limit);
    return limit;
}

} // namespace

// Builds the inertia timer, the picker action, the hidden "Controls" window and the status panels.
// The press and wheel handlers use FW_GraphControls and T_Gesture without a null check, so this
// must run before any mouse event reaches them.
void TF_Project::setupMouse()
{
    T_Gesture = new QTimer(this);
    T_Gesture->setObjectName(QStringLiteral("T_Gesture"));
    // Each tick lowers the speed by one, so a velocity of 20 runs out after 20 ticks, about one
    // second.
    T_Gesture->setInterval(50);
    connect(T_Gesture, &QTimer::timeout, this, &TF_Project::T_GestureTimer);

    QAction *pick = new QAction(QStringLiteral("Enable/disable record picker"), this);
    pick->setObjectName(QStringLiteral("A_Pick"));
    pick->setCheckable(true);
    m_actions.insert(QStringLiteral("A_Pick"), pick);

    FW_GraphControls = new TGraphControls(action(QStringLiteral("A_HLock")),
                                          action(QStringLiteral("A_VLock")), this);
    FW_GraphControls->hide();
    connect(FW_GraphControls->SE_HX, &QSpinBox::valueChanged, this, &TF_Project::SE_HXChange);
    connect(FW_GraphControls->SE_VX, &QSpinBox::valueChanged, this, &TF_Project::SE_VXChange);
    connect(FW_GraphControls->SE_Spc, &QSpinBox::valueChanged, this, &TF_Project::SE_SpcChange);
    connect(FW_GraphControls->SB_ResetVerticalShift, &QToolButton::clicked, this,
            &TF_Project::SB_ResetVerticalShiftClick);
    connect(FW_GraphControls->SB_Up, &QToolButton::clicked, this, [this] { moveGraph(false); });
    connect(FW_GraphControls->SB_Down, &QToolButton::clicked, this, [this] { moveGraph(true); });

    // statusPanel(1) gets the cursor year in I_MainMouseMove; other indexes are not written in
    // this file.
    const int widths[] = {150, 150, 50, 50, 50};
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(SB);
        panel->setObjectName(QStringLiteral("SB_Panel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        SB->addWidget(panel);
        m_statusPanels.append(panel);
    }
}

int TF_Project::currentGraphType() const
{
    // With no current graph the type is 0. A pane that paneIndex does not know (-1) reads the
    // first graph's settings.
    return CurrentGraph ? m_project->Graphs[size_t(std::max(0, paneIndex(CurrentGraph)))].GraphType
                        : 0;
}

QLabel *TF_Project::statusPanel(int index) const
{
    return index >= 0 && index < m_statusPanels.size() ? m_statusPanels[index] : nullptr;
}

// Fills the edits from the active coordinate system and shows only the controls that the graph
// type uses. Type 3 hides the vertical zoom, types 3 and 4 hide the vertical lock, and only types
// 1 and 2 show the space edit.
void TF_Project::updateGraphControls()
{
    if (!FW_GraphControls || !CurrentGraph)
        return;
    const TGraphSettings &g = currentSettings();
    const TCoordinateSystem &cs = g.current();
    const int type = std::clamp(g.GraphType, 0, 4);
    // The change handlers also test this flag, so nothing written here goes back into the settings
    // or triggers a draw.
    m_updatingControls = true;
    {
        QSignalBlocker b1(FW_GraphControls->SE_HX);
        QSignalBlocker b2(FW_GraphControls->SE_VX);
        QSignalBlocker b3(FW_GraphControls->SE_Spc);
        FW_GraphControls->SE_HX->setValue(cs.xMul());
        FW_GraphControls->SE_VX->setValue(cs.yMul());
        FW_GraphControls->SE_Spc->setValue(cs.StackSpace);
    }
    m_updatingControls = false;
    FW_GraphControls->SE_VX->setVisible(type != 3);
    FW_GraphControls->SB_VLock->setVisible(type <= 2);
    FW_GraphControls->SE_Spc->setVisible(type == 1 || type == 2);
    FW_GraphControls->L_Space->setVisible(type == 1 || type == 2);
    FW_GraphControls->SB_UpDown->setVisible(GList.size() > 1);
}

// Prefers CurrentGraph over the given pane. I_MainMouseDown makes the pressed pane current first,
// so after a press both are the same pane. The x of the result is used as the year throughout.
QPoint TF_Project::yearUnderPoint(TGraph *pane, QPoint point) const
{
    TGraph *target = CurrentGraph ? CurrentGraph : pane;
    const TGraphSettings &g = m_project->Graphs[size_t(std::max(0, paneIndex(target)))];
    const QSize size = target->imageSize();
    return g.current().GetCursorPosition(point, size.width(), size.height());
}

// Returns null while the picker is off or the pane is unknown. The walk visits every node and
// never stops early, so where rectangles overlap the last node visited wins. normalized() lets a
// rectangle stored with negative width or height still match.
TRecord *TF_Project::GetRecordByMousePos(TGraph *pane, int x, int y) const
{
    if (!action(QStringLiteral("A_Pick"))->isChecked() || paneIndex(pane) < 0)
        return nullptr;
    const int type = std::clamp(m_project->Graphs[size_t(paneIndex(pane))].GraphType, 0, 4);
    TRecord *found = nullptr;
    m_project->Tree().forEachNode([&](TTreeNode *node) {
        TRecord *r = GetNodeObjectAs<TRecord>(node);
        if (r && r->BoundsRect[size_t(type)].normalized().contains(x, y))
            found = r;
        return true;
    });
    return found;
}

void TF_Project::stopInertia()
{
    GestureVelocityX = 0;
    GestureVelocityY = 0;
    if (T_Gesture)
        T_Gesture->stop();
}

// The order matters. Inertia stops first, so a running flick does not move the graph under the new
// drag. The pane becomes current before SetActiveCS and yearUnderPoint read it.
void TF_Project::I_MainMouseDown(TGraph *pane, QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    const Chord chord = chordOf(event->buttons(), event->modifiers());
    GestureMD = p;
    stopInertia();
    m_gestureArmed = false;
    if (CurrentGraph != pane) {
        CurrentGraph = pane;
        UpdateControls();
    }
    pane->setFocus();

    TRecord *sample = m_project->Sample;
    // Shift clicks set ring limits only when a sample exists. Without one, a Shift press does
    // nothing here.
    if ((chord == Chord::ShiftLeft || chord == Chord::ShiftRight) && sample) {
        validRingClick(pane, p, chord == Chord::ShiftLeft);
    } else if (chord == Chord::Right) {
        // Just above and left of the click, so that the pointer lands on the window, but
        // never past the screen's edge (a click near the graph's right or lower edge). It is
        // placed before it shows: shown first, it would appear where it stood and then jump.
        if (!FW_GraphControls->testAttribute(Qt::WA_Resized))
            FW_GraphControls->adjustSize();
        FW_GraphControls->move(pane->mapToGlobal(QPoint(p.x() - 10, p.y() - 10)));
        ClampWindowToScreen(FW_GraphControls);
        FW_GraphControls->show();
        FW_GraphControls->raise();
    }
    SetActiveCS();
    if (chord == Chord::Left || chord == Chord::CtrlLeft)
        pickRecord(pane, p, chord == Chord::CtrlLeft);
    // The missing-ring editor takes its year from the graph.
    if (chord == Chord::AltLeft) {
        if (TF_MissingRings *editor = SharedWindow<TF_MissingRings>(QStringLiteral("F_MissingRings"));
            editor && editor->shownFor(this)) {
            editor->setEditYear(yearUnderPoint(pane, p).x());
            Draw();
        }
    }
    // The ring must lie inside the sample's data. A click before or after its years sends nothing.
    if (chord == Chord::Left && sample && Globals().Settings.QRVRewire_Active) {
        // The companion program shows the ring picked on the sample.
        const int ring = sample->GetAbsoluteIndexAtYear(yearUnderPoint(pane, p).x());
        TCompanionLink *link = CompanionLinkInstance();
        if (ring >= 0 && ring < sample->DData()->length() && link)
            link->TCPIPSendValue(QStringLiteral("DRAGRING"),
                                 {GetHeaderValue(sample->Header, QStringLiteral("ImageFile")),
                                  QRVPathGUID(*sample), QString::number(ring)});
    }

    // mx/my are the base for the deltas of the next move event.
    pane->setCursor(Qt::SizeAllCursor);
    mx = p.x();
    my = p.y();
    // GestureSW times the drag from press to release; I_MainMouseUp derives the flick speed from
    // it.
    if (chord == Chord::Left) {
        m_gestureArmed = true;
        GestureSW.Start();
    }
}

// A Shift-left click sets the first valid ring and a Shift-right click sets the last, both at the
// sample index under the pointer.
void TF_Project::validRingClick(TGraph *pane, QPoint point, bool first)
{
    TRecord *sample = m_project->Sample;
    TDendroData *d = sample->DData();
    if (d->Dated) {
        Questions().error(QStringLiteral("You cannot change constraints on a dated record!"));
        return;
    }
    const int index = sample->GetIndexAtYear(yearUnderPoint(pane, point).x());
    if (first)
        d->SetFirstValidRing(index);
    else
        d->SetLastValidRing(index);
    // The marker is on only when a limit narrows the data. For example, with length 50: first 0
    // and last 50 give off, last 40 gives on, and a last of 0 counts as no limit.
    d->UseMarker =
        d->FirstValidRing() > 0 || (d->LastValidRing() >= 1 && d->LastValidRing() < d->length());
    // Redraws an open editor of the sample. Without one, or with an editor that is not a widget,
    // the cast gives null and nothing happens.
    if (auto *editor = qobject_cast<QWidget *>(sample->Editor.data()))
        editor->update();
    projectChanged();
}

// A plain left click clears the selection first; Ctrl-left keeps it. Toggle lets a second click on
// a selected record unselect it. The range from column 0 to the last column selects the whole row.
void TF_Project::pickRecord(TGraph *pane, QPoint point, bool keepSelection)
{
    if (!RecMan || !action(QStringLiteral("A_Pick"))->isChecked())
        return;
    QTreeView *view = RecMan->VST_Records;
    if (!keepSelection)
        view->clearSelection();
    TRecord *r = GetRecordByMousePos(pane, point.x(), point.y());
    TTreeNode *node = r ? (r->Node ? r->Node : m_project->Tree().GetNode(r)) : nullptr;
    if (!node)
        return;
    TRecordTreeModel *model = RecMan->model();
    const QModelIndex index = model->indexOf(node, 0);
    view->selectionModel()->select(
        QItemSelection(index, model->indexOf(node, TF_RecordManager::ColumnCount - 1)),
        QItemSelectionModel::Toggle);
    view->scrollTo(index);
}

// Runs for moves with and without a button held. Focus goes to the pane only while the record
// manager is not editing, so hovering does not take keys from an edit in progress.
void TF_Project::I_MainMouseMove(TGraph *pane, QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    const Chord chord = chordOf(event->buttons(), event->modifiers());
    const TGlobalSettings &s = Globals().Settings;
    if (QApplication::activeWindow() && RecMan && !RecMan->editLink() && !RecMan->CheckForEditor())
        pane->setFocus();
    if (s.HideGraphControls && FW_GraphControls)
        FW_GraphControls->hide();

    const QPoint under = yearUnderPoint(pane, p);
    CursorPos = under.x();
    // The statistics are recomputed on every move for the current group, with the shown year
    // turned into the internal year by the year-zero rule.
    if (s.ExtendedYearCursor > 0)
        CalcYearStatistics(m_project.get(), CurrentGroup,
                           yearrule::internalFromShown(CursorPos, s.UseYearZero), YearStatResult);
    else
        YearStatResult.Valid = false;
    const int type = std::clamp(currentSettings().GraphType, 0, 4);
    if (QLabel *panel = statusPanel(1)) {
        // Types 0 and 4 show "year/value", the others only the year.
        panel->setText(type == 0 || type == 4 ? QString::number(CursorPos) + QLatin1Char('/') +
                                                    QString::number(under.y())
                                              : QString::number(CursorPos));
    }

    // Only the cursors follow a plain move: they go over the panes as last drawn.
    bool redraw = false;
    const int dx = p.x() - mx;
    const int dy = p.y() - my;
    TCoordinateSystem &cs = currentSettings().current();
    // The scroll bars and spin edits below would each redraw every pane: one draw at the end.
    withoutDrawing([&] {
        switch (chord) {
        case Chord::Left: {
            // Pans by half the pointer distance against the drag: dragging 10 px right lowers SB_X
            // by 5.
            SB_X->setValue(SB_X->value() - dx / 2);
            if (type == 0) {
                const int vx = std::max(1, FW_GraphControls->SE_VX->value());
                // Six zoom steps at most, counted exactly: 65 at zoom 10 is past them.
                cs.OrdinateOffset = std::clamp(cs.OrdinateOffset + dy / 2, 0, 6 * vx);
            } else if ((type == 1 || type == 2) && CurrentGraph->SB_Y->isEnabled()) {
                // Types 1 and 2 pan vertically by the full pixel distance, and only while the
                // pane's scroll bar is enabled.
                CurrentGraph->SB_Y->setValue(CurrentGraph->SB_Y->value() - dy);
            }
            redraw = true;
            break;
        }
        case Chord::CtrlLeft:
        case Chord::CtrlAltLeft: {
            // Each move event changes the zoom by one step at most, whatever the distance: only
            // the sign of dx or dy counts. The spin edit's valueChanged then writes the new value
            // into the coordinate system.
            if (dx != 0 && !action(QStringLiteral("A_HLock"))->isChecked())
                FW_GraphControls->SE_HX->setValue(cs.xMul() + (dx > 0 ? 1 : -1));
            if (dy != 0 && !action(QStringLiteral("A_VLock"))->isChecked()) {
                // Ctrl-left changes the vertical zoom; Ctrl+Alt or Ctrl+Shift changes the space
                // between stacked curves.
                if (chord == Chord::CtrlLeft)
                    FW_GraphControls->SE_VX->setValue(cs.yMul() + (dy > 0 ? 1 : -1));
                else
                    FW_GraphControls->SE_Spc->setValue(cs.StackSpace + (dy > 0 ? 1 : -1));
            }
            // Unlike the plain drag, this shifts SB_X with the pointer by half the distance.
            SB_X->setValue(SB_X->value() + dx / 2);
            redraw = true;
            break;
        }
        default:
            break;
        }
    });
    // The base follows the pointer only while a button is held, so each drag step measures from
    // the previous move event.
    if (event->buttons() != Qt::NoButton) {
        mx = p.x();
        my = p.y();
    }
    if (redraw)
        Draw();
    else if (currentSettings().DS.DisplayYearCursor)
        DrawCursors();
}

// The flick speed is the whole drag over its time, times 100. For example, 300 px in 500 ms gives
// 60. The time is at least 100 ms, so 50 px in 20 ms gives 50 instead of 250. Drags lasting 2 s or
// more, or drags that were not armed, leave no speed.
void TF_Project::I_MainMouseUp(TGraph *pane, QMouseEvent *event)
{
    GestureSW.Stop();
    GestureMU = event->position().toPoint();
    pane->unsetCursor();
    if (CurrentGraph)
        CurrentGraph->unsetCursor();
    GestureInertiaTime = int(std::max<qint64>(100, std::llabs(GestureSW.StoppedTime())));
    // Only the release of a plain left drag flicks the graph; a zoom or a click with
    // other buttons leaves it still.
    if (!m_gestureArmed || GestureInertiaTime >= 2000) {
        GestureVelocityX = 0;
        GestureVelocityY = 0;
    } else {
        GestureVelocityX =
            int(std::nearbyint(double(GestureMU.x() - GestureMD.x()) * 100 / GestureInertiaTime));
        GestureVelocityY =
            int(std::nearbyint(double(GestureMU.y() - GestureMD.y()) * 100 / GestureInertiaTime));
        T_Gesture->start();
    }
    m_gestureArmed = false;
}

// With gesture scrolling turned off, a tick clears any speed and stops the timer.
void TF_Project::T_GestureTimer()
{
    if (!Globals().Settings.GestureScroll) {
        stopInertia();
        return;
    }
    const auto position = [this] {
        return QPoint(SB_X->value(), CurrentGraph ? CurrentGraph->SB_Y->value() : 0);
    };
    const QPoint before = position();
    withoutDrawing([this] { applyInertiaStep(); });
    if (GestureVelocityX == 0 && GestureVelocityY == 0)
        T_Gesture->stop();
    // The last slow ticks move less than a year; a tick that moved nothing draws nothing.
    if (position() != before)
        Draw();
}

// The speed drops by one before each step. X then moves by a fifth of it and Y by half. A speed of
// 60 moves SB_X by 11 on the first tick. Speeds from 1 to 5 move X nothing but still count down. A
// positive speed lowers the scroll value, the same direction as a drag pan.
void TF_Project::applyInertiaStep()
{
    if (GestureVelocityX > 0) {
        --GestureVelocityX;
        SB_X->setValue(SB_X->value() - GestureVelocityX / 5);
    } else if (GestureVelocityX < 0) {
        ++GestureVelocityX;
        SB_X->setValue(SB_X->value() - GestureVelocityX / 5);
    }
    if (!CurrentGraph || !CurrentGraph->SB_Y->isEnabled()) {
        // Nothing to scroll vertically: the speed would never wear off and keep the timer
        // (and a redraw every tick) running for good.
        GestureVelocityY = 0;
    } else {
        QScrollBar *sb = CurrentGraph->SB_Y;
        if (GestureVelocityY > 0) {
            --GestureVelocityY;
            sb->setValue(sb->value() - GestureVelocityY / 2);
        } else if (GestureVelocityY < 0) {
            ++GestureVelocityY;
            sb->setValue(sb->value() - GestureVelocityY / 2);
        }
    }
}

// Returns true when the wheel was used. With gesture scrolling, whole notches feed the inertia
// speeds. Without it, a plain wheel scrolls by the raw angle and Ctrl-wheel pans horizontally.
bool TF_Project::FormMouseWheel(QWheelEvent *event)
{
    if (!CurrentGraph || !FW_GraphControls)
        return false;
    // Some platforms turn an Alt-wheel into a horizontal one.
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (delta == 0)
        return false;
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // What goes a step a notch waits for whole notches: a touchpad sends many small steps.
    const int d = m_wheelNotches.add(delta, mods);
    QSpinBox *vx = FW_GraphControls->SE_VX;
    QSpinBox *spc = FW_GraphControls->SE_Spc;
    if (Globals().Settings.GestureScroll) {
        // Partial notches are consumed, so a touchpad does not also scroll the view in another
        // way.
        if (d == 0)
            return true;
        // Each notch adds 3 to the speed, and repeated notches add up before the timer wears them
        // off.
        if (mods == Qt::NoModifier)
            GestureVelocityY += 3 * d;
        // The desktop may keep Alt-wheel for itself: Shift-wheel scrolls sideways too.
        else if (mods == Qt::AltModifier || mods == Qt::ShiftModifier)
            GestureVelocityX -= 3 * d;
        else if (mods == Qt::ControlModifier) {
            // Both spin edits would redraw: one draw for the two.
            withoutDrawing([&] {
                vx->setValue(vx->value() + d);
                spc->setValue(spc->value() + d);
            });
            Draw();
        }
        // The timer also starts after a Ctrl notch. With no speed, its first tick stops it.
        T_Gesture->start();
    } else {
        if (mods == Qt::NoModifier) {
            CurrentGraph->SB_Y->setValue(CurrentGraph->SB_Y->value() - delta);
        } else if (mods == Qt::ControlModifier) {
            // The pan step shrinks as the horizontal zoom grows: a zoom of 50 moves 40 per notch,
            // and a zoom of 250 or more gives no movement.
            const int step = (250 - FW_GraphControls->SE_HX->value()) / 5;
            SB_X->setValue(SB_X->value() - step * d);
        }
    }
    return true;
}

// Handles Escape, Alt tree moves and the Shift cursor, in that order. Any other key is left
// ignored so that keyPressEvent passes it on.
void TF_Project::FormKeyDown(QKeyEvent *event)
{
    // Escape closes the "Controls" window also while the pane under it has the keys.
    if (event->key() == Qt::Key_Escape && FW_GraphControls && FW_GraphControls->isVisible()) {
        FW_GraphControls->hide();
        event->accept();
        return;
    }
    // Alt keys move the selected nodes of the record tree among their siblings, also
    // while a pane has the keys.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier && RecMan &&
        RecMan->VST_RecordsKeyDown(event)) {
        event->accept();
        return;
    }
    // The I-beam marks that a Shift click now sets the sample's valid rings.
    if (event->key() == Qt::Key_Shift && m_project->Sample && CurrentGraph) {
        CurrentGraph->setCursor(Qt::IBeamCursor);
        event->accept();
        return;
    }
    event->ignore();
}

// Any key release restores the pane's cursor, not only Shift.
void TF_Project::FormKeyUp(QKeyEvent *)
{
    if (CurrentGraph)
        CurrentGraph->unsetCursor();
}

void TF_Project::keyPressEvent(QKeyEvent *event)
{
    FormKeyDown(event);
    // Only keys that FormKeyDown left ignored reach the default handling.
    if (!event->isAccepted())
        QMainWindow::keyPressEvent(event);
}

void TF_Project::keyReleaseEvent(QKeyEvent *event)
{
    FormKeyUp(event);
    // Releases always go on to QMainWindow, whether or not the cursor changed.
    QMainWindow::keyReleaseEvent(event);
}

// The new zoom is stored in the slot of the current graph type.
void TF_Project::SE_HXChange(int value)
{
    if (!Running || m_updatingControls || !CurrentGraph ||
        action(QStringLiteral("A_HLock"))->isChecked())
        return;
    TGraphSettings &g = currentSettings();
    const int type = std::clamp(g.GraphType, 0, 4);
    g.current().XMul[size_t(type)] = value;
    // With LinkAllGraphTypes, each coordinate system t of every graph gets the value at index t.
    // Otherwise every graph's active system gets it at that graph's own type.
    if (LinkedAbszissa) {
        const bool allTypes = Globals().Settings.LinkAllGraphTypes;
        for (TGraphSettings &other : m_project->Graphs) {
            if (allTypes) {
                for (int t = 0; t < TCoordinateSystem::GraphTypeCount; ++t)
                    other.CS[size_t(t)].XMul[size_t(t)] = value;
            } else {
                other.current().XMul[size_t(std::clamp(other.GraphType, 0, 4))] = value;
            }
        }
    }
    Draw();
}

void TF_Project::SE_VXChange(int value)
{
    if (!Running || m_updatingControls || !CurrentGraph ||
        action(QStringLiteral("A_VLock"))->isChecked())
        return;
    TGraphSettings &g = currentSettings();
    // For example, for type 2, typing 45 resets the edit to 30 and stores 30.
    value = clampSpinEdit(FW_GraphControls->SE_VX, value,
                          maxVerticalZoom(std::clamp(g.GraphType, 0, 4)));
    TCoordinateSystem &cs = g.current();
    // The slot is chosen by the logarithmic flag, capped at the last type index: a true flag
    // writes slot 1.
    cs.YMul[size_t(std::min<int>(cs.logarithmic, TCoordinateSystem::GraphTypeCount - 1))] = value;
    Draw();
}

void TF_Project::SE_SpcChange(int value)
{
    if (!Running || m_updatingControls || !CurrentGraph)
        return;
    TGraphSettings &g = currentSettings();
    value = clampSpinEdit(FW_GraphControls->SE_Spc, value, maxSpace(std::clamp(g.GraphType, 0, 4)));
    TCoordinateSystem &cs = g.current();
    // The scroll bar moves 10 per unit of space: growing the space from 10 to 12 raises SB_Y by
    // 20.
    const int old = cs.StackSpace;
    // No drawing while the space and the scroll position disagree.
    Closing = true;
    cs.StackSpace = value;
    CurrentGraph->SB_Y->setValue(CurrentGraph->SB_Y->value() - (old - value) * 10);
    Closing = false;
    Draw();
}

void TF_Project::SB_ResetVerticalShiftClick()
{
    if (RecMan)
        RecMan->ChangeVerticalShift(0);
    // The button is disabled even when no record manager exists to reset the shift.
    FW_GraphControls->SB_ResetVerticalShift->setEnabled(false);
}
