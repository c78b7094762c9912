#pragma once

#include <QAbstractTableModel>

class TDendroData;
class TRecord;

// The ring table of the record editor: one row per ring of the record's active version,
// read from and written to the version itself, so the record follows every edit at once.
// Columns "#", "Date", "Ring Width", "Latewood", "Replication", "Ascending", "Info" and "PY %"
// (pointer-year percentage; the editor shows it for chronologies only).
class TRingTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Index, Date, RingWidth, Latewood, Replication, Ascending, Info, Weiser, Count };

    explicit TRingTableModel(QObject *parent = nullptr);

    // Shows the active version of the record (null: nothing).
    void setRecord(TRecord *record);
    TRecord *record() const { return m_record; }
    TDendroData *version() const;
    // The version's rings changed outside the model (inserted, deleted, another version).
    void refill();
    // Only rows were repainted (markers, sapwood).
    void repaintRows();

    // Cells of ring width, late wood, replication, ascending and info may be edited (never
    // those of a mean value).
    void setEditable(bool editable);
    bool editable() const { return m_editable; }
    // Ring width and late wood shown as whole numbers.
    void setDisplayIntegers(bool on);
    bool displayIntegers() const { return m_integers; }
    // The sapwood count of the editor's box: its first ring is marked.
    void setSapwoodRings(int rings);
    int firstSapwoodRing() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Reads a typed value: numbers that cannot be read keep the old value.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The text of a cell as shown (also for copying).
    QString cellText(int row, int column) const;
    // True when the ring lies outside the version's valid-ring range.
    bool outsideValidRange(int row) const;

signals:
    // A cell was edited and written into the version.
    void ringEdited(int row, int column);

private:
    TRecord *m_record = nullptr;
    bool m_editable = false;
    bool m_integers = false;
    int m_sapwood = 0;
};
