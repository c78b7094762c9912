/*
 * Turns the ring series into table rows for the list views. Both models read their series through
 * a reference and keep no copy, so the owner changes the series and then calls rebuild, which
 * resets the model so that views ask data and headerData again. TRingListDelegate paints each cell
 * normally and then asks SapwoodStartRole whether to draw the sapwood mark over it.
 * FormatHundredths and tenthRowBackground are shared by both models.
 */
#include "devices/ui/ringlistmodel.h"

#include "devices/measuredrings.h"
#include "devices/mitutoyoseries.h"
#include "model/wincolor.h"

#include <QPainter>

namespace {

// 0x00BBGGRR colours of the lists.
constexpr int TenthRowFirstColumn = 0xF0FDDD;
constexpr int TenthRowOtherColumns = 0xF2FFDF;
constexpr int StartRowColor = 17919;

// Row is zero-based, so rows 9, 19, 29… (rings 10, 20, 30…) get the shade, with column 0 in its
// own shade; other rows return an empty value and keep the view's own background.
QVariant tenthRowBackground(int row, int column)
{
    if ((row + 1) % 10 != 0)
        return {};
    return wincolor::toQColor(column == 0 ? TenthRowFirstColumn : TenthRowOtherColumns);
}

} // namespace

QString FormatHundredths(double value)
{
    QString text = QString::number(value, 'f', 2);
    // Trims trailing zeros and then the point, but only while a point remains, so whole-number
    // zeros survive: 12.50 gives "12.5", 12.00 goes "12.0", "12.", "12", and 120 ends as "120".
    while (text.contains(QLatin1Char('.')) &&
           (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.')))) {
        text.chop(1);
    }
    // A tiny negative value rounds to "-0.00", which the loop trims to "-0"; it is shown as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

TRingListModel::TRingListModel(const TRingSeries &series, QObject *parent)
    : QAbstractTableModel(parent), m_series(series)
{
}

void TRingListModel::rebuild()
{
    beginResetModel();
    endResetModel();
    // The width column's title follows Density ("Width" or "EW"), so views are told to fetch the
    // titles again too.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int TRingListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_series.count();
}

int TRingListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant TRingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_series.count())
        return {};
    const TMyMeasurement &ring = m_series.rings()[size_t(index.row())];
    const bool density = m_series.Density();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case RingColumn:
            return index.row() + 1;
        case WidthColumn:
            // In early/late-wood mode the width column shows EW and LW fills the third column;
            // otherwise the LW column stays blank.
            return FormatHundredths(density ? ring.EW : ring.RingWidth);
        case LatewoodColumn:
            return density ? FormatHundredths(ring.LW) : QString();
        case InfoColumn:
            return ring.Info;
        }
        return {};
    case Qt::BackgroundRole:
        return tenthRowBackground(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return index.column() == InfoColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case SapwoodStartRole:
        // SapwoodStart counts rings from 1, so a start of 5 marks row 4; a value of 0 or below
        // marks no row.
        return index.row() + 1 == m_series.SapwoodStart();
    default:
        return {};
    }
}

QVariant TRingListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case RingColumn:
        return QStringLiteral("Ring #");
    case WidthColumn:
        return m_series.Density() ? QStringLiteral("EW") : QStringLiteral("Width");
    case LatewoodColumn:
        return QStringLiteral("LW");
    case InfoColumn:
        return QStringLiteral("Info");
    }
    return {};
}

void TRingListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    // The normal cell is painted first so the mark lies on top; the red line goes across every
    // column of the sapwood row, the label only into Info.
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(TRingListModel::SapwoodStartRole).toBool())
        return;
    // save and restore keep the red pen and small font from reaching later cells painted with the
    // same painter.
    painter->save();
    painter->setPen(QPen(Qt::red, 2));
    painter->drawLine(option.rect.topLeft(), option.rect.topRight());
    if (index.column() == TRingListModel::InfoColumn) {
        QFont font = option.font;
        font.setPointSize(7);
        painter->setFont(font);
        painter->drawText(option.rect.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                          QStringLiteral("SAPWOOD ↓"));
    }
    painter->restore();
}

TMitutoyoListModel::TMitutoyoListModel(const TMitutoyoSeries &series, QObject *parent)
    : QAbstractTableModel(parent), m_series(series)
{
}

void TMitutoyoListModel::rebuild()
{
    beginResetModel();
    endResetModel();
}

void TMitutoyoListModel::setBlinkOn(bool on)
{
    m_blinkOn = on;
    // Only the waiting start row blinks, and it is always the last row, so just its four cells are
    // repainted; with no waiting row the phase is only stored.
    if (m_series.waitingForStart() && rowCount() > 0)
        emit dataChanged(index(rowCount() - 1, 0), index(rowCount() - 1, 3));
}

int TMitutoyoListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_series.rowCount();
}

int TMitutoyoListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant TMitutoyoListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_series.rowCount())
        return {};
    const TMyMeasurement &row = m_series.rows()[size_t(index.row())];
    const bool waitingRow = m_series.waitingForStart() && index.row() == rowCount() - 1;
    switch (role) {
    case Qt::DisplayRole:
        // A start row shows only its position (hidden while it waits) and its label; its ring and
        // width cells stay empty.
        if (row.IsStart) {
            if (index.column() == 1 && !waitingRow)
                return FormatHundredths(row.RawValue);
            if (index.column() == 3)
                return waitingRow ? QStringLiteral("Set position...")
                                  : QStringLiteral("Start point");
            return {};
        }
        switch (index.column()) {
        case 0:
            return row.index;
        case 1:
            return FormatHundredths(row.RawValue);
        case 2:
            return FormatHundredths(row.RingWidth);
        case 3:
            return row.Info;
        }
        return {};
    case Qt::ForegroundRole:
        if (row.IsStart)
            return waitingRow ? QColor(Qt::black) : wincolor::toQColor(StartRowColor);
        return {};
    case Qt::BackgroundRole:
        // The waiting row flashes in columns 1 to 3 on the on phase; column 0 stays plain.
        if (waitingRow && m_blinkOn && index.column() > 0)
            return wincolor::toQColor(StartRowColor);
        // Shading follows the ring's own index, not the list row, so start rows placed between
        // rings do not shift it: index 10 gives row 9, which is shaded. Start rows are never
        // shaded.
        return row.IsStart ? QVariant() : tenthRowBackground(row.index - 1, index.column());
    case Qt::TextAlignmentRole:
        return index.column() == 3 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TMitutoyoListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const titles[] = {"Ring #", "Position", "Ring width", "Info"};
    if (section >= 0 && section < 4)
        return QString::fromLatin1(titles[section]);
    return {};
}
