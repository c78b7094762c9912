#pragma once

// A quadrature counter chip on a USB I/O chip, simulated report by report: it watches the
// control lines of each IO report for the write and read strobes, keeps the counter's
// preset, counter and output latch registers with their byte pointer, and answers each
// pin-state request with the bus as the counter drives it and the trigger on port 1 bit 7.
// The test moves the table (count), presses the trigger, silences the chip or unplugs it
// through the shared state, from its own thread while the polling thread reads.

#include "devices/counterchip.h"
#include "waitfor.h"

#include <QCoreApplication>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace fakechip {

struct State
{
    std::mutex mutex;
    // Table side.
    int count = 0;
    bool trigger = false;
    // Chip side.
    bool plugged = true;
    bool answers = true;   // answers pin-state requests
    bool floating = false; // the counter does not drive the bus (reads 0xFF)
    int quadMode = 0;
    std::vector<std::uint8_t> commands;
    std::vector<std::uint8_t> dataBytes;
    QString serial = QStringLiteral("0000002A");
    // The finder cannot open the chip and says so.
    QString openProblem;
    int opened = 0;

    void setCount(int c)
    {
        std::lock_guard lock(mutex);
        count = c & 0xFFFFFF;
    }
    int getCount()
    {
        std::lock_guard lock(mutex);
        return count;
    }
    void setTrigger(bool on)
    {
        std::lock_guard lock(mutex);
        trigger = on;
    }
    void setPlugged(bool on)
    {
        std::lock_guard lock(mutex);
        plugged = on;
    }
    std::vector<std::uint8_t> commandsSoFar()
    {
        std::lock_guard lock(mutex);
        return commands;
    }
};

class Chip : public ICounterChip
{
public:
    explicit Chip(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    TCounterChipInfo info() const override
    {
        std::lock_guard lock(m_state->mutex);
        return {0x1501, m_state->serial, QStringLiteral("fake")};
    }

    bool writePorts(std::uint8_t port0, std::uint8_t port1) override
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->plugged)
            return false;
        const std::uint8_t before = m_control;
        m_control = port1;
        m_port0 = port0;
        // Write strobe (bit 0) rising: bit 2 tells a command from a data byte.
        if (!(before & 0x01) && (port1 & 0x01)) {
            if (port1 & 0x04)
                command(port0);
            else
                data(port0);
        }
        // Read strobe (bit 3) rising: the next byte of the latch.
        if (!(before & 0x08) && (port1 & 0x08))
            m_pointer = (m_pointer + 1) % 3;
        return true;
    }

    bool writeSpecial(const TChipReport &report) override
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->plugged)
            return false;
        if (report[0] == 0xFF && m_state->answers) {
            TChipReport answer{};
            answer[0] = 0xFF;
            const bool driving = !(m_control & 0x08);
            answer[1] = m_state->floating ? 0xFF : driving ? m_latch[m_pointer] : m_port0;
            answer[2] = std::uint8_t((m_control & 0x7F) | (m_state->trigger ? 0x80 : 0));
            m_answers.push_back(answer);
        }
        return true;
    }

    TChipReadResult readSpecial(TChipReport &report, int) override
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->plugged)
            return TChipReadResult::Gone;
        if (m_answers.empty())
            return TChipReadResult::NoData;
        report = m_answers.front();
        m_answers.pop_front();
        return TChipReadResult::Ok;
    }

    bool present() const override
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->plugged;
    }

    // An answer that arrives late, as if for an earlier request.
    void queueStaleAnswer(std::uint8_t port0)
    {
        std::lock_guard lock(m_state->mutex);
        TChipReport answer{};
        answer[0] = 0xFF;
        answer[1] = port0;
        m_answers.push_back(answer);
    }

private:
    void command(std::uint8_t c)
    {
        m_state->commands.push_back(c);
        switch (c & 0xC0) {
        case 0x00:
            if (c & 0x20) {
                m_state->count = 0;
                m_preset = {0, 0, 0};
                m_pointer = 0;
            }
            if (c & 0x01)
                m_pointer = 0;
            if (c & 0x02) {
                m_latch = {std::uint8_t(m_state->count & 0xFF),
                           std::uint8_t((m_state->count >> 8) & 0xFF),
                           std::uint8_t((m_state->count >> 16) & 0xFF)};
            }
            if (c & 0x08)
                m_state->count = m_preset[0] | (m_preset[1] << 8) | (m_preset[2] << 16);
            break;
        case 0xC0:
            m_state->quadMode = c & 0x03;
            break;
        default:
            break;
        }
    }

    void data(std::uint8_t d)
    {
        m_state->dataBytes.push_back(d);
        m_preset[size_t(m_pointer)] = d;
        m_pointer = (m_pointer + 1) % 3;
    }

    std::shared_ptr<State> m_state;
    std::uint8_t m_control = 0xFF;
    std::uint8_t m_port0 = 0xFF;
    int m_pointer = 0;
    std::array<std::uint8_t, 3> m_preset{};
    std::array<std::uint8_t, 3> m_latch{};
    std::deque<TChipReport> m_answers;
};

class Finder : public ICounterChipFinder
{
public:
    explicit Finder(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::vector<std::unique_ptr<ICounterChip>> openAll(QStringList &problems) override
    {
        std::vector<std::unique_ptr<ICounterChip>> chips;
        std::lock_guard lock(m_state->mutex);
        if (!m_state->plugged)
            return chips;
        if (!m_state->openProblem.isEmpty()) {
            problems.append(m_state->openProblem);
            return chips;
        }
        ++m_state->opened;
        chips.push_back(std::make_unique<Chip>(m_state));
        return chips;
    }

private:
    std::shared_ptr<State> m_state;
};

} // namespace fakechip
