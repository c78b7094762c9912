/*
 * Draws one record into an off-screen image, using the widget's own coordinate system (ACS) and
 * display settings (DS). It also turns left-button drags into panning, zooming or picking a range
 * of years. setRecord moves the start of the abscissa to the record's offset and sets
 * m_fitOrdinate. The next paintEvent fits the ordinate once and then clears the flag. A mouse
 * press picks the drag mode from the modifier keys, each move applies it against the last pointer
 * position, and a release ends it.
 */
#include "workspace/recordeditorgraph.h"

#include "model/drawcontext.h"
#include "model/drawsettings.h"
#include "model/globals.h"
#include "model/record.h"
#include "model/recorddrawing.h"
#include "model/wincolor.h"
#include "model/yearrule.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TRecordEditorGraph::TRecordEditorGraph(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image"));
    setMinimumHeight(120);
    // The ordinate is set logarithmic with a mean line, and in DS the grids, points, year cursor
    // and bars are all turned off.
    ACS.CoordinateSystemType = 0;
    ACS.logarithmic = 1;
    ACS.DisplayMeanLine = true;
    ACS.YMul[1] = 20;
    ACS.LeftMargin = 40;
    DS.DisplayHorGrid = false;
    DS.DisplayVerGrid = false;
    DS.DisplayPoints = false;
    DS.DisplayYearCursor = false;
    DS.DisplayGLBars = false;
}

void TRecordEditorGraph::setRecord(TRecord *record)
{
    m_record = record;
    if (record)
        ACS.XPos = record->DData()->Offset;
    // The fit waits for paintEvent because it depends on the widget's height at drawing time.
    m_fitOrdinate = true;
    update();
}

int TRecordEditorGraph::yearAt(int x) const
{
    // Only the x of the converted position is returned as the year.
    return ACS.GetCursorPosition(QPoint(x, 0), width(), height()).x();
}

void TRecordEditorGraph::ensureYearVisible(int shownYear)
{
    const bool useYearZero = Globals().Settings.UseYearZero;
    const int internal = yearrule::internalFromShown(shownYear, useYearZero);
    const int x = ACS.xOffset(internal);
    // A year whose column lies between the left margin and the right edge is already visible, so
    // nothing scrolls.
    if (x >= ACS.LeftMargin && x < width())
        return;
    // Otherwise XPos starts 20 years earlier. For example, internal year 1500 gives XPos 1480.
    ACS.XPos = internal - 20;
    update();
}

void TRecordEditorGraph::paintEvent(QPaintEvent *)
{
    // A widget with no area has nothing to draw, so no empty image is made.
    if (width() <= 0 || height() <= 0)
        return;
    QImage image(size(), QImage::Format_RGB32);
    image.fill(wincolor::toQColor(Globals().ProgramColors[ColorRole::Background]));
    TDrawSettings settings = DrawSettingsFromGlobals();
    // Black and white is forced whatever the global draw settings say.
    settings.BlackWhite = true;
    if (m_record && m_fitOrdinate && height() > 0) {
        // The largest ring a little below the top edge (the axes set the bottom margin).
        ACS.Draw(image, DS, settings);
        // The first Draw only lays the axes out so their margins are known; this fill wipes what
        // it drew.
        image.fill(wincolor::toQColor(Globals().ProgramColors[ColorRole::Background]));
        const TDendroData *d = m_record->DData();
        // An empty record fits to 100, and a non-empty one to at least 1. For example, MaxVal 0
        // fits to 1.
        const double largest = d->length() > 0 ? std::max<double>(d->MaxVal, 1) : 100;
        // yOffset is taken with no offset. The offset is then chosen so the largest value lands 5
        // pixels below the top margin. For example, y 30 with TopMargin 10 gives 10 + 5 - 30 =
        // -15.
        ACS.OrdinateOffset = 0;
        const int y = ACS.yOffset(largest, height());
        ACS.OrdinateOffset = ACS.TopMargin + 5 - y;
        // Clearing the flag stops later pans of OrdinateOffset from being overwritten at each
        // repaint.
        m_fitOrdinate = false;
    }
    TDrawContext context;
    if (m_record) {
        TRecordPainter painter(image, settings, context);
        try {
            painter.Draw(*m_record, ACS, DS, 0, false);
        } catch (const std::exception &) {
            // A broken record leaves the graph empty; the table still shows it.
        }
    }
    // The axes come after the record so they lie over the curve.
    ACS.Draw(image, DS, settings);
    DrawMarginLabels(image, context);
    QPainter p(this);
    // The whole frame is built in the image and copied in one call.
    p.drawImage(0, 0, image);
}

void TRecordEditorGraph::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The press point is the reference for the first move's delta.
    m_last = event->position().toPoint();
    if (event->modifiers() & Qt::ShiftModifier) {
        m_drag = Drag::Pick;
        // The pick starts as a one-year range, so a click without movement still reports a year.
        m_pickFrom = yearAt(m_last.x());
        emit yearsPicked(m_pickFrom, m_pickFrom);
    } else if (event->modifiers() & Qt::ControlModifier) {
        m_drag = Drag::Zoom;
    } else {
        m_drag = Drag::Pan;
    }
}

void TRecordEditorGraph::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    const QPoint delta = p - m_last;
    switch (m_drag) {
    case Drag::Pan: {
        // Pixels become years as delta * 10 / xMul, with xMul at least 1 so it never divides by
        // zero. For example, 7 px at xMul 20 gives 70 / 20 = 3 years.
        const int xm = std::max(ACS.xMul(), 1);
        const int years = delta.x() * 10 / xm;
        ACS.XPos -= years;
        ACS.OrdinateOffset += delta.y();
        // m_last.x moves only after a whole year was panned, so small moves add up instead of
        // being lost to truncation. y moves each time because it is panned in pixels.
        if (years != 0)
            m_last.setX(p.x());
        m_last.setY(p.y());
        update();
        break;
    }
    case Drag::Zoom:
        // Dragging right widens the year scale and dragging up raises the ordinate scale, both
        // kept within 1..1000.
        ACS.XMul[0] = std::clamp(ACS.XMul[0] + delta.x(), 1, 1000);
        ACS.YMul[1] = std::clamp(ACS.YMul[1] - delta.y(), 1, 1000);
        m_last = p;
        update();
        break;
    case Drag::Pick: {
        const int year = yearAt(p.x());
        // The range is ordered so from <= to, whichever way the pointer went from the press.
        emit yearsPicked(std::min(m_pickFrom, year), std::max(m_pickFrom, year));
        break;
    }
    case Drag::None:
        break;
    }
}

void TRecordEditorGraph::mouseReleaseEvent(QMouseEvent *)
{
    // Any release ends the drag, so later moves do nothing until the next left press.
    m_drag = Drag::None;
}
