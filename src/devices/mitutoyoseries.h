#pragma once

#include "devices/measuredrings.h"

#include <QByteArray>

#include <optional>
#include <vector>

class TRecord;

// The position in one reading of the Mitutoyo DMX interface, "01A+00012.50" (a 3-character
// header, the sign, the value in millimetres), in hundredths of a millimetre. Only a '+' makes
// the position positive: any other character in the sign's place (no digit, no point) makes
// it negative. The value's own decimals count: "01A+0012.345" is 1234.5. Characters before
// the reading (noise on the line) are skipped; anything else that is not such a reading
// gives nothing.
std::optional<double> ParseMitutoyoPosition(const QByteArray &frame);

// The rows of the Mitutoyo window: start rows (a start position) and ring rows (the
// position that ends a ring). A ring's width is the distance from the row before it.
class TMitutoyoSeries
{
public:
    enum class Result {
        StartSet,       // the waiting start row got its position
        NoStart,        // no start position yet
        Added,          // a ring row was appended
        WrongDirection, // the position does not lie beyond the last one
    };

    const std::vector<TMyMeasurement> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    // Number of ring rows (mCount).
    int ringCount() const { return m_count; }
    bool waitingForStart() const { return m_waiting; }

    // Appends a placeholder start row that the next position fills.
    void beginStart();
    // Removes the placeholder and ends the waiting.
    void cancelStart();
    // A position received. With `decreasing` each position must be smaller than the last
    // one, else larger.
    Result receive(double position, bool decreasing);
    // Removes a ring row, or a start row with the rows after it up to the next start row;
    // ends any waiting and renumbers.
    void deleteRow(int row);
    void clear();
    void setInfo(int row, const QString &info);
    // Numbers the ring rows and computes their widths (ReIndex).
    void reIndex();

    // The ring rows in order, start rows left out.
    std::vector<TMeasuredRing> measuredRings() const;

private:
    std::vector<TMyMeasurement> m_rows;
    bool m_waiting = false;
    int m_count = 0;
};
