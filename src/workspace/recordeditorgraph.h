#pragma once

#include "model/coordinatesystem.h"
#include "model/displaysettings.h"

#include <QPoint>
#include <QWidget>

class TRecord;

// The record editor's small graph: the edited record alone, in black and white on the
// background colour, with a coordinate system of its own (ACS, DS). A left drag pans it,
// Ctrl with a left drag zooms it, Shift with a left drag picks the years between the press
// and the pointer.
class TRecordEditorGraph : public QWidget
{
    Q_OBJECT
public:
    explicit TRecordEditorGraph(QWidget *parent = nullptr);

    TCoordinateSystem ACS;
    TDisplaySettings DS;

    // Shows the record (null: nothing) from its first year on; the ordinate is fitted to
    // the active version's largest ring at the next drawing.
    void setRecord(TRecord *record);
    // Scrolls so that the shown year lies 20 years from the left edge when it is outside.
    void ensureYearVisible(int shownYear);
    // Shown year at a pixel column.
    int yearAt(int x) const;

signals:
    // Shift and drag picked the shown years from..to (from <= to).
    void yearsPicked(int firstYear, int lastYear);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Drag { None, Pan, Zoom, Pick };
    TRecord *m_record = nullptr;
    bool m_fitOrdinate = false;
    Drag m_drag = Drag::None;
    QPoint m_last;
    int m_pickFrom = 0;
};
