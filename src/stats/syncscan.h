#pragma once

#include "model/statresults.h"
#include "model/statsettings.h"

#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

class TCrossdateSeries;

// The statistics of one position of the sample along the reference.
struct TStatisticsResult
{
    int SamplePos = 0; // the sample's end year (shown year)
    float TTBP = 0;
    float TTHO = 0;
    float CCP = 0;
    float CCS = 0;
    float CCPSig = 0;
    float CCSSig = 0;
    float GL = 0;
    float GlWeiser = 0;
    float Slot = 0;
    QString SGrad;
    int Overlap = 0;
    int NumWeiser = 0;
    int Quality = 0;
};

// The end years a scan visits: every position from `first` to `last` (shown years). One
// rule for every scan of the program (Sync and MultiSync alike): from the sample's last
// ring a sample length before the reference's first ring to the sample's first ring just
// past the reference's last one, limited by the sync interval. The first position moves up
// to the interval's start when even the first position with any overlap lies before it,
// and the last becomes the interval's end once the last position plus a sample length
// passes it, so the positions with an overlap always end inside the interval.
struct TScanRange
{
    int first = 0;
    int last = -1;
};
TScanRange ScanPositionRange(int referenceDate, int referenceLength, int sampleLength,
                             int syncStartYear, int syncEndYear);
// Whether a scan visits an end year: not the year 0, unless the calendar shows it.
inline bool ScanVisitsYear(int endYear, bool useYearZero)
{
    return useYearZero || endYear != 0;
}

// What a Sync run needs besides the two series, copied on the user-interface thread.
struct TSyncRunSettings
{
    TStatSettings stat;
    int syncStartYear = -9999;
    int syncEndYear = 9999;
    bool thresholdsUseInSync = false;
    TThresholds thresholds;

    static TSyncRunSettings current();
};

// The best positions of one test.
struct TSyncCategory
{
    QString caption;                     // "BP", "HO", "GL" or the dating index's short name
    std::vector<TStatisticsResult> best; // up to three, best first
};

struct TSyncRunResult
{
    std::vector<TStatisticsResult> positions; // listed positions, in scan order
    std::vector<TSyncCategory> categories;    // empty after a cancelled run
    bool cancelled = false;
    // Run maxima (-10000 when nothing was listed).
    float maxTBP = -10000;
    float maxTHO = -10000;
    float maxGL = -10000;
    float maxCC = -10000;
    float maxSlot = -10000;
    int lowest = 0;  // lowest and highest listed position; with nothing listed, the scan
    int highest = 0; // range reversed
    TScanRange range;
};

// Scans the sample along the reference at every position of the range (the sample's
// placement is not touched: the series are snapshots) and lists the positions that pass
// the overlap gate and, when the settings say so, the active Sync thresholds. Safe on a
// worker thread. `cancel` is polled at every position; `progress` receives the number of
// positions done.
TSyncRunResult RunSyncScan(const TCrossdateSeries &sample, const TCrossdateSeries &reference,
                           int referenceDate, const TSyncRunSettings &settings,
                           const std::atomic<bool> *cancel = nullptr,
                           const std::function<void(int)> &progress = {});

// The Sync list's order: descending by a column (0 date, 1 TBP, 2 THO, 3 GL, 4 marks,
// 5 GlSig, 6 NumPtr, 7 dating index, 8 overlap, 10 the chosen coefficient).
void SortSyncResults(std::vector<TStatisticsResult> &list, int column, bool descending,
                     bool ccPearson);
