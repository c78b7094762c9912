#pragma once

#include "devices/counterchip.h"
#include "devices/counterprotocol.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// What one reading hands to the user-interface thread.
struct TCounterReading
{
    int Value = 0;
    bool Triggered = false;
    bool Valid = false;
    // The trigger went down with this reading (it was up in the valid reading before).
    bool TriggerEdge = false;
    // The count moved since the last click considered (click sounds are on).
    bool Click = false;
    // An interface is in use; false for the notice that there is none.
    bool Connected = false;
};

// The measuring table's USB counter interface: finds the USB I/O chip that carries the
// counter, initialises and presets the counter, and polls it on its own thread. Every
// chip access happens on that thread; the user-interface thread only sets request flags
// (atomics) and receives the readings through OnInData, in order and without waiting on
// the worker. Readings that come faster than the user-interface thread takes them are
// merged: the newest plain reading replaces an older plain one, but a reading with a
// trigger edge and the notice of a lost interface are always delivered.
//
// The older interface kind, which needs its maker's Windows kernel driver, is not
// supported: PelmorType is 0 (none) or 3 (the USB I/O chip).
class TXUSBPelmor : public QObject
{
    Q_OBJECT
public:
    // Uses the machine's chips through the Linux iowarrior driver.
    explicit TXUSBPelmor(QObject *parent = nullptr);
    // Uses the given finder (tests give a fake chip).
    explicit TXUSBPelmor(std::unique_ptr<ICounterChipFinder> finder, QObject *parent = nullptr);
    ~TXUSBPelmor() override;

    // Kept for the owning window; the component itself does not use it.
    bool Direction() const { return m_direction; }
    void setDirection(bool on) { m_direction = on; }
    // The last reading delivered.
    int RawA() const { return m_last.RAW_A; }
    int RawB() const { return m_last.RAW_B; }
    int RawC() const { return m_last.RAW_C; }
    int Value() const { return m_value; }
    // Presets the counter; the polling thread does it before its next reading.
    void setValue(int count);
    int RawValue() const { return m_rawValue; }
    bool Trigger() const { return m_trigger; }
    bool Active() const { return m_active.load(); }
    // Counting mode: 1 x1, 2 x2, 3 x4. Setting it alone changes nothing on the chip.
    int Quadmode() const { return m_quadMode.load(); }
    void setQuadmode(int mode) { m_quadMode = mode; }
    int USBError() const { return 0; }
    // 0 none, 3 the USB I/O chip.
    int PelmorType() const { return m_type.load(); }
    QString FriendlyName() const;
    // Settling time in ms after each chip access.
    int WaitState() const { return m_waitState.load(); }
    void setWaitState(int ms) { m_waitState = ms; }
    // Stored and written back by the window; the polling loop does not use it.
    int ThreadIdle() const { return m_threadIdle; }
    void setThreadIdle(int value) { m_threadIdle = value; }
    // 0 idle, 1 normal, 2 highest; other values are kept and change nothing.
    int Priority() const { return m_priority; }
    void setPriority(int priority);
    bool ClickSounds() const { return m_clickSounds.load(); }
    void setClickSounds(bool on) { m_clickSounds = on; }
    // Sounds through the sound card (kept here for the windows that play them).
    bool IsMMSystem = false;

    // Sets the counting mode and asks for a chip initialisation.
    void Initialize(int quadMode);
    // Asks for a rescan of the interfaces.
    void DoCheck();
    // Replaces the polling thread by a fresh one that scans and initialises again.
    void TotalReset();
    // 0 none, -1 no interface found.
    int GetLastError() const { return m_lastError.load(); }
    // Why a chip that is there could not be opened (permissions), or empty.
    QString lastProblem() const;
    // Waits until the polling thread has served every request made so far and finished
    // one more turn (tests and shutdown); false when it did not within the time.
    bool waitForTurns(int turns, int timeoutMs);

signals:
    // One reading, or the notice that no interface is there (Connected false).
    void OnInData(const TCounterReading &reading);
    // The interface in use changed during a rescan, or was lost.
    void OnStateChange(bool active);

private:
    void start();
    void stop();
    void run();
    void scan(std::unique_ptr<ICounterChip> &chip);
    void post(const TCounterReading &reading, bool stateChanged, bool active);
    void deliver();
    void idle(int ms);
    void applyPriority();

    std::unique_ptr<ICounterChipFinder> m_finder;
    std::thread m_thread;

    // Requests of the user-interface thread, served by the polling thread.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_init{true};
    std::atomic<bool> m_change{false};
    std::atomic<bool> m_check{false};
    std::atomic<int> m_newValue{0};
    std::atomic<int> m_quadMode{1};
    std::atomic<int> m_waitState{1};
    std::atomic<bool> m_clickSounds{true};
    // State the polling thread publishes.
    std::atomic<bool> m_active{false};
    std::atomic<int> m_type{0};
    std::atomic<int> m_lastError{0};
    std::atomic<unsigned> m_turns{0};

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QString m_friendlyName = QStringLiteral("n/c");
    QString m_problem;
    // Readings waiting for the user-interface thread.
    struct Pending
    {
        TCounterReading reading;
        bool stateChanged = false;
        bool active = false;
    };
    std::deque<Pending> m_pending;
    bool m_deliveryPosted = false;

    // User-interface thread only.
    TDatagram m_last;
    int m_value = 0;
    int m_rawValue = CounterPresetCount;
    bool m_trigger = false;
    bool m_direction = false;
    int m_threadIdle = 1;
    int m_priority = 1;
};
