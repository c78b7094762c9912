#pragma once

#include <QtGlobal>

class QFont;

// Dialog units, in which the program lays out tab stops of its text boxes: a horizontal
// dialog unit is a quarter of the average character width of the control's font, so what
// is placed in them grows and shrinks with that font.

// The horizontal dialog base unit: the average character width of the program's own font,
// in whole pixels (at least 1).
int HorizontalDialogBaseUnit();
// Horizontal dialog units of a control in `font` as pixels.
qreal DialogUnitsToPixels(qreal units, const QFont &font);
