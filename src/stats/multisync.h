#pragma once

#include "model/statresults.h"
#include "model/statsettings.h"

#include <QList>

#include <atomic>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class TCrossdateSeries;
class TRecord;

// One compared pair of a MultiSync run: the two records (not owned), the dates at which
// they are compared and the best position found. Root entries only head a reference's
// rows in the result list.
class TXDatePair
{
public:
    TRecord *RObject = nullptr;
    TRecord *SObject = nullptr;
    TSyncResult SyncResult;
    int ROriginalDate = 0;
    int SOriginalDate = 0;
    bool IsRoot = false;
    bool Calculated = false;
};

// The statistic that decides the best position of a pair.
enum class TFitBy { TBP = 1, THO = 2, GL = 3, Correlation = 4, DatingIndex = 5 };

// Everything a pair scan reads, copied on the user-interface thread before the workers
// start, so that nothing a worker reads can change under it.
struct TMultiSyncSettings
{
    TStatSettings stat;
    int syncStartYear = -9999;
    int syncEndYear = 9999;
    // The overlap gate shared with the Sync window.
    bool thresholdsUseInSync = false;
    bool syncOverlapActive = false;
    int syncOverlapThreshold = 20;
    // The window's own thresholds.
    TThresholds thresholds;
    bool useThresholds = true;
    TFitBy fitBy = TFitBy::TBP;

    // Settings from the program settings and the MultiSync threshold set.
    static TMultiSyncSettings current();
};

// Scans the sample along the reference (the reference ending on `referenceDate`) and
// returns the best position by the chosen statistic; `valid` is false when no position
// passes the overlap gate and the thresholds. Ties keep the earlier position. Runs on
// worker threads: it reads only the two snapshots and the settings. `cancel` is polled at
// every position; a cancelled scan sets `*cancelled` and its result is not valid.
TSyncResult ScanBestPosition(const TCrossdateSeries &sample, const TCrossdateSeries &reference,
                             int referenceDate, const TMultiSyncSettings &settings,
                             const std::atomic<bool> *cancel = nullptr, bool *cancelled = nullptr);

// The two series compared where they stand (the sample's Position is its current date).
TSyncResult ComparePairInPlace(const TCrossdateSeries &sample, const TCrossdateSeries &reference,
                               int sampleDate, const TStatSettings &settings);

// The pair list of a run. AddPair skips a record paired with itself and, with
// `avoidDoublePairings`, a pair already listed in either order.
class TMultiSyncPairs
{
public:
    bool AddPair(TRecord *reference, TRecord *sample, bool avoidDoublePairings);
    // Every reference with every sample, references outermost.
    void pairAll(const QList<TRecord *> &references, const QList<TRecord *> &samples,
                 bool avoidDoublePairings);
    // Every record with every later one (the later record is the sample).
    void pairInOrder(const QList<TRecord *> &records);
    void clear()
    {
        m_pairs.clear();
        m_listed.clear();
        m_listedComplete = true;
    }
    void reserve(size_t count) { m_pairs.reserve(count); }
    std::vector<std::unique_ptr<TXDatePair>> &pairs() { return m_pairs; }
    const std::vector<std::unique_ptr<TXDatePair>> &pairs() const { return m_pairs; }
    int size() const { return int(m_pairs.size()); }
    TXDatePair *at(int i) const { return m_pairs[size_t(i)].get(); }
    // Takes out every pair that names the record (it is being deleted).
    void removeRecord(const TRecord *record);

private:
    using Key = std::pair<const TRecord *, const TRecord *>;
    static Key keyOf(const TRecord *a, const TRecord *b);

    std::vector<std::unique_ptr<TXDatePair>> m_pairs;
    // Every listed pair, either order, while double pairings are avoided: it costs more than
    // a pair's entry, so it is kept only for lists that avoid them, and made from the list
    // when a pair that avoids them follows pairs that did not.
    std::set<Key> m_listed;
    bool m_listedComplete = true;
};
