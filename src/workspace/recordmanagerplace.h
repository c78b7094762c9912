#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QDockWidget;

// Where a project window's record manager stands while it floats: whole on the screen
// (also when it was floated from a tall docked place, or let go partly off the screen by a
// drag), and kept from project to project and from run to run, so that a project saved with
// its manager floating brings it back where it was.
class RecordManagerPlace : public QObject
{
public:
    explicit RecordManagerPlace(QDockWidget *dock);

    // Floats the manager at the kept place (a place of its own when none was kept yet).
    void floatAtKeptPlace();
    // Keeps the place the manager last floated at, for the projects opened next.
    void store() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Once no button is held any more (a drag moves the manager until it is let go).
    void fitOnScreenLater();
    void fitOnScreen();

    QPointer<QDockWidget> m_dock;
    // Where it floated last while shown; empty while it never floated.
    QRect m_floated;
    bool m_placing = false;
};
