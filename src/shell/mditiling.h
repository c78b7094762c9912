#pragma once

#include <Qt>

class QMdiArea;

// Arranges the area's visible windows that are not minimized: Qt::Vertical one above the
// other, each the full width ("Tile Horizontally"); Qt::Horizontal side by side, each the
// full height ("Tile Vertically"). Maximized windows are restored first.
void TileSubWindows(QMdiArea *area, Qt::Orientation stacking);
