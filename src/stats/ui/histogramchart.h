#pragma once

class QChart;
class TRecord;

// Fills the first series of a chart with the ring-width histogram of a version and fits
// the series' value axes to it: the classes along the bottom, the counts up the side with
// one label at each of a few whole numbers.
void DrawHistogram(QChart *chart, const TRecord *record, int versionIndex);
