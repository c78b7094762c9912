#include "widgets/dialogunits.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>

int HorizontalDialogBaseUnit()
{
    return std::max(1, QFontMetrics(QApplication::font()).averageCharWidth());
}

qreal DialogUnitsToPixels(qreal units, const QFont &font)
{
    return units * QFontMetricsF(font).averageCharWidth() / 4;
}
