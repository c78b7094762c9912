#pragma once

class QChart;
class TRecord;

// Fills the first series of a chart with the ring-width histogram of a version.
void DrawHistogram(QChart *chart, const TRecord *record, int versionIndex);
