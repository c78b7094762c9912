#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

enum class TStopUhrMethode { su_DateTime, su_TickCount, su_Performance };

// Stopwatch over one of three clocks: the wall clock, the millisecond tick count or the
// high-resolution counter. The clocks can be replaced, so that tests can step them.
class TStopUhr
{
public:
    struct Clocks
    {
        std::function<QDateTime()> now;
        std::function<qint64()> tickCount;          // milliseconds
        std::function<qint64()> performanceCounter; // counts
        std::function<qint64()> performanceFrequency; // counts per second
    };
    static Clocks systemClocks();

    TStopUhr();
    explicit TStopUhr(Clocks clocks);
    virtual ~TStopUhr() = default;

    void Start();
    void Stop();

    QDateTime StartTime() const { return FStartTime; }
    QDateTime StopTime() const { return FStopTime; }
    qint64 StoppedTime() const { return FStoppedTime; }
    // StoppedTime as "1,500 ms" (no decimals, the locale's thousands separator).
    QString StoppedTimeStr() const;
    TStopUhrMethode MeasureMethode() const { return FMethode; }
    void SetMeasureMethode(TStopUhrMethode m) { FMethode = m; }

private:
    Clocks m_clocks;
    qint64 FStoppedTime = 0;
    qint64 FStartValue = 0;
    qint64 FStopValue = 0;
    QDateTime FStartTime;
    QDateTime FStopTime;
    TStopUhrMethode FMethode = TStopUhrMethode::su_DateTime;
    TStopUhrMethode FMethodeInUse = TStopUhrMethode::su_DateTime;
};
