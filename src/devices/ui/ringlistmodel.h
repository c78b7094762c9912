#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

class TMitutoyoSeries;
class TRingSeries;

// The ring list (VSTM) of the measuring-table and QuadraCheck windows: "Ring #", the width
// ("Width", or "EW" in early/late-wood mode), "LW" and "Info". Every tenth row is shaded;
// the row where the sapwood starts carries a red line and a red "SAPWOOD ↓" (drawn by
// TRingListDelegate).
class TRingListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { RingColumn = 0, WidthColumn = 1, LatewoodColumn = 2, InfoColumn = 3 };
    // True on the row where the sapwood starts.
    static constexpr int SapwoodStartRole = Qt::UserRole + 1;

    explicit TRingListModel(const TRingSeries &series, QObject *parent = nullptr);

    // The rings changed: the list is built again.
    void rebuild();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TRingSeries &m_series;
};

// The rows of the Mitutoyo window: "Ring #", "Position", "Ring width", "Info". Start rows
// read "Start point"; the start row waiting for its position reads "Set position..." and
// blinks with the phase the window sets.
class TMitutoyoListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TMitutoyoListModel(const TMitutoyoSeries &series, QObject *parent = nullptr);

    void rebuild();
    // The blink phase of the waiting start row.
    void setBlinkOn(bool on);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TMitutoyoSeries &m_series;
    bool m_blinkOn = false;
};

// Draws the sapwood mark of TRingListModel's rows.
class TRingListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

// A width or position as the lists show it: whole hundredths without decimals, else with
// the decimals it has (at most two), always with a point.
QString FormatHundredths(double value);
