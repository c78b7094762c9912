#include "shell/errorlogmodel.h"

#include <QLocale>

TErrorLogModel::TErrorLogModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    m_icons[0] = QIcon(QStringLiteral(":/icons/log-error.svg"));
    m_icons[2] = QIcon(QStringLiteral(":/icons/log-notice.svg"));
    m_icons[3] = QIcon(QStringLiteral(":/icons/log-info.svg"));
}

int TErrorLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int TErrorLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TErrorLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_entries.size())
        return {};
    const TErrorLogMessage &e = m_entries[size_t(index.row())];
    switch (index.column()) {
    case 0:
        if (role == Qt::DecorationRole && e.AType >= 0 && e.AType <= 3)
            return m_icons[e.AType];
        if (role == Qt::ToolTipRole)
            return e.AType;
        break;
    case 1:
        if (role == Qt::DisplayRole)
            return formatStamp(e.ADate);
        break;
    case 2:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return e.AMessage;
        break;
    default:
        break;
    }
    return {};
}

QVariant TErrorLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 1:
        return QStringLiteral("Date/Time");
    case 2:
        return QStringLiteral("Message");
    default:
        return QString();
    }
}

void TErrorLogModel::append(TErrorLogMessage entry)
{
    const int row = int(m_entries.size());
    beginInsertRows(QModelIndex(), row, row);
    m_entries.push_back(std::move(entry));
    endInsertRows();
}

void TErrorLogModel::clear()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

QString TErrorLogModel::formatStamp(const QDateTime &stamp)
{
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The long time format names the time zone; the log shows the local time only.
    timeFormat.remove(QLatin1Char('t')).replace(QStringLiteral("  "), QStringLiteral(" "));
    return locale.toString(stamp.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(stamp.time(), timeFormat.trimmed());
}

QString TErrorLogModel::toText() const
{
    QString out;
    for (const TErrorLogMessage &e : m_entries) {
        out += QString::number(e.AType) + QLatin1Char('\t') + formatStamp(e.ADate) +
               QLatin1Char('\t') + e.AMessage + QStringLiteral("\r\n");
    }
    return out;
}
