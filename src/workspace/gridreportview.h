#pragma once

#include "widgets/wheelnotches.h"

#include <QHeaderView>
#include <QTableView>

class TGridReportModel;

// The grid report's table: every cell and header drawn as the saved pictures draw them,
// cells of one size (the zoom), scrolled by dragging with the left button. Ctrl with the
// wheel asks for another zoom; Ctrl with a click picks a cell or a row.
class TGridReportView : public QTableView
{
    Q_OBJECT
public:
    explicit TGridReportView(QWidget *parent = nullptr);

    void setGridModel(TGridReportModel *model);
    TGridReportModel *gridModel() const { return m_model; }
    void setZoom(int zoom);
    int zoom() const { return m_zoom; }

signals:
    // Ctrl+click on a cell of the lower triangle (the row is the sample's, the column the
    // reference's), at a global mouse position.
    void cellPicked(int row, int column, const QPoint &globalPos);
    // Ctrl+click on a row header.
    void rowPicked(int row);
    // Ctrl+click above the staircase.
    void pickCleared();
    // Ctrl+wheel: one step per notch (a touchpad's small steps add up), forward for larger.
    void zoomStep(int steps);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TGridReportModel *m_model = nullptr;
    int m_zoom = 100;
    QPoint m_dragFrom;
    TWheelNotches m_notches;
    bool m_dragging = false;
};

// A header of the grid report: the key codes on the header colours, the selected cell's
// row and column highlighted.
class TGridHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    TGridHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
