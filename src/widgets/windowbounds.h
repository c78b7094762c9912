#pragma once

class QString;
class QWidget;
class TExtRegistry;

// A window's left, top, width and height kept in the settings store as <prefix>_X1,
// <prefix>_Y1, <prefix>_X2 and <prefix>_Y2 (defaults 100, 100 and the window's size;
// never below its minimum size).
void ReadWindowBounds(QWidget *window, TExtRegistry &store, const QString &prefix);
void WriteWindowBounds(const QWidget *window, TExtRegistry &store, const QString &prefix);
