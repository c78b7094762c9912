#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QSpinBox;
class QToolButton;
class TActionBar;

// The floating "Controls" window of a project window: the graph tool bar, the zoom and
// spacing spin edits of the current pane with their lock buttons, and the tool bar of the
// record filters. It only holds the controls; the project window puts its actions on the
// bars, connects the edits to its handlers and fills them from the current pane. Escape
// closes it.
class TGraphControls : public QWidget
{
    Q_OBJECT
public:
    TGraphControls(QAction *hLock, QAction *vLock, QWidget *parent);

    QSpinBox *SE_HX = nullptr;
    QToolButton *SB_HLock = nullptr;
    QSpinBox *SE_VX = nullptr;
    QToolButton *SB_VLock = nullptr;
    QToolButton *SB_ResetVerticalShift = nullptr;
    QLabel *L_Space = nullptr;
    QSpinBox *SE_Spc = nullptr;
    QToolButton *SB_Up = nullptr;
    QToolButton *SB_Down = nullptr;
    QWidget *SB_UpDown = nullptr;
    TActionBar *ATB_GraphControls = nullptr;
    TActionBar *ATB_GraphFilters = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
