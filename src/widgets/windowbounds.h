#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;
class TExtRegistry;

// Where windows keep their place from run to run, and how a kept place is put back.
//
// A kept place is the frame's top-left corner (where the title bar is) and the size of the
// client area: the frame's corner is what the user moved, and storing the client's corner
// instead would move the window up by its title bar each time it is opened and closed.
// Putting a window back always lands it on the visible part of a screen, so that a place
// kept on a screen that is gone, or a damaged value, never hides the window's title bar.

// The names of the four values under which a window keeps its left, top, width and height.
struct TWindowBoundsNames
{
    QString left;
    QString top;
    QString width;
    QString height;

    // <prefix>_X1, <prefix>_Y1, <prefix>_X2 and <prefix>_Y2.
    static TWindowBoundsNames prefixed(const QString &prefix);
};

// A window's place as it is kept: the frame's top-left corner and the client area's size.
QRect WindowBounds(const QWidget *window);

// Puts a window at a kept place (the size never below the window's minimum size), moved and
// shrunk where needed onto the visible area of the screen it lands on. A place where another
// of the program's windows already sits is stepped down and right, so the two do not cover
// each other exactly.
void PlaceWindow(QWidget *window, const QRect &bounds);

// Puts a window that has no kept place (at its present size) inside the work area of the
// window it belongs to (the main window's client area, below its menu and tool bars; the
// screen when there is none), cascaded from the program's windows already there.
void PlaceNewWindow(QWidget *window);

// Puts a window that has no kept place beside `avoid`, a part of the screen the user works
// in (the record tree that records are dragged from into the window): to its right when the
// window fits there, else to its left, else narrowed (not below its minimum width) on the
// side with more room; its top level with the part's, all on the visible screen.
void PlaceBeside(QWidget *window, const QRect &avoid);

// For a window that keeps no place: when it is first shown, and nothing has moved it before,
// it gets a place of its own (PlaceNewWindow) instead of wherever the window manager puts it.
void PlaceOnFirstShow(QWidget *window);

// Moves and shrinks a window, frame included, onto the visible area of its screen.
void ClampWindowToScreen(QWidget *window);

// Makes a window stay on top of the others or not, keeping the place it was given.
void SetStaysOnTop(QWidget *window, bool onTop);

// The work area of PlaceNewWindow in screen coordinates.
QRect WindowWorkArea(const QWidget *window);

// Reads a kept place from the store and puts the window there; without a kept place the
// window gets `defaultSize` (or keeps its size when that is empty) and a place of its own
// (RestoreWindowBounds). A kept size without a kept place is used too.
void ReadWindowBounds(QWidget *window, TExtRegistry &store, const TWindowBoundsNames &names,
                      QSize defaultSize = {});
void ReadWindowBounds(QWidget *window, TExtRegistry &store, const QString &prefix,
                      QSize defaultSize = {});
void WriteWindowBounds(const QWidget *window, TExtRegistry &store,
                       const TWindowBoundsNames &names);
void WriteWindowBounds(const QWidget *window, TExtRegistry &store, const QString &prefix);

// Puts the window at `bounds` when they were `stored`, else gives it their size and a place
// of its own (PlaceNewWindow). A dialog with a parent and no kept place is left to open
// centred over its parent: false then, as its place is not settled yet.
bool RestoreWindowBounds(QWidget *window, const QRect &bounds, bool stored);

// A window's place kept in four integers of the global settings, and the name of the stored
// value behind `left` (the settings file tells whether a place was ever kept).
struct TWindowBoundsFields
{
    int *left;
    int *top;
    int *width;
    int *height;
    const char *leftName;
};
// Puts the window at the place in the fields, or, when the settings file has none, gives it
// the fields' size and a place of its own, which then goes into the fields (a dialog's, once
// it has been shown).
void RestoreWindowBounds(QWidget *window, const TWindowBoundsFields &fields);
void StoreWindowBounds(const QWidget *window, const TWindowBoundsFields &fields);
