#pragma once

// Small helpers shared by the MultiSync window's files.

#include "base/numberformat.h"
#include "model/record.h"

#include <QStandardItem>
#include <QString>

#include <functional>

namespace multisyncui {

constexpr int PairRole = Qt::UserRole + 1;
constexpr int SortRole = Qt::UserRole + 2;
constexpr int ColumnCount = 13;

// Visits the column-0 items of a model in tree order.
inline void forEachItem(QStandardItem *parent, const std::function<void(QStandardItem *)> &visit)
{
    for (int r = 0; r < parent->rowCount(); ++r) {
        QStandardItem *item = parent->child(r, 0);
        visit(item);
        forEachItem(item, visit);
    }
}

// The statistics as the Sync window shows them: three significant digits, two decimals.
inline QString fixed(double v)
{
    return formatSignificant(v, 2);
}

} // namespace multisyncui
