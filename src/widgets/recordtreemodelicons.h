#pragma once

#include "storage/recordcolumns.h"

#include <QIcon>

// The pictures behind the image indexes of the record columns. Indexes without a picture
// of their own give an empty icon.
class TRecordTreeIcons
{
public:
    static QIcon icon(const TRecordImage &image);
};
