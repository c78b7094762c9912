#include "model/stopuhr.h"

#include <QLocale>

#include <chrono>

TStopUhr::Clocks TStopUhr::systemClocks()
{
    using namespace std::chrono;
    Clocks c;
    c.now = [] { return QDateTime::currentDateTime(); };
    c.tickCount = [] {
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    c.performanceCounter = [] {
        return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    };
    c.performanceFrequency = [] { return qint64(1000000000); };
    return c;
}

TStopUhr::TStopUhr()
    : TStopUhr(systemClocks())
{
}

TStopUhr::TStopUhr(Clocks clocks)
    : m_clocks(std::move(clocks))
{
    FStartTime = m_clocks.now();
    FStopTime = FStartTime;
}

void TStopUhr::Start()
{
    FMethodeInUse = FMethode;
    switch (FMethodeInUse) {
    case TStopUhrMethode::su_DateTime:
        FStartTime = m_clocks.now();
        break;
    case TStopUhrMethode::su_TickCount:
        FStartValue = m_clocks.tickCount();
        break;
    case TStopUhrMethode::su_Performance:
        FStartValue = m_clocks.performanceCounter();
        break;
    }
}

void TStopUhr::Stop()
{
    switch (FMethodeInUse) {
    case TStopUhrMethode::su_DateTime:
        FStopTime = m_clocks.now();
        FStoppedTime = FStartTime.msecsTo(FStopTime);
        break;
    case TStopUhrMethode::su_TickCount:
        FStopValue = m_clocks.tickCount();
        FStoppedTime = FStopValue - FStartValue;
        break;
    case TStopUhrMethode::su_Performance: {
        FStopValue = m_clocks.performanceCounter();
        const qint64 freq = m_clocks.performanceFrequency();
        FStoppedTime = freq > 0 ? (FStopValue - FStartValue) * 1000 / freq : 0;
        break;
    }
    }
}

QString TStopUhr::StoppedTimeStr() const
{
    return QLocale().toString(FStoppedTime) + QStringLiteral(" ms");
}
