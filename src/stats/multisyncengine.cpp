/*
 * Runs ScanBestPosition for each job on a worker pool. start() first aborts and joins the previous
 * run, because the workers reach m_jobs and m_settings through `this`.
 */
#include "stats/multisyncengine.h"

#include "stats/crossdateseries.h"

void TMultiSyncEngine::start(std::vector<TMultiSyncJob> jobs, const TMultiSyncSettings &settings,
                             int maxWorkers, bool idle)
{
    m_pool.abort();
    m_pool.wait();
    m_jobs = std::move(jobs);
    m_settings = settings;
    m_pool.start(
        int(m_jobs.size()),
        [this, starting = m_starting](int index, const std::atomic<bool> &abort) {
            if (starting)
                starting(index);
            TMultiSyncJob &job = m_jobs[size_t(index)];
            bool cancelled = false;
            TSyncResult r = ScanBestPosition(*job.sample, *job.reference, job.referenceDate,
                                             m_settings, &abort, &cancelled);
            // A cancelled scan leaves the slot untouched and returns false.
            if (!cancelled)
                job.result = std::move(r);
            return !cancelled;
        },
        maxWorkers, idle);
}

std::vector<std::pair<int, TSyncResult>> TMultiSyncEngine::takeFinished(int max)
{
    std::vector<std::pair<int, TSyncResult>> out;
    for (const int index : m_pool.takeFinished(max))
        out.emplace_back(index, std::move(m_jobs[size_t(index)].result));
    return out;
}
