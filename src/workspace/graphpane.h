#pragma once

#include "model/panedrawing.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

class QScrollBar;
class TF_Project;

// One graph pane of a project window: the drawing surface and its vertical scrollbar.
// The pane's settings (graph type, coordinate systems, display switches) live with the
// project (TProject::Graphs, same index as the window's pane list).
class TGraph : public QWidget
{
    Q_OBJECT
public:
    explicit TGraph(TF_Project *owner, QWidget *parent = nullptr);

    // The pane as shown, and as drawn before the overlays that follow the mouse went on:
    // a move of the year cursor lays them over the second again instead of drawing
    // every record.
    QImage Image;
    QImage Base;
    // What the last full draw found (row markers, drawing time) and the state it drew in,
    // and where the cursors stand in Image now.
    TPaneDrawResult Drawn;
    TPaneDrawState DrawnState;
    QRegion CursorRegion;
    QScrollBar *SB_Y = nullptr;
    // Where the last draw of a stacked graph put the base of its rows.
    int StackBase = 0;

    // Size of the drawing surface (the pane less its scrollbar).
    QSize imageSize() const;
    // Enables the vertical scrollbar for the stacked and bar graphs only.
    void SetGraphType(int type);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    TF_Project *m_owner;
};
