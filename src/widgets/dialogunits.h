#pragma once

#include <QList>
#include <QtGlobal>

class QFont;
class QPlainTextEdit;

// Dialog units, in which the program lays out tab stops of its text boxes: a horizontal
// dialog unit is a quarter of the average character width of the control's font, so what
// is placed in them grows and shrinks with that font.

// The horizontal dialog base unit: the average character width of the program's own font,
// in whole pixels (at least 1).
int HorizontalDialogBaseUnit();
// Horizontal dialog units of a control in `font` as pixels.
qreal DialogUnitsToPixels(qreal units, const QFont &font);

// Puts a text box's tab stops at `units` horizontal dialog units of its font (past the last
// one, every `repeatUnits` further when above 0), and puts them there again whenever the
// box's font changes, so that its columns keep their places in characters at any size.
// Called again, the new stops replace the old ones.
void SetTabStopsInDialogUnits(QPlainTextEdit *memo, const QList<int> &units, int repeatUnits = 0);
