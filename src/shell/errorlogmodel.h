#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QIcon>

#include <vector>

// One entry of the system message log.
struct TErrorLogMessage
{
    int AType = 0; // 0 error, 2 notice, 3 information
    QDateTime ADate;
    QString AMessage;
};

// The log's entries in the order they were added: an icon column, "Date/Time" and
// "Message".
class TErrorLogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TErrorLogModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void append(TErrorLogMessage entry);
    void clear();
    const std::vector<TErrorLogMessage> &entries() const { return m_entries; }

    // The date and time as the log shows and saves them (the locale's short date and
    // time with seconds).
    static QString formatStamp(const QDateTime &stamp);
    // The whole log as saved: type, tab, stamp, tab, message; lines end with CR LF.
    QString toText() const;

private:
    std::vector<TErrorLogMessage> m_entries;
    QIcon m_icons[4];
};
