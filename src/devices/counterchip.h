#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Product id of the USB I/O chip (an IO-Warrior 24) that carries the measuring table's
// counter on its two 8-bit ports.
inline constexpr int CounterChipProductId = 0x1501;

// One special-mode report of the USB I/O chip: byte 0 is the report id, bytes 1..7 its data.
using TChipReport = std::array<std::uint8_t, 8>;

enum class TChipReadResult {
    Ok,     // a report came
    NoData, // nothing came within the time-out
    Gone,   // the chip is no longer there (unplugged)
};

struct TCounterChipInfo
{
    int productId = 0;
    // The chip's serial number as hexadecimal text (8 digits).
    QString serial;
    // Where the chip was found (device files), for messages.
    QString location;
};

// One opened USB I/O chip, spoken to report by report: the IO pipe sets both ports at once,
// the special-mode pipe sends and receives 8-byte reports. Every call may block for a USB
// round trip; the counter's polling thread makes them, one at a time.
class ICounterChip
{
public:
    virtual ~ICounterChip() = default;
    virtual TCounterChipInfo info() const = 0;
    // Writes the IO report {0, port0, port1}. False when the chip is gone.
    virtual bool writePorts(std::uint8_t port0, std::uint8_t port1) = 0;
    // Writes one special-mode report. False when the chip is gone.
    virtual bool writeSpecial(const TChipReport &report) = 0;
    // Reads the next special-mode report, waiting at most timeoutMs.
    virtual TChipReadResult readSpecial(TChipReport &report, int timeoutMs) = 0;
    // False once the chip has been unplugged.
    virtual bool present() const = 0;
};

// Finds the USB I/O chips of the machine and opens them.
class ICounterChipFinder
{
public:
    virtual ~ICounterChipFinder() = default;
    // Every chip that could be opened. For each one that is there but could not be opened
    // (no permission, held by another program), `problems` gets a sentence saying why.
    virtual std::vector<std::unique_ptr<ICounterChip>> openAll(QStringList &problems) = 0;
};
