#include "workspace/ringtablemodel.h"

#include "base/numeric.h"
#include "model/globals.h"
#include "model/record.h"
#include "model/ringediting.h"

#include <QBrush>
#include <QColor>
#include <QLocale>

#include <cmath>

namespace {

// A number typed by the user, in the user's or the C notation.
bool readTypedNumber(const QString &text, double *value)
{
    bool ok = false;
    const QString t = text.trimmed();
    *value = QLocale().toDouble(t, &ok);
    if (!ok)
        *value = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(*value);
}

QString ringWidthText(double value)
{
    // Up to five significant digits, without an exponent for wide rings.
    return std::abs(value) >= 1e5 ? QString::number(value, 'f', 0) : QString::number(value, 'g', 5);
}

} // namespace

TRingTableModel::TRingTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void TRingTableModel::setRecord(TRecord *record)
{
    beginResetModel();
    m_record = record;
    endResetModel();
}

TDendroData *TRingTableModel::version() const
{
    return m_record ? m_record->DData() : nullptr;
}

void TRingTableModel::refill()
{
    beginResetModel();
    endResetModel();
}

void TRingTableModel::repaintRows()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, Count - 1));
}

void TRingTableModel::setEditable(bool editable)
{
    m_editable = editable;
}

void TRingTableModel::setDisplayIntegers(bool on)
{
    if (m_integers == on)
        return;
    m_integers = on;
    repaintRows();
}

void TRingTableModel::setSapwoodRings(int rings)
{
    if (m_sapwood == rings)
        return;
    m_sapwood = rings;
    repaintRows();
}

int TRingTableModel::firstSapwoodRing() const
{
    const TDendroData *d = version();
    if (!d || m_sapwood <= 0)
        return -1;
    return std::max(d->length() - m_sapwood, 0);
}

int TRingTableModel::rowCount(const QModelIndex &parent) const
{
    const TDendroData *d = version();
    return parent.isValid() || !d ? 0 : d->length();
}

int TRingTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count;
}

bool TRingTableModel::outsideValidRange(int row) const
{
    const TDendroData *d = version();
    if (!d || !d->UseMarker)
        return false;
    return (d->FirstValidRing() > 0 && row < d->FirstValidRing()) ||
           (d->LastValidRing() > 0 && row > d->LastValidRing());
}

QString TRingTableModel::cellText(int row, int column) const
{
    const TDendroData *d = version();
    if (!d || row < 0 || row >= d->length())
        return QString();
    switch (column) {
    case Index:
        return QString::number(row + 1);
    case Date:
        return QString::number(RingYear(*d, row, Globals().Settings.UseYearZero));
    case RingWidth: {
        const double v = d->Data.GetItem(row);
        return m_integers ? QString::number(roundHalfEven(v)) : ringWidthText(v);
    }
    case Latewood: {
        const double v = d->LateWood.GetItem(row);
        return m_integers ? QString::number(roundHalfEven(v)) : QString::number(v);
    }
    case Replication:
        return QString::number(d->Members.GetItem(row));
    case Ascending:
        return QString::number(d->Ascending.GetItem(row));
    case Info:
        return d->Info.value(row);
    case Weiser:
        return QString::number(d->Weiser.GetItem(row));
    default:
        return QString();
    }
}

QVariant TRingTableModel::data(const QModelIndex &index, int role) const
{
    const TDendroData *d = version();
    if (!d || !index.isValid() || index.row() >= d->length())
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(row, index.column());
    case Qt::TextAlignmentRole:
        return index.column() == Info ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (outsideValidRange(row))
            return QBrush(QColor(0xd8, 0xd8, 0xd8));
        return QVariant();
    case Qt::ForegroundRole:
        if (index.column() == Weiser) {
            const TGlobalSettings &s = Globals().Settings;
            if (d->Members.GetItem(row) < s.WeiserMinimalReplication ||
                d->Weiser.GetItem(row) < s.WeiserMinimalPercentage)
                return QBrush(Qt::gray);
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TRingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const captions[] = {"#",           "Date",      "Ring Width", "Latewood",
                                           "Replication", "Ascending", "Info",       "PY %"};
    return section >= 0 && section < Count ? QString::fromLatin1(captions[section]) : QVariant();
}

Qt::ItemFlags TRingTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int c = index.column();
    if (m_editable && m_record && !m_record->IsMeanValue && c >= RingWidth && c <= Info)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TRingTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TDendroData *d = version();
    if (role != Qt::EditRole || !d || !index.isValid() || index.row() >= d->length() ||
        !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const QString text = value.toString();
    double number = 0;
    const bool isNumber = readTypedNumber(text, &number);
    switch (index.column()) {
    case RingWidth:
        if (isNumber)
            d->Data.PutItem(row, float(number));
        break;
    case Latewood:
        if (isNumber)
            d->LateWood.PutItem(row, float(number));
        break;
    case Replication:
    case Ascending: {
        bool whole = false;
        const int n = text.trimmed().toInt(&whole);
        if (whole) {
            if (index.column() == Replication)
                d->Members.PutItem(row, n);
            else
                d->Ascending.PutItem(row, n);
        }
        break;
    }
    case Info:
        d->Info[row] = text;
        break;
    default:
        return false;
    }
    emit dataChanged(this->index(row, 0), this->index(row, Count - 1));
    emit ringEdited(row, index.column());
    return true;
}
