/*
 * Table model behind the segmented correlation window. Each member has a row, and `setTable` adds
 * a trailing mean row that holds only its years. The columns are a fixed set followed by one
 * column per segment of the layout. Rows carry a member index, so `setResult` places worker
 * results that arrive in any order, even after sorting. The Pearson or Spearman choice and the
 * significance threshold are read from global settings whenever a cell is asked for. `tableText`
 * renders the same cell texts as tab-separated lines for copying and saving.
 */
#include "stats/ui/segmentedtablemodel.h"

#include "model/globals.h"
#include "model/wincolor.h"

#include <QColor>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {

QString twoDigits(double v)
{
    // 'g' with precision 2 gives at most two significant digits, with the locale's decimal
    // separator, e.g. 0.4567 becomes 0.46.
    return QLocale().toString(v, 'g', 2);
}

bool pearsonChosen()
{
    return Globals().Settings.CCPearson;
}

double significanceLevel()
{
    return Globals().SyncThresholdSet.Thres_CC;
}

} // namespace

TSegmentedTableModel::TSegmentedTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void TSegmentedTableModel::setTable(std::vector<Row> rows, const TSegmentLayout &layout, Row mean)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_layout = layout;
    m_withMean = true;
    // The sort column is reset so no segment column keeps its highlight.
    m_sortColumn = -1;
    // The mean row has no record, so `foreground` and `hint` treat it as plain. It always sits
    // last, at index `memberCount()`.
    mean.record = nullptr;
    mean.keycode = QStringLiteral("Mean");
    m_rows.push_back(std::move(mean));
    endResetModel();
}

void TSegmentedTableModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_layout = TSegmentLayout();
    m_withMean = false;
    m_sortColumn = -1;
    endResetModel();
}

int TSegmentedTableModel::memberCount() const
{
    // The mean row is excluded, e.g. four members plus the mean give 5 rows and a count of 4.
    return int(m_rows.size()) - (m_withMean ? 1 : 0);
}

void TSegmentedTableModel::setResult(int member, TCofechaResult result)
{
    // A linear search by member index, because sorting moves rows. The mean row is never searched,
    // and an unknown member is ignored.
    for (int r = 0; r < memberCount(); ++r) {
        Row &row = m_rows[size_t(r)];
        if (row.member != member)
            continue;
        row.result = std::move(result);
        row.computed = true;
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
        return;
    }
}

const TSegmentedTableModel::Row *TSegmentedTableModel::rowAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

float TSegmentedTableModel::chosenMV(const Row &r) const
{
    return pearsonChosen() ? r.result.MVCCPearson : r.result.MVCCSpearman;
}

void TSegmentedTableModel::sortByColumn(int column)
{
    // Every call flips the direction, whether or not the column changed, so clicking the same
    // header twice reverses the order.
    m_ascending = !m_ascending;
    m_sortColumn = column;
    // Columns outside Series..MVCC in enum order are not reordered. They are only repainted so the
    // new sort column's background shows.
    if (column < Series || column > MVCC) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    const auto less = [&](const Row &a, const Row &b) {
        switch (column) {
        case Series:
            return a.keycode < b.keycode;
        case Start:
            return a.startYear < b.startYear;
        case End:
            return a.endYear < b.endYear;
        default:
            return chosenMV(a) < chosenMV(b);
        }
    };
    // Only the members are sorted, so the mean row stays last. `stable_sort` keeps rows with equal
    // keys in their previous order.
    const auto end = m_rows.begin() + memberCount();
    std::stable_sort(m_rows.begin(), end, [&](const Row &a, const Row &b) {
        return m_ascending ? less(a, b) : less(b, a);
    });
    endResetModel();
}

int TSegmentedTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TSegmentedTableModel::columnCount(const QModelIndex &parent) const
{
    // After `clear` the layout is empty, so only the fixed columns remain.
    return parent.isValid() ? 0 : FixedColumns + m_layout.count();
}

QString TSegmentedTableModel::cellText(int row, int column) const
{
    const Row *r = rowAt(row);
    if (!r)
        return QString();
    const bool mean = m_withMean && row == memberCount();
    switch (column) {
    case Seq:
        // Seq shows the display position, not the member index, so it renumbers after each sort.
        return mean ? QString() : QString::number(row + 1);
    case Series:
        return r->keycode;
    case Start:
        return QString::number(r->startYear);
    case End:
        return QString::number(r->endYear);
    case MVCC:
        // The cell stays empty until a result arrives. A failed result shows "failed".
        if (mean || !r->computed)
            return QString();
        if (r->result.Failed)
            return QStringLiteral("failed");
        return twoDigits(chosenMV(*r));
    default: {
        if (mean || !r->computed)
            return QString();
        const TSegment s = r->result.segment(column - FixedColumns);
        if (!s.valid || s.Failed)
            return QString();
        return twoDigits(pearsonChosen() ? s.Pearson : s.Spearman);
    }
    }
}

