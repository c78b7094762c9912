/*
 * Turns the rings measured in the acquisition windows into record data. TRingSeries collects
 * widths either whole or as earlywood/latewood pairs, and m_earlyWood tells which part the next
 * add fills. measuredRings turns the rings into record values, and writeTo passes them with the
 * sapwood count to WriteMeasuredRecord, which rebuilds the record's data and header.
 * CountsToHundredths turns counter travel into widths.
 */
#include "devices/measuredrings.h"

#include "base/numeric.h"
#include "model/dendrodata.h"
#include "model/recalcstatistics.h"
#include "model/record.h"
#include "model/recordtools.h"

QString MeasuringDateText(const QDateTime &when, const QLocale &locale)
{
    return locale.toString(when, locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                                     locale.timeFormat(QLocale::LongFormat));
}

void WriteMeasuredRecord(TRecord &record, const std::vector<TMeasuredRing> &rings,
                         const QString &daq, const QDateTime &when)
{
    // The pith flag is read before ResetDataVersions replaces the data; a record without data
    // counts as having no pith.
    const bool pith = record.DData() ? record.DData()->Pith : false;
    ResetDataVersions(&record);
    TDendroData *data = record.DData();
    for (const TMeasuredRing &ring : rings)
        data->appendRing(ring.value, 1, 1, ring.lateWood, ring.info);
    data->Pith = pith;
    SetHeaderValue(record.Header, QStringLiteral("DAQ"), daq);
    SetHeaderValue(record.Header, QStringLiteral("MeasuringDate"), MeasuringDateText(when));
    RecalcStatistics(&record);
}

void TRingSeries::setDensity(bool on)
{
    m_density = on;
    // Whole rings and half-filled pairs cannot mix, so switching modes drops every ring.
    clear();
}

TRingAddResult TRingSeries::add(double width, bool forced, const QString &info)
{
    if (!forced && width <= 0)
        return TRingAddResult::Refused;
    if (!m_density) {
        TMyMeasurement ring;
        ring.RingWidth = width;
        ring.Info = info;
        m_rings.push_back(ring);
        return TRingAddResult::Ring;
    }
    if (m_earlyWood || m_rings.empty()) {
        TMyMeasurement ring;
        ring.EW = width;
        m_rings.push_back(ring);
        m_earlyWood = false;
        return TRingAddResult::Earlywood;
    }
    // The latewood completes the last ring, and its note replaces any note the ring had.
    m_rings.back().LW = width;
    m_rings.back().Info = info;
    m_earlyWood = true;
    return TRingAddResult::Latewood;
}

void TRingSeries::deleteLast()
{
    if (!m_rings.empty())
        m_rings.pop_back();
    // Even a half ring is removed whole, so the next width is an earlywood width again.
    m_earlyWood = true;
}

void TRingSeries::clear()
{
    m_rings.clear();
    m_earlyWood = true;
}

void TRingSeries::setInfo(int row, const QString &info)
{
    if (row >= 0 && row < count())
        m_rings[size_t(row)].Info = info;
}

int TRingSeries::sapwoodRings() const
{
    const int start = SapwoodStart();
    // With a start at 8 and 10 rings, rings 8, 9 and 10 give 3.
    if (start < 1 || start > count())
        return 0;
    return count() - start + 1;
}

std::vector<TMeasuredRing> TRingSeries::measuredRings() const
{
    std::vector<TMeasuredRing> out;
    out.reserve(m_rings.size());
    for (const TMyMeasurement &m : m_rings) {
        TMeasuredRing ring;
        ring.info = m.Info;
        if (!m_density) {
            ring.value = m.RingWidth;
        } else if (m.EW != 0 && m.LW != 0) {
            ring.value = m.EW + m.LW;
            ring.lateWood = m.EW / m.LW;
        } else {
            ring.value = MissingRingValue;
        }
        out.push_back(ring);
    }
    return out;
}

void TRingSeries::writeTo(TRecord &record, const QString &daq, const QDateTime &when) const
{
    WriteMeasuredRecord(record, measuredRings(), daq, when);
    // The sapwood count is set after the write, on the data that WriteMeasuredRecord rebuilt.
    record.DData()->SapWood = sapwoodRings();
}

float CountsToHundredths(int counts, double spindlePitch, double encoderResolution, bool rounded)
{
    // The negated test also turns a NaN resolution into 0.
    if (!(encoderResolution > 0))
        return 0;
    // For 1000 counts, a pitch of 1 and a resolution of 500: 1000 × 1 / 500 × 100 = 200
    // hundredths, computed in double and then held as float.
    const float width = float(counts * spindlePitch / encoderResolution * 100);
    return rounded ? float(roundHalfEven(width)) : width;
}
