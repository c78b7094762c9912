#pragma once

#include <QList>
#include <QPointF>

class TRecord;

// Points of the ring-width histogram of a version: (0, 0), the classes 1 to 20 as
// (class start, count), and a closing point of height 0 after the last class.
QList<QPointF> HistogramPoints(const TRecord *record, int versionIndex);
