/*
 * Drives a 24-bit quadrature counter through the USB I/O chip's two ports: port 0 carries the
 * value and port 1 the control lines. TCounterBus writes commands and data by pulsing a strobe on
 * port 1, programs the counter in initialize and preset, and in read latches the count and fetches
 * its three bytes, taking three pin-state reports per byte. DecodeCounterReading turns the nine
 * readings into a TDatagram, and CounterDifference compares two counts across the wrap.
 */
#include "devices/counterprotocol.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Control-line values: bit 0 the write strobe (active low), bit 2 selects a command (high)
// or data (low), bit 3 the read strobe (active low).
constexpr std::uint8_t CommandIdle = 15;
constexpr std::uint8_t CommandStrobe = 14;
constexpr std::uint8_t DataIdle = 11;
constexpr std::uint8_t DataStrobe = 10;
constexpr std::uint8_t ReadIdle = 9;
constexpr std::uint8_t ReadStrobe = 1;
// The data port is released (all pins high) while the counter drives it.
constexpr std::uint8_t BusReleased = 0xFF;

// Counter chip commands.
constexpr std::uint8_t CmdMasterReset = 0x20;
constexpr std::uint8_t CmdInputControl = 0x68;
constexpr std::uint8_t CmdOutputControl = 0xA0;
constexpr std::uint8_t CmdQuadrature = 0xC0;
constexpr std::uint8_t CmdResetBytePointer = 0x01;
constexpr std::uint8_t CmdLatchAndResetPointer = 0x03;
constexpr std::uint8_t CmdPresetToCounter = 0x08;

// Stale answers are dropped before a request; a few reports of other ids are skipped
// while waiting for the answer.
constexpr int MaxSkippedReports = 4;

} // namespace

bool DatagramValid(const TDatagram &datagram)
{
    if (datagram.NoData)
        return false;
    // Three bytes of 0xFF is the released bus, not a count.
    return !(datagram.RAW_A == 0xFF && datagram.RAW_B == 0xFF && datagram.RAW_C == 0xFF);
}

TPinReading PinReadingFromReport(const TChipReport &report)
{
    TPinReading reading;
    // Bytes 1 to 5 are all 0xFF exactly when readPins filled the report for lack of an answer. The
    // pins are bytes 1 and 2, with port 0 in the low half.
    reading.noData = std::all_of(report.begin() + 1, report.begin() + 6,
                                 [](std::uint8_t b) { return b == 0xFF; });
    reading.pins = std::uint16_t(report[1] | (report[2] << 8));
    return reading;
}

TDatagram DecodeCounterReading(const TCounterPinReadings &readings, bool previousTrigger)
{
    TDatagram d;
    // Only the middle reading of each byte's three (indices 1, 4, 7) is used. For example, 0x34,
    // 0x12 and 0x00 give 0x1234.
    d.RAW_A = std::uint8_t(readings[1].pins & 0xFF);
    d.RAW_B = std::uint8_t(readings[4].pins & 0xFF);
    d.RAW_C = std::uint8_t(readings[7].pins & 0xFF);
    d.RawValue = d.RAW_A | (d.RAW_B << 8) | (d.RAW_C << 16);
    // The trigger is bit 15 (port 1, bit 7) of reading 6. A raw value of 0 keeps the previous
    // trigger.
    d.Trigger = d.RawValue == 0 ? previousTrigger : (readings[6].pins & 0x8000) != 0;
    d.NoData = std::any_of(readings.begin(), readings.end(),
                           [](const TPinReading &r) { return r.noData; });
    return d;
}

void TCounterBus::settle() const
{
    if (m_waitMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_waitMs));
}

bool TCounterBus::writeCommand(std::uint8_t command)
{
    // The value is held on port 0 while port 1 goes idle, strobe, idle, which gives one low pulse.
    // && stops at the first failed write.
    const bool ok = m_chip.writePorts(command, CommandIdle) &&
                    m_chip.writePorts(command, CommandStrobe) &&
                    m_chip.writePorts(command, CommandIdle);
    settle();
    return ok;
}

bool TCounterBus::writeData(std::uint8_t data)
{
    const bool ok = m_chip.writePorts(data, DataIdle) && m_chip.writePorts(data, DataStrobe) &&
                    m_chip.writePorts(data, DataIdle);
    settle();
    return ok;
}

bool TCounterBus::initialize(int mode, int presetCount)
{
    // Anything but x1, x2 and x4 would set other bits of the quadrature register.
    mode = std::clamp(mode, 1, 3);
    // Reset, input and output control, the quadrature mode (0xC0 plus 1 to 3), then the preset,
    // stopping at the first failure.
    return writeCommand(CmdMasterReset) && writeCommand(CmdInputControl) &&
           writeCommand(CmdOutputControl) && writeCommand(std::uint8_t(CmdQuadrature + mode)) &&
           preset(presetCount);
}

bool TCounterBus::preset(int count)
{
    const unsigned v = unsigned(count) & CounterCountMask;
    // The masked count is written low byte first after the byte pointer is reset, then transferred
    // into the counter.
    return writeCommand(CmdResetBytePointer) && writeData(std::uint8_t(v & 0xFF)) &&
           writeData(std::uint8_t((v >> 8) & 0xFF)) && writeData(std::uint8_t(v >> 16)) &&
           writeCommand(CmdPresetToCounter);
}

bool TCounterBus::readPins(TPinReading &reading)
{
    TChipReport report;
    // An answer that came after its request had timed out would pass for the next one.
    for (int i = 0; i < 16; ++i) {
        const TChipReadResult stale = m_chip.readSpecial(report, 0);
        if (stale == TChipReadResult::Gone)
            return false;
        if (stale == TChipReadResult::NoData)
            break;
    }
    TChipReport request{};
    request[0] = PinStateReportId;
    if (!m_chip.writeSpecial(request))
        return false;
    // Up to five reads, skipping reports with other ids. On a time-out, or if no report matches,
    // the report stays all 0xFF, so the reading is "no data". Even then the method returns true;
    // false means only that the chip is gone.
    for (int tries = 0; tries <= MaxSkippedReports; ++tries) {
        report.fill(0xFF);
        report[0] = 0;
        const TChipReadResult result = m_chip.readSpecial(report, CounterReadTimeoutMs);
        if (result == TChipReadResult::Gone)
            return false;
        if (result == TChipReadResult::NoData) {
            report.fill(0xFF);
            break;
        }
        if (report[0] == PinStateReportId)
            break;
        report.fill(0xFF);
    }
    reading = PinReadingFromReport(report);
    return true;
}

bool TCounterBus::read(TDatagram &datagram, bool previousTrigger)
{
    if (!writeCommand(CmdLatchAndResetPointer))
        return false;
    // writeCommand has already settled once; this waits a second time before reading.
    settle();
    TCounterPinReadings readings;
    for (int byte = 0; byte < 3; ++byte) {
        // Port 0 is released so the counter can drive it, and the read strobe is pulled low for
        // this byte's three readings.
        if (!m_chip.writePorts(BusReleased, ReadIdle) ||
            !m_chip.writePorts(BusReleased, ReadStrobe))
            return false;
        for (int k = 0; k < 3; ++k) {
            if (!readPins(readings[size_t(byte * 3 + k)]))
                return false;
        }
    }
    datagram = DecodeCounterReading(readings, previousTrigger);
    return true;
}

int CounterDifference(int from, int to)
{
    const int d = (to - from) & CounterCountMask;
    // The wrapped difference is read as signed: d = 0xFFFFFE gives -2, and d = 3 stays 3.
    return d >= 0x800000 ? d - 0x1000000 : d;
}
