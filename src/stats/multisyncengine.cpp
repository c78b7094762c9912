#include "stats/multisyncengine.h"

#include "stats/crossdateseries.h"

void TMultiSyncEngine::start(std::vector<TMultiSyncJob> jobs, const TMultiSyncSettings &settings,
                             int maxWorkers, bool idle)
{
    m_pool.abort();
    m_pool.wait();
    m_jobs = std::move(jobs);
    m_settings = settings;
    m_pool.start(int(m_jobs.size()), maxWorkers, idle,
                 [this](int index, const std::atomic<bool> &abort, TSyncResult &out) {
                     const TMultiSyncJob &job = m_jobs[size_t(index)];
                     bool cancelled = false;
                     out = ScanBestPosition(*job.sample, *job.reference, job.referenceDate,
                                            m_settings, &abort, &cancelled);
                     return !cancelled;
                 });
}
