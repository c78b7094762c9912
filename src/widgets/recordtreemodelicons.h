#pragma once

#include "storage/recordcolumns.h"

#include <QIcon>

class QComboBox;

// In the record list, quality flag k has the picture QualityFlagImageBase + k.
constexpr int QualityFlagImageBase = 13;
constexpr int QualityFlagCount = 10;

// The pictures behind the image indexes of the record columns. Indexes without a picture
// of their own give an empty icon.
class TRecordTreeIcons
{
public:
    static QIcon icon(const TRecordImage &image);
    // A picture of the record list by its index (0 record, 1 group, 5 mean value, 7
    // chronology mean value, 9 locked group, 13 + k quality flag k, ...).
    static QIcon recordsIcon(int index) { return icon({TRecordImageList::Records, index}); }
    // The picture of a quality flag (0 for the marker "1").
    static QIcon qualityIcon(int quality) { return recordsIcon(QualityFlagImageBase + quality); }
};

// Fills a combo box with the quality markers "1" up to `count`, each with its picture; item
// k stands for the quality flag k.
void FillQualityFlagCombo(QComboBox *combo, int count = QualityFlagCount);
