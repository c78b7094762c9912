#pragma once

#include <QObject>
#include <QPointer>

class QDockWidget;
class QMainWindow;

// The width of a project window's record manager while it is docked at the left or right:
// as wide as the user made it last (the setting RecordManagerWidth, so that every project
// window of this and later runs starts so), except in a narrow window, where the panel gives
// way first so that the graph keeps room, and takes its width back when the window widens.
// A drag of the separator beside the panel ends where the button is let go, however fast
// the pointer went.
class RecordManagerWidth : public QObject
{
public:
    // The graph keeps this many pixels before the panel goes below its own width.
    static constexpr int GraphRoom = 240;
    // The panel never goes narrower than this for the graph's sake.
    static constexpr int LeastWidth = 120;

    RecordManagerWidth(QMainWindow *window, QDockWidget *dock);

    // The width the user (or the program, fitting the columns) wants the panel to have.
    void setWanted(int width);
    int wanted() const { return m_wanted; }
    // The width the panel takes in the window as it is now.
    int widthInWindow() const;
    // Gives the panel that width (nothing while it floats or lies at the top).
    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // +1 while docked at the left (the separator right of it), -1 at the right, 0 else.
    int side() const;

    QPointer<QMainWindow> m_window;
    QPointer<QDockWidget> m_dock;
    int m_wanted;
    // A separator drag: where it began and how wide the panel was then (-1: none).
    int m_pressX = -1;
    int m_widthAtPress = 0;
};
