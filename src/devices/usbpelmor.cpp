/*
 * Runs the counter interface on a worker thread. run scans for the chip, then loops serving at
 * most one request per turn, checking initialise, preset and rescan in that order, and reads the
 * counter when nothing is requested. The user-interface thread sets requests as atomic flags and
 * wakes the worker through m_wake. The worker passes results through post into m_pending under
 * m_mutex, and a single queued deliver call per batch emits them on the object's thread. m_turns
 * counts loop turns so that waitForTurns can wait for the worker, and losing the chip during an
 * access clears the published state and posts a state change.
 */
#include "devices/usbpelmor.h"

#include "devices/iowarriorchip.h"

#include <QMetaObject>
#include <QSysInfo>

#include <chrono>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>
#endif

namespace {

// How long a turn without a chip waits, unless a request wakes it sooner.
constexpr int NoInterfaceSleepMs = 200;
// Readings that pile up while the user-interface thread is busy are merged; this bounds
// what a long stall can leave behind (trigger edges are a person's presses).
constexpr size_t MaxPendingReadings = 256;

QString counterFriendlyName(const TCounterChipInfo &info)
{
    bool ok = false;
    // The serial is shown in decimal when it parses as hexadecimal, otherwise as its raw text; for
    // example "1F" shows as 31.
    const qulonglong serial = info.serial.toULongLong(&ok, 16);
    return QStringLiteral("µPelmor v3 Serial #%1 [%2bit]")
        .arg(ok ? QString::number(serial) : info.serial)
        .arg(QSysInfo::WordSize);
}

} // namespace

TXUSBPelmor::TXUSBPelmor(QObject *parent)
    : TXUSBPelmor(std::make_unique<TIOWarriorFinder>(), parent)
{
}

// The thread starts during construction, so the finder must be able to scan by then.
TXUSBPelmor::TXUSBPelmor(std::unique_ptr<ICounterChipFinder> finder, QObject *parent)
    : QObject(parent), m_finder(std::move(finder))
{
    start();
}

TXUSBPelmor::~TXUSBPelmor()
{
    stop();
}

// m_init is set before the thread starts, so its first turn initialises whatever chip its scan
// found.
void TXUSBPelmor::start()
{
    m_stop = false;
    m_change = false;
    m_init = true;
    m_thread = std::thread([this] { run(); });
    // The priority can only be applied once the thread exists; a setPriority made before that
    // takes effect here.
    applyPriority();
}

void TXUSBPelmor::stop()
{
    // Called from both the destructor and TotalReset; a second call finds no joinable thread and
    // returns.
    if (!m_thread.joinable())
        return;
    {
        // Set under the mutex so that a worker waiting in idle or waitForTurns cannot miss the
        // wake between checking the flag and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void TXUSBPelmor::setPriority(int priority)
{
    m_priority = priority;
    applyPriority();
}

void TXUSBPelmor::applyPriority()
{
#ifdef Q_OS_LINUX
    // Linux gives ordinary users the idle class and the normal one; "highest" is normal.
    if (!m_thread.joinable() || m_priority < 0 || m_priority > 2)
        return;
    sched_param param{};
    // The priority field stays 0, which both of these policies require on Linux.
    pthread_setschedparam(m_thread.native_handle(), m_priority == 0 ? SCHED_IDLE : SCHED_OTHER,
                          &param);
#endif
}

void TXUSBPelmor::setValue(int count)
{
    {
        std::lock_guard lock(m_mutex);
        // Only the latest preset is kept: two calls before the worker's turn give one preset, to
        // the second count.
        m_newValue = count;
        m_change = true;
    }
    m_wake.notify_all();
}

void TXUSBPelmor::Initialize(int quadMode)
{
    {
        std::lock_guard lock(m_mutex);
        // As with presets, only the last mode set before the worker's turn is used.
        m_quadMode = quadMode;
        m_init = true;
    }
    m_wake.notify_all();
}

void TXUSBPelmor::DoCheck()
{
    {
        std::lock_guard lock(m_mutex);
        m_check = true;
    }
    m_wake.notify_all();
}

void TXUSBPelmor::TotalReset()
{
    // m_type is cleared between stop and start, so PelmorType reads 0 until the new thread's scan
    // finds a chip.
    stop();
    m_type = 0;
    start();
}

QString TXUSBPelmor::FriendlyName() const
{
    std::lock_guard lock(m_mutex);
    return m_friendlyName;
}

QString TXUSBPelmor::lastProblem() const
{
    std::lock_guard lock(m_mutex);
    return m_problem;
}

bool TXUSBPelmor::waitForTurns(int turns, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // The target may wrap around, and the signed difference keeps the test right across the wrap:
    // with m_turns at 2^32−1 and turns 2, the target is 1, and turn 1 passes.
    const unsigned target = m_turns.load() + unsigned(turns);
    // Wakes an idling worker so it starts its next turn instead of sleeping out the no-chip delay.
    m_wake.notify_all();
    return m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return int(m_turns.load() - target) >= 0; });
}

