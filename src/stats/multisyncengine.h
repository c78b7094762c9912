#pragma once

#include "model/statresults.h"
#include "stats/multisync.h"

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

class TCrossdateSeries;

// One pair to scan: snapshots taken on the user-interface thread (shared, since a record
// usually takes part in many pairs) and the reference's end year.
struct TMultiSyncJob
{
    std::shared_ptr<const TCrossdateSeries> sample;
    std::shared_ptr<const TCrossdateSeries> reference;
    int referenceDate = 0;
};

// Scans the pairs of a MultiSync run on a pool of workers. The workers read only the
// snapshots and a copy of the settings, and each writes only its own result slot, so the
// records themselves can be edited or deleted while they run. The owner collects the
// finished pairs with takeFinished(); destroying the engine stops and joins the workers.
class TMultiSyncEngine
{
public:
    TMultiSyncEngine() = default;
    ~TMultiSyncEngine();
    TMultiSyncEngine(const TMultiSyncEngine &) = delete;
    TMultiSyncEngine &operator=(const TMultiSyncEngine &) = delete;

    // Starts at most `maxWorkers` workers (at least one) over the jobs, in job order;
    // `idle` runs them at idle priority (the one thread priority Linux honours).
    void start(std::vector<TMultiSyncJob> jobs, const TMultiSyncSettings &settings, int maxWorkers,
               bool idle = false);
    // No further pair starts; pairs being scanned run to their end.
    void stopDispatch();
    // Pairs being scanned stop at their next position and give no result.
    void abort();
    // Blocks until every worker has ended.
    void wait();
    // True while a worker is alive.
    bool running() const { return m_liveWorkers.load() > 0; }

    // Pairs finished since the last call, as (job index, best position); only pairs that
    // ran to their end are reported.
    std::vector<std::pair<int, TSyncResult>> takeFinished();

    int jobCount() const { return int(m_jobs.size()); }
    // Pairs being scanned right now, and the most that ever were at once.
    int activeCount() const { return m_active.load(); }
    int maxConcurrent() const { return m_maxActive.load(); }
    // Pairs handed to a worker so far.
    int startedCount() const;

private:
    enum State : int { Waiting = 0, Done = 1, Dropped = 2 };
    void work(bool idle);

    std::vector<TMultiSyncJob> m_jobs;
    TMultiSyncSettings m_settings;
    std::vector<TSyncResult> m_results;
    std::unique_ptr<std::atomic<int>[]> m_state;
    std::vector<bool> m_taken;
    std::vector<std::thread> m_workers;
    std::atomic<int> m_next{0};
    std::atomic<int> m_active{0};
    std::atomic<int> m_maxActive{0};
    std::atomic<int> m_liveWorkers{0};
    std::atomic<bool> m_stopDispatch{false};
    std::atomic<bool> m_abort{false};
};
