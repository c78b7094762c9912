#include "stats/workerpool.h"

#include <algorithm>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

TWorkerPool::~TWorkerPool()
{
    abort();
    wait();
}

void TWorkerPool::start(int count, Job job, int maxWorkers, bool idle)
{
    abort();
    wait();
    m_job = std::move(job);
    m_count = std::max(count, 0);
    m_state = std::make_unique<std::atomic<int>[]>(size_t(m_count));
    m_taken.assign(size_t(m_count), false);
    m_firstOpen = 0;
    m_next = 0;
    m_active = 0;
    m_maxActive = 0;
    m_stopDispatch = false;
    m_abort = false;
    const int workers = std::min(std::max(1, maxWorkers), m_count);
    m_liveWorkers = workers;
    m_workers.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this, idle] { work(idle); });
}

void TWorkerPool::work(bool idle)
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
        if (index >= m_count)
            break;
        const int now = m_active.fetch_add(1) + 1;
        int seen = m_maxActive.load();
        while (now > seen && !m_maxActive.compare_exchange_weak(seen, now)) {
        }
        const bool finished = m_job(index, m_abort);
        m_state[size_t(index)].store(finished ? Done : Dropped, std::memory_order_release);
        m_active.fetch_sub(1);
    }
    m_liveWorkers.fetch_sub(1);
}

void TWorkerPool::stopDispatch()
{
    m_stopDispatch = true;
}

void TWorkerPool::abort()
{
    m_stopDispatch = true;
    m_abort = true;
}

void TWorkerPool::wait()
{
    for (std::thread &t : m_workers)
        if (t.joinable())
            t.join();
    m_workers.clear();
}

int TWorkerPool::startedCount() const
{
    return std::min(m_next.load(), m_count);
}

std::vector<int> TWorkerPool::takeFinished(int max)
{
    std::vector<int> out;
    const int started = startedCount();
    for (int i = m_firstOpen; i < started; ++i) {
        if (m_taken[size_t(i)])
            continue;
        const int state = m_state[size_t(i)].load(std::memory_order_acquire);
        if (state == Waiting)
            continue;
        if (state == Done) {
            if (max > 0 && int(out.size()) >= max)
                break;
            out.push_back(i);
        }
        m_taken[size_t(i)] = true;
    }
    while (m_firstOpen < m_count && m_taken[size_t(m_firstOpen)])
        ++m_firstOpen;
    return out;
}
