#pragma once

#include "devices/counterchip.h"

#include <array>
#include <cstdint>

// The quadrature counter chip on the USB I/O chip's ports: port 0 is the counter's 8-bit
// data bus, port 1 its control lines (write strobe, command/data select, read strobe) with
// the table's trigger button on bit 7. Every access is a byte on the data port and a pulse
// on the control lines, written as IO reports; bytes are read back through the pin-state
// report of the special-mode pipe.

// The count written at initialisation: the middle of the counter's 24-bit range.
inline constexpr int CounterPresetCount = 0x7F0000;
inline constexpr int CounterCountMask = 0xFFFFFF;
// How long a pin-state answer may take.
inline constexpr int CounterReadTimeoutMs = 100;
// Report id of the special-mode request "read the current pin states".
inline constexpr std::uint8_t PinStateReportId = 0xFF;

// One reading of the counter.
struct TDatagram
{
    int RawValue = 0;
    // Low, middle and high byte of the count.
    std::uint8_t RAW_A = 0;
    std::uint8_t RAW_B = 0;
    std::uint8_t RAW_C = 0;
    bool Trigger = false;
    // A pin-state request of this reading went unanswered.
    bool NoData = false;
};

// A reading is valid when every pin state was answered and the three bytes are not all
// 0xFF (the bus floats high when the counter does not drive it).
bool DatagramValid(const TDatagram &datagram);

// The pin states of one answered (or unanswered) request: port 0 in the low byte, port 1 in
// the high byte.
struct TPinReading
{
    std::uint16_t pins = 0xFFFF;
    bool noData = true;
};

// A pin-state answer as read into a buffer whose bytes 1..7 were 0xFF: when bytes 1 to 5
// are all still 0xFF nothing came.
TPinReading PinReadingFromReport(const TChipReport &report);

// The nine pin readings of one counter reading: three for each byte, low byte first; the
// second of each three carries the byte, the first of the third carries the trigger.
using TCounterPinReadings = std::array<TPinReading, 9>;

// Assembles the 24-bit count, the trigger and the no-data mark of one reading. A count of 0
// keeps the trigger of the reading before.
TDatagram DecodeCounterReading(const TCounterPinReadings &readings, bool previousTrigger);

// The counter chip's operations over a USB I/O chip. Each returns false when the chip is
// gone. `waitMs` is the settling time after each command or data write (the caller's
// thread sleeps for it; 0 for none).
class TCounterBus
{
public:
    TCounterBus(ICounterChip &chip, int waitMs) : m_chip(chip), m_waitMs(waitMs) {}

    bool writeCommand(std::uint8_t command);
    bool writeData(std::uint8_t data);
    // Counting mode 1 (x1), 2 (x2) or 3 (x4), then the preset count.
    bool initialize(int mode, int presetCount = CounterPresetCount);
    // Sets the counter to a count (its low 24 bits).
    bool preset(int count);
    // Latches the counter and reads it; `previousTrigger` is the trigger of the reading
    // before (a count of 0 keeps it).
    bool read(TDatagram &datagram, bool previousTrigger);
    // One pin-state request and its answer.
    bool readPins(TPinReading &reading);

private:
    void settle() const;
    ICounterChip &m_chip;
    int m_waitMs = 0;
};

// The signed travel from one count to another, through the counter's wrap from 0xFFFFFF
// to 0: the shorter way round the 24-bit range.
int CounterDifference(int from, int to);
