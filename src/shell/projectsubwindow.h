#pragma once

#include <QMdiSubWindow>

#include <functional>

// The frame of a project window in the main window's work area. Tab and Shift+Tab go round
// the controls of the project window; at the end of the round they go on to the panels
// docked in the main window (the notes), which `leave` is asked to take the keyboard, so
// that the keyboard reaches them as it reaches the rest.
class TProjectSubWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    using QMdiSubWindow::QMdiSubWindow;

    // Asked with the direction of the key; true when it took the keyboard.
    std::function<bool(bool forward)> leave;

protected:
    bool focusNextPrevChild(bool next) override;
};