QVariant TSegmentedTableModel::foreground(const Row &r, int column) const
{
    const bool pearson = pearsonChosen();
    // The mean row, uncomputed rows and failed rows are always black.
    if (!r.record || !r.computed || r.result.Failed)
        return QColor(Qt::black);
    if (column == MVCC) {
        const float sig = pearson ? r.result.MVPSig : r.result.MVSSig;
        // Red when the significance value is below the threshold.
        return sig < significanceLevel() ? QColor(Qt::red) : QColor(Qt::black);
    }
    if (column < FixedColumns)
        return QColor(Qt::black);
    const TSegment s = r.result.segment(column - FixedColumns);
    // A better shift is checked before the segment's validity, so blue wins over red.
    if ((pearson ? s.OtherPosPearson : s.OtherPosSpearman) != NoBetterShift)
        return QColor(Qt::blue);
    if (s.valid && !s.Failed && (pearson ? s.PSig : s.SSig) < significanceLevel())
        return QColor(Qt::red);
    return QColor(Qt::black);
}

QString TSegmentedTableModel::hint(const Row &r, int column) const
{
    if (!r.record || !r.computed || column < FixedColumns)
        return QString();
    const TSegment s = r.result.segment(column - FixedColumns);
    const bool pearson = pearsonChosen();
    const int shift = pearson ? s.OtherPosPearson : s.OtherPosSpearman;
    // A tooltip appears only when a better shift exists, e.g. shift 3 gives "Possible better
    // correlation at position +3", then the coefficient on a new line. A negative shift keeps its
    // own minus sign.
    if (!s.valid || s.Failed || shift == NoBetterShift)
        return QString();
    return QStringLiteral("Possible better correlation at position ") +
           (shift > 0 ? QStringLiteral("+") : QString()) + QString::number(shift) +
           QStringLiteral("\n") +
           twoDigits(pearson ? s.OtherPosPearsonResult : s.OtherPosSpearmanResult);
}

QVariant TSegmentedTableModel::data(const QModelIndex &index, int role) const
{
    const Row *r = rowAt(index.row());
    if (!r)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), column);
    case Qt::ForegroundRole:
        return foreground(*r, column);
    case Qt::ToolTipRole: {
        const QString h = hint(*r, column);
        return h.isEmpty() ? QVariant() : QVariant(h);
    }
    case Qt::BackgroundRole:
        switch (column) {
        case Seq:
            // The fixed columns always have their own backgrounds. A segment column gets one only
            // while it is the sort column.
            return wincolor::toQColor(16570831);
        case Series:
            return wincolor::toQColor(16639711);
        case Start:
        case End:
            return wincolor::toQColor(13106395);
        case MVCC:
            return wincolor::toQColor(12189695);
        default:
            return column == m_sortColumn ? QVariant(wincolor::toQColor(4116983)) : QVariant();
        }
    case Qt::TextAlignmentRole:
        // Series keeps the default alignment, and every other column is right-aligned.
        return column == Series ? QVariant()
                                : QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TSegmentedTableModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *fixed[] = {"Seq", "Series", "Start", "End", "MV CC"};
    if (section < FixedColumns)
        return QString::fromLatin1(fixed[section]);
    const int c = section - FixedColumns;
    // The start and end years are on two lines. `tableText` turns the break into '-', e.g.
    // "1850\n1899" becomes "1850-1899".
    return QString::number(m_layout.startYear(c)) + QStringLiteral("\n") +
           QString::number(m_layout.endYear(c));
}

QString TSegmentedTableModel::tableText() const
{
    QStringList lines;
    QStringList header;
    for (int c = 0; c < columnCount(); ++c)
        header << headerData(c, Qt::Horizontal).toString().replace(QLatin1Char('\n'),
                                                                   QLatin1Char('-'));
    lines << header.join(QLatin1Char('\t'));
    // Every row is written, the mean row included, using the same texts the view shows.
    for (int r = 0; r < rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columnCount(); ++c)
            cells << cellText(r, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    // No line break follows the last line; `saveTable` adds one for plain text.
    return lines.join(QStringLiteral("\r\n"));
}

void TSummaryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const auto *model = qobject_cast<const TSegmentedTableModel *>(index.model());
    // `memberCount()` equals the mean row's index, so the line is drawn above that row only.
    if (model && index.row() == model->memberCount()) {
        // Saving and restoring the painter keeps the pen change from reaching other cells.
        painter->save();
        painter->setPen(QColor(Qt::black));
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());
        painter->restore();
    }
}