void TXUSBPelmor::idle(int ms)
{
    std::unique_lock lock(m_mutex);
    // Returns early on any request, so a request made during the wait is served on the next turn.
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] {
        return m_stop.load() || m_check.load() || m_init.load() || m_change.load();
    });
}

void TXUSBPelmor::scan(std::unique_ptr<ICounterChip> &chip)
{
    // Read before any change, so a chip found while none was active gets an initialisation
    // request.
    const bool wasActive = m_active.load();
    // A chip held and still there stays in use: its device can only be opened once.
    if (chip && chip->present())
        return;
    chip.reset();
    QStringList problems;
    std::vector<std::unique_ptr<ICounterChip>> chips = m_finder->openAll(problems);
    for (auto &candidate : chips) {
        // The first opened chip with the counter's product id is kept; the others are destroyed
        // when chips goes out of scope.
        if (candidate->info().productId == CounterChipProductId) {
            chip = std::move(candidate);
            break;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        if (chip) {
            m_friendlyName = counterFriendlyName(chip->info());
            m_problem.clear();
            m_type = 3;
            m_lastError = 0;
            if (!wasActive)
                m_init = true;
        } else {
            m_friendlyName = QStringLiteral("n/c");
            // With no chip, the finder's reported problems become the user-facing text, one per
            // line, or empty when none were reported.
            m_problem = problems.join(QLatin1Char('\n'));
            m_type = 0;
            m_lastError = -1;
        }
        m_active = chip != nullptr;
    }
}

void TXUSBPelmor::run()
{
    std::unique_ptr<ICounterChip> chip;
    scan(chip);
    bool noDeviceSent = false;
    bool triggerKnown = false;
    bool previousTrigger = false;
    int lastClickCount = -1;

    // The chip went away during an access: forget it and say so.
    const auto lose = [&] {
        chip.reset();
        {
            std::lock_guard lock(m_mutex);
            m_friendlyName = QStringLiteral("n/c");
            m_type = 0;
            m_active = false;
            m_lastError = -1;
        }
        triggerKnown = false;
        post({}, true, false);
    };

    while (!m_stop.load()) {
        // exchange clears each flag as it is taken, so a request set again during its service is
        // served on a later turn.
        if (m_init.exchange(false)) {
            if (chip && !TCounterBus(*chip, m_waitState.load()).initialize(m_quadMode.load()))
                lose();
        } else if (m_change.exchange(false)) {
            if (chip && !TCounterBus(*chip, m_waitState.load()).preset(m_newValue.load()))
                lose();
        } else if (m_check.exchange(false)) {
            const int before = m_type.load();
            scan(chip);
            // A state change is posted only when the type changed, for example from 0 to 3 on
            // plugging in, not on every rescan.
            if (m_type.load() != before) {
                triggerKnown = false;
                post({}, true, m_type.load() != 0);
            }
        } else if (chip) {
            noDeviceSent = false;
            TDatagram datagram;
            if (!TCounterBus(*chip, m_waitState.load()).read(datagram, previousTrigger)) {
                lose();
            } else {
                TCounterReading reading;
                reading.Connected = true;
                reading.Value = datagram.RawValue;
                reading.Triggered = datagram.Trigger;
                reading.Valid = DatagramValid(datagram);
                if (reading.Valid) {
                    // An edge needs an earlier valid reading, so the first reading after a start
                    // or a loss never counts as a press, even with the trigger down.
                    reading.TriggerEdge = triggerKnown && !previousTrigger && datagram.Trigger;
                    previousTrigger = datagram.Trigger;
                    triggerKnown = true;
                    // A click is flagged when the count differs from the last valid reading, but
                    // never for the preset count itself, so a preset does not click.
                    if (m_clickSounds.load() && datagram.RawValue != lastClickCount &&
                        datagram.RawValue != CounterPresetCount) {
                        reading.Click = true;
                    }
                    lastClickCount = datagram.RawValue;
                }
                post(reading, false, true);
            }
        } else {
            // The no-device notice is posted once per stretch without a chip; a turn with a chip
            // rearms it.
            if (!noDeviceSent) {
                post({}, false, false);
                noDeviceSent = true;
            }
            idle(NoInterfaceSleepMs);
        }
        {
            // Incremented under the mutex so that waitForTurns' predicate and wait see it
            // consistently.
            std::lock_guard lock(m_mutex);
            ++m_turns;
        }
        m_wake.notify_all();
    }
}

void TXUSBPelmor::post(const TCounterReading &reading, bool stateChanged, bool active)
{
    std::lock_guard lock(m_mutex);
    // A plain entry is an ordinary connected reading with no edge and no state change; only these
    // are merged or dropped.
    const auto plain = [](const Pending &p) {
        return !p.stateChanged && p.reading.Connected && !p.reading.TriggerEdge;
    };
    Pending next{reading, stateChanged, active};
    // Consecutive plain readings collapse into the newest, but a click in either survives: a
    // clicked 10 followed by an unclicked 12 leaves one entry of 12 with a click.
    if (plain(next) && !m_pending.empty() && plain(m_pending.back())) {
        const bool click = m_pending.back().reading.Click || reading.Click;
        m_pending.back() = next;
        m_pending.back().reading.Click = click;
        return;
    }
    // At the bound the oldest plain entry is dropped; if none is plain, the queue grows past the
    // bound.
    if (m_pending.size() >= MaxPendingReadings) {
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (plain(*it)) {
                m_pending.erase(it);
                break;
            }
        }
    }
    m_pending.push_back(next);
    // One queued deliver per batch: later posts before it runs only add to the queue.
    if (!m_deliveryPosted) {
        m_deliveryPosted = true;
        QMetaObject::invokeMethod(this, &TXUSBPelmor::deliver, Qt::QueuedConnection);
    }
}

void TXUSBPelmor::deliver()
{
    std::deque<Pending> batch;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out under the lock so signals are emitted without holding it; a slot calling
        // FriendlyName or lastProblem would otherwise block on the same mutex.
        batch.swap(m_pending);
        m_deliveryPosted = false;
    }
    for (const Pending &p : batch) {
        if (p.stateChanged) {
            emit OnStateChange(p.active);
            continue;
        }
        if (p.reading.Connected) {
            m_value = p.reading.Value;
            m_rawValue = p.reading.Value;
            m_trigger = p.reading.Triggered;
            m_last.RawValue = p.reading.Value;
            // The three low bytes of the count, lowest first: 0x123456 gives A 0x56, B 0x34 and C
            // 0x12.
            m_last.RAW_A = std::uint8_t(p.reading.Value & 0xFF);
            m_last.RAW_B = std::uint8_t((p.reading.Value >> 8) & 0xFF);
            m_last.RAW_C = std::uint8_t((p.reading.Value >> 16) & 0xFF);
        }
        emit OnInData(p.reading);
    }
}
