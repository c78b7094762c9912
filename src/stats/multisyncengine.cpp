#include "stats/multisyncengine.h"

#include "stats/crossdateseries.h"

#include <algorithm>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

TMultiSyncEngine::~TMultiSyncEngine()
{
    abort();
    wait();
}

void TMultiSyncEngine::start(std::vector<TMultiSyncJob> jobs, const TMultiSyncSettings &settings,
                             int maxWorkers, bool idle)
{
    abort();
    wait();
    m_jobs = std::move(jobs);
    m_settings = settings;
    m_results.assign(m_jobs.size(), TSyncResult());
    m_state = std::make_unique<std::atomic<int>[]>(m_jobs.size());
    m_taken.assign(m_jobs.size(), false);
    m_next = 0;
    m_active = 0;
    m_maxActive = 0;
    m_stopDispatch = false;
    m_abort = false;
    const int workers = std::min<int>(std::max(1, maxWorkers), int(m_jobs.size()));
    m_liveWorkers = workers;
    m_workers.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this, idle] { work(idle); });
}

void TMultiSyncEngine::work(bool idle)
{
#ifdef __linux__
    if (idle) {
        sched_param param{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
    }
#else
    (void)idle;
#endif
    for (;;) {
        if (m_stopDispatch.load() || m_abort.load())
            break;
        const int index = m_next.fetch_add(1);
        if (index >= int(m_jobs.size()))
            break;
        const int now = m_active.fetch_add(1) + 1;
        int seen = m_maxActive.load();
        while (now > seen && !m_maxActive.compare_exchange_weak(seen, now)) {
        }
        const TMultiSyncJob &job = m_jobs[size_t(index)];
        bool cancelled = false;
        TSyncResult r = ScanBestPosition(*job.sample, *job.reference, job.referenceDate, m_settings,
                                         &m_abort, &cancelled);
        if (!cancelled)
            m_results[size_t(index)] = std::move(r);
        m_state[size_t(index)].store(cancelled ? Dropped : Done, std::memory_order_release);
        m_active.fetch_sub(1);
    }
    m_liveWorkers.fetch_sub(1);
}

void TMultiSyncEngine::stopDispatch()
{
    m_stopDispatch = true;
}

void TMultiSyncEngine::abort()
{
    m_stopDispatch = true;
    m_abort = true;
}

void TMultiSyncEngine::wait()
{
    for (std::thread &t : m_workers)
        if (t.joinable())
            t.join();
    m_workers.clear();
}

int TMultiSyncEngine::startedCount() const
{
    return std::min(m_next.load(), int(m_jobs.size()));
}

std::vector<std::pair<int, TSyncResult>> TMultiSyncEngine::takeFinished()
{
    std::vector<std::pair<int, TSyncResult>> out;
    for (size_t i = 0; i < m_jobs.size(); ++i) {
        if (m_taken[i])
            continue;
        const int state = m_state[i].load(std::memory_order_acquire);
        if (state == Waiting)
            continue;
        m_taken[i] = true;
        if (state == Done)
            out.emplace_back(int(i), m_results[i]);
    }
    return out;
}
