#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <vector>

class TRecord;

// One measured ring or start row of the acquisition windows. Widths and positions are in
// hundredths of a millimetre.
struct TMyMeasurement
{
    // Raw position (the serial readouts' absolute positions).
    double RawValue = 0;
    double RingWidth = 0;
    double EW = 0;
    double LW = 0;
    QString Info;
    // The row is a start position (Mitutoyo window).
    bool IsStart = false;
    // The ring's number among the ring rows.
    int index = 0;
};

// A ring as it goes into a record.
struct TMeasuredRing
{
    double value = 0;
    double lateWood = 0;
    QString info;
};

// The time of a measurement as its record's "MeasuringDate=" line gives it: in the locale's
// short date and long time format, as the user reads dates elsewhere on the system.
QString MeasuringDateText(const QDateTime &when, const QLocale &locale = QLocale::system());

// Writes measured rings into a record: its data versions are replaced by one "Original
// Data" version holding the rings (pith flag kept), the header lines "DAQ=" + daq and
// "MeasuringDate=" + MeasuringDateText(when) are set (replaced when there, so writing again
// does not add them twice), and the statistics are recomputed.
void WriteMeasuredRecord(TRecord &record, const std::vector<TMeasuredRing> &rings,
                         const QString &daq, const QDateTime &when);

enum class TRingAddResult {
    Refused,   // a width of 0 or less that was not forced
    Ring,      // a whole ring
    Earlywood, // the earlywood part of a ring
    Latewood,  // the latewood part, which completes the ring
};

// The rings of the measuring-table and QuadraCheck windows, measured whole or as earlywood
// and latewood widths, with their notes and the sapwood start.
class TRingSeries
{
public:
    TRingSeries() = default;
    // A series whose sapwood start lives outside it (the value a kind of window keeps for the
    // program's run), which must outlive the series.
    explicit TRingSeries(int &sharedSapwoodStart) : m_sapwoodStart(&sharedSapwoodStart) {}
    TRingSeries(const TRingSeries &) = delete;
    TRingSeries &operator=(const TRingSeries &) = delete;

    const std::vector<TMyMeasurement> &rings() const { return m_rings; }
    int count() const { return int(m_rings.size()); }

    // Early/late-wood mode. Switching frees every ring.
    bool Density() const { return m_density; }
    void setDensity(bool on);
    // In early/late-wood mode: the next width is an earlywood width.
    bool EarlyWood() const { return m_earlyWood; }
    // The rings so far can be written: every ring has both parts.
    bool complete() const { return !m_density || m_earlyWood; }

    // Adds a width; unless forced, a width of 0 or less is refused. In whole-ring mode the
    // note goes with the ring, in early/late-wood mode with the latewood part.
    TRingAddResult add(double width, bool forced, const QString &info);
    void deleteLast();
    void clear();
    void setInfo(int row, const QString &info);

    // The 1-based number of the first sapwood ring, or -1.
    int SapwoodStart() const { return *m_sapwoodStart; }
    void setSapwoodStart(int ring) { *m_sapwoodStart = ring; }
    // The rings from the sapwood start to the end; 0 without a start, or when the start
    // lies beyond the rings (they were deleted after it was set).
    int sapwoodRings() const;

    // The rings as they go into the record: in early/late-wood mode each ring is EW + LW
    // with the late-wood value EW / LW, or a missing ring when either part is 0.
    std::vector<TMeasuredRing> measuredRings() const;
    // Writes the rings into the record (WriteMeasuredRecord) and sets its sapwood count.
    void writeTo(TRecord &record, const QString &daq, const QDateTime &when) const;

private:
    std::vector<TMyMeasurement> m_rings;
    bool m_density = false;
    bool m_earlyWood = true;
    int m_ownSapwoodStart = -1;
    int *m_sapwoodStart = &m_ownSapwoodStart;
};

// The width of a move of the measuring table: counts × pitch / resolution × 100, in
// hundredths of a millimetre, rounded to whole hundredths (halves to even) when asked.
// A resolution of 0 or less gives 0.
float CountsToHundredths(int counts, double spindlePitch, double encoderResolution,
                         bool rounded);
