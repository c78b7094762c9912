#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QSpinBox;
class QToolButton;

// The floating "Controls" window of a project window: the zoom and spacing spin edits
// of the current pane with their lock buttons. It only holds the controls; the project
// window connects them to its handlers and fills them from the current pane.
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

signals:
    // The mouse moved over one of the spin edits (it takes the focus then).
    void spinEditHovered(QSpinBox *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
