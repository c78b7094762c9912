#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// Runs numbered jobs on a few worker threads, in job order, each job once. The jobs read
// only what their owner prepared before the start (snapshots, settings) and write only
// their own result slots, so nothing is locked. The owner polls which jobs have ended;
// destroying the pool stops and joins the workers.
class TWorkerPool
{
public:
    // Runs job `index`; `abort` is set when running jobs are to stop at their next check.
    // Returns true when the job ran to its end (its result is complete).
    using Job = std::function<bool(int index, const std::atomic<bool> &abort)>;

    TWorkerPool() = default;
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool &) = delete;
    TWorkerPool &operator=(const TWorkerPool &) = delete;

    // Starts at most `maxWorkers` workers (at least one) over `count` jobs; `idle` runs
    // them at idle priority (the one thread priority Linux honours). A run still going is
    // aborted and waited for first.
    void start(int count, Job job, int maxWorkers, bool idle = false);
    // No further job starts; jobs being run go on to their end.
    void stopDispatch();
    // Jobs being run stop at their next check and count as not finished.
    void abort();
    // Blocks until every worker has ended.
    void wait();
    // True while a worker is alive.
    bool running() const { return m_liveWorkers.load() > 0; }

    // Jobs ended since the last call that ran to their end, in job order; with `max` above
    // 0 at most that many (the rest wait for the next call).
    std::vector<int> takeFinished(int max = 0);

    int jobCount() const { return m_count; }
    // Jobs being run right now, and the most that ever were at once.
    int activeCount() const { return m_active.load(); }
    int maxConcurrent() const { return m_maxActive.load(); }
    // Jobs handed to a worker so far.
    int startedCount() const;

private:
    enum State : int { Waiting = 0, Done = 1, Dropped = 2 };
    void work(bool idle);

    Job m_job;
    int m_count = 0;
    std::unique_ptr<std::atomic<int>[]> m_state;
    std::vector<bool> m_taken;
    // Every job before it has been taken: a look for ended jobs starts there and stops at the
    // last job started, so it costs the jobs under way, not the whole run.
    int m_firstOpen = 0;
    std::vector<std::thread> m_workers;
    std::atomic<int> m_next{0};
    std::atomic<int> m_active{0};
    std::atomic<int> m_maxActive{0};
    std::atomic<int> m_liveWorkers{0};
    std::atomic<bool> m_stopDispatch{false};
    std::atomic<bool> m_abort{false};
};

// Numbered jobs that each compute one result into a slot of their own, on a TWorkerPool.
// `compute` fills its result and returns true when it ran to its end; it must read only
// what it captured before the start. A job that throws gives no result. Destroying the
// pool stops and joins the workers before the results and the job go.
template <typename Result>
class TResultPool
{
public:
    using Compute = std::function<bool(int index, const std::atomic<bool> &abort, Result &out)>;

    ~TResultPool()
    {
        m_pool.abort();
        m_pool.wait();
    }

    void start(int count, int maxWorkers, bool idle, Compute compute)
    {
        m_pool.abort();
        m_pool.wait();
        m_compute = std::move(compute);
        m_results.assign(size_t(std::max(0, count)), Result());
        m_pool.start(
            count,
            [this](int index, const std::atomic<bool> &abort) {
                if (abort.load(std::memory_order_relaxed))
                    return false;
                try {
                    return m_compute(index, abort, m_results[size_t(index)]);
                } catch (...) {
                    return false;
                }
            },
            maxWorkers, idle);
    }
    void stopDispatch() { m_pool.stopDispatch(); }
    void abort() { m_pool.abort(); }
    void wait() { m_pool.wait(); }
    bool running() const { return m_pool.running(); }
    int jobCount() const { return m_pool.jobCount(); }
    int activeCount() const { return m_pool.activeCount(); }
    int maxConcurrent() const { return m_pool.maxConcurrent(); }
    int startedCount() const { return m_pool.startedCount(); }

    // Jobs that ran to their end since the last call, as (job index, result).
    std::vector<std::pair<int, Result>> takeFinished()
    {
        std::vector<std::pair<int, Result>> out;
        for (const int i : m_pool.takeFinished())
            out.emplace_back(i, std::move(m_results[size_t(i)]));
        return out;
    }

private:
    Compute m_compute;
    std::vector<Result> m_results;
    TWorkerPool m_pool; // last: joined before the results and the job go
};
