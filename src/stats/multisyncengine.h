#pragma once

#include "model/statresults.h"
#include "stats/multisync.h"
#include "stats/workerpool.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TCrossdateSeries;

// One pair to scan: snapshots taken on the user-interface thread (shared, since a record
// usually takes part in many pairs) and the reference's end year; and the slot its worker
// writes the best position into. The slot comes with the job, so that it is made while the
// jobs are (in steps that can be interrupted), not all at once when the run starts.
struct TMultiSyncJob
{
    std::shared_ptr<const TCrossdateSeries> sample;
    std::shared_ptr<const TCrossdateSeries> reference;
    int referenceDate = 0;
    TSyncResult result;
};

// Scans the pairs of a MultiSync run on a pool of workers. The workers read only the
// snapshots and a copy of the settings, and each writes only its own result slot, so the
// records themselves can be edited or deleted while they run. The owner collects the
// finished pairs with takeFinished(); destroying the engine stops and joins the workers.
class TMultiSyncEngine
{
public:
    TMultiSyncEngine() = default;
    TMultiSyncEngine(const TMultiSyncEngine &) = delete;
    TMultiSyncEngine &operator=(const TMultiSyncEngine &) = delete;

    // Starts at most `maxWorkers` workers (at least one) over the jobs, in job order;
    // `idle` runs them at idle priority (the one thread priority Linux honours).
    void start(std::vector<TMultiSyncJob> jobs, const TMultiSyncSettings &settings, int maxWorkers,
               bool idle = false);
    // No further pair starts; pairs being scanned run to their end.
    void stopDispatch() { m_pool.stopDispatch(); }
    // Pairs being scanned stop at their next position and give no result.
    void abort() { m_pool.abort(); }
    // Blocks until every worker has ended.
    void wait() { m_pool.wait(); }
    // Runs on the worker as each pair of the runs started from now on begins (tests hold a
    // run there).
    void setPairStarting(std::function<void(int index)> hook) { m_starting = std::move(hook); }
    // True while a worker is alive.
    bool running() const { return m_pool.running(); }

    // Pairs finished since the last call, as (job index, best position); only pairs that
    // ran to their end are reported, each once; with `max` above 0 at most that many.
    std::vector<std::pair<int, TSyncResult>> takeFinished(int max = 0);

    int jobCount() const { return int(m_jobs.size()); }
    // Pairs being scanned right now, and the most that ever were at once.
    int activeCount() const { return m_pool.activeCount(); }
    int maxConcurrent() const { return m_pool.maxConcurrent(); }
    // Pairs handed to a worker so far.
    int startedCount() const { return m_pool.startedCount(); }

private:
    std::vector<TMultiSyncJob> m_jobs;
    TMultiSyncSettings m_settings;
    std::function<void(int index)> m_starting;
    // Declared last: destroyed first, so the workers end before what they read goes.
    TWorkerPool m_pool;
};
